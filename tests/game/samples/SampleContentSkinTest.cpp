// The packed sample content through the layer, the way the game starts:
// the language skin over the layer's resource manager, the "Common" group
// with the language's own title plate, the common skin and the texts; then
// the sample screens built from it and driven with window messages.

#include "framework/content/SampleContent.h"

#include "quobel/PropertyManagers.h"
#include "quobel/ResourceManager.h"
#include "quobel/Sound.h"
#include "quobel/animation/A3dModel.h"
#include "quobel/gui/Buttons.h"
#include "game/samples/SampleScreens.h"
#include "quobel/gui/ScreenControl.h"
#include "quobel/gui/StaticControls.h"
#include "quobel/gui/Tooltip.h"
#include "quobel/gui/WindowMessages.h"
#include "quobel/utils.h"
#include "quobel/gui/Skin.h"

#include "framework/app/KivoAppBase.h"
#include "framework/display/MemoryImage.h"
#include "framework/fonts/FontHost.h"
#include "framework/sound/DSoundManager.h"
#include "framework/support/Snapshot.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/Backend.h"
#include "platform/ScratchFolder.h"
#include "platform/headless/HeadlessAudio.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

using window_messages::at;
using namespace vanto::quobel;

namespace {

// Shared ground for the tests below: it opens the packed archives, registers the process-wide font
// host, property managers and skin paths, and undoes all that afterwards. It makes no skin itself,
// so a test or derived fixture calls Skin::create_instance() first and then
// create_common_instance(), once the paths set here are in place.
struct PackedSample : ::testing::Test {
    platform_test::ScratchFolder dir;
    std::unique_ptr<Kivo::PakInterface> paks;
    // Held by value, but its address is handed to PropertyManagers::set_instance(), so TearDown
    // must clear that pointer before the fixture is destroyed.
    PropertyManagers managers;
    std::unique_ptr<Kivo::FontHost> host;
    std::unique_ptr<Kivo::KivoAppBase> app;
    std::unique_ptr<ResourceManager> resources;

    void SetUp() override
    {
        // GTEST_SKIP returns from this function only. GoogleTest still calls TearDown afterwards,
        // which is why the same condition is tested there.
        if (!sample_content::kPackages)
            GTEST_SKIP() << "the sample content is packed only with the game";
        // A failed ASSERT leaves SetUp early and keeps the test body from running, but TearDown
        // still runs. The members not yet made are then null, and resetting them does nothing.
        ASSERT_TRUE(platform::StartBackend("headless"));
        paks = std::make_unique<Kivo::PakInterface>();
        for (const std::string& name : sample_content::ArchiveNames())
            ASSERT_TRUE(paks->LoadPakFile(sample_content::Archive(name))) << name;
        host = std::make_unique<Kivo::FontHost>();
        // The registration is a raw pointer while the fixture keeps ownership, so it has to be
        // withdrawn before host is reset.
        Kivo::SetFontHost(host.get());
        app = std::make_unique<Kivo::KivoAppBase>();
        auto sounds = std::make_unique<Kivo::DSoundManager>(std::make_shared<platform::HeadlessAudioDevice>());
        sounds->SetCacheFolder(dir / "cached"); // the test's own folder
        // The local pointer is empty after the move, so the cache folder has to be set before the
        // application takes the manager over.
        app->soundManager = std::move(sounds);
        // The resource manager gets a bare pointer to the application. The application must
        // therefore be made first and released after it.
        resources = std::make_unique<ResourceManager>(app.get());

        const std::string lang = sample_content::kLanguage;
        // Saving is switched off before either property file is added, so no file is registered
        // while it is still on.
        managers.disable_saving();
        managers.add(common_property_manager_id, "xml/properties.xml");
        // The language id appears twice in the path: an id of "en" would give
        // xml_en/properties_en.xml. The skin is given the same string below, so both must change
        // together.
        managers.add(lang_property_manager_id, "xml_" + lang + "/properties_" + lang + ".xml");
        PropertyManagers::set_instance(&managers);
        // These are static settings of Skin, not of one instance. They outlive a test, so each
        // SetUp writes them again before any skin is created.
        Skin::set_language_properties_path("xml_" + lang + "/properties_" + lang + ".xml");
        Skin::set_common_properties_path("xml/properties.xml");
        Skin::set_language_id(lang);
        Skin::set_language_document_path("xml_" + lang + "/" + lang + ".xml");
        Skin::set_resources_file("xml/resources.xml");
        Skin::set_data_folder("data/"); // an earlier test of the process may have moved it
    }
    void TearDown() override
    {
        if (!sample_content::kPackages)
            return;
        // Teardown runs from users to what they use: the skins and the global managers pointer go
        // while the resource manager exists, the resource manager before the application, the font
        // host only after its registration is cleared, and the archives and backend last.
        reset_sound_state();
        Skin::destroy_instances();
        PropertyManagers::set_instance(nullptr);
        resources.reset();
        Kivo::SetFontHost(nullptr);
        host.reset();
        app.reset();
        paks.reset();
        platform::StopBackend();
    }
};

} // namespace

TEST_F(PackedSample, StartsWithTheLocalizedTitlePlateTheLayoutsAndTheTexts)
{
    Skin::create_instance(resources.get());
    Skin& texts = *Skin::instance();
    // The title is read before the "Common" group is loaded, so the texts must be available from
    // create_instance() alone.
    EXPECT_EQ(texts.text("root/app/@title"), u"Vorlane");
    ASSERT_NO_THROW(texts.load_resources("Common"));
    Skin::create_common_instance(resources.get());
    Skin& common = *Skin::common_instance();

    Kivo::MemoryImage* title = texts.image("IMAGE_TITLE").GetImage();
    ASSERT_NE(title, nullptr);
    // The resource's path shows which file was chosen: the one in the language's own folder. The
    // "data/" prefix matches the data folder set in SetUp.
    EXPECT_EQ(resources->GetImageRes("IMAGE_TITLE")->path, "data/" + std::string(sample_content::kLanguage) + "/images/title.png");
    // The language's plate is blue, the common one slate.
    const std::uint32_t centre = title->GetBits()[8 * title->GetWidth() + 20];
    // The pixel is column 20 of row 8. The low byte is blue and bits 16 to 23 are red, so more
    // blue than red identifies the language's plate.
    EXPECT_GT(centre & 0xFF, (centre >> 16) & 0xFF) << std::hex << centre;

    EXPECT_EQ(texts.position("root/screens/sample/title"), (vanto::math::Point2<int>(40, 40)));
    EXPECT_EQ(common.position("root/screens/sample/close"), (vanto::math::Point2<int>(824, 680)));
    // The last argument is the fallback for a missing value. Passing 0 while expecting 6 and 10
    // means that only values really present in the layout can pass.
    EXPECT_EQ(common.int_value("root/tooltip/border", "left", 0), 6);
    EXPECT_EQ(common.int_value("root/tooltip/padding", "left", 0), 10);
    EXPECT_EQ(texts.text("root/screens/sample/close/@label"), u"Close");
    // "Vorlane - " is exactly ten characters, seven for the name and three for the separator. What
    // follows it in the caption is left unchecked.
    EXPECT_EQ(texts.text("root/screens/sample/caption").substr(0, 10), u"Vorlane - ");
    EXPECT_NE(texts.find_font("FONT_DEJAVU12"), nullptr);
}

namespace {

// Returns the top byte of a 32-bit pixel, from 0 for transparent to 255 for opaque. Rows are
// stored one after another, so (48, 48) in a picture 96 wide is element 48 * 96 + 48 = 4656. The
// image must not be null and the point must lie inside it.
std::uint32_t alpha_at(Kivo::MemoryImage* image, int x, int y)
{
    return image->GetBits()[y * image->GetWidth() + x] >> 24;
}

} // namespace

// The two sample screens: each group loads under its screen's skin path and
// holds the looks its controls look up by their own paths; the layout gives
// every control a size, the texts exist, and the button sound resolves for
// every state word.
TEST_F(PackedSample, GivesTheSampleScreensTheirLooksLayoutsTextsAndSounds)
{
    Skin::create_instance(resources.get());
    Skin::create_common_instance(resources.get());
    Skin& skin = *Skin::instance();
    ASSERT_NO_THROW(skin.load_resources("root/screens/welcome"));
    ASSERT_NO_THROW(skin.load_resources("root/screens/about"));

    const struct {
        const char* id;
        int width, height;
    } images[] = {
        {"root/screens/welcome/background", 1024, 768},
        {"root/screens/welcome/house", 128, 112},
        {"root/screens/welcome/about/normal", 96, 96},
        {"root/screens/welcome/about/active", 96, 96},
        {"root/screens/welcome/about/selected", 96, 96},
        {"root/screens/welcome/about/disabled", 96, 96},
        {"root/screens/welcome/about/input_mask", 96, 96},
        {"root/tooltip", 32, 32},
        {"root/screens/about/background", 400, 300},
        {"root/screens/about/close/normal", 160, 48},
        {"root/screens/about/close/active", 160, 48},
        {"root/screens/about/close/selected", 160, 48},
        {"root/screens/about/close/disabled", 160, 48},
    };
    for (const auto& i : images) {
        // Looks are found by the full path of the control that uses them, so an id here has to
        // match both the screen's group and the control's skin path.
        Kivo::MemoryImage* image = skin.find_image(i.id).GetImage();
        ASSERT_NE(image, nullptr) << i.id;
        EXPECT_EQ(image->GetWidth(), i.width) << i.id;
        EXPECT_EQ(image->GetHeight(), i.height) << i.id;
    }
    // Only the disc of the round button counts.
    Kivo::MemoryImage* mask = skin.find_image("root/screens/welcome/about/input_mask").GetImage();
    // The centre of the 96 x 96 mask is (48, 48). The point (2, 2) is about 65 pixels from it,
    // beyond the 48 that a disc of this size can reach.
    EXPECT_EQ(alpha_at(mask, 2, 2), 0u);
    EXPECT_EQ(alpha_at(mask, 48, 48), 255u);
    EXPECT_NE(skin.find_font("root/screens/welcome/font"), nullptr);
    EXPECT_NE(skin.find_font("root/screens/about/font"), nullptr);

    const struct {
        const char* path;
        int x, y, width, height;
    } layouts[] = {
        {"root/screens/welcome", 0, 0, 1024, 768},
        {"root/screens/welcome/house", 120, 560, 128, 112},
        {"root/screens/welcome/about", 464, 600, 96, 96},
        {"root/screens/welcome/caption", 312, 48, 400, 20},
        {"root/screens/about", 312, 234, 400, 300},
        {"root/screens/about/close", 120, 232, 160, 48},
        {"root/screens/about/text", 24, 84, 352, 120},
    };
    for (const auto& l : layouts) {
        // Positions are relative to the parent. The about box is centred on the layout, (1024 -
        // 400) / 2 = 312 and (768 - 300) / 2 = 234, while its close button's 120 is (400 - 160) /
        // 2 within the box.
        EXPECT_EQ(skin.position(l.path), (vanto::math::Point2<int>(l.x, l.y))) << l.path;
        EXPECT_EQ(skin.dimensions(l.path), (vanto::math::Dimensions2<int>(l.width, l.height))) << l.path;
    }
    // Only the width is checked here. The tooltip test further down builds on it: 150 plus a
    // padding of 10 on either side gives 170.
    EXPECT_EQ(skin.dimensions("root/screens/welcome/about/tip").width, 150);
    for (const char* path : {"root/screens/welcome/caption", "root/screens/welcome/about/tip", "root/screens/about/title",
                             "root/screens/about/text"}) {
        EXPECT_TRUE(skin.text_exists(path)) << path;
        EXPECT_NE(skin.font_by_key(std::string(path) + "/font"), nullptr) << path;
    }
    EXPECT_EQ(skin.text("root/screens/welcome/caption"), u"Welcome to Vorlane");

    // Greyed while covered: the welcome screen only.
    const std::string drawer = "/InactiveScreenDrawer/BlackAndWhite";
    // Each fallback differs from the expected value, false against true and 1 against 0.5, so a
    // missing entry fails. For the about screen a false result would not tell "absent" from
    // "disabled", hence value_exists().
    EXPECT_TRUE(skin.bool_value("root/screens/welcome" + drawer, "enabled", false));
    EXPECT_FLOAT_EQ(skin.float_value("root/screens/welcome" + drawer, "alpha_inc_time", 1), 0.5f);
    EXPECT_FALSE(skin.value_exists("root/screens/about" + drawer, "enabled"));

    for (const char* button : {"root/screens/welcome/about", "root/screens/about/close"}) {
        const std::string sound = skin.image_path(std::string(button) + "/sound");
        EXPECT_EQ(sound, Skin::data_folder() + "sounds/button_%state%") << button;
        for (const char* state : {"activated", "deactivated", "selected", "deselected"}) {
            std::string name = sound;
            // "%state%" is seven characters long. With the data folder "data/" and the state
            // "selected" the name becomes data/sounds/button_selected.
            name.replace(name.find("%state%"), 7, state);
            EXPECT_NE(load_sound(name), invalid_sound_id) << name;
        }
    }
    skin.unload_resources("root/screens/about");
    skin.unload_resources("root/screens/welcome");
}

TEST_F(PackedSample, TheEmblemsBadgeTextureIsCutOutByItsAlphaPicture)
{
    Skin::create_instance(resources.get());
    Skin::create_common_instance(resources.get());
    const auto emblem = Skin::common_instance()->get_a3d_animation("data/images/emblem.a3d");
    ASSERT_TRUE(emblem);
    ASSERT_FALSE(emblem->meshes.empty());
    // The cast gives null both for a missing texture and for one that is not held in memory, and
    // the assertion below stops the test before its pixels are read.
    auto* badge = dynamic_cast<Kivo::MemoryImage*>(emblem->meshes[0].material.map1.current_texture.get());
    ASSERT_NE(badge, nullptr);
    const std::uint32_t* bits = badge->GetBits();
    EXPECT_EQ(bits[0] >> 24, 0u) << "the corner lies outside the star";
    // Element 66 * width + 64 is column 64 of row 66, while bits[0] above is the top left corner.
    EXPECT_EQ(bits[66 * badge->GetWidth() + 64] >> 24, 0xFFu) << "the centre lies inside";
}

// A button laid out under its skin path takes its place from the layout,
// its four looks and a private copy of its mask from the screen's group,
// and its sound name from the skin.
TEST_F(PackedSample, BuildsTheWelcomeButtonFromItsSkinPath)
{
    Skin::create_instance(resources.get());
    Skin::create_common_instance(resources.get());
    Skin& skin = *Skin::instance();
    ASSERT_NO_THROW(skin.load_resources("root/screens/welcome"));
    {
        const std::string path = "root/screens/welcome/about";
        // The button lives in an inner block so that it is destroyed before unload_resources()
        // drops the group whose pictures it points to.
        ImagePushButton button(nullptr, path);
        EXPECT_EQ(button.position(), (vanto::math::Point2<int>(464, 600)));
        EXPECT_EQ(button.dimensions(), (vanto::math::Dimensions2<int>(96, 96)));
        // Comparing pointers, not pixels, shows that the button shares the skin's pictures. The
        // mask is the exception and must be a different object.
        EXPECT_EQ(button.normal_image(), skin.find_image(path + "/normal").GetImage());
        EXPECT_EQ(button.active_image(), skin.find_image(path + "/active").GetImage());
        EXPECT_EQ(button.selected_image(), skin.find_image(path + "/selected").GetImage());
        EXPECT_EQ(button.disabled_image(), skin.find_image(path + "/disabled").GetImage());
        EXPECT_EQ(button.current_image(), button.normal_image());
        EXPECT_EQ(button.sound(), Skin::data_folder() + "sounds/button_%state%");
        ASSERT_NE(button.input_mask(), nullptr);
        EXPECT_NE(button.input_mask().get(), skin.find_image(path + "/input_mask").GetImage());
        EXPECT_EQ(button.input_mask()->GetWidth(), 96);
        // inside() takes screen coordinates. Less the button's position (464, 600), the point
        // (466, 602) is (2, 2) on the mask, where alpha is 0, and (512, 648) is (48, 48), where it
        // is 255.
        EXPECT_FALSE(button.inside({466, 602})); // a corner outside the disc
        EXPECT_TRUE(button.inside({512, 648}));
    }
    skin.unload_resources("root/screens/welcome");
}

// The two sample screens built from the packed content and driven with
// window messages the way the application hands them over.
namespace {

// Adds both skins and a screen system to the base fixture, with helpers that feed window messages
// straight to that system. A screen pushed, opened or closed is checked only after calculate();
// click() and key() call it themselves, send() does not.
struct SampleScreens : PackedSample {
    std::unique_ptr<ScreenSystem> sys;

    void SetUp() override
    {
        PackedSample::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so without
        // this check the code below would go on and dereference a null application.
        if (IsSkipped() || HasFatalFailure())
            return;
        app->width = 1024;
        app->height = 768;
        Skin::set_layout_size(1024, 768);
        Skin::create_instance(resources.get());
        Skin::create_common_instance(resources.get());
        sys = std::make_unique<ScreenSystem>(*app->widgetManager, resources.get());
    }
    void TearDown() override
    {
        // The screen system was built on the application's widget manager and the resource
        // manager, both of which the base teardown destroys, so it goes first. After a skipped
        // SetUp it is null and the reset does nothing.
        sys.reset();
        PackedSample::TearDown();
    }
    void send(std::uint32_t message, std::uintptr_t wparam = 0, std::intptr_t lparam = 0)
    {
        sys->on_input_message(message, wparam, lparam);
    }
    void click(int x, int y)
    {
        // Only this first message carries the point. The press and release have an lparam of 0 and
        // act where the cursor was last moved.
        send(0x0200, 0, at(x, y));
        send(0x0201);
        send(0x0202);
        sys->calculate();
    }
    void key(int code)
    {
        send(0x0100, static_cast<std::uintptr_t>(code));
        send(0x0101, static_cast<std::uintptr_t>(code), std::intptr_t{1} << 30);
        sys->calculate();
    }
    // The manager's top-level widgets, bottom first.
    std::vector<Kivo::Widget*> widget_order() const
    {
        const auto& children = app->widgetManager->GetChildren();
        return {children.begin(), children.end()};
    }
    // Frames of the whole widget tree, 10 ms each.
    void run_frames(int count)
    {
        // The step stays at 10 ms after the call, so 60 frames amount to 600 ms of animation.
        app->frameTime = 10;
        for (int i = 0; i < count; ++i)
            app->widgetManager->UpdateFrame();
    }
};

} // namespace

TEST_F(SampleScreens, TheWelcomeScreenOpensTheAboutBoxWhichClosesOnItsButtonEnterOrEscape)
{
    WelcomeScreen welcome(*sys);
    AboutScreen& about = welcome.about_screen();
    EXPECT_EQ(welcome.dimensions(), (vanto::math::Dimensions2<int>(1024, 768)));
    EXPECT_EQ(welcome.caption().text(), u"Welcome to Vorlane");
    EXPECT_EQ(welcome.house().dimensions(), (vanto::math::Dimensions2<int>(128, 112)));
    EXPECT_EQ(about.title().text(), u"About Vorlane");
    EXPECT_FLOAT_EQ(about.dim_level(), 128.0f / 255.0f);
    sys->push_screen(welcome);
    sys->calculate();

    key(27); // nothing to close on the welcome screen
    EXPECT_EQ(sys->top_screen(), &welcome);
    click(100, 100); // the background
    EXPECT_EQ(sys->top_screen(), &welcome);

    // The about button (464, 600, 96 x 96) and the box's check mark, at
    // (120, 232) of the box centred at (312, 234).
    const struct {
        const char* what;
        std::function<void()> close;
    } closings[] = {
        {"Escape", [&] { key(27); }},
        {"Enter", [&] { key(13); }},
        {"the check mark", [&] { click(432 + 80, 466 + 24); }},
    };
    // Every round must end with the welcome screen alone on the stack, because the next one opens
    // the box again from there.
    for (const auto& c : closings) {
        click(512, 648);
        ASSERT_EQ(sys->top_screen(), &about) << c.what;
        EXPECT_TRUE(about.modal());
        EXPECT_EQ(sys->modal_count(), 1);
        EXPECT_EQ(about.control().position(), (vanto::math::Point2<int>(312, 234)));
        EXPECT_TRUE(about.dimming_rect().visible());
        // Each screen adds its dimming rectangle directly beneath its control, so the box's
        // rectangle lies over the whole welcome screen and under the box.
        EXPECT_EQ(widget_order(), (std::vector<Kivo::Widget*>{welcome.dimming_rect().impl(), welcome.control().impl(),
                                                              about.dimming_rect().impl(), about.control().impl()}));
        // The box ends at y = 234 + 300 = 534, so this point is outside its area. The click has to
        // be stopped although the box does not cover the button on screen.
        click(512, 648); // the about button lies under the box: nothing more opens
        EXPECT_EQ(sys->stack_size(), 2u) << c.what;
        // For the check mark, 312 + 120 = 432 and 234 + 232 = 466 give the button's corner on the
        // screen, and half its size of 160 x 48 leads to its middle, (512, 490).
        c.close();
        EXPECT_EQ(sys->top_screen(), &welcome) << c.what;
        EXPECT_EQ(sys->modal_count(), 0) << c.what;
        EXPECT_FALSE(about.dimming_rect().visible());
        EXPECT_EQ(widget_order(), (std::vector<Kivo::Widget*>{welcome.dimming_rect().impl(), welcome.control().impl()}));
    }
    // A press that ends off the button clicks nothing.
    send(0x0200, 0, at(512, 648));
    send(0x0201);
    // This move between press and release takes the cursor off the button, so the release counts
    // at (100, 100).
    send(0x0200, 0, at(100, 100));
    send(0x0202);
    sys->calculate();
    EXPECT_EQ(sys->top_screen(), &welcome);
}

TEST_F(SampleScreens, HoveringTheAboutButtonShowsItsTooltipUntilTheCursorLeavesIt)
{
    WelcomeScreen welcome(*sys);
    sys->push_screen(welcome);
    sys->calculate();
    const std::shared_ptr<Tooltip>& tip = welcome.about_tooltip();
    ASSERT_NE(tip, nullptr);
    // The frame's padding (10, 6, 10, 6) around the 150 x 16 text.
    EXPECT_EQ(tip->dimensions(), (vanto::math::Dimensions2<int>(170, 28)));

    send(0x02A1, 0, at(100, 100)); // over the background
    EXPECT_EQ(sys->current_tooltip(), nullptr);
    send(0x0200, 0, at(500, 640));
    send(0x02A1, 0, at(500, 640));
    EXPECT_EQ(sys->current_tooltip(), tip);
    EXPECT_TRUE(tip->is_shown());
    // The tooltip is centred on the cursor, 85 being half of 170. Its top is 26 above the cursor
    // and its height 28, so it covers y from 614 to 641 and the cursor lies within it.
    EXPECT_EQ(tip->position(), (vanto::math::Point2<int>(500 - 85, 640 - 26)));
    // The button's columns end at 464 + 96 - 1 = 559, so x = 560 is just outside. The tooltip
    // spans x from 415 to 584, which still holds the point, and it stays up until (700, 700)
    // leaves both.
    send(0x0200, 0, at(560, 620)); // off the button, still within the tooltip
    EXPECT_TRUE(tip->is_shown());
    send(0x0200, 0, at(700, 700));
    EXPECT_FALSE(tip->is_shown());
    EXPECT_EQ(sys->current_tooltip(), nullptr);
}

TEST_F(SampleScreens, PicturesOfBothScreensAndTheGreyedWelcomeScreenUnderTheBox)
{
    WelcomeScreen welcome(*sys);
    AboutScreen& about = welcome.about_screen();
    sys->push_screen(welcome);
    sys->calculate();
    run_frames(1);

    const std::unique_ptr<Kivo::MemoryImage> welcome_image = create_screen_image(welcome);
    ASSERT_EQ(welcome_image->GetWidth(), 1024);
    EXPECT_EQ(welcome_image->GetBits()[0] >> 24, 0xFFu) << "the background is opaque";
    // An empty result from SaveSnapshot counts as a failure.
    EXPECT_FALSE(Kivo::testing::SaveSnapshot(*welcome_image, "sample_welcome").empty());

    const std::unique_ptr<Kivo::MemoryImage> about_image = create_screen_image(about);
    ASSERT_EQ(about_image->GetWidth(), 400);
    ASSERT_EQ(about_image->GetHeight(), 300);
    EXPECT_EQ(about_image->GetBits()[0] >> 24, 0u) << "the corners are round";
    EXPECT_EQ(about_image->GetBits()[150 * 400 + 200] >> 24, 0xFFu);
    EXPECT_FALSE(Kivo::testing::SaveSnapshot(*about_image, "sample_about").empty());

    welcome.open_about();
    sys->calculate();
    run_frames(60); // past the half second the grey picture takes to appear
    // The pointer is used again after the box has closed, so this also relies on the control
    // keeping the same drawer throughout.
    auto* drawer = dynamic_cast<InactiveScreenDrawer_BlackAndWhite*>(welcome.control().inactive_drawer());
    ASSERT_NE(drawer, nullptr);
    ASSERT_NE(drawer->grey_picture(), nullptr);
    EXPECT_FLOAT_EQ(drawer->alpha(), 255.0f);
    // Column 600 of row 300 in a picture 1024 wide. The pixel is grey when its blue, green and red
    // bytes are equal, which the two comparisons below establish.
    const std::uint32_t grey = drawer->grey_picture()->GetBits()[300 * 1024 + 600];
    EXPECT_EQ(grey & 0xFF, (grey >> 8) & 0xFF) << std::hex << grey;
    EXPECT_EQ(grey & 0xFF, (grey >> 16) & 0xFF) << std::hex << grey;
    const std::shared_ptr<Kivo::MemoryImage> whole = grab_screen_image();
    EXPECT_FALSE(Kivo::testing::SaveSnapshot(*whole, "sample_welcome_under_about").empty());

    about.close();
    sys->calculate();
    run_frames(1);
    // Once the welcome screen is on top again, a single frame is enough for the drawer to give up
    // its grey picture.
    EXPECT_EQ(drawer->grey_picture(), nullptr);
}
