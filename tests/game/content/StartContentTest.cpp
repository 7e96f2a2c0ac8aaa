// The content the game starts with: the configuration files beside the
// executable, the menu background and the cursors in the game's gui folder,
// and the fountain's dialog of the town level, built from the packed
// sample content.

#include "support/TestPaths.h"
#include "game/base/GamePaths.h"

#include "game/samples/PackedSampleScreens.h"

#include "LoadedGameResources.h"
#include "framework/content/SampleContent.h"
#include "game_framework/dialogs/DialogPage.h"
#include "game_framework/dialogs/DialogPageColorSpot.h"
#include "game_framework/dialogs/DialogPageTextSpot.h"
#include "game_framework/dialogs/DialogResources.h"
#include "game_framework/resources/GameResources.h"
#include "quobel/ConfigStore.h"
#include "quobel/QuobelPropertyHolder.h"
#include "game_framework/NamedProperties.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

using namespace vanto::quobel_game;
using vanto::math::Dimensions2;
using vanto::math::Point2;
namespace vor_lane = vanto::quobel_game::vor_lane;
using game_content_test::loaded_game_resources;

namespace {

const std::string config_folder = std::string(VORLANE_TOOLS_DIR) + "/../config/";

// The game-wide resources, as the scene's dialogs reach them.
class GameDialogResources : public gui::DialogResources {
public:
    explicit GameDialogResources(std::shared_ptr<GameResources> game) : game_(std::move(game)) {}
    void write(vanto::io::OStream&) const override {}
    void read(vanto::io::IStream&) override {}
    std::shared_ptr<Kivo::Image> image(const std::string& name, bool) override { return game_->get_image(name); }
    std::shared_ptr<vanto::quobel::a3d::Animation> animation(const std::string& name, bool) override
    {
        return game_->get_animation(name);
    }
    std::shared_ptr<Kivo::Font> font(const std::string& name, bool) override { return game_->get_font(name); }

private:
    std::shared_ptr<GameResources> game_;
};

using StartContent = sample_fixture::PackedSampleScreens;

} // namespace

// The files the start-up reads beside the executable: logos on in the
// application file, off in its variant, and a windowed first run.
TEST(StartConfiguration, TheConfigurationFilesHoldTheStartSettings)
{
    const struct {
        const char* file;
        const char* setting;
        bool value;
    } rows[] = {
        {"config.cfg.xml", "debug/@show_logo", true},
        {"config.cfg.xml", "debug/@design_mode", false},
        {"config.cfg.xml", "app/@dt_fixed", true},
        {"config_nologo.cfg.xml", "debug/@show_logo", false},
        {"config_nologo.cfg.xml", "debug/@design_mode", false},
        {"config_user.cfg.xml", "options/@full_screen", false},
        {"config_user.cfg.xml", "options/@acceleration_3d", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.file) + " " + row.setting);
        vanto::quobel::ConfigStore store;
        ASSERT_TRUE(store.load(config_folder + row.file));
        ASSERT_TRUE(store.exists(row.setting));
        EXPECT_EQ(store.get_config_bool(row.setting, !row.value), row.value);
    }
    for (const char* file : {"config.cfg.xml", "config_nologo.cfg.xml"}) {
        vanto::quobel::ConfigStore store;
        ASSERT_TRUE(store.load(config_folder + file)) << file;
        EXPECT_FLOAT_EQ(store.get_float("app/@dt", 0), 0.01f) << file;
    }
    vanto::quobel::ConfigStore user;
    ASSERT_TRUE(user.load(config_folder + "config_user.cfg.xml"));
    EXPECT_EQ(user.get_uint("options/@sfx_volume", 0), 75u);
    EXPECT_EQ(user.get_uint("options/@music_volume", 0), 50u);
}

// The custom cursors ("cursors/" + name, what "set_cursor" asks for) and
// the menu background load from the game's gui folder.
TEST_F(StartContent, TheMenuBackgroundAndTheCursorsLoadFromTheGuiFolder)
{
    const std::shared_ptr<GameResources> game = loaded_game_resources();
    const struct {
        const char* name;
        int width, height;
    } rows[] = {
        {"menu/background", 1024, 768},
        {"cursors/hand", 32, 32},
        {"cursors/arrow", 32, 32},
        {"cursors/talk", 32, 32},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const std::shared_ptr<Kivo::Image> image = game->get_image(row.name);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->GetWidth(), row.width);
        EXPECT_EQ(image->GetHeight(), row.height);
    }
}

// The fountain's dialog lies under the town scene's dialogs path in the
// level file; every spot its pages list is made by its kind, with the
// level's layout, the language's text and the game's font.
TEST_F(StartContent, TheFountainDialogBuildsItsTextAndColourSpots)
{
    vor_lane::load_level_properties("main");
    ASSERT_NE(managers.find("main"), nullptr);
    const std::string dialog = vor_lane::scene_dialogs_path("main") + "/fountain";
    ASSERT_NE(managers.find("main")->find(dialog), nullptr);
    vanto::quobel::QuobelPropertyHolder root(dialog, "main");
    EXPECT_EQ(root.text("pages_count", ""), "2");

    GameDialogResources resources(loaded_game_resources());
    const struct {
        const char* page;
        std::vector<std::string> spots;
        const char* text;
    } pages[] = {
        {"page_1", {"color", "text"},
         "The old fountain of Vorlane. They say a coin thrown in at dusk brings a good day."},
        {"page_2", {"text"}, "The water is cold and clear. Click to go on with your day."},
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(page.page);
        const std::string node = dialog + "/" + page.page;
        vanto::quobel::QuobelPropertyHolder holder(node, "main");
        EXPECT_EQ(split_list(holder.text("spots", "")), page.spots);
        for (const std::string& name : page.spots) {
            const std::string kind = gui::dialog_spot_kind(name);
            const gui::DialogPageSpotPtr spot =
                gui::create_dialog_spot(kind, node + "/" + name, "main", nullptr, &resources, false);
            ASSERT_NE(spot, nullptr) << name;
            if (kind == "text") {
                const auto* text = dynamic_cast<const gui::DialogPageTextSpot*>(spot.get());
                ASSERT_NE(text, nullptr);
                std::u16string expected;
                for (const char* c = page.text; *c; ++c)
                    expected.push_back(static_cast<char16_t>(*c));
                EXPECT_EQ(text->text().text(), expected);
                EXPECT_NE(text->text().font(), nullptr);
                EXPECT_EQ(text->text().dimensions(), (Dimensions2<int>{320, 66}));
            } else {
                const auto* color = dynamic_cast<const gui::DialogPageColorSpot*>(spot.get());
                ASSERT_NE(color, nullptr);
                EXPECT_EQ(color->color().ToInt(), 0xBE142440u);
                EXPECT_EQ(color->rect().position(), (Point2<int>{160, 658}));
                EXPECT_EQ(color->rect().dimensions(), (Dimensions2<int>{340, 72}));
                // The dark band stays under the second page's text.
                EXPECT_EQ(color->die_on_page(), 2u);
            }
        }
    }
}
