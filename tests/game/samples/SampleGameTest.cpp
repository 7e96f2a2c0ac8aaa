// The sample game: the badge's input handler turning the cursor into the
// hand, and the game screen over the packed sample content, where Close asks
// through the quit box and only "yes" lets the game go.

#include "game/samples/SampleDialog.h"
#include "game/samples/SampleGame.h"

#include "framework/content/SampleContent.h"

#include "game_framework/dialogs/DialogControl.h"
#include "game_framework/gui/ButtonWithSpots.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/Actions.h"
#include "game_framework/logic/BaseScene.h"
#include "game_framework/screens/GameApp.h"
#include "game_framework/screens/MessageBoxControl.h"
#include "quobel/AppPaths.h"
#include "quobel/PropertyManagers.h"
#include "quobel/ResourceManager.h"
#include "quobel/Sound.h"
#include "quobel/gui/ScreenControl.h"
#include "quobel/gui/Skin.h"
#include "quobel/gui/WindowMessages.h"

#include "framework/fonts/FontHost.h"
#include "framework/pak/PakInterface.h"
#include "framework/sound/DSoundManager.h"
#include "platform/Backend.h"
#include "platform/ScratchFolder.h"
#include "platform/files/Folders.h"
#include "platform/headless/HeadlessAudio.h"
#include "platform/window/Events.h"

#include "game/samples/PackedSampleGameApp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace vanto::quobel_game;
using vanto::math::CornerRect;
using vanto::quobel::Skin;
using window_messages::at;
namespace msg = platform::msg;

namespace {

// The game, its scene and the handler, attached to a bare session that
// records the cursors asked for and the handlers offered to the screen.
struct BadgeGame : ::testing::Test {
    logic::BaseGameSession session;
    // Built from the session's dispatcher, so it must stay declared after `session`; members are
    // built in declaration order and destroyed in reverse.
    logic::PacketActionRegistrator registrator{session.dispatcher()};
    std::vector<std::string> cursors;
    std::vector<logic::BaseInputHandler*> attached;
    // The corners span 128 by 128 pixels, from (40, 600) to (168, 728). The fixture keeps its own
    // reference, so a test can detach the game and attach the same one again.
    std::shared_ptr<logic::BaseGame> game = vor_lane::make_sample_game({40, 600, 168, 728});
    // Borrowed from the scene's object list in SetUp; the fixture must not delete it.
    vor_lane::BadgeInputHandler* handler = nullptr;

    void SetUp() override
    {
        // The casts in these two callbacks are unchecked: the id each is registered under has to
        // imply the action type it casts to.
        registrator.add_handler(set_cursor_id, [this](const logic::BaseAction& action) {
            cursors.push_back(static_cast<const logic::SetCursorAction&>(action).name);
        });
        registrator.add_handler(attach_input_handler_id, [this](const logic::BaseAction& action) {
            attached.push_back(static_cast<const logic::InputHandlerAction&>(action).handler);
        });
        // Comes after both registrations, because attaching is what sends the input handler
        // action; registered later, `attached` would stay empty.
        session.attach_game(game, true);
        ASSERT_EQ(game->object_count(), 1u);
        auto* scene = dynamic_cast<logic::BaseScene*>(game->object_at(0).get());
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(scene->name(), vor_lane::sample_scene_name);
        ASSERT_EQ(scene->object_count(), 1u);
        handler = dynamic_cast<vor_lane::BadgeInputHandler*>(scene->object_at(0).get());
        ASSERT_NE(handler, nullptr);
    }
    // The session does not detach the game by itself.
    void TearDown() override { session.detach_game(); }

    // Feeds one pointer position straight to the handler and returns the cursor names it asked
    // for, joined by spaces. An empty string means no request, and two requests in one move would
    // show up as "hand normal".
    std::string move(int x, int y, bool handled = false)
    {
        // Drops requests from earlier moves, so the result covers this move alone.
        cursors.clear();
        handler->move_cursor({x, y}, handled);
        std::string sent;
        for (const std::string& name : cursors)
            sent += (sent.empty() ? "" : " ") + name;
        return sent;
    }
};

} // namespace

TEST_F(BadgeGame, OffersItsHandlerToTheGameScreenWhenAttached)
{
    ASSERT_EQ(attached.size(), 1u);
    EXPECT_EQ(attached.front(), handler);
    EXPECT_TRUE(cursors.empty()) << "nothing is asked before the pointer moves";
}

TEST_F(BadgeGame, AsksForTheHandOnlyWhenThePointerCrossesTheBadgesEdge)
{
    // The rows form one continuous pointer path and depend on their order, since the handler
    // remembers whether it was inside. The badge covers x from 40 to 167 and y from 600 to 727.
    // The second (167, 727) row enters from outside with `handled` set and still gets the hand, so
    // the flag does not block a crossing.
    const struct {
        int x, y;
        bool handled;
        const char* sent;
    } moves[] = {
        {10, 10, false, ""},          // outside, as at the start
        {40, 600, false, "hand"},     // the top-left corner is inside
        {100, 650, false, ""},        // still inside: nothing again
        {167, 727, true, ""},         // a control under the pointer changes nothing
        {168, 727, false, "normal"},  // the right edge is outside
        {167, 728, false, ""},        // so is the bottom edge
        {167, 727, true, "hand"},
        {39, 650, false, "normal"},
    };
    for (const auto& m : moves) {
        SCOPED_TRACE(std::to_string(m.x) + ", " + std::to_string(m.y));
        EXPECT_EQ(move(m.x, m.y, m.handled), m.sent);
    }
}

TEST_F(BadgeGame, GivesTheNormalCursorBackWhenTheGameLeavesOverTheBadge)
{
    EXPECT_EQ(move(100, 650), "hand");
    // Forgets the "hand" just recorded, leaving only what detaching itself asks for.
    cursors.clear();
    session.detach_game();
    EXPECT_EQ(cursors, std::vector<std::string>{"normal"});

    // Away from the badge, leaving asks for nothing.
    session.attach_game(game, true);
    // The pointer is where it was before the detach, yet the hand is asked for again: leaving the
    // game must also reset the handler's inside state.
    EXPECT_EQ(move(100, 650), "hand");
    EXPECT_EQ(move(500, 300), "normal");
    cursors.clear();
    // TearDown detaches once more after this, so detaching a session that has no game must stay
    // harmless.
    session.detach_game();
    EXPECT_TRUE(cursors.empty());
}

namespace {

class SampleGameApp : public gui::App {
public:
    SampleGameApp()
    {
        width = 1024;
        height = 768;
        productName = "SampleGameTest";
        companyName = "Tarvik";
    }
    // The fixture's `sys()` casts to SampleScreenSystem without a check and relies on this
    // override creating exactly that type.
    gui::GameScreenSystem* make_game_screen_system() override { return new vor_lane::SampleScreenSystem(*this); }
};

// The sample game attached over the packed sample content, its screen
// pushed and its dialog shown.
struct SampleGameOverSkin : sample_game_test::PackedSampleGameApp<SampleGameApp> {
    void SetUp() override
    {
        if (!sample_content::kPackages)
            GTEST_SKIP() << "the sample content is packed only with the game";
        set_up_skins("SampleGameTest");
        // A fatal assertion inside a helper returns from that helper only, so SetUp has to stop
        // here itself.
        if (HasFatalFailure())
            return;

        app->create_screen_system();
        sys().sample_session().attach_sample_game(vor_lane::sample_badge_rect());
        // The screen and its dialog are expected only after these update passes, not straight
        // after attaching.
        sys().calculate();
        sys().calculate();
        ASSERT_NE(sys().sample_screen(), nullptr);
        ASSERT_EQ(sys().stack_size(), 1u);
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown after a skipped SetUp too, and in that case no skins were set
        // up.
        if (!sample_content::kPackages)
            return;
        // SetUp may have stopped before the app or its screen system existed. The detach and the
        // update pass that lets the screen go come before the skins are torn down.
        if (app && app->game_screen_system()) {
            sys().session()->detach_game();
            sys().calculate();
        }
        tear_down_skins();
    }

    vor_lane::SampleScreenSystem& sys() { return static_cast<vor_lane::SampleScreenSystem&>(*app->game_screen_system()); }
    // Valid only while the game screen is up, as it dereferences the pointer; once the game has
    // gone, tests ask `sys()` instead.
    vor_lane::SampleGameScreen& screen() { return *sys().sample_screen(); }

    // Moves to the point before pressing and releasing there, then runs one update pass so the
    // effects can be checked.
    void click(int x, int y)
    {
        sys().on_input_message(msg::MouseMove, 0, at(x, y));
        sys().on_input_message(msg::LButtonDown, 1, at(x, y));
        sys().on_input_message(msg::LButtonUp, 0, at(x, y));
        sys().calculate();
    }
    // The middle of the Close button: 824 + 160 / 2 = 904 and 680 + 48 / 2 = 704. Moving or
    // resizing the button means changing these too.
    static constexpr int close_x = 904, close_y = 704;
    // The two answers lie 80 pixels either side of 512, the middle of the 1024-wide screen.
    static constexpr int yes_x = 432, no_x = 592, answer_y = 430;
};

} // namespace

TEST_F(SampleGameOverSkin, ShowsTheDialogOverTheLayersAndTheBadgeWhereItsBalloonPoints)
{
    EXPECT_EQ(vor_lane::sample_badge_rect(), (CornerRect{40, 600, 168, 728}));
    ASSERT_TRUE(screen().dialog_shown());
    // Attached over the layers and the Close button.
    EXPECT_EQ(screen().dialogs().control()->parent(), &screen().layer1());
    EXPECT_EQ(screen().close_button().parent(), &screen().middle());
    EXPECT_EQ(screen().close_button().position(), (vanto::math::Point2<int>(824, 680)));
    EXPECT_EQ(screen().close_button().dimensions(), (vanto::math::Dimensions2<int>(160, 48)));
    EXPECT_EQ(screen().input_handler().handlers().size(), 1u) << "the badge's handler";
    EXPECT_FALSE(screen().quit_box_open());
}

TEST_F(SampleGameOverSkin, CloseAsksNoKeepsPlayingAndYesLetsTheGameGo)
{
    screen().dialogs().clear(); // the dialog would take the clicks
    sys().calculate();
    ASSERT_FALSE(screen().dialog_shown());

    click(close_x, close_y);
    ASSERT_TRUE(screen().quit_box_open());
    gui::MessageBoxControl* box = screen().quit_box();
    EXPECT_EQ(box->parent(), &screen().layer1());
    EXPECT_FALSE(screen().middle().enabled()) << "Close rests while the box asks";
    screen().ask_to_quit();
    EXPECT_EQ(screen().quit_box(), box) << "one box at a time";

    click(no_x, answer_y);
    EXPECT_FALSE(screen().quit_box_open());
    EXPECT_TRUE(screen().middle().enabled());
    EXPECT_TRUE(sys().game_screen_shown());
    // After "yes" the screen leaves the stack on a later pass, so "no" gets an extra pass as well
    // to prove that nothing is pending.
    sys().calculate();
    EXPECT_EQ(sys().stack_size(), 1u);
    EXPECT_FALSE(app->can_close());

    click(close_x, close_y);
    ASSERT_TRUE(screen().quit_box_open());
    click(yes_x, answer_y);
    // The click already detaches the game, while the screen stays until the next update pass
    // empties the stack.
    EXPECT_EQ(sys().session()->game(), nullptr);
    sys().calculate();
    EXPECT_EQ(sys().stack_size(), 0u);
    EXPECT_EQ(sys().game_screen(), nullptr);
    EXPECT_TRUE(app->can_close());
}

TEST_F(SampleGameOverSkin, TheBoxAsksOverTheDialogToo)
{
    ASSERT_TRUE(screen().dialog_shown());
    // Asked for directly, because the open dialog would take a click on Close.
    screen().ask_to_quit();
    sys().calculate();
    click(no_x, answer_y);
    EXPECT_FALSE(screen().quit_box_open());
    EXPECT_TRUE(screen().dialog_shown()) << "the dialog goes on";

    screen().ask_to_quit();
    sys().calculate();
    click(yes_x, answer_y);
    sys().calculate();
    EXPECT_EQ(sys().stack_size(), 0u);
}
