// Arbitrary bytes read as a stored positions path (without a stream header);
// a path that reads is written and read back unchanged, and walked in a loop.
#include "quobel/gui/PositionsPath.h"

#include "vanto/io/MemoryStream.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using vanto::quobel::PositionsPath;
    PositionsPath path;
    vanto::io::IMemoryStream in(std::string(reinterpret_cast<const char*>(data), size), false, 0);
    in >> path;
    if (!in.good()) {
        if (!path.empty())
            __builtin_trap();  // a failed read keeps the path as it was
        return 0;
    }
    vanto::io::OMemoryStream out(false, 0);
    out << path;
    PositionsPath back;
    vanto::io::IMemoryStream again(out.data(), false, 0);
    again >> back;
    if (!again.good() || back.size() != path.size() || back.width() != path.width() ||
        back.height() != path.height())
        __builtin_trap();
    for (std::size_t i = 0; i < path.size(); ++i)
        if (!(back.position(i) == path.position(i)))
            __builtin_trap();
    path.fits_in({0, 0}, {path.width(), path.height()});
    if (path.empty() || path.size() > 256)
        return 0;
    vanto::quobel::PositionsPathWalker walker(&path);
    walker.set_loop(true);
    walker.set_speed(1000.0f);
    walker.start(data[0] & 1);
    for (int i = 0; i < 8; ++i)
        walker.update(0.5f * static_cast<float>(i));
    return 0;
}
