// The font loader of a balloon's editable text: the balloon's picture goes,
// and the font always comes from the game-wide resources.

#include "game_framework/dialogs/DialogPageBaloonSpot.h"
#include "game_framework/dialogs/DialogPageBaloonSpotFontLoader.h"
#include "game_framework/dialogs/DialogSpotKindsTestSupport.h"

#include <gtest/gtest.h>

using namespace dialog_test;

namespace {

constexpr const char* node = "root/dlg/page_1/baloon";

struct DialogBalloonFonts : DialogSpotKinds {
    std::unique_ptr<DialogPageBaloonSpot> balloon()
    {
        describe({{"root/gui/tip/border", "left", "10"},
                  {"root/gui/tip/border", "right", "10"},
                  {"root/gui/tip/border", "top", "10"},
                  {"root/gui/tip/border", "bottom", "10"},
                  {node, "tooltip_base", "root/gui/tip"}});
        return std::make_unique<DialogPageBaloonSpot>(kinds.get(), nullptr, node,
                                                      vanto::quobel::common_property_manager_id, false);
    }
};

} // namespace

TEST_F(DialogBalloonFonts, ALoadDropsTheBalloonsPictureAndAsksTheCommonResources)
{
    const auto font = std::make_shared<PaintingFont>(6, 10, 8);
    kinds->fonts["talk"] = font;
    for (const char* common : {"true", "false"}) {
        SCOPED_TRACE(std::string("common_resource ") + common);
        set_language(node, "font", "");
        set_layout(node, "common_resource", common);
        auto spot = balloon();
        spot->build_picture();
        ASSERT_TRUE(spot->picture());
        kinds->lookups.clear();

        DialogPageBaloonSpotFontLoader loader(kinds.get(), spot.get());
        EXPECT_EQ(loader.load("talk"), font.get());
        EXPECT_FALSE(spot->picture());
        EXPECT_EQ(kinds->lookups, std::vector<std::string>{"font talk common"});
    }
}

TEST_F(DialogBalloonFonts, AnUnknownFontIsNullAndAFontTheResourcesDropStaysUsableUntilTheNextLoad)
{
    auto spot = balloon();
    DialogPageBaloonSpotFontLoader loader(kinds.get(), spot.get());
    EXPECT_EQ(loader.load("nowhere"), nullptr);

    kinds->fonts["talk"] = std::make_shared<PaintingFont>(6, 10, 8);
    Kivo::Font* loaded = loader.load("talk");
    kinds->fonts.clear();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->StringWidth(u"ab"), 12);

    DialogPageBaloonSpotFontLoader without(nullptr, nullptr);
    EXPECT_EQ(without.load("talk"), nullptr);
}
