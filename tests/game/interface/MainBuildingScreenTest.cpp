// The main building screen: its slides in and out stepped by dt, the work
// shift and its refusals, the HUD previews, going to sleep, the work
// statistics panel and the message line.

#include "game/interface/MainBuildingScreenControl.h"
#include "game/interface/OperationImpossibleTextControl.h"
#include "game/interface/ScrolledListControl.h"
#include "game/interface/WorkStatControl.h"

#include "game/catalogues/JobsSceneObject.h"
#include "game/scene/InterfaceSceneObject.h"
#include "game/session/Game.h"
#include "game/shops/ShopFixture.h"
#include "game/hud/InterfaceControl.h"
#include "game_framework/gui/ButtonWithSpots.h"
#include "game_framework/logic/Actions.h"
#include "game_framework/render/ImageRenderable.h"
#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <utility>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace shop_test;
using vanto::math::Point2;

// Steps the main building screen by hand, with a fixed dt in place of a game loop, and checks its
// places, fader, message line, hero stats and the actions it sends. The fixture writes layouts and
// jobs into the property managers. Then open() starts the scene, hooks the dispatcher and creates
// the screen around a probe list that records the callbacks it gets. Values read while the screen
// is being made have to be set before open(). Tests that go through a table call reset() for each
// row, which renews the objects but keeps the managers and the dispatcher.
const std::string kMain = "root/gui/game_screens/main";
// Exactly representable steps, so the counts below are exact.
constexpr float kDt = 1.0f / 64.0f;

// A list screen with no content of its own: it answers the screen's layout questions from plain
// fields that a test can set, and notes the callbacks in the order they arrive. Its name matches
// the building that job() gives to the jobs.
struct ProbeList : ButtonsBuildingScreenControl {
    std::string name = "ratusha";
    BuildingScreenLayout layout;
    std::vector<std::string> calls;
    vanto::quobel::Control* host = nullptr;

    const std::string& building_name() const override { return name; }
    const Point2<int>& back_anim_pos() const override { return layout.back_anim_pos; }
    float back_anim_speed_k() const override { return layout.back_anim_speed_k; }
    bool own_exit_button_pos(Point2<int>& pos) const override { return layout.own_exit(pos); }
    void on_start_leaving() override { calls.push_back("start_leaving"); }
    void on_close() override { calls.push_back("close"); }
    void on_open(vanto::quobel::Control& h) override
    {
        calls.push_back("open");
        // Borrowed, not owned; kept so that a test can compare it with the screen.
        host = &h;
    }
};

// Holds the town, the screen under test and the log of actions. The screen is created by open(),
// not by SetUp(), so a test can still change layouts, jobs and the hero beforehand.
struct MainScreen : ShopFixture {
    std::shared_ptr<InterfaceSceneObject> hud_object = std::make_shared<InterfaceSceneObject>();
    std::shared_ptr<ProbeList> list = std::make_shared<ProbeList>();
    std::shared_ptr<MainBuildingScreenControl> main;
    std::vector<std::string> log;
    bool with_hud = true;
    // Left alone by reset(), because the dispatcher outlives a row. Hooking the handlers again
    // would log each action twice.
    bool handlers_added = false;

    // the_game() casts down without a check, so the object behind game has to be a Game, here as
    // well as in reset().
    MainScreen() { game = std::make_shared<Game>(); }

    void SetUp() override
    {
        ShopFixture::SetUp();
        list = std::make_shared<ProbeList>();
        log.clear();
        with_hud = true;
        for (const auto& [key, at] : std::vector<std::pair<std::string, std::string>>{
                 {"do_work", "500; 600"}, {"work", "100; 300"}, {"shop", "300; 300"}, {"back", "800; 700"},
                 {"go_sleep", "600; 700"}, {"exit", "800; 700"}}) {
            set_layout(kMain + "/" + key, "position", at);
            set_layout(kMain + "/" + key, "dimensions", "100; 40");
        }
        set_layout(kMain + "/work_info", "position", "50; 100");
        set_layout(kMain + "/work_info", "dimensions", "400; 300");
        // Fast movers, so the screen's own slide and fader set the pace.
        for (const char* node : {"common", "exit_button"}) {
            set_layout(std::string("root/common/arrive_controllers/") + node, "start_speed", "4000");
            // With a zero delta the movers keep their start speed instead of gaining on the way.
            set_layout(std::string("root/common/arrive_controllers/") + node, "delta_speed", "0");
        }
        level("jobs", "jobs", "clerk; scribe");
        // The numbers behind most expectations below: a shift takes 10 time units and 5 morale and
        // pays 15. Two shifts make an expert, and the bonus factor 1 then doubles the wage, 15 *
        // (1 + 1) = 30.
        job("clerk", {{"wage", "15"}, {"time", "10"}, {"times_to_expert", "2"}, {"expert_bonus_k", "1"},
                      {"morale", "-5"}});
        job("scribe", {{"wage", "30"}});
        // The scribe's job asks for an expert clerk, which makes it the career that the statistics
        // panel names for a clerk.
        level("jobs/scribe", "conditions", "job_expert");
        level("jobs/scribe/job_expert", "job_name", "clerk");
        hero->params.job = "clerk";
        hero->params.time_units = 50;
        hero->params.morale = 20;
        // Keeps the not-eaten alarm out of the tests that are not about it.
        hero->params.ate_today = true;
        list->set_position({200, 100});
    }
    void TearDown() override
    {
        // The screen goes first: it was made from a bare pointer to the scene and shares the list,
        // so it must not outlast what the base fixture takes down.
        main.reset();
        list.reset();
        ShopFixture::TearDown();
    }

    // A fresh town for the next row of a table, on the same managers; the
    // dispatcher keeps the handlers of the first row.
    void reset()
    {
        // Dropped before the scene is replaced, since the screen was made from a bare pointer to
        // the old one.
        main.reset();
        // The session lets go of the old game before game is pointed at a new one.
        session.detach_game();
        // Just the objects are new. Layouts and job values written by an earlier row stay in the
        // managers until they are written again, so a row that depends on one has to set it after
        // this call.
        game = std::make_shared<Game>();
        scene = std::make_shared<RecordingScene>();
        hero = std::make_shared<HeroSceneObject>();
        hero->needs_init = false;
        goods = std::make_shared<GoodsSceneObject>();
        discounts = std::make_shared<DiscountsSceneObject>();
        jobs = std::make_shared<JobsSceneObject>();
        hud_object = std::make_shared<InterfaceSceneObject>();
        list = std::make_shared<ProbeList>();
        list->set_position({200, 100});
        log.clear();
        with_hud = true;
        hero->params.job = "clerk";
        hero->params.time_units = 50;
        hero->params.morale = 20;
        hero->params.ate_today = true;
    }

    // Writes the job's attributes into the level data. A second call for the same job changes the
    // attributes it names and leaves the others, so a test can alter the morale and keep the wage
    // of 15.
    void job(const std::string& name, const std::vector<std::pair<std::string, std::string>>& values)
    {
        level("jobs/" + name, "building", "ratusha");
        for (const auto& [key, value] : values)
            level("jobs/" + name, key, value);
    }
    Game& the_game() { return static_cast<Game&>(*game); }

    // Brings the town up and makes the screen. The HUD object joins the scene before start() and
    // loads its resources after it. With no content given, the fixture's own list is framed, so a
    // null list cannot be tested through this method.
    void open(bool works_here, std::shared_ptr<ButtonsBuildingScreenControl> content = {})
    {
        if (with_hud)
            scene->add_object(hud_object);
        start();
        if (with_hud)
            hud_object->on_resources_loaded();
        if (!handlers_added) {
            handlers_added = true;
            auto& d = session.dispatcher();
            // Each handler casts to the action type that belongs to its id; the cast is unchecked,
            // so a new handler needs the matching pair.
            d.add_handler(job_maked_id, [this](const logic::BaseAction& a) {
                // to_string writes six decimals and the cut keeps four characters, so a wage of 15
                // is logged as "15.0" and one of 8 as "8.00".
                log.push_back("job_maked " + std::to_string(static_cast<const JobMakedAction&>(a).wage).substr(0, 4));
            });
            d.add_handler(spend_stat_param_effect_id, [this](const logic::BaseAction& a) {
                log.push_back("spend " + static_cast<const StatParamEffectAction&>(a).stat);
            });
            for (vanto::NameId id : {not_eat_alarm_id, cant_job_low_morale_id})
                d.add_handler(id, [this](const logic::BaseAction& a) { log.push_back(a.id.name()); });
            d.add_handler(logic::custom_action_id, [this](const logic::BaseAction& a) {
                log.push_back("script " + static_cast<const logic::CustomAction&>(a).properties.name());
            });
        }
        // The screen gets a bare scene pointer, which is why main is released before the scene
        // wherever the two are replaced.
        main = std::make_shared<MainBuildingScreenControl>(scene.get());
        main->create(content ? content : list, works_here, u"Shop");
    }
    void step(int n = 1)
    {
        for (int i = 0; i < n; ++i)
            main->on_update(kDt);
    }
    // Steps until the condition holds; the number of steps, or -1.
    int steps_until(const std::function<bool()>& condition, int limit = 2000)
    {
        // Steps before it asks, so a condition that already holds gives 1, not 0. The limit turns
        // a screen that never gets there into -1, which the callers catch by asking for more than
        // 0.
        for (int i = 1; i <= limit; ++i) {
            step();
            if (condition())
                return i;
        }
        return -1;
    }
    const MoveControlsController& mover() const { return main->controls_mover(); }
    // Hands the log over and leaves it empty, so the next check sees just what was sent in
    // between.
    std::vector<std::string> take_log() { return std::exchange(log, {}); }
    std::map<std::string, float> previews() const
    {
        // Without a HUD there is no control to ask, and an empty map stands for no preview.
        return hud_object->control() ? hud_object->control()->stat_previews() : std::map<std::string, float>{};
    }
};

// --- Slides --------------------------------------------------------------------------

// 500 px/s growing by 100 each step, from -768: 28 steps of 1/64 s.
TEST_F(MainScreen, TheArrivalSlidesThenFadesThenBringsTheExitLast)
{
    // One way of opening the screen, with the controls expected once the slide is over and the one
    // that must come after the fader.
    struct Case {
        const char* name;
        bool works_here;
        bool own_exit;
        bool at_work_panel;
        bool at_buttons;
        // What comes in when the slide ends, and the exit control.
        std::vector<const char*> first;
        const char* exit;
    };
    const Case cases[] = {
        {"the list screen", false, false, false, false, {"buttons"}, "exit"},
        {"the list screen with its own exit", false, true, false, false, {"buttons"}, "exit"},
        {"works here", true, false, false, false, {"work", "shop"}, "exit"},
        {"works here with an own exit", true, true, false, false, {"work", "shop"}, "exit"},
        {"the tutorial's work panel", true, false, true, false, {"work_stat", "do_work"}, "back"},
        {"the tutorial's buttons", true, false, false, true, {"buttons"}, "back"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        list->layout.is_own_exit_button_pos = c.own_exit;
        list->layout.own_exit_button_pos = {700, 650};
        open(c.works_here);
        // Set after the screen is made but before the first step. That is early enough, because
        // the first controls come in when the slide ends.
        main->set_open_at_work_panel(c.at_work_panel);
        main->set_open_at_buttons(c.at_buttons);
        EXPECT_FLOAT_EQ(main->screen_offset().y, -768.0f);
        EXPECT_FALSE(main->is_shown());
        EXPECT_FALSE(main->is_hidden());

        step();
        // The step moves by the old speed and raises it afterwards: 500 / 64 = 7.8125 px, from
        // -768 to -760.1875.
        EXPECT_FLOAT_EQ(main->screen_offset().y, -768.0f + 500.0f * kDt);
        EXPECT_FLOAT_EQ(main->arrive_speed(), 600.0f) << "once per step, not by dt";
        // After 27 steps in all the way covered is (27 * 500 + 100 * 351) / 64 = 759.375 px, still
        // short of 768. The 28th would make it 809.375, so the offset has to stop at exactly 0.
        // One step was taken above, which leaves 27.
        EXPECT_EQ(steps_until([&] { return main->screen_offset().y == 0.0f; }), 27);
        EXPECT_EQ(main->fader_alpha(), 0.0f) << "the fader waits for the slide";
        // Either state will do: at the fast speeds a control with a short way may already have
        // arrived.
        for (const char* name : c.first)
            EXPECT_TRUE(mover().is_showing(name) || mover().is_shown(name)) << name;
        EXPECT_FALSE(mover().is_showing(c.exit));

        EXPECT_EQ(steps_until([&] { return main->fader_alpha() == 1.0f; }), 64) << "1 a second";
        EXPECT_TRUE(mover().is_showing(c.exit)) << "the exit comes in last";
        EXPECT_FALSE(main->is_shown());
        EXPECT_GT(steps_until([&] { return main->is_shown(); }), 0);
        const Point2<int> exit_at = std::string(c.exit) == "exit" ? main->exit_button().position()
                                                                 : main->back_button().position();
        // Where the hero works, the exit keeps its own layout place; the
        // list screen's place is for the back button beside the list.
        const Point2<int> expected =
            c.own_exit && !c.works_here ? Point2<int>{700, 650} : Point2<int>{800, 700};
        // The own place of 700, 650 counts on the list screen alone; the other rows expect 800,
        // 700, which the layout gives to both the exit and the back button.
        EXPECT_EQ(exit_at, expected);
        for (const char* name : c.first)
            EXPECT_TRUE(mover().is_shown(name)) << name;
        EXPECT_EQ(main->work_panel_open(), c.at_work_panel);
    }
}

TEST_F(MainScreen, LeavingWaitsForTheListThenFadesAndSlidesUp)
{
    for (bool works_here : {false, true}) {
        SCOPED_TRACE(works_here ? "works here" : "the list screen");
        reset();
        // A slow list, so the wait shows.
        set_layout("root/common/arrive_controllers/common", "start_speed", "400");
        open(works_here);
        ASSERT_GT(steps_until([&] { return main->is_shown(); }), 0);
        if (works_here) {
            // Where the hero works the list is off the screen at first. It is brought in, and the
            // work button is let go, so that both rows leave from the same state with the list
            // showing.
            main->open_shop();
            ASSERT_GT(steps_until([&] { return mover().is_shown("buttons") && !mover().is_hiding("work"); }), 0);
        }
        main->start_leaving();
        EXPECT_EQ(list->calls.back(), "start_leaving");
        EXPECT_TRUE(main->is_leaving());
        EXPECT_TRUE(mover().is_hiding("buttons"));
        // One step with the list still on its way out: neither the fader nor the slide may have
        // begun.
        step();
        EXPECT_EQ(main->fader_alpha(), 1.0f) << "while the list screen leaves";
        EXPECT_EQ(main->screen_offset().y, 0.0f);
        // More than one step shows that the slow speed took hold; otherwise the check above would
        // prove little.
        const int list_gone = steps_until([&] { return !mover().is_hiding("buttons"); });
        EXPECT_GT(list_gone, 1);
        // Taken once the list is gone, so the next step has to show both the slide and the fade
        // moving, whether or not they began in the step that ended the wait.
        const float offset = main->screen_offset().y;
        step();
        EXPECT_LT(main->screen_offset().y, offset);
        EXPECT_LT(main->fader_alpha(), 1.0f);
        EXPECT_FALSE(main->is_hidden());
        EXPECT_GT(steps_until([&] { return main->is_hidden(); }), 0);
        EXPECT_EQ(main->screen_offset().y, -768.0f);
        EXPECT_EQ(main->fader_alpha(), 0.0f);
        EXPECT_EQ(main->message_line()->position(), (Point2<int>{0, -768})) << "the message line goes up too";
    }
}

// Follows the buttons into the work panel, back again and on to the shop. The names ending in
// "_right" are the mover's entries for the way out past the right edge, so work_button() is
// checked by its place as well as by its state.
TEST_F(MainScreen, TheButtonsOfAScreenWhereTheHeroWorks)
{
    open(true);
    ASSERT_GT(steps_until([&] { return main->is_shown(); }), 0);
    EXPECT_EQ(main->work_button().position(), (Point2<int>{100, 300}));
    // The list waits just past the right edge, at x = 1024, and keeps its own y of 100.
    EXPECT_EQ(list->position(), (Point2<int>{1024, 100}));
    main->open_work_panel();
    ASSERT_GT(steps_until([&] {
                  return mover().is_shown("do_work") && mover().is_shown("back") && mover().is_hidden("work_right") &&
                         mover().is_hidden("shop_right");
              }),
              0);
    EXPECT_EQ(main->work_stat_panel()->position(), (Point2<int>{50, 100}));
    EXPECT_TRUE(mover().is_hidden("exit"));
    EXPECT_EQ(main->work_button().position(), (Point2<int>{1024, 300})) << "gone to the right";
    // The layout puts the two buttons 200 px apart, at 100 and 300. They leave as a group, so the
    // shop button ends at 1024 + 200 = 1224.
    EXPECT_EQ(main->shop_button().position(), (Point2<int>{1224, 300})) << "keeping its distance";
    main->set_message(u"Refused");
    main->go_back();
    EXPECT_EQ(main->message_line()->text_image(), nullptr) << "the message goes at once";
    ASSERT_GT(steps_until([&] { return mover().is_shown("work_right") && mover().is_shown("exit"); }), 0);
    EXPECT_FALSE(main->work_panel_open());
    EXPECT_TRUE(mover().is_hidden("do_work"));
    main->open_shop();
    ASSERT_GT(steps_until([&] { return mover().is_shown("buttons"); }), 0);
    EXPECT_EQ(list->position(), (Point2<int>{200, 100}));
    list->show_exit_button(false);
    // The same call from the list hides "exit" on a screen where the hero does not work.
    EXPECT_TRUE(mover().is_hiding("back")) << "the back button stands for the exit where the hero works";
}

// Buttons laid out at the ends of the number range wait and slide within
// the layout's range, without overflowing on the way.
TEST_F(MainScreen, ButtonsAtTheEndsOfTheRangeWaitWithinTheLayoutsRange)
{
    // The places below lie close to the ends of int, where adding a width or a distance would
    // overflow. Coordinates are therefore expected to be cut to plus or minus this limit.
    const int limit = ScrolledListControl::layout_limit;
    set_layout(kMain + "/work", "position", "2147483000; 300");
    set_layout(kMain + "/shop", "position", "-2147483600; 300");
    set_layout(kMain + "/do_work", "position", "-2147483600; 600");
    set_layout(kMain + "/work_info", "position", "2147483647; 100");
    set_layout(kMain + "/work_info", "dimensions", "2147483647; 300");
    open(true);
    EXPECT_EQ(main->work_button().position(), (Point2<int>{limit, 300}));
    EXPECT_EQ(main->shop_button().position(), (Point2<int>{-limit, 300}));
    EXPECT_EQ(main->do_work_button().position(), (Point2<int>{-limit, 600}));
    // The panel waits on the left, so its place far to the right does not matter here; its huge
    // width pushes the waiting place down to the lower limit.
    EXPECT_EQ(main->work_stat_panel()->position(), (Point2<int>{-limit, 100}));
    // The slides need not finish. The short runs put the extreme places through the movers' sums
    // in both directions, and go_back() comes after 20 steps, before the 28 of the arrival are
    // over.
    step(10);
    main->open_work_panel();
    step(10);
    main->go_back();
    step(10);
    EXPECT_FALSE(main->work_panel_open());
}

TEST_F(MainScreen, TheListScreensCallbacks)
{
    open(false);
    // Making the screen opens the list exactly once, with the screen as both its host and its
    // parent.
    EXPECT_EQ(list->calls, (std::vector<std::string>{"open"}));
    EXPECT_EQ(list->host, main.get());
    EXPECT_EQ(list->parent(), main.get());
    list->show_message(u"No money");
    EXPECT_EQ(main->message_line()->text(), u"No money");
    list->show_go_sleep_button();
    EXPECT_TRUE(mover().is_showing("go_sleep"));
    list->show_exit_button(false);
    EXPECT_TRUE(mover().is_hiding("exit"));
    list->close_building();
    EXPECT_EQ(list->calls.back(), "close");

    // The factory names the screen the list opens on.
    auto other = std::make_shared<ProbeList>();
    // The same screen is made a second time, with another list and other arguments, so the flag
    // and the button's text must come from this call.
    main->create(other, main, true, u"Jobs");
    EXPECT_EQ(other->calls, (std::vector<std::string>{"open"}));
    EXPECT_EQ(other->host, main.get());
    EXPECT_EQ(other->parent(), main.get());
    EXPECT_TRUE(main->works_here());
    EXPECT_EQ(main->shop_button_text(), u"Jobs");
}

TEST_F(MainScreen, TitleAnimationAndTheDiscountSign)
{
    text("root/building_names/@ratusha", u"Town hall");
    // The animation is looked up under the building's name, so the key ends in the list's name.
    scene->animations["gui/windows/building_screen_anims/ratusha"] = minigame_test::square_animation(10);
    list->layout.back_anim_pos = {40, 50};
    list->layout.back_anim_speed_k = 2.0f;
    picture("gui/windows/newspaper/discount_sign", 60, 30);
    set_layout(kMain + "/discount_sign/back", "position", "0; 0");
    set_layout(kMain, "discount_sign_pos", "900; 20");
    offer("ratusha", 0.25f);
    // The title shows the building's job icon in the middle of the frame's
    // 64 px boss at its place.
    picture("gui/icons/job/ratusha_normal", 30, 30, 0xFF00C000u);
    set_layout(kMain + "/title", "position", "300; 10");
    set_layout(kMain + "/title/back", "position", "0; 0");
    open(false);
    EXPECT_EQ(main->title(), u"Town hall");
    ASSERT_TRUE(main->building_animation().has_animation());
    EXPECT_FLOAT_EQ(main->building_animation().get_position().x, 40.0f);
    ASSERT_NE(main->discount_sign(), nullptr);
    EXPECT_EQ(main->discount_sign()->position(), (Point2<int>{900, 20}));
    EXPECT_EQ(main->discount_sign()->image_size().width, 60);
    // The step of 0.25 s times the list's factor of 2 gives 0.5 s of animation.
    main->on_update(0.25f);
    EXPECT_FLOAT_EQ(main->building_animation().get_time(), 0.5f) << "at the list screen's speed factor";
    {
        // The frame is drawn after the arrival, when the screen offset is 0 and layout places are
        // also places in the picture.
        ASSERT_GT(steps_until([&] { return main->is_shown(); }), 0);
        Kivo::MemoryImage frame;
        frame.Create(1024, 768);
        // Opaque, as the game's screen is.
        std::fill_n(frame.GetBits(), 1024 * 768, 0xFF000000u);
        frame.SetImageMode(false, false);
        {
            Kivo::Graphics g(&frame);
            main->on_draw(g);
        }
        // Row 42, column 332: the title's place of 300, 10 plus 32 each way, the middle of the 64
        // px boss. The 30 px icon begins (64 - 30) / 2 = 17 px in and so covers x 317 to 346 and y
        // 27 to 56. The two points below, 352, 42 and 310, 20, lie on the boss but outside the
        // icon.
        const std::uint32_t icon = frame.GetBits()[42 * 1024 + 332];
        EXPECT_EQ(icon, 0xFF00C000u) << std::hex << icon;
        EXPECT_NE(frame.GetBits()[42 * 1024 + 352], icon) << "right of the icon";
        EXPECT_NE(frame.GetBits()[20 * 1024 + 310], icon) << "at the boss's corner";
    }

    // Made again for a building without today's offer: the old sign goes.
    list->name = "elsewhere";
    main->create(list, false, u"Shop");
    EXPECT_EQ(main->discount_sign(), nullptr);
}

// Design mode: an edit of the title's place or of the fader's colour shows
// in the next frame, without the screen being made again.
TEST_F(MainScreen, TheTitleAndTheFaderFollowLaterEdits)
{
    picture("gui/icons/job/ratusha_normal", 30, 30, 0xFF00C000u);
    set_layout(kMain + "/title", "position", "300; 10");
    set_layout(kMain + "/title/back", "position", "0; 0");
    set_layout(kMain, "fader_color", "0; 0; 0; 255");
    open(false);
    // The fader has to be full, or its colour would be mixed with the white behind it.
    ASSERT_GT(steps_until([&] { return main->is_shown() && main->fader_alpha() >= 1.0f; }), 0);
    // Draws a fresh frame for each point and takes no step in between, so an edit can show just
    // when the drawing itself reads the layout. The white ground sets both fader colours apart
    // from a frame without a fader.
    const auto frame_at = [&](int x, int y) {
        Kivo::MemoryImage frame;
        frame.Create(1024, 768);
        std::fill_n(frame.GetBits(), 1024 * 768, 0xFFFFFFFFu);
        frame.SetImageMode(false, false);
        {
            Kivo::Graphics g(&frame);
            main->on_draw(g);
        }
        return frame.GetBits()[y * 1024 + x];
    };
    EXPECT_EQ(frame_at(332, 42), 0xFF00C000u);
    EXPECT_EQ(frame_at(5, 760), 0xFF000000u) << "the opaque black fader";

    set_layout(kMain + "/title", "position", "600; 100");
    set_layout(kMain, "fader_color", "200; 0; 0; 255");
    // The probe moves with the title: 600 + 32 and 100 + 32.
    EXPECT_EQ(frame_at(632, 132), 0xFF00C000u) << "the icon at the title's new place";
    EXPECT_NE(frame_at(332, 42), 0xFF00C000u) << "and no longer at the old one";
    // The red of 200 is C8 in hexadecimal.
    EXPECT_EQ(frame_at(5, 760), 0xFFC80000u) << "the fader in its new colour";
}

// --- The shift -----------------------------------------------------------------------

TEST_F(MainScreen, AShiftSpendsTimeAndMoraleAndPays)
{
    // The hero before the click, and what must be true after it: the actions in their order, the
    // three stats, and the message left on the line.
    struct Case {
        const char* name;
        float time_units;
        float morale;
        std::uint32_t mode;
        bool halved;
        bool worked;
        std::vector<std::string> actions;
        float time_after;
        float morale_after;
        float money_after;
        const char16_t* message;
    };
    // Each row changes one thing about the clerk's shift of 10 time units, 5 morale and a wage of
    // 15. From a morale of 4.5 the result would be -0.5: mode 1 refuses the shift and leaves all
    // stats alone, while mode 0 works it and stores 0. Exactly 0 is allowed in both. Halved gains
    // make 7.5, paid as 8.
    const Case cases[] = {
        {"time exactly enough", 10, 20, 0, false, true,
         {"job_maked 15.0", "spend time_units", "spend morale"}, 0, 15, 115, u""},
        {"one unit short", 9, 20, 0, false, false, {}, 9, 20, 100, u"root/common/@not_enough_time_units"},
        {"hardcore to exactly 0", 50, 5, 1, false, true,
         {"job_maked 15.0", "spend time_units", "spend morale"}, 40, 0, 115, u""},
        {"hardcore below 0", 50, 4.5f, 1, false, false, {"cant_job_low_morale"}, 50, 4.5f, 100,
         u"root/common/@not_enough_morale"},
        {"casual below 0 stores 0", 50, 4.5f, 0, false, true,
         {"job_maked 15.0", "spend time_units", "spend morale"}, 40, 0, 115, u""},
        {"morale 0 before: no morale effect", 50, 0, 0, false, true, {"job_maked 15.0", "spend time_units"}, 40, 0,
         115, u""},
        {"halved gains", 50, 20, 0, true, true, {"job_maked 8.00", "spend time_units", "spend morale"}, 40, 15, 108,
         u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        reset();
        // Written after reset(), which puts back the usual 50 and 20, and before the screen is
        // opened.
        hero->params.time_units = c.time_units;
        hero->params.morale = c.morale;
        hero->params.money = 100;
        hero->params.gains_halved = c.halved;
        the_game().difficulty = c.mode;
        open(true);
        EXPECT_EQ(main->work_shift(), c.worked);
        EXPECT_EQ(take_log(), c.actions);
        EXPECT_FLOAT_EQ(hero->params.time_units, c.time_after);
        EXPECT_FLOAT_EQ(hero->params.morale, c.morale_after);
        EXPECT_FLOAT_EQ(hero->params.money, c.money_after);
        EXPECT_EQ(main->message_line()->text(), c.message);
        EXPECT_EQ(mover().is_showing("go_sleep"), c.time_units == 9) << "the short shift offers sleep";
        // A refused shift must not bring the hero closer to being an expert.
        EXPECT_EQ(jobs->times_worked("clerk"), c.worked ? 1u : 0u);
    }
}

TEST_F(MainScreen, MoraleIsCappedAndTheExpertShiftPlaysItsSound)
{
    // The clerk's other values stay. From 90 the 30 would lead to 120, so the stored morale must
    // be the hero's maximum.
    job("clerk", {{"morale", "30"}});
    hero->params.morale = 90;
    open(true);
    ASSERT_TRUE(main->work_shift());
    EXPECT_FLOAT_EQ(hero->params.morale, hero->max_morale());
    EXPECT_EQ(main->last_sound(), "do_job");
    ASSERT_TRUE(main->work_shift());
    EXPECT_EQ(main->last_sound(), "expert_now") << "the shift that reaches times_to_expert";
    // Drops the actions of the first two shifts; with the money set to 0 as well, what follows
    // belongs to the third shift alone.
    take_log();
    hero->params.money = 0;
    ASSERT_TRUE(main->work_shift());
    EXPECT_EQ(main->last_sound(), "do_job");
    EXPECT_EQ(take_log(), (std::vector<std::string>{"job_maked 30.0", "spend time_units"}))
        << "the bonus wage; a job that raises morale spends none";
    EXPECT_FLOAT_EQ(hero->params.money, 30.0f);
    EXPECT_EQ(main->work_stat_panel()->until_expert(), 0u) << "refreshed after each shift";
}

TEST_F(MainScreen, TheNotEatenAlarmSendsOnlyItsAction)
{
    // The shift would take the last 10 time units of a hero who has not eaten. The first click is
    // answered with the alarm and nothing is spent; the same click again goes through.
    hero->params.ate_today = false;
    hero->params.time_units = 10;
    open(true);
    EXPECT_FALSE(main->work_shift());
    EXPECT_EQ(take_log(), (std::vector<std::string>{"not_eat_alarm"}));
    EXPECT_FLOAT_EQ(hero->params.time_units, 10.0f);
    EXPECT_EQ(main->message_line()->text(), u"");
    EXPECT_TRUE(main->work_shift()) << "once a day: the second click is judged as usual";
}

TEST_F(MainScreen, WithoutAJobTheClickDoesNothing)
{
    // No such job exists, so the panel has nothing to show. The screen must still open, and a
    // click must send no action and leave no message.
    hero->params.job = "nobody";
    open(true);
    EXPECT_TRUE(main->work_stat_panel()->stats_panel().spots().empty()) << "only the title shows";
    EXPECT_EQ(main->work_stat_panel()->until_expert(), 0u);
    EXPECT_FALSE(main->work_shift());
    EXPECT_TRUE(take_log().empty());
    EXPECT_EQ(main->message_line()->text(), u"");
    // The screen is not made again: opening the work panel is enough for it to read the job
    // afresh.
    hero->params.job = "clerk";
    main->open_work_panel();
    EXPECT_FALSE(main->work_stat_panel()->stats_panel().spots().empty()) << "a job taken since";
}

// Made without a list screen, the screen has nothing to frame and stays
// empty; a message, a step, a frame and a close find nothing to act on.
TEST_F(MainScreen, WithoutAListScreenTheScreenStaysEmpty)
{
    // Title, animation, offer and sign are all available, so their absence below comes from the
    // missing list and not from missing data.
    text("root/building_names/@ratusha", u"Town hall");
    scene->animations["gui/windows/building_screen_anims/ratusha"] = minigame_test::square_animation(10);
    offer("ratusha", 0.25f);
    picture("gui/windows/newspaper/discount_sign", 60, 30);
    // Needed to start the scene. As open() puts the fixture's list in place of a null one, the
    // empty screen is made by hand right after.
    open(true, std::make_shared<ProbeList>());
    main = std::make_shared<MainBuildingScreenControl>(scene.get());
    main->create(nullptr, true, u"Shop");
    EXPECT_EQ(main->message_line(), nullptr);
    EXPECT_FALSE(main->building_animation().has_animation());
    EXPECT_EQ(main->discount_sign(), nullptr);
    EXPECT_EQ(main->title(), u"");
    EXPECT_EQ(main->shop_button().parent(), nullptr);
    main->set_message(u"Nobody reads this");
    // 40 steps are more than the 28 that an arrival takes.
    step(40);
    Kivo::MemoryImage frame;
    frame.Create(1024, 768);
    {
        Kivo::Graphics g(&frame);
        main->on_draw(g);
    }
    // Cleared so that the script sent by close() is the one left to compare; closing must work
    // without a list too.
    scene->scripts.clear();
    main->close();
    EXPECT_EQ(scene->scripts, (std::vector<std::string>{"close_screen action_delay=-1.00"}));
}

TEST_F(MainScreen, TheHudPreviewsWhatTheClickStores)
{
    for (bool hud : {true, false}) {
        SCOPED_TRACE(hud ? "with a HUD" : "without a HUD");
        reset();
        with_hud = hud;
        // Far above what the hero can hold, so a preview that merely added the morale would differ
        // from what the click stores.
        job("clerk", {{"morale", "200"}});
        open(true);
        if (hud) {
            ASSERT_NE(hud_object->control(), nullptr);
        }
        vanto::quobel::Input input;
        vanto::quobel::PositionEvent over(input, {0, 0});
        // Marks the event as taken by the work button, which is how the screen learns that the
        // pointer is over it.
        over.set_handler(&main->do_work_button());
        EXPECT_FALSE(main->handle(over).value()) << "a handled event stays the child's";
        EXPECT_TRUE(main->preview_shown());
        // Copied before the click, because the shift changes the stats that the preview is
        // compared with.
        const std::map<std::string, float> shown = previews();
        ASSERT_TRUE(main->work_shift());
        if (hud) {
            EXPECT_FLOAT_EQ(shown.at(time_units_stat), hero->params.time_units);
            EXPECT_FLOAT_EQ(shown.at(morale_stat), hero->params.morale) << "capped as the click caps it";
        }
        // An event that no control has taken counts as the pointer having left the button, so the
        // preview must go, from the screen and from the HUD.
        vanto::quobel::PositionEvent elsewhere(input, {0, 0});
        EXPECT_TRUE(main->handle(elsewhere).value()) << "nobody else took it";
        EXPECT_FALSE(main->preview_shown());
        EXPECT_TRUE(previews().empty());
    }
}

TEST_F(MainScreen, GoingToSleepKeepsTheTimeUnitsForTheNight)
{
    hero->params.time_units = 7;
    open(true);
    main->go_to_sleep();
    EXPECT_FLOAT_EQ(hero->unspent_time_units, 7.0f);
    EXPECT_FLOAT_EQ(hero->params.time_units, 0.0f);
    EXPECT_EQ(list->calls.back(), "close");
    // A double click: the second comes while the screen slides away.
    main->go_to_sleep();
    // The first call has already set the time units to 0, so storing them again would have
    // replaced the 7 with 0.
    EXPECT_FLOAT_EQ(hero->unspent_time_units, 7.0f) << "the night's rest is kept";
}

// --- Statistics ----------------------------------------------------------------------

TEST_F(MainScreen, TheStatisticsOfTheCurrentJob)
{
    // A count of shifts against the number needed, with the three figures that the panel derives
    // from the two.
    struct Case {
        std::uint32_t needed;
        std::uint32_t times;
        float progress;
        int percent;
        std::uint32_t until;
    };
    // Progress is times over needed, held to at most 1: 3 of 8 gives 0.375, shown as 38 percent
    // with 5 to go, and 12 of 10 gives 100 percent with 0 to go, not a negative rest. When 0 are
    // needed there is nothing to divide by: no shifts show 0 and one shift shows 100.
    const Case cases[] = {
        {10, 0, 0.0f, 0, 10}, {8, 3, 0.375f, 38, 5}, {10, 12, 1.0f, 100, 0}, {0, 0, 0.0f, 0, 0}, {0, 1, 1.0f, 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.times) + " of " + std::to_string(c.needed));
        reset();
        job("clerk", {{"times_to_expert", std::to_string(c.needed)}, {"expert_bonus_k", "0"}});
        // Even a job that names itself is not its own career.
        level("jobs/clerk", "conditions", "job_expert");
        level("jobs/clerk/job_expert", "job_name", "clerk");
        // The count is written directly, so rows such as 12 of 10 need no shifts worked and no
        // time units.
        jobs->shifts_worked["clerk"] = c.times;
        open(true);
        const auto& stats = *main->work_stat_panel();
        EXPECT_FLOAT_EQ(stats.progress(), c.progress);
        EXPECT_EQ(stats.percent(), c.percent);
        EXPECT_EQ(stats.until_expert(), c.until);
        EXPECT_EQ(stats.wage(), 15);
        EXPECT_EQ(stats.career_text(), u"root/job_names/@scribe") << "the current job is never its own career";
    }
}

TEST_F(MainScreen, TheWorkPanelShowsTheJobAsItStandsWhenItOpens)
{
    job("clerk", {{"times_to_expert", "10"}});
    open(true);
    EXPECT_EQ(main->work_stat_panel()->until_expert(), 10u);
    // Shifts counted, or a job taken, while the panel was closed.
    jobs->shifts_worked["clerk"] = 4;
    main->open_work_panel();
    EXPECT_EQ(main->work_stat_panel()->until_expert(), 6u);
}

TEST_F(MainScreen, ShownNumbersSaturate)
{
    // A wage is shown as an int, and converting a float that is NaN or out of range is undefined
    // in C++. Negative values and NaN are expected as 0, too large ones as the greatest int.
    const std::pair<float, int> rows[] = {{-3.0f, 0},
                                          {std::numeric_limits<float>::quiet_NaN(), 0},
                                          {1e30f, std::numeric_limits<int>::max()},
                                          {15.0f, 15}};
    for (const auto& [wage, shown] : rows) {
        SCOPED_TRACE(wage);
        reset();
        job("clerk", {{"wage", std::to_string(wage)}});
        // The text that to_string makes of a NaN differs between platforms, so a fixed spelling is
        // written over it.
        if (std::isnan(wage))
            job("clerk", {{"wage", "nan"}});
        open(true);
        EXPECT_EQ(main->work_stat_panel()->wage(), shown);
    }
}

// --- The message line ----------------------------------------------------------------

TEST_F(MainScreen, TheMessageLineFadesInHoldsAndFadesOut)
{
    set_layout(kMain + "/operation_impossible", "position", "10; 700");
    set_layout(kMain + "/operation_impossible", "time_to_hide", "0.5");
    open(false);
    // The line is stepped directly, not through the screen, so the screen's own arrival plays no
    // part in the counts.
    auto& line = *main->message_line();
    EXPECT_EQ(line.text_image(), nullptr) << "a fresh line shows nothing";
    line.set_text(u"No time");
    ASSERT_NE(line.text_image(), nullptr);
    // The phases as the line runs through them: 0 fades in, 1 holds, 2 fades out, 3 shows nothing.
    EXPECT_EQ(line.text_phase(), 0);
    EXPECT_EQ(line.text_alpha(), 0.0f);
    int steps = 0;
    // The bound of 1000 ends the loop if a phase never changes, and the count below then fails.
    // Half a second is 32 steps of 1/64 s.
    for (; line.text_phase() == 0 && steps < 1000; ++steps)
        line.on_update(kDt);
    EXPECT_EQ(steps, 32) << "0.5 s in";
    EXPECT_EQ(line.text_alpha(), 1.0f);
    for (steps = 0; line.text_phase() == 1 && steps < 1000; ++steps)
        line.on_update(kDt);
    EXPECT_EQ(steps, 32) << "time_to_hide held";
    for (steps = 0; line.text_phase() == 2 && steps < 1000; ++steps)
        line.on_update(kDt);
    EXPECT_EQ(steps, 64) << "1 s out";
    EXPECT_EQ(line.text_phase(), 3);
    EXPECT_EQ(line.text_image(), nullptr);

    line.set_text(u"First");
    // 32 steps to fade in and 8 of the 32 held, so the second text arrives while the first is
    // fully visible.
    for (int i = 0; i < 40; ++i)
        line.on_update(kDt);
    ASSERT_EQ(line.text_phase(), 1);
    line.set_text(u"Second");
    EXPECT_EQ(line.text_phase(), 0) << "a new text starts again";
    EXPECT_EQ(line.text_alpha(), 0.0f);
    line.set_text(u"");
    EXPECT_EQ(line.text_image(), nullptr) << "an empty text hides at once";
    EXPECT_EQ(line.text_phase(), 3);
}

} // namespace
