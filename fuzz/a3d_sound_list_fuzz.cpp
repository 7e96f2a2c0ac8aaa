// Arbitrary bytes read as an a3d sound list; what was read is written and
// read back.  Nothing may read out of bounds, loop for ever or leak.
#include "quobel/animation/A3dFormat.h"
#include "vanto/io/MemoryStream.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace vanto::quobel::a3d;
    Animation a;
    {
        vanto::io::IMemoryStream in(std::string(reinterpret_cast<const char*>(data), size), true, 0);
        read_a3d_sound_list(in, a);
    }
    vanto::io::OMemoryStream out(true, 0);
    write_a3d_sound_list(out, a);
    Animation back;
    vanto::io::IMemoryStream in(out.data(), true, 0);
    read_a3d_sound_list(in, back);
    if (back.sounds.size() != a.sounds.size())
        __builtin_trap();
    return 0;
}
