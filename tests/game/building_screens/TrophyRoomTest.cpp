// The trophy room and its cards: the card's lines, medals and place texts,
// its growth and its place on the screen; the ceremony's clock with a fake
// sound, the new trophy, clicks that jump ahead, the exit and its fade;
// the room from home; trophies without an animation or with a name that
// cannot name a file.

#include "game/building_screens/home/TrophyRoomScreenControl.h"

#include "game/base/ControlMovers.h"
#include "game/shops/ShopFixture.h"
#include "game/interface/ShopSupport.h"
#include "game_framework/screens/GameResourceLoaders.h"

#include "framework/display/MemoryImage.h"
#include "quobel/animation/AnimationRender.h"
#include "quobel/gui/Events.h"
#include "quobel/animation/AnimationFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace shop_test;
namespace gui = vanto::quobel_game::gui;
using Room = vanto::quobel_game::vor_lane::TrophyRoomScreenControl;

// A sound whose plays run until the test ends them; a silent one takes
// every play and plays nothing, as a sound system without a device does.
struct FakeVoices {
    bool silent = false;
    // Each path the room asks for is noted here, even one without an id, so tests can count loads
    // and inspect names.
    std::vector<std::string> loaded;
    // Maps a play number to whether it still runs. Tests write false here to end a voice, which
    // the room notices at its next update.
    std::map<int, bool> playing;
    std::vector<int> stopped;
    std::vector<int> released;
    // Maps a path to the sound id that loading it returns. A path not entered here loads as -1,
    // which is how a test gets a line without a voice.
    std::map<std::string, int> ids;
    // Starts at 1 because the room reports 0 from first_voice_play() when no voice plays.
    int next_play = 1;

    // The five callbacks load, play, ask whether a play runs, stop and release. They capture this
    // object by pointer, so it has to stay at its address for as long as a room holds them.
    Room::Voices voices()
    {
        return {[this](const std::string& path) {
                    loaded.push_back(path);
                    const auto found = ids.find(path);
                    return found == ids.end() ? -1 : found->second;
                },
                [this](int id) {
                    (void)id;
                    // A silent sound still hands out a fresh play number, but the play is recorded
                    // as not running from its very start. The room therefore sees a play that was
                    // accepted and never heard, unlike one that ran and then ended.
                    playing[next_play] = !silent;
                    return next_play++;
                },
                [this](int play) { return playing[play]; },
                [this](int play) {
                    stopped.push_back(play);
                    playing[play] = false;
                },
                [this](int id) { released.push_back(id); }};
    }
};

// The place counts from zero: place 0 speaks the phrases under place_1 and gets medal_1.
Trophies::Trophy trophy(const std::string& name, int place, std::vector<std::u16string> tasks = {})
{
    Trophies::Trophy t;
    t.name = name;
    t.place = place;
    t.tasks = std::move(tasks);
    return t;
}

// A square trophy of 40 pixels at (x, 0), dropping in over one second.
vanto::quobel::a3d::AnimationRef trophy_at(float x)
{
    auto a = std::make_shared<vanto::quobel::a3d::Animation>();
    auto& mesh = anim_test::add_quad(*a, x, 0, 40, 40, anim_test::solid_image(40, 40, 0xFFFFFFFF));
    mesh.transform.range_start = 0;
    mesh.transform.range_end = 1;
    return a;
}

// The tests lean on one timeline for the ceremony, in seconds: the first line starts at 3, the new
// trophy comes at 5, the first line ends at 10, the second line runs from 11 to 30, and then the
// exit arrives. Changing a mark in the layout means changing the numbers in these tests as well.
struct TrophyRoom : ShopFixture {
    // Declared before the room, so it is destroyed after it; the room's voice callbacks point into
    // this object.
    FakeVoices sound;
    Trophies list;
    std::shared_ptr<Room> room;

    void SetUp() override
    {
        ShopFixture::SetUp();
        // The phrase and task texts are static tables shared by all rooms, so they are emptied
        // before and after a test to keep one test's texts out of the next.
        Room::clear_texts();
        // Place 0 has two phrases, and a room may speak either. Tests that want a voice for the
        // first line therefore register both phrase_1 and phrase_2. No other place has phrases.
        Room::place_phrases()[0] = {u"Winner!", u"First!"};
        Room::task_set_texts()["set_1"] = u"Well done";
        const std::string folder = "gui/windows/trophies/trophies_anim/";
        // The quads are 40 wide and start at x 0, 100 and 200, so (10, 10) hits set_1, (110, 10)
        // hits set_2 and (210, 10) hits set_3, with gaps between them that hit nothing.
        for (const auto& [name, x] : std::map<std::string, float>{{"set_1", 0}, {"set_2", 100}, {"set_3", 200}}) {
            scene->animations[folder + name] = trophy_at(x);
            scene->animations[folder + name + "_active"] = trophy_at(x);
        }
        start();
    }
    void TearDown() override
    {
        // The room goes first, while the scene and the sound it was built with are still there.
        room.reset();
        Room::clear_texts();
        ShopFixture::TearDown();
    }
    // Builds a new room from the present list, so a test fills the list before calling this.
    // Calling it again replaces the room but keeps the fake sound and its records. Without a
    // ceremony the won trophy is ignored.
    void open(bool ceremony, const Trophies::Trophy& won = trophy("set_1", 0))
    {
        room = std::make_shared<Room>(nullptr, "boy_set", list, make_scene_animations(*scene),
                                      make_scene_image_loader(*scene), nullptr);
        // The voices are in place before the ceremony is set up, so its lines find them.
        room->set_voices(sound.voices());
        if (ceremony)
            room->set_new_trophy(won);
    }
    // Updates of dt until the clock has reached the time.
    void run_to(float time, float dt = 0.1f)
    {
        // The clock can be held back by a voice, so the count of 1000 updates ends a loop that
        // would otherwise not finish. The small tolerance accepts a sum of steps that rounding
        // leaves a hair below the mark, where a further full step would overshoot it.
        for (int i = 0; i < 1000 && room->clock() < time - 1e-4f; ++i)
            room->on_update(dt);
    }
    void point(int x, int y)
    {
        vanto::quobel::Input input;
        input.set_position({x, y});
        room->handle(vanto::quobel::PositionEvent(input, {0, 0}));
    }
    void press()
    {
        vanto::quobel::Input input;
        room->handle(vanto::quobel::SelectPressEvent(input));
    }
    bool exit_arriving() const
    {
        // True both while the exit is still moving in and once it has arrived, so a test need not
        // know how far the movement has got.
        return room->exit_mover().is_showing(Room::exit_mover_name) ||
               room->exit_mover().is_shown(Room::exit_mover_name);
    }
};

TEST_F(TrophyRoom, TheClockWaitsForAVoicePastItsMarkAndJumpsWhenItEndsEarly)
{
    sound.ids["data_en/voices/trophy_room/places/place_1/phrase_1"] = 7;
    sound.ids["data_en/voices/trophy_room/places/place_1/phrase_2"] = 7;
    open(true);
    run_to(3.0f);
    // run_to may stop a hair below 3, so one more update carries the clock clearly over the mark
    // and the line starts.
    room->on_update(0.1f);
    ASSERT_TRUE(room->first_text_shown());
    ASSERT_NE(room->first_voice_play(), 0);
    // Searching backwards from position 0 can only match at the start, so this tests for a prefix.
    // The number of the phrase is left open since either may be chosen.
    EXPECT_EQ(room->first_voice_path().rfind("data_en/voices/trophy_room/places/place_1/phrase_", 0), 0u);
    // The voice is still running, so the clock is held short of 10 and run_to leaves through its
    // limit on updates. The five updates after it show that more time does not free the clock
    // either.
    run_to(10.0f);
    for (int i = 0; i < 5; ++i)
        room->on_update(0.1f);
    EXPECT_LT(room->clock(), 10.0f) << "the line waits for its voice";
    EXPECT_TRUE(room->first_text_shown());
    sound.playing[room->first_voice_play()] = false;
    room->on_update(0.1f);
    EXPECT_FALSE(room->first_text_shown());

    // The second line's voice ends at once: its clock jumps to the end.
    sound.ids["data_en/voices/trophy_room/tasks/set_1"] = 8;
    run_to(11.0f);
    room->on_update(0.1f);
    ASSERT_TRUE(room->second_text_shown());
    EXPECT_EQ(room->second_line(), u"Well done");
    sound.playing[room->second_voice_play()] = false;
    room->on_update(0.1f);
    // The voice ran and then ended, so the clock leaps from about 11 to the line's end at 30 and
    // the exit need not wait 19 seconds.
    EXPECT_GE(room->clock(), 30.0f);
    EXPECT_FALSE(room->second_text_shown());
    EXPECT_TRUE(exit_arriving()) << "the exit comes after the second line";
}

TEST_F(TrophyRoom, TheNewTrophyComesAtFiveSecondsPlaysOnceAndIsNotHoverableMeanwhile)
{
    // The list is empty, so whatever appears on the shelf can only be the new trophy.
    open(true, trophy("set_2", 1));
    run_to(4.9f);
    EXPECT_TRUE(room->shelf().empty());
    run_to(5.0f);
    // A tiny step crosses the mark at 5 with hardly any of the one-second drop used up, so the
    // animation is certain to be running in the checks below.
    room->on_update(0.01f);
    ASSERT_EQ(room->shelf().size(), 1u);
    EXPECT_TRUE(room->trophy_shown());
    ASSERT_NE(room->new_trophy_animation(), nullptr);
    point(110, 10);
    EXPECT_EQ(room->hovered(), "") << "not while it drops in";
    // The drop began at about 5 and lasts one second, so 6.2 lies beyond its end. From then on the
    // trophy takes the pointer like one that stood there before.
    run_to(6.2f);
    EXPECT_EQ(room->new_trophy_animation(), nullptr) << "played once";
    point(110, 10);
    EXPECT_EQ(room->hovered(), "set_2");
    EXPECT_NE(room->hover_animation(), nullptr);
    EXPECT_FALSE(exit_arriving());
}

TEST_F(TrophyRoom, AClickJumpsToTheNextMarkAndCutsTheFirstLine)
{
    sound.ids["data_en/voices/trophy_room/places/place_1/phrase_1"] = 7;
    sound.ids["data_en/voices/trophy_room/places/place_1/phrase_2"] = 7;
    open(true);
    press();
    // The press moves the clock itself, without an update: from 0 to the first line's start at 3.
    EXPECT_FLOAT_EQ(room->clock(), 3.0f);
    run_to(4.0f);
    ASSERT_TRUE(room->first_text_shown());
    // Kept before the press, so the check on the stopped plays does not depend on what the room
    // reports after the cut.
    const int play = room->first_voice_play();
    press();
    // From 4 the jump goes to the second line's start at 11. It passes over the trophy's mark at 5
    // and the first line's end at 10.
    EXPECT_FLOAT_EQ(room->clock(), 11.0f);
    room->on_update(0.01f);
    EXPECT_FALSE(room->first_text_shown()) << "cut in that frame";
    EXPECT_NE(std::find(sound.stopped.begin(), sound.stopped.end(), play), sound.stopped.end());
    room->on_update(0.01f);
    EXPECT_TRUE(room->second_talk_started());
    press();
    EXPECT_FLOAT_EQ(room->clock(), 30.0f);
    press();
    EXPECT_FLOAT_EQ(room->clock(), 30.0f) << "nothing lies beyond the last mark";
}

// The game's end sends the ceremony on to its closing line: from the start
// the first line never speaks; while it speaks it is cut at the next update.
TEST_F(TrophyRoom, TheGamesEndJumpsToTheClosingLine)
{
    struct Case {
        const char* name;
        float switched_at;
        bool first_spoken;
    };
    // At 0 run_to makes no update at all, so the ceremony has not begun. At 4 the first line is
    // speaking, while the trophy's mark at 5 still lies ahead in both cases.
    const Case cases[] = {{"before the first line", 0.0f, false}, {"during the first line", 4.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The old room has to go before its sound is replaced, as its callbacks point into that
        // object. The fresh sound also clears the load and play records, which the counts below
        // rely on.
        room.reset();
        sound = FakeVoices();
        sound.ids["data_en/voices/trophy_room/places/place_1/phrase_1"] = 7;
        sound.ids["data_en/voices/trophy_room/places/place_1/phrase_2"] = 7;
        sound.ids["data_en/voices/trophy_room/tasks/set_1"] = 8;
        open(true);
        run_to(c.switched_at);
        const int first_play = room->first_voice_play();
        EXPECT_EQ(first_play != 0, c.first_spoken);
        room->set_end_of_game();
        EXPECT_TRUE(room->end_of_game());
        // The clock moves within the call; the lines and the trophy follow at the next update.
        EXPECT_FLOAT_EQ(room->clock(), 11.0f);
        room->on_update(0.01f);
        EXPECT_FALSE(room->first_text_shown());
        EXPECT_TRUE(room->second_text_shown());
        EXPECT_EQ(room->second_line(), u"Well done");
        EXPECT_TRUE(room->trophy_shown()) << "its mark lies behind";
        // Only the closing line's voice plays from here on.
        const auto first_loads = std::count_if(sound.loaded.begin(), sound.loaded.end(), [](const std::string& p) {
            return p.find("/places/") != std::string::npos;
        });
        // Two phrases are registered but one is spoken, so a first line that started has loaded
        // exactly one path. A line jumped over has loaded none, which shows that phrases are not
        // loaded in advance.
        EXPECT_EQ(first_loads, c.first_spoken ? 1 : 0);
        if (c.first_spoken) {
            EXPECT_FALSE(sound.playing[first_play]) << "the first voice is stopped";
        }
        EXPECT_TRUE(sound.playing[room->second_voice_play()]);
        EXPECT_FALSE(exit_arriving());
        sound.playing[room->second_voice_play()] = false;
        room->on_update(0.01f);
        EXPECT_TRUE(exit_arriving()) << "the exit comes after the closing line";
    }
}

TEST_F(TrophyRoom, AMissingVoiceKeepsTheLinesOwnTimesAndAPlaceWithoutPhrasesSaysNothing)
{
    // Place 3 has no phrases, and no sound id is registered at all. The talk still starts, with an
    // empty line and the path of place_0/phrase_0, which loads as -1 and leaves the play at 0.
    open(true, trophy("set_1", 3));
    // Steps of 0.1 bring the clock to about 3.1 here. Aiming between two steps keeps the check
    // clear of rounding right at the mark.
    run_to(3.05f);
    ASSERT_TRUE(room->first_talk_started());
    EXPECT_EQ(room->first_line(), u"");
    EXPECT_EQ(room->first_voice_path(), "data_en/voices/trophy_room/places/place_0/phrase_0");
    EXPECT_EQ(room->first_voice_play(), 0);
    run_to(9.9f);
    // Shown describes the line's time span and not its text, so it holds for the empty line too.
    EXPECT_TRUE(room->first_text_shown()) << "the line keeps its configured end";
    run_to(10.05f);
    EXPECT_FALSE(room->first_text_shown());
}

// Without a sound device the voices load and their plays are taken, but
// they never play: both lines stay for their own times.
TEST_F(TrophyRoom, VoicesASilentSoundSystemNeverPlaysKeepTheLinesOwnTimes)
{
    // The counterpart to a voice that ends early: a play that ran and stopped cuts its line short,
    // while one that was never heard must not, or a machine without a sound device would race
    // through the ceremony.
    sound.silent = true;
    sound.ids["data_en/voices/trophy_room/places/place_1/phrase_1"] = 7;
    sound.ids["data_en/voices/trophy_room/places/place_1/phrase_2"] = 7;
    sound.ids["data_en/voices/trophy_room/tasks/set_1"] = 8;
    open(true);
    run_to(3.05f);
    // One more update gives the room time to find that the play it was given is not running and to
    // drop it.
    room->on_update(0.1f);
    EXPECT_TRUE(room->first_text_shown());
    EXPECT_EQ(room->first_voice_play(), 0) << "a play that never plays counts as failed";
    // The loaded sound is given back exactly once when its play is counted as failed.
    EXPECT_EQ(sound.released, (std::vector<int>{7}));
    run_to(9.9f);
    EXPECT_TRUE(room->first_text_shown()) << "the first line stays until its end mark";
    run_to(11.05f);
    room->on_update(0.1f);
    EXPECT_FALSE(room->first_text_shown());
    EXPECT_TRUE(room->second_text_shown());
    run_to(29.9f);
    EXPECT_TRUE(room->second_text_shown()) << "the second line stays until its end mark";
    EXPECT_FALSE(exit_arriving());
    run_to(30.05f);
    room->on_update(0.1f);
    EXPECT_FALSE(room->second_text_shown());
    EXPECT_TRUE(exit_arriving());
}

TEST_F(TrophyRoom, TheExitFadesTheSnapshotAndIsDoneASecondLater)
{
    int exits = 0;
    open(false);
    room->on_exit = [&] { ++exits; };
    room->on_update(0.01f);
    EXPECT_TRUE(exit_arriving()) << "from home the exit comes at once";
    EXPECT_FALSE(room->first_talk_started());
    room->exit();
    // The callback runs within exit(), before the fade and not at its end.
    EXPECT_EQ(exits, 1);
    EXPECT_NE(room->snapshot(), nullptr);
    EXPECT_TRUE(room->exit_button().visible());
    // Nine steps make 0.9 seconds, just short of the full second, so some fade is left. The last
    // step of 0.11 makes 1.01 and passes the end whatever the rounding.
    for (int i = 0; i < 9; ++i)
        room->on_update(0.1f);
    EXPECT_FALSE(room->done());
    EXPECT_GT(room->fade(), 0.0f);
    room->on_update(0.11f);
    EXPECT_TRUE(room->done());
    EXPECT_FLOAT_EQ(room->fade(), 0.0f);
    // 40 lies beyond the last mark at 30, so a speech that wrongly belonged to a visit from home
    // would have shown itself by then.
    run_to(40.0f);
    EXPECT_FALSE(room->first_talk_started()) << "no speech from home";
}

TEST_F(TrophyRoom, OnlyTrophiesWithAnAnimationAndAPlainNameStandOnTheShelves)
{
    // set_1 and set_3 have animations in the scene. lost_set has a plain name but no animation,
    // and ../x would lead out of the trophies folder. The two that stay keep their order in the
    // list.
    list.trophies = {trophy("set_1", 0), trophy("lost_set", 1), trophy("../x", 2), trophy("set_3", 4)};
    open(false);
    ASSERT_EQ(room->shelf().size(), 2u);
    EXPECT_EQ(room->shelf()[0].name, "set_1");
    EXPECT_EQ(room->shelf()[1].name, "set_3");
    EXPECT_EQ(room->trophies().size(), 4u) << "the records stay";
    // set_3 is second on the shelf but is hit at x 200 to 240, because a trophy stands where its
    // animation puts it and not where its index would.
    point(210, 10);
    EXPECT_EQ(room->hovered(), "set_3");
    point(500, 300);
    EXPECT_EQ(room->hovered(), "");

    // A new trophy whose name cannot name a file: no shelf entry, no voice.
    open(true, trophy("../x", 0));
    // 12 lies past the trophy's mark at 5 and the second line's start at 11, so both had their
    // chance to use the bad name.
    run_to(12.0f);
    EXPECT_EQ(room->shelf().size(), 2u);
    EXPECT_EQ(room->second_voice_path(), "");
    // The sound was not replaced between the two rooms, so this covers the paths asked for by
    // both.
    for (const std::string& path : sound.loaded)
        EXPECT_EQ(path.find(".."), std::string::npos) << path;
}

TEST_F(TrophyRoom, AnEmptyRoomFromHomeHasNoTrophyAndItsTooltipComesAndGoes)
{
    open(false);
    EXPECT_TRUE(room->shelf().empty());
    point(10, 10);
    room->on_update(0.1f);
    EXPECT_EQ(room->trophy_tooltip(), nullptr);

    list.trophies = {trophy("set_1", 0, {u"Find a job"})};
    open(false);
    point(10, 10);
    // Three steps of 0.1 exceed the fifth of a second a card takes to grow, so it is fully shown
    // afterwards.
    for (int i = 0; i < 3; ++i)
        room->on_update(0.1f);
    ASSERT_NE(room->trophy_tooltip(), nullptr);
    EXPECT_EQ(room->trophy_tooltip()->state(), Room::TooltipRenderable::shown);
    EXPECT_EQ(room->trophy_tooltip()->trophy_name(), "set_1");
    EXPECT_EQ(room->trophy_tooltip()->anchor, (vanto::math::Point2<int>{10, 10}));
    point(600, 400);
    // Leaving the trophy starts the shrinking. The first 0.1 leaves the card half-way, and the
    // second completes it and removes the card in that same update.
    room->on_update(0.1f);
    ASSERT_NE(room->trophy_tooltip(), nullptr) << "it shrinks away first";
    EXPECT_EQ(room->trophy_tooltip()->state(), Room::TooltipRenderable::hiding);
    room->on_update(0.1f);
    EXPECT_EQ(room->trophy_tooltip(), nullptr);
}

TEST_F(TrophyRoom, TheCardStaysWhereItCameAndTheNextTrophysComesAtTheCursorOnceTheOldIsGone)
{
    list.trophies = {trophy("set_1", 0), trophy("set_2", 1)};
    open(false);
    point(10, 10);
    for (int i = 0; i < 3; ++i)
        room->on_update(0.1f);
    ASSERT_NE(room->trophy_tooltip(), nullptr);
    // Still within set_1's square of 40 by 40, so the hovered trophy does not change and the card
    // must not follow the cursor.
    point(30, 25);
    room->on_update(0.1f);
    ASSERT_NE(room->trophy_tooltip(), nullptr);
    EXPECT_EQ(room->trophy_tooltip()->trophy_name(), "set_1");
    EXPECT_EQ(room->trophy_tooltip()->anchor, (vanto::math::Point2<int>{10, 10})) << "anchored over its trophy";

    // Now over set_2, but there is room for one card at a time: set_1's has to shrink away before
    // the next is made.
    point(110, 10);
    room->on_update(0.1f);
    ASSERT_NE(room->trophy_tooltip(), nullptr);
    EXPECT_EQ(room->trophy_tooltip()->trophy_name(), "set_1");
    EXPECT_EQ(room->trophy_tooltip()->state(), Room::TooltipRenderable::hiding);
    // The cursor moves on within set_2 while the old card shrinks. The new card must take this
    // point and not (110, 10), where set_2 was first touched.
    point(120, 20);
    // The old card may be gone before the new one exists, so the pointer is tested before the
    // name. The loop stops at the first update that brings set_2's card, and four updates are the
    // most it waits.
    for (int i = 0; i < 4 && (room->trophy_tooltip() == nullptr || room->trophy_tooltip()->trophy_name() != "set_2");
         ++i)
        room->on_update(0.1f);
    ASSERT_NE(room->trophy_tooltip(), nullptr);
    EXPECT_EQ(room->trophy_tooltip()->trophy_name(), "set_2");
    EXPECT_EQ(room->trophy_tooltip()->anchor, (vanto::math::Point2<int>{120, 20})) << "where the cursor is now";
}

TEST_F(TrophyRoom, TheCardGrowsAndShrinksInAFifthOfASecondAndStaysOnTheScreen)
{
    auto picture = std::make_shared<Kivo::MemoryImage>();
    // The odd width makes the rounding visible: half of 101 counts as 50.
    picture->Create(101, 60);
    Room::TooltipRenderable card(picture, "set_1", 5.0f, 5.0f, 5.0f, 5.0f);
    card.update(0.1f);
    EXPECT_EQ(card.state(), Room::TooltipRenderable::appearing);
    card.update(0.1f);
    EXPECT_EQ(card.state(), Room::TooltipRenderable::shown) << "only once both reached 1";
    card.start_hiding();
    card.update(0.1f);
    EXPECT_EQ(card.state(), Room::TooltipRenderable::hiding);
    card.update(0.1f);
    EXPECT_EQ(card.state(), Room::TooltipRenderable::gone);
    EXPECT_TRUE(card.is_dead());

    // The corner is the anchor less half the width and the full height, then kept on a screen of
    // 1024 by 768. (500, 400) gives 500 - 50 = 450 and 400 - 60 = 340. At x 1020 the card would
    // end past the right edge, so it starts at 1024 - 101 = 923. At y 790 the top would be 730, so
    // it is raised to 768 - 60 = 708.
    const struct {
        vanto::math::Point2<int> anchor;
        vanto::math::Point2<int> corner;
    } cases[] = {
        {{500, 400}, {450, 340}},  // centred above the point, the half width toward zero
        {{0, 0}, {0, 0}},          // the top-left corner
        {{1020, 300}, {923, 240}}, // pushed left to end at the right edge
        {{500, 790}, {450, 708}},  // and up to end at the bottom
    };
    for (const auto& row : cases) {
        // The corner is worked out from the present anchor when asked for, so one card serves for
        // all rows, even though it has already shrunk away.
        card.anchor = row.anchor;
        EXPECT_EQ(card.resting_corner(), row.corner) << row.anchor.x << ", " << row.anchor.y;
    }
}

TEST_F(TrophyRoom, TheCardShowsAMedalForTheFirstThreePlacesAndThePlaceLineOtherwise)
{
    text("root/trophy_room/places/@tooltip_info_text", u"Place %place%");
    // The widths 10, 20 and 30 tell the medals apart, so checking a width shows which picture was
    // taken.
    for (int n : {1, 2, 3})
        picture("gui/windows/trophies/medals/medal_" + std::to_string(n), 10 * n, 12);
    const std::string path = vanto::quobel_game::vor_lane::game_screen_layout_path("trophies") + "/tooltip";
    // Places count from zero and the text adds one: place 0 takes medal_1, place 2 takes medal_3,
    // and place 3 is the first to get words, as "Place 4". A place of -1 has no medal and reads
    // "Place 0".
    const struct {
        int place;
        int medal_width; // 0: no medal
        std::u16string line;
    } cases[] = {{0, 10, u""}, {2, 30, u""}, {3, 0, u"Place 4"}, {-1, 0, u"Place 0"}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.place);
        const gui::SpotsPanel panel = vanto::quobel_game::vor_lane::trophy_card_panel(
            trophy("set_1", row.place), make_scene_image_loader(*scene), nullptr, path,
            vanto::quobel::common_property_manager_id);
        // Without tasks a card has two spots, and the second is either the medal or the place
        // line.
        ASSERT_EQ(panel.spots().size(), 2u);
        const auto& second = *std::next(panel.spots().begin());
        // The same spot is cast to both kinds, and the cast that does not fit gives null, which
        // tells the two forms apart.
        auto* medal = dynamic_cast<gui::SpotsPanelImageSpot*>(second.get());
        auto* line = dynamic_cast<gui::SpotsPanelTextSpot*>(second.get());
        if (row.medal_width != 0) {
            ASSERT_NE(medal, nullptr);
            ASSERT_NE(medal->image(), nullptr);
            EXPECT_EQ(medal->image()->GetWidth(), row.medal_width);
        } else {
            ASSERT_NE(line, nullptr);
            EXPECT_EQ(line->markup().text(), row.line);
        }
    }
}

TEST_F(TrophyRoom, TaskLinesStandOneUnderAnotherWithTheirChecksHalfALineLower)
{
    const std::string path = vanto::quobel_game::vor_lane::game_screen_layout_path("trophies") + "/tooltip";
    gui::SpotsPanel panel = vanto::quobel_game::vor_lane::trophy_card_panel(
        trophy("set_1", 0, {u"one", u"two", u"three"}), make_scene_image_loader(*scene), nullptr, path,
        vanto::quobel::common_property_manager_id);
    std::vector<int> lines, checks;
    int i = 0;
    for (const auto& spot : panel.spots()) {
        // Passes over the two spots a card has even without tasks, leaving those the tasks add.
        if (i++ < 2)
            continue;
        (dynamic_cast<gui::SpotsPanelTextSpot*>(spot.get()) ? lines : checks).push_back(spot->position().y);
    }
    ASSERT_EQ(lines.size(), 3u);
    ASSERT_EQ(checks.size(), 3u);
    // The line height depends on the font, so it is read from the first spot the tasks add instead
    // of being written down here.
    const int h = panel.spots().size() > 2 ? (*std::next(panel.spots().begin(), 2))->dimensions().height : 0;
    // Lines are a height plus 20 apart, and a check sits half that step below its line. With a
    // height of 15 the step is 35: lines at 0, 35 and 70, checks at 17, 52 and 87, as the half is
    // rounded down before it is added.
    EXPECT_EQ(lines, (std::vector<int>{0, h + 20, 2 * (h + 20)}));
    EXPECT_EQ(checks, (std::vector<int>{(h + 20) / 2, h + 20 + (h + 20) / 2, 2 * (h + 20) + (h + 20) / 2}));
}

} // namespace
