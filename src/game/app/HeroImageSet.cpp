/*
 * Builds the hero's picture by choosing one variant for each listed part. The choices are small
 * rule tables, one per set, which a single loop turns into indices once the image has told how
 * many variants it has. The builder reaches the rest of the game through a callback that start-up
 * has to install first.
 */
#include "game/app/HeroImageSet.h"

#include "game/base/GamePaths.h"
#include "game/session/CharacterImageSet.h"
#include "game/subject/SubjectImage.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace vanto::quobel_game::vor_lane {

namespace {

// The variant a part gets from its count n: a fixed index, n minus an
// offset, or n - 1 capped.
struct PartRule {
    const char* part;
    std::int64_t fixed;      // >= 0: this index
    std::int64_t from_end;   // else n - from_end
    std::int64_t cap;        // < 0: no cap
};

void apply(SubjectImage& image, const std::vector<PartRule>& rules)
{
    for (const PartRule& rule : rules) {
        const auto n = static_cast<std::int64_t>(image.part_set_count(rule.part));
        // Signed on purpose: with no variants n - 1 gives -1, which the range test below can
        // catch.
        std::int64_t index = rule.fixed >= 0 ? rule.fixed : n - rule.from_end;
        // For the boy's head, capped at 7, ten variants give 9 and then 7, while five give 4.
        if (rule.cap >= 0)
            index = std::min(index, rule.cap);
        if (index < 0 || index >= n)
            continue; // too few variants: the part keeps no choice
        image.set_part_set(rule.part, static_cast<std::uint32_t>(index));
    }
}

constexpr PartRule index(const char* part, std::int64_t i) { return {part, i, 0, -1}; }
// `back` counts from the end: 1 is the last variant, 2 the one before it.
constexpr PartRule last(const char* part, std::int64_t back = 1, std::int64_t cap = -1)
{
    return {part, -1, back, cap};
}

} // namespace

void build_hero_image_set(const std::string& set_name, const std::shared_ptr<BaseImageLoader>& loader,
                          SubjectImage& image)
{
    const bool boy = set_name == "boy_set";
    if (!boy && set_name != "girl_set")
        return;
    // Comes before the rules, since they count the variants on the image made here.
    image.create(set_name, "hero", character_gui_path("hero"), loader);
    if (boy)
        apply(image, {index("body", 0), last("rod"), last("head", 1, 7), last("shoe"), last("pantaloons"),
                      last("shirt"), index("pillow", 0)});
    else
        apply(image, {index("body", 0), last("rod"), last("head"), last("shoe", 2), index("skirt", 0),
                      last("shirt")});
}

void install_hero_image_set_builder()
{
    // Replaces whatever builder the callback held before.
    character_image_set_callback() = build_hero_image_set;
}

} // namespace vanto::quobel_game::vor_lane
