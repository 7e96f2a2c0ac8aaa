// Arbitrary bytes read as an a3d animation, with and without the exception
// mask; what was read is evaluated and turned into drawing chunks at a few
// times, written and read back.  Nothing may read out of bounds, loop for
// ever, free twice or leak.
#include "framework/display/MemoryImage.h"
#include "quobel/animation/A3dFormat.h"
#include "vanto/Exception.h"
#include "vanto/io/MemoryStream.h"

#include <cstdint>
#include <exception>
#include <string>

namespace {

using namespace vanto::quobel::a3d;

void exercise(Animation& a)
{
    auto texture = std::make_shared<Kivo::MemoryImage>();
    texture->Create(2, 2);
    for (Mesh& m : a.meshes)
        m.material.map1.current_texture = texture;
    for (float t : {0.0f, 0.5f, 1.7f, -3.0f, 100.0f}) {
        a.get_render_chunks(t);
        a.get_render_chunks_ut(t);
    }
    a.play_time();
    a.is_looping();
    vanto::io::OMemoryStream out(true, 0);
    write_a3d_animation(out, a);
    Animation back;
    vanto::io::IMemoryStream in(out.data(), true, 0);
    read_a3d_animation(in, back);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    {
        Animation a;
        vanto::io::IMemoryStream in(bytes, true, 0);
        read_a3d_animation(in, a);
        exercise(a);
    }
    try {
        Animation a;
        vanto::io::IMemoryStream in(bytes, true);
        read_a3d_animation(in, a);
    } catch (const std::exception&) {
    }
    return 0;
}
