// Arbitrary bytes read as an "_anim.dat" file, boxes clipped to an image;
// every frame is asked for, the data saved and read back.
#include "quobel/animation/AnimationData.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using vanto::quobel::AnimationOptimizedData;
    const vanto::math::Dimensions2<int> image{64, 48};
    AnimationOptimizedData d;
    d.load_bytes(std::string(reinterpret_cast<const char*>(data), size), &image);
    for (std::uint32_t i = 0; i <= d.frame_count(); ++i) {
        const auto& f = d.frame(i);
        if (f.box.left < 0 || f.box.right > image.width || f.box.top < 0 || f.box.bottom > image.height)
            __builtin_trap();
    }
    AnimationOptimizedData back;
    back.load_bytes(d.save_bytes());
    if (back.frame_count() != d.frame_count())
        __builtin_trap();
    return 0;
}
