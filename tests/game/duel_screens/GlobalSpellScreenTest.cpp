// The global spell screen on the town map: what a cast costs with and
// without the hint, the refusal, the world effect of each spell and what it
// posts, the spell without a hint picture, the keys ignored while the cast
// plays, a game saved while it plays, and the HUD's buttons reached through
// the screen.

#include "game/duel_screens/GlobalSpellScreen.h"
#include "game/catalogues/SpellsSceneObject.h"
#include "game/duel_screens/DuelControlsFixture.h"
#include "game/duel_screens/SpellsBook.h"
#include "game/minigames/GatherGold.h"
#include "game/minigames/Teleport.h"
#include "game/tasks/CloudsRepairSkillSleepTasks.h"
#include "game/tasks/TasksSceneObject.h"
#include "game/hud/InterfaceControl.h"
#include "game_framework/render/Animation3DRenderable.h"
#include "game_framework/screens/MessageBoxControl.h"
#include "game_framework/screens/SpotsPanel.h"

#include "framework/display/MemoryImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace minigame_test;
using duel_controls_test::FakeSpellsCatalogue;
using vanto::math::Point2;
namespace qg = vanto::quobel_game;

namespace {

// Drives a UseSpellScreenControl with made-up pointer and key events and reads the outcome from
// what the fixture records: sounds, cursors, applied spells, posted renderables and the scene's
// delayed actions. The fixture lays out the window, masks and costs; make() then builds a screen,
// stroke() or trace() draws the V, and play_cast() runs time until the hint is gone. The cost is
// taken when the button is released, so the hero's magic has to be set before that. The records
// and the action queue outlive a screen, so looping tests clear them, compare with an earlier
// count or accept a larger one.
const std::string common = vanto::quobel::common_property_manager_id;
const std::string screen_node = "root/gui/game_screens/use_spell";

// The V of the sample's "home".
std::vector<SpellWayPoint> v_points()
{
    // Links are written in both directions: point_2 names both ends and each end names point_2.
    // That gives one open line of two legs, each 60 px across and 100 px high.
    return {{"point_1", {0, 0}, {"point_2"}},
            {"point_2", {60, 100}, {"point_1", "point_3"}},
            {"point_3", {120, 0}, {"point_2"}}};
}

// Screens made in one test share this catalogue, so a change to its lists reaches the next screen
// made. The single Input carries the pointer position from one event to the next.
struct GlobalSpell : MiniGameFixture {
    std::shared_ptr<FakeSpellsCatalogue> catalogue = std::make_shared<FakeSpellsCatalogue>();
    vanto::quobel::Input input;

    // Everything is put in place in the constructor, so a test body can change or erase single
    // entries before it calls make().
    GlobalSpell()
    {
        // The spell window is 300 x 200 at (100, 100).
        setting(common, screen_node + "/spell_window", "position", "100; 100");
        setting(common, screen_node + "/spell_window", "dimensions", "300; 200");
        scene->images["spells/dot"] = spot_test::solid(4, 4);
        // All four spells get the same V as their mask, so the shape alone cannot tell them apart:
        // which one a stroke casts is decided by what catalogue->listed holds.
        for (const char* spell : {"home", "teleport", "fanatizm", "vezun"})
            scene->images[std::string("spells/global/") + spell + "_mask"] =
                way_points_mask(v_points(), make_spell_brush().get());
        // Only "home" gets a hint picture. The other spells have a mask but no picture, so their
        // casts have nothing to play and take effect at the next update. The 50 x 30 size is what
        // the centring check in the book test counts on.
        scene->images["spells/global/home"] = spot_test::solid(50, 30, 0xFFFF0000u);
        catalogue->listed = {"home"};
        // One cost for all keeps the sums simple: 50 magic leaves 41 after a cast without the
        // hint, and the hint raises 9 to 10.35.
        catalogue->costs = {{"home", 9.0f}, {"teleport", 9.0f}, {"fanatizm", 9.0f}, {"vezun", 9.0f}};
    }

    // The screen gets one update of zero length before a test sees it, so no time has passed for
    // its movers or its cast.
    std::unique_ptr<UseSpellScreenControl> make()
    {
        auto screen = std::make_unique<UseSpellScreenControl>(*scene, "global", catalogue);
        screen->on_update(0.0f);
        return screen;
    }

    // Returns the screen's answer: true when it takes the event, false when it leaves it to the
    // HUD. Tests that only want the side effects ignore the result.
    template <class E>
    bool send(UseSpellScreenControl& screen, Point2<int> at)
    {
        // The position goes into the input first because the event is built on the input and is
        // not given the point itself.
        input.set_position(at);
        // A position event takes a second argument, passed here as zero, which the press and
        // release events are built without. The compile-time branch keeps each constructor call
        // away from the event types it does not fit.
        if constexpr (std::is_same_v<E, vanto::quobel::PositionEvent>) {
            E event(input, {0, 0});
            return screen.handle(event).value();
        } else {
            E event(input);
            return screen.handle(event).value();
        }
    }
    bool key(UseSpellScreenControl& screen, int code)
    {
        vanto::quobel::KeyPressEvent event(input, code, false);
        return screen.handle(event).value();
    }
    // The V drawn in the spell window with the button held, in steps of at
    // most 5 px; the point where it ends.
    Point2<int> stroke(UseSpellScreenControl& screen)
    {
        // The corners are the way points of v_points() moved by (110, 110). With the window at
        // (100, 100) the stroke starts at (10, 10) inside it and ends at (130, 10).
        const std::vector<Point2<int>> corners{{110, 110}, {170, 210}, {230, 110}};
        send<vanto::quobel::SelectPressEvent>(screen, corners.front());
        for (std::size_t i = 1; i < corners.size(); ++i) {
            const Point2<int> a = corners[i - 1], b = corners[i];
            // The longer axis sets the number of steps: a leg of 60 by 100 px gives 100 / 5 = 20
            // steps, each 3 px across and 5 px up or down.
            const int steps = std::max(std::abs(b.x - a.x), std::abs(b.y - a.y)) / 5;
            // Counting from 1 skips the leg's first corner, which the press or the previous leg
            // has already sent, and running up to steps lands exactly on the next corner despite
            // integer division.
            for (int s = 1; s <= steps; ++s)
                send<vanto::quobel::PositionEvent>(screen,
                                                   {a.x + (b.x - a.x) * s / steps, a.y + (b.y - a.y) * s / steps});
        }
        // The button is still down here. The caller gets the end point so that it can release
        // there, or do something else first, as the tests of leaving and of the HUD button do.
        return corners.back();
    }
    // The V traced and the button released.
    void trace(UseSpellScreenControl& screen)
    {
        // stroke() runs first as the argument, so the release comes after the whole V and at its
        // last point.
        send<vanto::quobel::SelectReleaseEvent>(screen, stroke(screen));
    }
    // The scene's queued actions by name.
    int queued(const std::string& name) const
    {
        // Nothing in these tests runs the queue, so the count only grows: a second close in the
        // same test makes it 2.
        int n = 0;
        for (const auto& delayed : scene->delayed_actions())
            if (delayed.action.name() == name)
                ++n;
        return n;
    }
    // Updates until the cast has played (at most 10 s).
    void play_cast(UseSpellScreenControl& screen)
    {
        // The hint picture is the sign that a cast is playing, so the loop ends when it goes. For
        // a spell without a picture hint() is null from the start and no update is made; the test
        // has to update once itself.
        for (int i = 0; i < 1000 && screen.hint(); ++i)
            screen.on_update(0.01f);
    }
    template <class T>
    int posted() const
    {
        // The cast to T also accepts classes derived from it and skips renderables of other kinds,
        // so unrelated posts do not disturb the count.
        return static_cast<int>(std::count_if(added.begin(), added.end(), [](const PostedRenderable& p) {
            return dynamic_cast<T*>(p.renderable.get()) != nullptr;
        }));
    }
};

} // namespace

TEST_F(GlobalSpell, BookSlidesDownFromAboveAndBackUpOnAPick)
{
    // 50 is well above the 10.35 that a picked "home" costs, so the pick is not refused.
    hero->params.magic_units = 50.0f;
    auto screen = make();
    // A y of minus the book's height puts its lower edge exactly at the top of the screen.
    const int hidden_y = -screen->book()->dimensions().height;
    EXPECT_EQ(screen->book()->position().y, hidden_y) << "the book waits above the screen";
    screen->open_book();
    screen->on_update(0.01f);
    // Either state will do after 0.01 s: the test asks that the book is on its way or there, not
    // how long the slide takes.
    EXPECT_TRUE(screen->mover().is_showing(UseSpellScreenControl::book_name) ||
                screen->mover().is_shown(UseSpellScreenControl::book_name));
    screen->select_spell("global", "home");
    EXPECT_EQ(screen->hint_spell(), "home");
    EXPECT_FLOAT_EQ(screen->hint()->alpha(), 0.5f);
    // With the 50 x 30 picture this is x = 100 + 125 = 225 and, on the next line, y = 100 + 85 =
    // 185.
    EXPECT_EQ(screen->hint()->x, 100 + (300 - 50) / 2) << "centred in the spell window";
    EXPECT_EQ(screen->hint()->y, 100 + (200 - 30) / 2);
    EXPECT_TRUE(screen->mover().is_hiding(UseSpellScreenControl::book_name));
}

TEST_F(GlobalSpell, TheTitleTakesTheCommonTitleStyle)
{
    auto screen = make();
    // The count is asserted before front() is used, which an empty list would make undefined.
    ASSERT_EQ(screen->title().spots().size(), 1u);
    const auto* title = dynamic_cast<const vanto::quobel_game::gui::SpotsPanelTextSpot*>(screen->title().spots().front().get());
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->style(), "root/common/text_styles/title");
}

TEST_F(GlobalSpell, CostWithAndWithoutTheHint)
{
    // Each row is one cast of a spell that costs 9: the magic before, whether it is first picked
    // in the book, whether it is cast, and the magic left. The rows with 9 and 8.99 fix the limit
    // as "at least the cost".
    struct Case {
        const char* what;
        float magic;
        bool picked;
        bool cast;
        float left;
    } cases[] = {
        {"drawn without the hint: 9", 10.0f, false, true, 1.0f},
        {"exactly the cost casts", 9.0f, false, true, 0.0f},
        {"below the cost refuses", 8.99f, false, false, 8.99f},
        {"picked in the book: 10.35", 11.0f, true, true, 11.0f - 10.35f},
    };
    for (const Case& c : cases) {
        hero->params.magic_units = c.magic;
        auto screen = make();
        if (c.picked)
            screen->select_spell("global", "home");
        // Cleared after the pick, so that the comparison below sees only the sounds of the trace.
        sounds.clear();
        trace(*screen);
        // A tolerance is needed because 9 x 1.15 and 11 - 10.35 are not exact in floating point.
        EXPECT_NEAR(hero->params.magic_units, c.left, 1e-4f) << c.what;
        EXPECT_EQ(screen->applied_spell(), c.cast ? "home" : "") << c.what;
        // The message box and the cast exclude each other: a refusal shows the box, leaves the
        // magic alone and plays no sound.
        EXPECT_EQ(screen->message_box() != nullptr, !c.cast) << c.what;
        EXPECT_EQ(sounds, c.cast ? std::vector<std::string>{"global_spell_applied"} : std::vector<std::string>{})
            << c.what;
    }
}

TEST_F(GlobalSpell, APickThatTheHintMakesTooDearIsRefusedInTheBook)
{
    hero->params.magic_units = 10.0f;
    auto screen = make();
    screen->select_spell("global", "home");
    EXPECT_NE(screen->message_box(), nullptr) << "10 < 9 x 1.15";
    EXPECT_EQ(screen->hint(), nullptr);
    // A refused pick leaves the book where it is, so the player can choose again.
    EXPECT_FALSE(screen->mover().is_hiding(UseSpellScreenControl::book_name));

    catalogue->incomplete = {"home"};
    catalogue->not_offered = {"home"};
    auto other = make();
    // With 50 magic the price cannot be the reason for what follows; the missing message box shows
    // that this is not the refusal for cost.
    hero->params.magic_units = 50.0f;
    other->select_spell("global", "home");
    EXPECT_EQ(other->hint(), nullptr) << "a spell not learned shows nothing";
    EXPECT_EQ(other->message_box(), nullptr);
}

TEST_F(GlobalSpell, AStrokeThatMatchesNothingPlaysTheFailure)
{
    hero->params.magic_units = 50.0f;
    auto screen = make();
    // One straight line, two px across for each one down, from the window's upper left to (300,
    // 210). It has no turn, so it does not follow the V.
    send<vanto::quobel::SelectPressEvent>(*screen, {110, 110});
    for (int x = 115; x <= 300; x += 5)
        send<vanto::quobel::PositionEvent>(*screen, {x, x / 2 + 60});
    send<vanto::quobel::SelectReleaseEvent>(*screen, {300, 210});
    EXPECT_EQ(sounds, std::vector<std::string>{"global_spell_failed"});
    // A failed stroke is free: the magic is untouched even though there was enough for the spell.
    EXPECT_FLOAT_EQ(hero->params.magic_units, 50.0f);
    EXPECT_TRUE(screen->applied_spell().empty());
}

TEST_F(GlobalSpell, HomeTeleportsAfterTheCastAndReportsTheSpell)
{
    hero->params.magic_units = 50.0f;
    auto screen = make();
    trace(*screen);
    ASSERT_TRUE(screen->casting());
    EXPECT_TRUE(key(*screen, 27));
    // The result for Space is not checked; what counts is that no close is queued by any of the
    // three.
    key(*screen, 32);
    screen->close();
    EXPECT_EQ(queued("close_screen"), 0) << "Escape, Space and the exit wait for the cast";
    // The spell is reported at the end of the cast, not when it is paid for.
    EXPECT_TRUE(spells.empty());
    play_cast(*screen);
    EXPECT_EQ(spells, std::vector<std::string>{"global/home"});
    // This has to be an assertion that stops the test: the search below dereferences its result,
    // which would be the end iterator if nothing had been posted.
    ASSERT_EQ(posted<TeleportToBuildingRenderable>(), 1);
    const auto it = std::find_if(added.begin(), added.end(), [](const PostedRenderable& p) {
        return dynamic_cast<TeleportToBuildingRenderable*>(p.renderable.get()) != nullptr;
    });
    EXPECT_EQ(it->layer, 0);
    EXPECT_EQ(it->level, 1);
    EXPECT_EQ(queued("close_screen"), 1) << "the screen closes at the scene's next update";
    key(*screen, 27);
    EXPECT_EQ(queued("close_screen"), 2) << "Escape closes once the cast is over";
}

TEST_F(GlobalSpell, AGameSavedWhileTheCastPlaysGetsTheMagicBackAndTheSpellIsNotCast)
{
    // The screen is not saved: the window closed while the cast plays
    // saves the game with the magic given back, never paid for a spell
    // that the saved game does not cast.
    auto catalogue_object = std::make_shared<SpellsSceneObject>();
    // The object has to be in the scene before the cast, since the debt for the cast is recorded
    // there and not only in the screen.
    scene->add_object(catalogue_object);
    hero->params.magic_units = 50.0f;
    auto screen = make();
    trace(*screen);
    ASSERT_TRUE(screen->casting());
    EXPECT_FLOAT_EQ(hero->params.magic_units, 41.0f);
    // From payment to the end of the cast the 9 magic is owed: 50 - 9 = 41 now, and settling puts
    // the 9 back.
    EXPECT_TRUE(catalogue_object->cast_owed());

    catalogue_object->settle_owed_cast(); // what the save does first
    EXPECT_FLOAT_EQ(hero->params.magic_units, 50.0f);
    EXPECT_FALSE(catalogue_object->cast_owed());
    // A second call must change nothing, or saving twice during one cast would raise the magic to
    // 59.
    catalogue_object->settle_owed_cast();
    EXPECT_FLOAT_EQ(hero->params.magic_units, 50.0f) << "given back once";

    play_cast(*screen);
    EXPECT_TRUE(spells.empty()) << "the magic came back: nothing is cast";
    EXPECT_EQ(posted<TeleportToBuildingRenderable>(), 0);
    EXPECT_EQ(queued("close_screen"), 1) << "the screen still closes";

    // A cast that plays to its end is settled: a save after it gives
    // nothing back.
    auto next = make();
    trace(*next);
    play_cast(*next);
    // Exactly one entry, because the cast that was settled halfway reported nothing.
    EXPECT_EQ(spells, std::vector<std::string>{"global/home"});
    EXPECT_FALSE(catalogue_object->cast_owed());
    catalogue_object->settle_owed_cast();
    // 41 and not 50: the debt is cleared when the spell takes effect, so the price stays paid.
    EXPECT_FLOAT_EQ(hero->params.magic_units, 41.0f);
}

TEST_F(GlobalSpell, LeavingInTheMiddleOfAStrokeDropsItUnpaid)
{
    // The screen closes at the scene's next update: a button released
    // before then must not pay for a spell that would never be cast.
    const struct {
        const char* how;
        // Zero stands for no key: that row leaves through close() instead.
        int key;
    } leaves[] = {{"Escape", 27}, {"Space", 32}, {"the exit", 0}};
    for (const auto& leave : leaves) {
        SCOPED_TRACE(leave.how);
        // The queue still holds the closes of the earlier rows, so each row is measured against
        // its own starting count.
        const int closes = queued("close_screen");
        sounds.clear();
        hero->params.magic_units = 50.0f;
        auto screen = make();
        const Point2<int> end = stroke(*screen);
        if (leave.key != 0)
            key(*screen, leave.key);
        else
            screen->close();
        // The release arrives after the close was asked for but before the scene has acted on it,
        // the moment at which a finished V would otherwise be paid for.
        send<vanto::quobel::SelectReleaseEvent>(*screen, end);
        EXPECT_FALSE(screen->casting());
        EXPECT_TRUE(screen->applied_spell().empty());
        EXPECT_FLOAT_EQ(hero->params.magic_units, 50.0f) << "paid for a spell the closing screen never casts";
        EXPECT_TRUE(sounds.empty());
        EXPECT_EQ(queued("close_screen"), closes + 1);
    }
}

TEST_F(GlobalSpell, ASpellWithoutAHintPictureTakesEffectAtTheNextUpdate)
{
    // The picture is removed and the mask kept, so the V is still recognised.
    scene->images.erase("spells/global/home");
    hero->params.magic_units = 50.0f;
    auto screen = make();
    trace(*screen);
    EXPECT_EQ(screen->hint(), nullptr);
    EXPECT_FLOAT_EQ(hero->params.magic_units, 41.0f) << "paid";
    // Payment comes with the release, the effect with the next update, even when there is nothing
    // to play in between.
    EXPECT_TRUE(spells.empty());
    screen->on_update(0.01f);
    EXPECT_EQ(spells, std::vector<std::string>{"global/home"});
    EXPECT_EQ(queued("close_screen"), 1);
}

TEST_F(GlobalSpell, EachSpellsWorldEffect)
{
    // complete is the function's answer. It is true for "home", done at once, and false for the
    // spells that hand over to an input handler; an unknown name also gives false and adds
    // nothing.
    struct Case {
        const char* spell;
        bool complete;
        int teleports, pickers, gold_games;
    } cases[] = {
        {"home", true, 1, 0, 0},
        {"teleport", false, 0, 1, 0},
        {"vezun", false, 0, 0, 1},
        {"blagodat", false, 0, 0, 1},
        {"pir", false, 0, 0, 1},
        {"obrazec", true, 0, 0, 0},
        {"unknown", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        added.clear();
        // Handlers added by earlier rows stay in the scene, so only objects from this index on
        // belong to the current spell.
        const std::size_t objects = scene->object_count();
        EXPECT_EQ(apply_global_spell_effect(*scene, c.spell), c.complete) << c.spell;
        EXPECT_EQ(posted<TeleportToBuildingRenderable>(), c.teleports) << c.spell;
        int pickers = 0, games = 0;
        for (std::size_t i = objects; i < scene->object_count(); ++i) {
            pickers += dynamic_cast<TeleportInputHandler*>(scene->object_at(i).get()) != nullptr;
            games += dynamic_cast<GatherGoldInputHandler*>(scene->object_at(i).get()) != nullptr;
        }
        EXPECT_EQ(pickers, c.pickers) << c.spell;
        EXPECT_EQ(games, c.gold_games) << c.spell;
    }
}

TEST_F(GlobalSpell, TeleportAndTheGoldSpellsPostNoSpellApplied)
{
    for (const char* spell : {"teleport", "vezun"}) {
        spells.clear();
        catalogue->listed = {spell};
        hero->params.magic_units = 50.0f;
        auto screen = make();
        trace(*screen);
        EXPECT_EQ(screen->applied_spell(), spell);
        play_cast(*screen);
        // Neither spell has a hint picture, so play_cast() returns at once and this update is the
        // one that applies the effect.
        screen->on_update(0.01f);
        EXPECT_TRUE(spells.empty()) << spell << ": its input handler reports it";
        // "At least one", because the second spell finds the first one's close still queued.
        EXPECT_GE(queued("close_screen"), 1) << spell;
    }
}

TEST_F(GlobalSpell, FanatizmBlowsTheWindAndTheCloudsOfAnOpenTask)
{
    setting(common, "root/common/clouds/small_wind", "position", "320; 140");
    auto tasks = std::make_shared<TasksSceneObject>();
    scene->add_object(tasks);
    // Two winds need both an open clouds task and the animations; a complete task or none leaves
    // only the global wind, and without animations there is neither wind nor sound.
    struct Case {
        const char* what;
        bool clouds_task, complete, animations;
        int winds;
        bool sound;
    } cases[] = {
        {"an open clouds task: both winds", true, false, true, 2, true},
        {"a complete clouds task: the global wind", true, true, true, 1, true},
        {"no clouds task: the global wind", false, false, true, 1, true},
        {"no animations: nothing, still complete", true, false, false, 0, false},
    };
    for (const Case& c : cases) {
        scene->animations.clear();
        if (c.animations) {
            scene->animations["locked_buildings/wind"] = square_animation(10);
            scene->animations["locked_buildings/global_wind"] = square_animation(20);
        }
        std::shared_ptr<RemoveCloudsTaskSceneObject> task;
        if (c.clouds_task) {
            task = std::make_shared<RemoveCloudsTaskSceneObject>("set", "remove_clouds");
            tasks->add_task(task);
            task->complete = c.complete;
        }
        added.clear();
        sounds.clear();
        // The answer is true even with nothing to show, so a missing animation does not keep the
        // spell from counting as done.
        EXPECT_TRUE(apply_global_spell_effect(*scene, "fanatizm")) << c.what;
        ASSERT_EQ(posted<qg::Animation3DRenderable>(), c.winds) << c.what;
        for (const PostedRenderable& p : added) {
            EXPECT_EQ(p.layer, 0) << c.what;
            EXPECT_EQ(p.level, 2) << c.what;
            auto* wind = dynamic_cast<qg::Animation3DRenderable*>(p.renderable.get());
            EXPECT_TRUE(wind->kill_when_done()) << c.what;
        }
        if (c.winds == 2) {
            // The small wind is posted before the global one, so it is the first entry.
            auto* small = dynamic_cast<qg::Animation3DRenderable*>(added[0].renderable.get());
            EXPECT_FLOAT_EQ(small->player().get_position().x, 320.0f) << "at the small wind's point";
            EXPECT_FLOAT_EQ(small->player().get_position().y, 140.0f);
        }
        // One sound is expected even when two winds blow.
        EXPECT_EQ(sounds == std::vector<std::string>{"spell_wind"}, c.sound) << c.what;
        if (task)
            task->complete = true;
    }
}

TEST_F(GlobalSpell, TheHudsButtonsAreReachedThroughTheScreen)
{
    for (const char* node : {"root/gui/interface", "root/gui/interface/menu_and_buttons"})
        setting(common, node, "dimensions", "1024; 768");
    hud->on_update(0.0f);
    hud->on_resources_loaded();
    ASSERT_NE(hud->control(), nullptr);
    MenuAndButtonsControl& bar = hud->control()->menu_and_buttons();
    auto* menu_button = bar.button("/menu");
    ASSERT_NE(menu_button, nullptr);
    // The button covers x 900 to 980 and y 700 to 740: (920, 720) is on it and (850, 720) is 50 px
    // to its left.
    menu_button->set_position({900, 700});
    menu_button->set_dimensions({80, 40});
    menu_button->set_whole_area(true); // the fixture draws no pictures for its spots
    auto screen = make();
    EXPECT_FALSE(send<vanto::quobel::SelectPressEvent>(*screen, {920, 720})) << "on a HUD button";
    EXPECT_FALSE(send<vanto::quobel::PositionEvent>(*screen, {920, 720}));
    EXPECT_TRUE(send<vanto::quobel::SelectPressEvent>(*screen, {850, 720})) << "beside it";
    EXPECT_TRUE(key(*screen, 65)) << "keys are taken";
}

TEST_F(GlobalSpell, AStrokeLetGoOverAHudButtonStillCasts)
{
    // A hurried V whose end runs onto a HUD button lying over it: the HUD
    // keeps the events, and the stroke goes on and ends there.
    for (const char* node : {"root/gui/interface", "root/gui/interface/menu_and_buttons"})
        setting(common, node, "dimensions", "1024; 768");
    hud->on_update(0.0f);
    hud->on_resources_loaded();
    ASSERT_NE(hud->control(), nullptr);
    auto* menu_button = hud->control()->menu_and_buttons().button("/menu");
    ASSERT_NE(menu_button, nullptr);
    // The button lies over the end of the V's right leg: step 16 of that leg is at (218, 130),
    // already on it, and the end (230, 110) is too.
    menu_button->set_position({215, 100});
    menu_button->set_dimensions({40, 40});
    menu_button->set_whole_area(true);
    hero->params.magic_units = 50.0f;
    auto screen = make();
    const Point2<int> end = stroke(*screen);
    // The count is taken after the stroke, so the repeated move below must add no cursor of the
    // screen's own.
    const std::size_t wand = cursors.size();
    EXPECT_FALSE(send<vanto::quobel::PositionEvent>(*screen, end)) << "the HUD keeps the move";
    EXPECT_EQ(screen->stroke().back(), Point2<int>(130, 10)) << "and the stroke its point";
    EXPECT_EQ(cursors.size(), wand) << "the button shows its own cursor";
    // False goes with a finished stroke here: the screen ends and casts it, yet still leaves the
    // release to the HUD.
    EXPECT_FALSE(send<vanto::quobel::SelectReleaseEvent>(*screen, end));
    EXPECT_TRUE(screen->stroke().empty());
    EXPECT_EQ(screen->canvas(), nullptr);
    EXPECT_TRUE(screen->casting());
    EXPECT_EQ(screen->applied_spell(), "home");
    EXPECT_FALSE(send<vanto::quobel::SelectPressEvent>(*screen, end)) << "a click there is the HUD's";
}

TEST_F(GlobalSpell, TheTrailAndTheStarsFollowTheStroke)
{
    // No magic is needed to draw; the button is not released in this test, so the cost does not
    // come up.
    hero->params.magic_units = 0.0f;
    auto screen = make();
    scene->animations["gui/common/magic_wand_star"] = square_animation(4);
    EXPECT_TRUE(send<vanto::quobel::SelectPressEvent>(*screen, {50, 50}));
    EXPECT_TRUE(screen->stroke().empty()) << "a press outside the window starts nothing";
    send<vanto::quobel::SelectPressEvent>(*screen, {110, 110});
    ASSERT_NE(screen->canvas(), nullptr);
    EXPECT_EQ(screen->canvas()->GetWidth(), 300);
    EXPECT_EQ(screen->star_count(), 1u);
    for (int x = 115; x <= 160; x += 5)
        send<vanto::quobel::PositionEvent>(*screen, {x, 110});
    // The first star comes with the press at x 110, the next ones at 135 and 160.
    EXPECT_EQ(screen->star_count(), 3u) << "a star each 25 px";
    EXPECT_EQ(screen->stroke().back(), Point2<int>(60, 10)) << "in spell-window coordinates";
    EXPECT_EQ(cursors.back(), "magic_wand");
    send<vanto::quobel::PositionEvent>(*screen, {20, 20});
    // The cursor depends on where the pointer is, not on the button, which is still held.
    EXPECT_EQ(cursors.back(), "normal");
}

TEST_F(GlobalSpell, ClosingGivesTheMapTheNormalCursorWhereTheWandRested)
{
    hero->params.magic_units = 50.0f;
    auto screen = make();
    trace(*screen);
    // The V ends at (230, 110), inside the window, so the wand is the last cursor asked for.
    ASSERT_EQ(cursors.back(), "magic_wand");
    const std::size_t traced = cursors.size();
    play_cast(*screen); // the cast closes the screen; the pointer has not moved
    ASSERT_EQ(queued("close_screen"), 1);
    // Exactly one more request: closing sets the normal cursor once.
    EXPECT_EQ(cursors.size(), traced + 1);
    EXPECT_EQ(cursors.back(), "normal");

    // Closed from beside the spell window the cursor is the normal one
    // already: nothing more is asked for.
    auto other = make();
    send<vanto::quobel::PositionEvent>(*other, {20, 20});
    // Counted after the move, whose own change of cursor is not what is being tested.
    const std::size_t before = cursors.size();
    key(*other, 27);
    EXPECT_EQ(queued("close_screen"), 2);
    EXPECT_EQ(cursors.size(), before);
}
