// A fuzzed stroke (points anywhere in the int range) recognised against a
// fuzzed mask.  Nothing may overflow, read out of bounds or allocate beyond
// the drawing cap; the shares stay between 0 and 1.
#include "FuzzReader.h"

#include "framework/display/MemoryImage.h"
#include "game/duel/SpellRecognition.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace vanto::quobel_game::vor_lane;
    FuzzReader in{data, size};
    const int mask_w = 1 + in.Get<uint8_t>() % 96;
    const int mask_h = 1 + in.Get<uint8_t>() % 96;
    auto mask = std::make_shared<Kivo::MemoryImage>();
    mask->Create(mask_w, mask_h);
    for (int i = 0; i < mask_w * mask_h; ++i)
        mask->GetBits()[i] = (in.Get<uint8_t>() & 1) ? 0xFF000000u : 0u;
    mask->BitsChanged();
    StrokePoints stroke;
    const int count = in.Get<uint8_t>() % 64;
    for (int i = 0; i < count; ++i) {
        const int x = in.Get<int32_t>();
        const int y = in.Get<int32_t>();
        stroke.push_back({x, y});
    }
    static const auto brush = make_spell_brush();
    if (const auto drawing = normalize_spell_drawing(stroke, brush.get())) {
        if (drawing->width != 72 || drawing->height != 72)
            std::abort();
        // A mask without a clear pixel leaves the share around the shape
        // as the caller had it.
        float not_equal = -1.0f;
        const float equal = compare_with_mask(*drawing, *mask, not_equal);
        if (not_equal != -1.0f && !(not_equal >= 0.0f && not_equal <= 1.0f))
            std::abort();
        if (!std::isnan(equal) && !(equal >= 0.0f && equal <= 1.0f))
            std::abort();
    }
    // The raw stroke drawn unscaled stays within the cap.
    if (const auto raw = create_mask_image(stroke, brush.get()))
        if (raw->width > max_spell_image_side || raw->height > max_spell_image_side)
            std::abort();
    recognise_spell(stroke, brush.get(), {{"fuzzed", true, mask.get()}});
    return 0;
}
