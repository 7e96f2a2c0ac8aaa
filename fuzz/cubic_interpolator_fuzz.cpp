// Arbitrary bytes read as a cubic curve record; the curve is evaluated
// around its keys, written, read back and written again.
#include "quobel/animation/CubicInterpolator.h"
#include "vanto/io/MemoryStream.h"

#include <cstdint>
#include <string>

namespace {

using Curve = vanto::g::CubicInterpolator<float>;

std::string written(const Curve& curve)
{
    vanto::io::OMemoryStream out(false, 0);
    curve.write(out);
    return out.data();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Curve curve;
    vanto::io::IMemoryStream in(std::string(reinterpret_cast<const char*>(data), size), false, 0);
    curve.read(in);

    const std::string first = written(curve);
    Curve back;
    vanto::io::IMemoryStream again(first, false, 0);
    back.read(again);
    if (!again.good() || back.keys().size() != curve.keys().size() || written(back) != first)
        __builtin_trap();

    // Before, at and between the keys, the way the record left them, and
    // again once the tangents have been prepared.
    for (Curve* c : {&curve, &back}) {
        const auto keys = c->keys();
        c->value_at(-1e30f);
        for (std::size_t i = 0; i < keys.size() && i < 64; ++i) {
            c->value_at(keys[i].time);
            c->value_at(keys[i].time + 0.5f);
        }
        c->value_at(1e30f);
    }
    return 0;
}
