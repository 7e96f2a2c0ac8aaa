// The game's buttons on the welcome sample screen, built from the packed
// sample content the way the game starts: the archives, the language and
// common skins over the layer's resource manager, the property files; then
// the welcome screen with the buttons, driven with window messages.

#include "game/samples/SampleGameContent.h"

#include "game/samples/PackedSampleScreens.h"

#include "framework/app/KivoAppBase.h"
#include "framework/content/SampleContent.h"
#include "framework/display/MemoryImage.h"
#include "framework/fonts/FontHost.h"
#include "framework/sound/DSoundManager.h"
#include "framework/support/Snapshot.h"
#include "framework/widgets/WidgetManager.h"
#include "game_framework/gui/ButtonWithSpots.h"
#include "game_framework/gui/ImageButtonSpot.h"
#include "game_framework/gui/TextButtonSpot.h"
#include "game_framework/resources/GameResources.h"
#include "game_framework/resources/ResourcesWalker.h"
#include "game_framework/screens/GameResourceLoaders.h"
#include "platform/Backend.h"
#include "platform/ScratchFolder.h"
#include "platform/headless/HeadlessAudio.h"
#include "quobel/PropertyManagers.h"
#include "quobel/ResourceManager.h"
#include "quobel/Sound.h"
#include "game/samples/SampleControlsScreen.h"
#include "game/samples/SampleScreens.h"
#include "quobel/gui/ScreenControl.h"
#include "quobel/gui/Skin.h"
#include "quobel/gui/WindowMessages.h"
#include "quobel/utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using window_messages::at;
using namespace vanto::quobel;
using namespace vanto::quobel_game;
using vanto::math::Dimensions2;
using vanto::math::Point2;
namespace vor_lane = vanto::quobel_game::vor_lane;

namespace {

struct GameContent : sample_fixture::PackedSampleScreens {
    void SetUp() override
    {
        PackedSampleScreens::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        gui::set_default_button_sound("");
    }
    void TearDown() override
    {
        if (sample_content::kPackages)
            gui::set_default_button_sound("");
        PackedSampleScreens::TearDown();
    }

    void send(std::uint32_t message, std::uintptr_t wparam = 0, std::intptr_t lparam = 0)
    {
        sys->on_input_message(message, wparam, lparam);
    }
    void move(int x, int y)
    {
        send(0x0200, 0, at(x, y));
        sys->calculate();
    }
    void click(int x, int y)
    {
        send(0x0200, 0, at(x, y));
        send(0x0201);
        send(0x0202);
        sys->calculate();
    }
    // Frames of the whole widget tree, 10 ms each.
    void run_frames(int count)
    {
        app->frameTime = 10;
        for (int i = 0; i < count; ++i)
            app->widgetManager->UpdateFrame();
    }
    // How many uses the sound file has beside the one this call adds; -1
    // when the file does not load (so a silent stand-in never counts).
    int uses_of(const std::string& file)
    {
        const int id = load_sound(file);
        if (id == invalid_sound_id)
            return -1;
        const int uses = sound_use_count(id) - 1;
        release_sound(id);
        return uses;
    }
};

std::uint32_t sample_game_content_pixel(Kivo::MemoryImage& image, int x, int y)
{
    return image.GetBits()[y * image.GetWidth() + x];
}

} // namespace

// The records the game's resources take from the packed gui, fonts and
// sounds folders: the menu button's four looks and the hand cursor from the
// common folder, the flag from the language's folder only, the list file's
// delay-load picture, the default button clicks and the check boxes' ticks.
TEST_F(GameContent, TheGameFoldersListTheButtonTheCursorTheFlagTheDelayLoadPictureAndTheClicks)
{
    const std::string lang = "data_" + std::string(sample_content::kLanguage);
    ResourcesWalkerUseLang gui_walker("data/gui", "data", lang);
    gui_walker.walk("", "", "*");
    const auto& items = gui_walker.items();
    const struct {
        const char* name;
        std::string path;
        bool delay_load;
    } expected[] = {
        {"buttons/menu_normal", "data/gui/buttons/menu_normal", false},
        {"buttons/menu_active", "data/gui/buttons/menu_active", false},
        {"buttons/menu_selected", "data/gui/buttons/menu_selected", false},
        {"buttons/menu_disabled", "data/gui/buttons/menu_disabled", false},
        {"cursors/hand", "data/gui/cursors/hand", false},
        {"flag", lang + "/gui/flag", false},
        {"welcome_background", "data/images/welcome_background", true},
    };
    for (const auto& e : expected) {
        const auto it =
            std::find_if(items.begin(), items.end(), [&](const ResourceInfo& r) { return r.name == e.name; });
        ASSERT_NE(it, items.end()) << e.name;
        EXPECT_EQ(it->kind, resource_image) << e.name;
        EXPECT_EQ(it->path, e.path) << e.name;
        EXPECT_EQ(it->delay_load, e.delay_load) << e.name;
    }
    EXPECT_TRUE(std::none_of(items.begin(), items.end(), [](const ResourceInfo& r) { return r.name == "common"; }))
        << "the list file itself is no resource";

    ResourcesWalker base("data/gui");
    base.walk("", "", "*");
    EXPECT_TRUE(std::none_of(base.items().begin(), base.items().end(),
                             [](const ResourceInfo& r) { return r.name == "flag"; }))
        << "the flag lies only in the language's folder";

    for (const char* state : {"activated", "deactivated", "selected", "deselected"}) {
        EXPECT_NE(load_sound(std::string("data/sounds/default_button_") + state), invalid_sound_id) << state;
        // The check boxes tick on their own sounds (else a silent stand-in).
        EXPECT_NE(load_sound(std::string("data/sounds/options_checkbox_") + state), invalid_sound_id)
            << "options_checkbox_" << state;
    }
}

TEST_F(GameContent, TheLoadersFindPicturesAndFontsByTheirResourceNames)
{
    vor_lane::SkinImageLoader images;
    const struct {
        const char* name;
        int width, height; // 0 when nothing is found
    } pictures[] = {
        {"buttons/menu_normal", 240, 56},
        {"buttons/menu_disabled", 240, 56},
        {"cursors/hand", 32, 32},
        {"flag", 36, 24},                 // the language's folder only
        {"welcome_background", 1024, 768}, // delay-loaded, listed by the list file
        {"", 0, 0},
        {"buttons/menu", 0, 0},
        {"data/gui/buttons/menu_normal", 0, 0}, // a path is no name
    };
    for (const auto& p : pictures) {
        const auto image = images.load(p.name);
        if (p.width == 0) {
            EXPECT_EQ(image, nullptr) << p.name;
            continue;
        }
        ASSERT_NE(image, nullptr) << p.name;
        EXPECT_EQ(image->GetWidth(), p.width) << p.name;
        EXPECT_EQ(image->GetHeight(), p.height) << p.name;
    }
    // The hand's finger tip is opaque, the corner beside it clear.
    auto* hand = dynamic_cast<Kivo::MemoryImage*>(images.load("cursors/hand").get());
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(sample_game_content_pixel(*hand, 11, 6) >> 24, 0xFFu);
    EXPECT_EQ(sample_game_content_pixel(*hand, 1, 1) >> 24, 0u);

    auto fonts = std::make_shared<vor_lane::SkinFontLoader>();
    const std::shared_ptr<Kivo::Font> font = fonts->load("dejavusans12");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(fonts->load("dejavusans12"), font) << "loaded once and kept";
    EXPECT_EQ(fonts->load(""), nullptr);
    EXPECT_EQ(fonts->load("nofont"), nullptr);
    vor_lane::PushButtonFontLoader plain(fonts);
    EXPECT_EQ(plain.load("dejavusans12"), font.get());
    EXPECT_EQ(plain.load("nofont"), nullptr);
    EXPECT_EQ(vor_lane::PushButtonFontLoader(nullptr).load("dejavusans12"), nullptr);
}

TEST_F(GameContent, PutsTheButtonsOnTheWelcomeScreenWithTheirLooksTextsAndSounds)
{
    WelcomeScreen welcome(*sys);
    vor_lane::SampleGameContent content(welcome);
    EXPECT_EQ(gui::default_button_sound(), vor_lane::default_button_sound_pattern);

    const struct {
        const char* what;
        gui::ButtonWithSpots& button;
        Point2<int> position;
        std::u16string text;
        std::size_t spots;
    } buttons[] = {
        {"about", content.about_button(), {392, 250}, u"About Vorlane", 3},
        {"controls", content.controls_button(), {392, 316}, u"Try the controls", 2},
    };
    vor_lane::SkinImageLoader images;
    for (const auto& b : buttons) {
        EXPECT_EQ(b.button.parent(), &welcome.control()) << b.what;
        EXPECT_EQ(b.button.position(), b.position) << b.what;
        EXPECT_EQ(b.button.dimensions(), (Dimensions2<int>(240, 56))) << b.what;
        EXPECT_EQ(b.button.sound(), "data/sounds/default_button_%state%") << b.what;
        ASSERT_EQ(b.button.spots().size(), b.spots) << b.what;
        auto* back = dynamic_cast<gui::ImageButtonSpot*>(b.button.spots().front().spot.get());
        ASSERT_NE(back, nullptr) << b.what;
        EXPECT_EQ(back->image(BasicButton::normal), images.load("buttons/menu_normal")) << b.what;
        EXPECT_EQ(back->image(BasicButton::active), images.load("buttons/menu_active")) << b.what;
        EXPECT_EQ(back->image(BasicButton::selected), images.load("buttons/menu_selected")) << b.what;
        EXPECT_EQ(back->image(BasicButton::disabled), images.load("buttons/menu_disabled")) << b.what;
        auto* text = dynamic_cast<gui::TextButtonSpot*>(b.button.spots().back().spot.get());
        ASSERT_NE(text, nullptr) << b.what;
        EXPECT_EQ(text->markup(BasicButton::normal).text(), b.text) << b.what;
        // Centred on the button: the text spans its middle.
        const Point2<int> at = text->position(BasicButton::normal);
        const Dimensions2<int> size = text->dimensions(BasicButton::normal);
        EXPECT_GT(size.width, 0) << b.what << ": the text has its font";
        EXPECT_LE(std::abs(at.y + size.height / 2 - 28), 1) << b.what;
        EXPECT_LT(at.x, 120) << b.what;
        EXPECT_GT(at.x + size.width, 120) << b.what;
        EXPECT_EQ(b.button.extent(), (Point2<int>(240, 56))) << b.what;
    }
    auto* flag = dynamic_cast<gui::ImageButtonSpot*>(std::next(content.about_button().spots().begin())->spot.get());
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(flag->image(BasicButton::normal), images.load("flag"));
    EXPECT_EQ(flag->position(BasicButton::normal), (Point2<int>(18, 16)));
    EXPECT_EQ(flag->position(BasicButton::selected), (Point2<int>(18, 18)));

    // The text push button: its label in the menu style, centred in its
    // area of 240 x 40 at (392, 384).
    gui::StringPushButtonProp& credits = content.credits_button();
    EXPECT_EQ(credits.label(), u"Credits");
    EXPECT_EQ(credits.sound(), "data/sounds/default_button_%state%");
    EXPECT_NE(credits.font(), nullptr);
    EXPECT_EQ(credits.area().position(), (Point2<int>(392, 384)));
    EXPECT_EQ(credits.area().dimensions(), (Dimensions2<int>(240, 40)));
    const Dimensions2<int> size = credits.dimensions();
    EXPECT_GT(size.width, 0);
    EXPECT_EQ(credits.position(), (Point2<int>(392 + (240 - size.width) / 2, 384 + (40 - size.height) / 2)));
}

// The game's resources, loaded from the packed folders, serve the same
// pictures, fonts and clicks, and the buttons take them through the game's
// loaders.
TEST_F(GameContent, TheGameResourcesServeTheButtonsPicturesAndFonts)
{
    auto game = std::make_shared<GameResources>("data", "data_" + std::string(sample_content::kLanguage), "fonts",
                                                "gui", "sounds");
    game->load();
    game->load_all();
    for (const char* name : {"buttons/menu_normal", "buttons/menu_active", "buttons/menu_selected",
                             "buttons/menu_disabled", "cursors/hand", "flag"})
        EXPECT_NE(game->get_image(name), nullptr) << name;
    // Stepping loads everything but the delay-load picture, which loads
    // when it is first asked for.
    const auto deferred = [&] {
        std::vector<ResourceInfo> list;
        game->get_list(list);
        const auto it = std::find_if(list.begin(), list.end(),
                                     [](const ResourceInfo& r) { return r.name == "welcome_background"; });
        return it != list.end() && it->delay_load;
    };
    EXPECT_TRUE(deferred());
    const auto backdrop = game->get_image("welcome_background");
    ASSERT_NE(backdrop, nullptr);
    EXPECT_EQ(backdrop->GetWidth(), 1024);
    EXPECT_FALSE(deferred());
    EXPECT_NE(game->get_font("dejavusans12"), nullptr);
    for (const char* state : {"activated", "deactivated", "selected", "deselected"})
        EXPECT_NE(game->get_sound_id(std::string("default_button_") + state), invalid_sound_id) << state;

    WelcomeScreen welcome(*sys);
    vor_lane::SampleGameContent content(welcome, gui::make_image_loader(game), gui::make_font_loader(game),
                                        std::make_shared<gui::GameResourcesButtonFontLoader>(game));
    auto* back = dynamic_cast<gui::ImageButtonSpot*>(content.about_button().spots().front().spot.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->image(BasicButton::normal), game->get_image("buttons/menu_normal"));
    auto* flag = dynamic_cast<gui::ImageButtonSpot*>(std::next(content.about_button().spots().begin())->spot.get());
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(flag->image(BasicButton::normal), game->get_image("flag"));
    auto* text = dynamic_cast<gui::TextButtonSpot*>(content.about_button().spots().back().spot.get());
    ASSERT_NE(text, nullptr);
    EXPECT_GT(text->dimensions(BasicButton::normal).width, 0) << "the text has its font";
    EXPECT_EQ(content.credits_button().font(), game->get_font("dejavusans12").get());
}

TEST_F(GameContent, AnEarlierDefaultButtonSoundIsKept)
{
    gui::set_default_button_sound("data/sounds/button_%state%");
    WelcomeScreen welcome(*sys);
    vor_lane::SampleGameContent content(welcome);
    EXPECT_EQ(gui::default_button_sound(), "data/sounds/button_%state%");
    EXPECT_EQ(content.about_button().sound(), "data/sounds/button_%state%");
}

// Hovering plays the state's default click, from the packed file; a
// corner outside the rounded picture is no part of the button.
TEST_F(GameContent, HoveringAButtonPlaysTheDefaultButtonSound)
{
    WelcomeScreen welcome(*sys);
    vor_lane::SampleGameContent content(welcome);
    sys->push_screen(welcome);
    sys->calculate();
    const std::string activated = "data/sounds/default_button_activated";
    const std::string deactivated = "data/sounds/default_button_deactivated";
    ASSERT_EQ(uses_of(activated), 0);

    move(393, 251); // the about button's corner, outside its rounded picture
    EXPECT_EQ(content.about_button().state(), BasicButton::normal);
    EXPECT_EQ(uses_of(activated), 0);

    move(512, 278);
    EXPECT_EQ(content.about_button().state(), BasicButton::active);
    EXPECT_EQ(uses_of(activated), 1);
    EXPECT_EQ(uses_of(deactivated), 0);

    move(512, 344); // onto the controls button
    EXPECT_EQ(content.about_button().state(), BasicButton::normal);
    EXPECT_EQ(content.controls_button().state(), BasicButton::active);
    EXPECT_EQ(uses_of(deactivated), 1);
    EXPECT_EQ(uses_of(activated), 2);

    const Point2<int> credits = content.credits_button().position();
    move(credits.x + 4, credits.y + 4); // the style's sound is the same pattern
    EXPECT_EQ(content.credits_button().state(), BasicButton::active);
    EXPECT_EQ(uses_of(activated), 3);
}

TEST_F(GameContent, ClickingTheButtonsOpensTheAboutBoxOrTheControlsScreen)
{
    WelcomeScreen welcome(*sys);
    vor_lane::SampleGameContent content(welcome);
    sys->push_screen(welcome);
    sys->calculate();

    const Point2<int> credits = content.credits_button().position();
    const struct {
        const char* what;
        int x, y;
    } openers[] = {
        {"the about button", 512, 278},
        {"the credits button", credits.x + 4, credits.y + 4},
    };
    for (const auto& o : openers) {
        click(o.x, o.y);
        ASSERT_EQ(sys->top_screen(), &welcome.about_screen()) << o.what;
        welcome.about_screen().close();
        sys->calculate();
        EXPECT_EQ(sys->top_screen(), &welcome) << o.what;
    }

    // A press that ends off the button clicks nothing.
    send(0x0200, 0, at(512, 278));
    send(0x0201);
    send(0x0200, 0, at(100, 400));
    send(0x0202);
    sys->calculate();
    EXPECT_EQ(sys->top_screen(), &welcome);

    content.controls_button().disable();
    click(512, 344);
    EXPECT_EQ(welcome.controls_screen(), nullptr) << "a disabled button clicks nothing";
    content.controls_button().set_enabled(true);
    click(512, 344);
    ASSERT_NE(welcome.controls_screen(), nullptr);
    EXPECT_EQ(sys->top_screen(), static_cast<vanto::screens::Screen*>(welcome.controls_screen()));
}

// The welcome screen with the buttons, the about button hovered, written
// for a person to look at.
TEST_F(GameContent, PictureOfTheWelcomeScreenWithTheButtons)
{
    WelcomeScreen welcome(*sys);
    vor_lane::SampleGameContent content(welcome);
    sys->push_screen(welcome);
    sys->calculate();
    run_frames(1);
    const std::unique_ptr<Kivo::MemoryImage> plain = create_screen_image(welcome);
    ASSERT_EQ(plain->GetWidth(), 1024);

    move(600, 278);
    EXPECT_EQ(content.about_button().state(), BasicButton::active);
    run_frames(1);
    const std::unique_ptr<Kivo::MemoryImage> image = create_screen_image(welcome);
    EXPECT_FALSE(Kivo::testing::SaveSnapshot(*image, "game_welcome_buttons").empty());

    // The about button's face: the same spot shows the menu picture, the
    // active look lighter than the normal one; the flag's red cross
    // at its middle (18 + 18, 16 + 12 on the button).
    const std::uint32_t normal_face = sample_game_content_pixel(*plain, 392 + 200, 250 + 44);
    const std::uint32_t active_face = sample_game_content_pixel(*image, 392 + 200, 250 + 44);
    EXPECT_GT(active_face & 0xFF, normal_face & 0xFF) << std::hex << normal_face << " " << active_face;
    EXPECT_GT((active_face >> 16) & 0xFF, (active_face & 0xFF)) << "a warm red-brown";
    const std::uint32_t cross = sample_game_content_pixel(*image, 392 + 36, 250 + 28);
    EXPECT_GT((cross >> 16) & 0xFF, 150u) << std::hex << cross;
    EXPECT_LT((cross >> 8) & 0xFF, 80u) << std::hex << cross;
}
