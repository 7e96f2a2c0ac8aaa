// The hero's picture for the two character sets: which variant each part
// gets from its variant count.

#include "game/app/HeroImageSet.h"

#include "game/base/GamePaths.h"
#include "game/session/CharacterImageSet.h"
#include "game/subject/SubjectImage.h"

#include "game/subject/FakeSubjectData.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace vanto::quobel_game::vor_lane;
using subject_test::ProviderScope;

namespace {

// Subject data whose parts have `counts[part]` variants (one layer each).
void variants(ProviderScope& scope, const std::map<std::string, std::uint32_t>& counts)
{
    // A part is described by one layer count per variant, so a count of 3 becomes {1, 1, 1}.
    for (const auto& [part, n] : counts)
        scope.provider->data->add_part(part, std::vector<std::uint32_t>(n, 1));
}

// Reads the variant of each named part into a map, so one comparison covers the whole picture and
// a failure shows the part's name. A part without a variant reads as -1.
std::map<std::string, std::int32_t> chosen(const SubjectImage& image, const std::vector<std::string>& parts)
{
    std::map<std::string, std::int32_t> out;
    for (const std::string& part : parts)
        out[part] = image.get_part_set(part);
    return out;
}

} // namespace

// Most parts take index n - 1: four rods give 3, five pantaloons 4, six shirts 5. The body and the
// pillow have two variants each and still stay at 0.
TEST(HeroImageSet, TheBoySetTakesTheLastVariantsWithTheHeadCappedAtEight)
{
    const std::vector<std::string> parts = {"body", "rod", "head", "shoe", "pantaloons", "shirt", "pillow"};
    struct Case {
        std::uint32_t heads;
        std::int32_t head;
    };
    // Three heads give 2 and eight give 7, both the last one; twelve also give 7 where the last
    // would be 11, which shows the cap.
    for (const Case& c : {Case{3, 2}, Case{8, 7}, Case{12, 7}}) {
        // A new provider for each case, so `created` below lists this case's single request.
        ProviderScope scope;
        variants(scope, {{"body", 2}, {"rod", 4}, {"head", c.heads}, {"shoe", 3}, {"pantaloons", 5}, {"shirt", 6},
                  {"pillow", 2}});
        SubjectImage image;
        build_hero_image_set("boy_set", nullptr, image);
        // The provider records the picture's path, the name and the set, joined by bars.
        EXPECT_EQ(scope.provider->created,
                  std::vector<std::string>{character_gui_path("hero") + "|hero|boy_set"});
        EXPECT_EQ(chosen(image, parts), (std::map<std::string, std::int32_t>{{"body", 0},
                                                                             {"rod", 3},
                                                                             {"head", c.head},
                                                                             {"shoe", 2},
                                                                             {"pantaloons", 4},
                                                                             {"shirt", 5},
                                                                             {"pillow", 0}}))
            << c.heads << " heads";
    }
}

// Here the head is not capped: twelve give 11. Three shoes give index 1, where the boy set takes
// 2, and two skirts give 0.
TEST(HeroImageSet, TheGirlSetTakesTheShoeBeforeTheLastAndPartsWithTooFewVariantsKeepNone)
{
    ProviderScope scope;
    variants(scope, {{"body", 2}, {"rod", 4}, {"head", 12}, {"shoe", 3}, {"skirt", 2}, {"shirt", 6}});
    SubjectImage image;
    build_hero_image_set("girl_set", nullptr, image);
    EXPECT_EQ(chosen(image, {"body", "rod", "head", "shoe", "skirt", "shirt"}),
              (std::map<std::string, std::int32_t>{
                  {"body", 0}, {"rod", 3}, {"head", 11}, {"shoe", 1}, {"skirt", 0}, {"shirt", 5}}));

    // Swaps in data whose only part is a shoe with one variant, so n - 2 comes to -1.
    scope.provider->data = std::make_shared<subject_test::FakeSubjectData>();
    scope.provider->data->add_part("shoe", {1});
    // A new image, so the choices made above cannot pass for results of the second build.
    SubjectImage few;
    build_hero_image_set("girl_set", nullptr, few);
    EXPECT_EQ(few.get_part_set("shoe"), -1) << "one shoe: n - 2 is no variant";
    EXPECT_EQ(few.get_part_set("body"), -1) << "a part the data lacks";
}

TEST(HeroImageSet, OtherSetNamesAreLeftAloneAndTheBuilderIsInstalledProcessWide)
{
    ProviderScope scope;
    variants(scope, {{"body", 2}});
    SubjectImage image;
    // An unknown set name returns before the provider is asked, so the image stays uncreated.
    build_hero_image_set("cat_set", nullptr, image);
    EXPECT_FALSE(image.created());
    EXPECT_TRUE(scope.provider->created.empty());

    install_hero_image_set_builder();
    // Checked with ASSERT because the next line calls it.
    ASSERT_TRUE(static_cast<bool>(character_image_set_callback()));
    character_image_set_callback()("boy_set", nullptr, image);
    EXPECT_TRUE(image.created());
    EXPECT_EQ(image.get_part_set("body"), 0);
    // The callback belongs to the whole process; clearing it keeps the hero's builder out of later
    // tests.
    character_image_set_callback() = nullptr;
}
