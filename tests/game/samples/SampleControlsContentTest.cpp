// The controls screen built from the packed sample content and driven with
// window messages the way the application hands them over: each message
// goes through the framework's window procedure to the widgets (the edit
// box and the slide bar are framework widgets) and to the screen system's
// router (the controls).

#include "framework/content/SampleContent.h"
#include "game/samples/PackedSampleScreens.h"

#include "quobel/PropertyManagers.h"
#include "quobel/ResourceManager.h"
#include "quobel/Sound.h"
#include "quobel/gui/AnimationSpot.h"
#include "quobel/gui/CheckSlide.h"
#include "quobel/gui/ComicPhrases.h"
#include "quobel/gui/EditBox.h"
#include "quobel/gui/PositionsPath.h"
#include "game/samples/SampleControlsScreen.h"
#include "game/samples/SampleScreens.h"
#include "quobel/gui/ScreenControl.h"
#include "quobel/gui/ScrollBar.h"
#include "quobel/gui/Skin.h"
#include "quobel/gui/Spots.h"
#include "quobel/gui/StaticControls.h"
#include "quobel/gui/StringButton.h"
#include "quobel/gui/TextSpot.h"
#include "quobel/gui/TextSpotProp.h"
#include "quobel/gui/WindowMessages.h"
#include "quobel/utils.h"

#include "framework/app/KivoAppBase.h"
#include "framework/display/MemoryImage.h"
#include "framework/fonts/FontHost.h"
#include "framework/sound/DSoundManager.h"
#include "framework/support/Snapshot.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/Backend.h"
#include "platform/ScratchFolder.h"
#include "platform/headless/HeadlessAudio.h"
#include "platform/window/Events.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>

using window_messages::at;
using namespace vanto::quobel;
using vanto::math::Dimensions2;
using vanto::math::Point2;

namespace {

namespace msg = platform::msg;

struct ControlsContent : sample_fixture::PackedSampleScreens {
    // One message through the window procedure to the widgets, then to the
    // screens.
    void send(std::uint32_t message, std::uintptr_t wparam = 0, std::intptr_t lparam = 0)
    {
        app->HandleMessage(platform::Event{0, message, wparam, lparam});
        app->ProcessDeferredMessages(false);
        sys->on_input_message(message, wparam, lparam);
    }
    void click(int x, int y)
    {
        send(msg::MouseMove, 0, at(x, y));
        send(msg::LButtonDown, 1, at(x, y));
        send(msg::LButtonUp, 0, at(x, y));
        sys->calculate();
    }
    void drag(Point2<int> from, Point2<int> to)
    {
        send(msg::MouseMove, 0, at(from.x, from.y));
        send(msg::LButtonDown, 1, at(from.x, from.y));
        send(msg::MouseMove, 1, at(to.x, to.y));
        send(msg::LButtonUp, 0, at(to.x, to.y));
        sys->calculate();
    }
    void wheel(int x, int y, int delta)
    {
        send(msg::MouseMove, 0, at(x, y));
        send(msg::MouseWheel, static_cast<std::uintptr_t>(static_cast<std::uint16_t>(delta)) << 16, at(x, y));
        sys->calculate();
    }
    void key(int code)
    {
        send(msg::KeyDown, static_cast<std::uintptr_t>(code));
        send(msg::KeyUp, static_cast<std::uintptr_t>(code), std::intptr_t{1} << 30);
        sys->calculate();
    }
    // Frames of the whole widget tree, 10 ms each.
    void run_frames(int count)
    {
        app->frameTime = 10;
        for (int i = 0; i < count; ++i)
            app->widgetManager->UpdateFrame();
    }
    // The middle of a control on the screen.
    static Point2<int> middle(const Control& c)
    {
        const Point2<int> p = c.absolute_position();
        const Dimensions2<int> d = c.dimensions();
        return {p.x + d.width / 2, p.y + d.height / 2};
    }
    // The middle of a framework widget placed on the screen's root.
    static Point2<int> middle(const Kivo::Widget& w) { return {w.mX + w.mWidth / 2, w.mY + w.mHeight / 2}; }
    double music_volume() const { return app->GetMusicVolume(); }
};

// The welcome screen with the controls screen opened over it.
struct OpenedControls : ControlsContent {
    std::unique_ptr<WelcomeScreen> welcome;
    ControlsScreen* controls = nullptr;

    void SetUp() override
    {
        ControlsContent::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        welcome = std::make_unique<WelcomeScreen>(*sys);
        sys->push_screen(*welcome);
        sys->calculate();
        click(middle(welcome->controls_button()).x, middle(welcome->controls_button()).y);
        controls = welcome->controls_screen();
        ASSERT_NE(controls, nullptr);
        ASSERT_EQ(sys->top_screen(), controls);
        run_frames(1);
    }
    void TearDown() override
    {
        welcome.reset();
        ControlsContent::TearDown();
    }
};

} // namespace

TEST_F(ControlsContent, TheWelcomeScreensButtonOpensTheControlsScreenWhoseBackButtonAndEscapeReturn)
{
    WelcomeScreen welcome(*sys);
    sys->push_screen(welcome);
    sys->calculate();
    StringPushButton& open = welcome.controls_button();
    EXPECT_EQ(open.label(), u"Controls");
    EXPECT_EQ(open.position(), (Point2<int>(600, 636)));
    EXPECT_GT(open.dimensions().width, 0);
    EXPECT_EQ(welcome.controls_screen(), nullptr) << "made only when first opened";

    const struct {
        const char* what;
        bool by_escape;
    } returns[] = {{"the back button", false}, {"Escape", true}};
    ControlsScreen* first = nullptr;
    for (const auto& r : returns) {
        click(middle(open).x, middle(open).y);
        ControlsScreen* controls = welcome.controls_screen();
        ASSERT_NE(controls, nullptr) << r.what;
        if (!first)
            first = controls;
        EXPECT_EQ(controls, first) << "the screen is kept and opened again";
        ASSERT_EQ(sys->top_screen(), controls) << r.what;
        EXPECT_FALSE(controls->modal());
        EXPECT_FALSE(welcome.active()) << "the welcome screen is put aside";
        EXPECT_EQ(controls->dimensions(), (Dimensions2<int>(1024, 768)));
        EXPECT_EQ(controls->title().text(), u"Controls");

        click(middle(open).x, middle(open).y); // under the controls screen: opens nothing more
        EXPECT_EQ(sys->stack_size(), 2u);
        if (r.by_escape) {
            key(27);
        } else {
            EXPECT_EQ(controls->back_button().label(), u"Back");
            click(middle(controls->back_button()).x, middle(controls->back_button()).y);
        }
        EXPECT_EQ(sys->top_screen(), &welcome) << r.what;
        EXPECT_EQ(sys->stack_size(), 1u) << r.what;
        EXPECT_TRUE(welcome.active()) << r.what;
    }
}

// Both lists hold the thirty lines; each bar scrolls its own list only, by
// its arrows, its thumb and the wheel over its list, and the view clips the
// lines scrolled out of it.
TEST_F(OpenedControls, EachListScrollsThroughItsOwnBarAndClipsItsLines)
{
    EXPECT_EQ(controls->line_count(), 30);
    Control& skinned = controls->skinned_list();
    Control& plain = controls->plain_list();
    const Dimensions2<int> view = skinned.dimensions();
    EXPECT_EQ(view, (Dimensions2<int>(260, 300)));
    const int content = controls->skinned_list_content().dimensions().height;
    EXPECT_GT(content, view.height + 200) << "thirty lines need scrolling";
    EXPECT_EQ(controls->plain_list_content().dimensions().height, content);

    // The skinned bar has the skin's looks, the plain one the built-in 16 x 16 ones.
    ScrollBarControl& skinned_bar = controls->skinned_bar();
    ScrollBarControl& plain_bar = controls->plain_bar();
    EXPECT_EQ(skinned_bar.decrease_arrow().dimensions(), (Dimensions2<int>(20, 20)));
    EXPECT_EQ(skinned_bar.thumb().dimensions(), (Dimensions2<int>(20, 40)));
    EXPECT_EQ(plain_bar.decrease_arrow().dimensions(), (Dimensions2<int>(16, 16)));
    EXPECT_EQ(skinned_bar.absolute_position(), (Point2<int>(300, 88)));
    EXPECT_EQ(plain_bar.absolute_position(), (Point2<int>(624, 88)));

    auto offsets = [&] {
        return std::pair(controls->skinned_list_content().position().y, controls->plain_list_content().position().y);
    };
    wheel(middle(skinned).x, middle(skinned).y, -120);
    EXPECT_EQ(offsets(), std::pair(-20, 0)) << "the wheel scrolls the list under the cursor";
    wheel(middle(plain).x, middle(plain).y, -240);
    EXPECT_EQ(offsets(), std::pair(-20, -40));
    wheel(middle(skinned).x, middle(skinned).y, 360);
    EXPECT_EQ(offsets(), std::pair(0, -40)) << "held at the start";

    // A held arrow steps at the next update.
    const Point2<int> arrow = middle(skinned_bar.increase_arrow());
    send(msg::MouseMove, 0, at(arrow.x, arrow.y));
    send(msg::LButtonDown, 1, at(arrow.x, arrow.y));
    sys->calculate();
    run_frames(1);
    send(msg::LButtonUp, 0, at(arrow.x, arrow.y));
    sys->calculate();
    run_frames(1);
    EXPECT_EQ(offsets().first, -20) << "one step of the increase arrow";

    // The thumb dragged to the bottom shows the last line at the view's end.
    const Point2<int> thumb = middle(plain_bar.thumb());
    drag(thumb, {thumb.x, 700});
    EXPECT_EQ(offsets().second, view.height - content);
    EXPECT_EQ(plain_bar.thumb().position().y + plain_bar.thumb().dimensions().height,
              plain_bar.increase_arrow().position().y);

    // Lines scrolled above or below the view are not drawn outside it: the
    // rows just above and under the lists show the dark panel, never the
    // light text.
    run_frames(1);
    const std::unique_ptr<Kivo::MemoryImage> image = create_screen_image(*controls);
    for (int x = 40; x < 620; ++x)
        for (int y : {86, 391}) {
            const std::uint32_t shown = image->GetBits()[y * 1024 + x];
            ASSERT_LT((shown >> 8) & 0xFF, 0x60u) << "at " << x << ", " << y << ": " << std::hex << shown;
        }
    // Inside the views the lines are drawn.
    int light = 0;
    for (int y = 88; y < 388; ++y)
        light += ((image->GetBits()[y * 1024 + 100] >> 8) & 0xFF) > 0xA0;
    EXPECT_GT(light, 10);
}

TEST_F(OpenedControls, TheNameBoxTakesCyrillicTypedAsSixteenBitUnitsAndTheClearButtonEmptiesIt)
{
    EditBox& name = controls->name_box();
    EXPECT_EQ(name.text(), u"");
    click(middle(name).x, middle(name).y);
    // Each character arrives as one 16-bit unit in the message's wParam.
    for (char16_t c : std::u16string(u"Иван Ё"))
        send(msg::Char, c, 1);
    run_frames(1);
    EXPECT_EQ(name.text(), u"Иван Ё");

    click(middle(controls->clear_button()).x, middle(controls->clear_button()).y);
    EXPECT_EQ(name.text(), u"");
    EXPECT_EQ(controls->clear_button().label(), u"Clear the name");
    EXPECT_EQ(controls->replay_button().label(), u"Replay the intro");
}

// The check button mutes and unmutes the music; the slide bar sets its
// volume and checks the button unless it goes to 0.
TEST_F(OpenedControls, TheCheckButtonAndTheSlideBarSetTheMusicVolume)
{
    ImageCheckButton& music = controls->music_check();
    Slidebar& volume = controls->volume();
    EXPECT_TRUE(music.checked());
    EXPECT_EQ(volume.value(), static_cast<int>(music_volume() * 100 + 0.5));
    const int before = volume.value();
    ASSERT_GT(before, 0);

    const Point2<int> check = middle(music);
    click(check.x, check.y);
    EXPECT_FALSE(music.checked());
    EXPECT_DOUBLE_EQ(music_volume(), 0.0);
    EXPECT_EQ(volume.value(), before) << "the volume is kept for when the music comes back";
    click(check.x, check.y);
    EXPECT_TRUE(music.checked());
    EXPECT_DOUBLE_EQ(music_volume(), before / 100.0);

    // The slide bar at (680, 206), 300 wide; its 16-pixel thumb travels 284
    // pixels.  Dragged to the middle, to the left end and back up.
    const auto thumb_centre = [&] {
        return Point2<int>{680 + static_cast<int>(volume.value() / 100.0 * 284) + 8, 206 + 12};
    };
    drag(thumb_centre(), {680 + 142 + 8, 218});
    EXPECT_EQ(volume.value(), 50);
    EXPECT_NEAR(music_volume(), 0.5, 1e-9);
    EXPECT_TRUE(music.checked());
    drag(thumb_centre(), {600, 218});
    EXPECT_EQ(volume.value(), 0);
    EXPECT_DOUBLE_EQ(music_volume(), 0.0);
    EXPECT_FALSE(music.checked()) << "silent is unchecked";
    click(check.x, check.y);
    EXPECT_TRUE(music.checked());
    EXPECT_EQ(volume.value(), 100) << "checked at 0 plays at full volume";
    EXPECT_DOUBLE_EQ(music_volume(), 1.0);
}

// The intro plays its a3d scene with the phrases tools/a3d wrote beside it;
// its hold from 2 to 4 seconds repeats until a click into the picture, and
// the replay button starts it again.
TEST_F(OpenedControls, TheIntroHoldsItsLoopUntilAClickAndReplays)
{
    TextRenderControl& intro = controls->intro();
    ASSERT_NE(intro.player(), nullptr) << "the scene loaded";
    ASSERT_EQ(intro.phrases().size(), 3u);
    ASSERT_EQ(intro.loops().size(), 1u);
    EXPECT_EQ(*intro.loops()[0], (TextRenderControl::ComicsLoop{2.0f, 4.0f}));
    EXPECT_EQ(intro.phrases()[0]->text_path, "root/screens/controls/intro/one");
    EXPECT_EQ(intro.absolute_position(), (Point2<int>(40, 420)));
    EXPECT_EQ(intro.dimensions(), (Dimensions2<int>(460, 300)));
    const auto shown = [&](std::size_t i) { return intro.phrase_views()[i]->spot()->visible(); };
    for (const auto& view : intro.phrase_views())
        EXPECT_NE(view->spot()->font(), nullptr);

    run_frames(100); // 1 s
    EXPECT_TRUE(shown(0));
    EXPECT_FALSE(shown(1));
    EXPECT_EQ(intro.phrase_views()[0]->spot()->text(), u"At dusk a house comes to town...");
    run_frames(500); // 6 s: held between 2 and 4
    EXPECT_EQ(intro.current_loop(), 0);
    EXPECT_GE(intro.time(), 2.0f);
    EXPECT_LT(intro.time(), 4.0f);
    EXPECT_FALSE(shown(0));
    EXPECT_TRUE(shown(1));
    EXPECT_FALSE(shown(2));

    const Point2<int> picture = middle(intro);
    click(picture.x, picture.y);
    run_frames(300); // past the hold's end and the second phrase's
    EXPECT_GT(intro.time(), 4.5f);
    EXPECT_FALSE(shown(1));
    EXPECT_TRUE(shown(2)) << "the last phrase stays";

    click(middle(controls->replay_button()).x, middle(controls->replay_button()).y);
    EXPECT_LT(intro.time(), 0.05f);
    EXPECT_EQ(intro.current_loop(), -1);
    EXPECT_FALSE(shown(2));
}

// The spinner loops through its frames and the badge walks the route of
// the path picture, which stays within it.
TEST_F(OpenedControls, TheSpinnerLoopsAndTheBadgeWalksTheRoute)
{
    AnimationSpot& spinner = controls->spinner();
    EXPECT_EQ(spinner.frame_count(), 8);
    EXPECT_TRUE(spinner.loop());
    EXPECT_TRUE(spinner.is_playing());
    const PositionsPath& route = controls->route();
    ASSERT_GT(route.size(), 500u);
    EXPECT_TRUE(route.fits_in({0, 0}, {400, 240}));

    ImageSpot& badge = controls->walker_badge();
    const Point2<int> start = badge.position();
    int frames_seen = 0;
    int last_frame = spinner.current_frame();
    for (int i = 0; i < 100; ++i) {
        run_frames(1);
        if (spinner.current_frame() != last_frame) {
            ++frames_seen;
            last_frame = spinner.current_frame();
        }
    }
    EXPECT_GE(frames_seen, 8) << "a second shows the spinner's frames round";
    EXPECT_TRUE(spinner.is_playing());
    const Point2<int> now = badge.position();
    EXPECT_NE(now, start);
    const vanto::math::Vector2<float> p = controls->walker().current_position();
    EXPECT_EQ(now.x, static_cast<int>(std::lround(p.x)) - 12);
    EXPECT_EQ(now.y, static_cast<int>(std::lround(p.y)) - 12);
    EXPECT_GT(controls->walker().progress(), 0.0f);
}

TEST_F(OpenedControls, PictureOfTheControlsScreen)
{
    const Point2<int> name = middle(controls->name_box());
    click(name.x, name.y);
    for (char16_t c : std::u16string(u"Алиса"))
        send(msg::Char, c, 1);
    wheel(middle(controls->skinned_list()).x, middle(controls->skinned_list()).y, -240);
    run_frames(150);
    const std::unique_ptr<Kivo::MemoryImage> image = create_screen_image(*controls);
    ASSERT_EQ(image->GetWidth(), 1024);
    ASSERT_EQ(image->GetHeight(), 768);
    EXPECT_EQ(image->GetBits()[0] >> 24, 0xFFu) << "the background is opaque";
    // The walking badge's gold star is drawn where the walker stands on the
    // route (the route's picture lies at 560, 420).
    const Point2<int> badge = controls->walker_badge().position();
    const std::uint32_t star = image->GetBits()[(420 + badge.y + 12) * 1024 + 560 + badge.x + 12];
    EXPECT_GT((star >> 16) & 0xFF, 0xC0u) << std::hex << star;
    EXPECT_LT(star & 0xFF, 0x80u) << std::hex << star;
    EXPECT_FALSE(Kivo::testing::SaveSnapshot(*image, "sample_controls").empty());
}
