// The gold-gathering mini game: seeded spawns and the weighted choice,
// gathering under the pointer, the items' and the game's time, the cursor,
// the stream form and a game resumed after a reload.

#include "game/minigames/GatherGold.h"

#include "MiniGameFixture.h"
#include "game/subject/ByteFixtures.h"
#include "game/town/TownRenderables.h"
#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/util/MTRand.h"

#include <gtest/gtest.h>

using namespace minigame_test;
using namespace byte_fixtures;

namespace {

// The node in the "main" property manager that holds the game's own settings. The settings of a
// single catalogue item lie below it, for example those of "g1" at settings + "/items/g1".
const std::string settings = "root/scenes/main/spells/global/vezun/gather_gold";

// The plain values of one item on the map. The member order matters, as the tests fill it by
// position, and handler_bytes writes the members in the same order.
struct Shown {
    std::string name;
    float gold;
    int x, y;
    float hold_left;
};

// A saved handler: the spell, the shown items and both countdowns.
std::string handler_bytes(const std::string& spell, const std::vector<Shown>& items, float to_next, float left,
                          bool escaped_count = false)
{
    // Strings take a four-byte length and then their characters, so with the spell "pir" the item
    // count starts at byte 4 + 4 + 3 = 11. The stream test relies on that offset when it
    // overwrites the count.
    std::string out = u32_bytes(0) + str_bytes(spell);
    // The longer way to write a count: the marker comes first and the real count still follows, so
    // a reader has to skip the marker.
    if (escaped_count)
        out += u32_bytes(0xFFFFFFFEu);
    out += u32_bytes(static_cast<std::uint32_t>(items.size()));
    // Positions may be negative. The cast keeps their bits, so an x of -3 goes out as 0xFFFFFFFD
    // and must come back as -3. An item's animation player has no place in these bytes.
    for (const Shown& item : items)
        out += u32_bytes(0) + str_bytes(item.name) + f32_bytes(item.gold) + u32_bytes(static_cast<std::uint32_t>(item.x)) +
               u32_bytes(static_cast<std::uint32_t>(item.y)) + f32_bytes(item.hold_left);
    return out + f32_bytes(to_next) + f32_bytes(left);
}

// Reads into a handler made without a spell name, so its name, items and countdowns come from the
// bytes. The handler belongs to no scene yet, and a test that wants a running game has to add it
// to one.
std::shared_ptr<GatherGoldInputHandler> read_handler(const std::string& bytes)
{
    auto handler = std::make_shared<GatherGoldInputHandler>();
    vanto::io::IMemoryStream is(bytes, false);
    handler->read(is);
    EXPECT_TRUE(is.good());
    return handler;
}

std::string gather_gold_written(const GatherGoldInputHandler& handler)
{
    vanto::io::OMemoryStream os(false);
    handler.write(os);
    return os.data();
}

// Offers two ways into a running game: start() builds a new one from level settings, and resume()
// reads a saved one. In both, add_object is what activates the handler.
struct GatherGold : MiniGameFixture {
    // Starts the game of "vezun" with these level settings.
    std::shared_ptr<GatherGoldInputHandler> start(const std::vector<std::pair<std::string, std::string>>& values)
    {
        // A key with a slash belongs to one item: "g1/gold" sets "gold" on the node settings +
        // "/items/g1". A key without one goes on the game's own node. Values stay in the property
        // manager for the whole test, so a later start() in the same test still sees keys that it
        // does not set itself.
        for (const auto& [key, value] : values) {
            const auto slash = key.find('/');
            if (slash == std::string::npos)
                level_setting(settings, key, value);
            else
                level_setting(settings + "/items/" + key.substr(0, slash), key.substr(slash + 1), value);
        }
        // The settings must be stored by now, because the handler reads them while add_object
        // activates it and not at the first update.
        auto handler = std::make_shared<GatherGoldInputHandler>("vezun");
        scene->add_object(handler);
        return handler;
    }
    // A saved game with these items put into the running scene.
    std::shared_ptr<GatherGoldInputHandler> resume(const std::vector<Shown>& items, float to_next, float left)
    {
        auto handler = read_handler(handler_bytes("vezun", items, to_next, left));
        scene->add_object(handler);
        return handler;
    }
};

} // namespace

TEST_F(GatherGold, ActivationTakesTheMapOverAndReadsTheLevelsSettings)
{
    // The selecter registry has to exist before the game starts, since the test later looks in it
    // for the entry of the "items" key.
    vanto::properties::make_property_value_selecters();
    auto handler = start({{"min_hold_time", "3"}, {"max_count", "4"}, {"items", "g1; g2"}, {"g1/gold", "12"},
                          {"g2/probability", "0.5"}, {"total_time", "20"}});

    EXPECT_EQ(map_input().suspend_count(), 1);
    EXPECT_FALSE(hud->panels_allowed());
    ASSERT_EQ(attached.size(), 1u);
    EXPECT_EQ(attached[0], handler.get());
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].renderable, handler->icons());
    EXPECT_EQ(added[0].layer, 0);
    EXPECT_EQ(added[0].level, 2);
    EXPECT_EQ(handler->icons()->level(), 1);

    // Values that were not set show the defaults: a maximum hold time of 2, a minimum count of 1,
    // a probability of 1 for g1 and 5 gold for g2. The minimum hold time of 3 lies above that
    // default maximum, and neither is adjusted to fit the other.
    EXPECT_FLOAT_EQ(handler->min_hold_time(), 3.0f);
    EXPECT_FLOAT_EQ(handler->max_hold_time(), 2.0f);
    EXPECT_EQ(handler->min_count(), 1u);
    EXPECT_EQ(handler->max_count(), 4u);
    EXPECT_FLOAT_EQ(handler->time_left(), 20.0f);
    ASSERT_EQ(handler->items().size(), 2u);
    EXPECT_EQ(handler->items()[0].name, "g1");
    EXPECT_FLOAT_EQ(handler->items()[0].gold, 12.0f);
    EXPECT_FLOAT_EQ(handler->items()[0].probability, 1.0f);
    EXPECT_FLOAT_EQ(handler->items()[1].gold, 5.0f);
    EXPECT_FLOAT_EQ(handler->items()[1].probability, 0.5f);
    // The generator is not seeded here, so only the range of the first wait, 1 to 2 seconds by
    // default, can be checked.
    const float first_wait = handler->time_to_next();
    EXPECT_TRUE(first_wait >= 1.0f && first_wait <= 2.0f) << first_wait;
    EXPECT_NE(vanto::properties::property_value_selecters()->find(settings, "items"), nullptr);

    // The first update posts the title and the time panels.
    scene->on_update(0.01f);
    ASSERT_EQ(added.size(), 3u);
    EXPECT_EQ(added[1].renderable, handler->title_panel());
    EXPECT_EQ(added[2].renderable, handler->time_panel());
    for (const auto& post : added)
        EXPECT_TRUE(post.layer == 0 && post.level == 2);
    EXPECT_EQ(handler->title_panel()->panel().spots().size(), 1u);
    // The update took 0.01 from the 20 seconds, and the remaining 19.99 still shows as 20.
    EXPECT_EQ(handler->shown_seconds(), 20);
}

TEST_F(GatherGold, SpawnsDrawCountChoicePlaceAndHoldFromTheSharedGenerator)
{
    // Seeded before the start, so that every draw of the game comes from this sequence. Both wait
    // limits are 0.5, and the expected draws below begin with the count, so the check also needs a
    // wait without a range to take no draw.
    Kivo::SeedRandom(1234);
    auto handler = start({{"items", "g1; g2"}, {"min_time_to_next", "0.5"}, {"max_time_to_next", "0.5"},
                          {"max_count", "3"}});
    scene->on_update(0.5f);

    // The same draws by hand: count, then per item choice, hold, y and x.
    Kivo::MTRand draws(1234);
    // The minimum is 1 by default and the maximum is 3, and the remainder is taken by their
    // difference of 2. The count is therefore 1 or 2 and never 3.
    const unsigned count = 1 + static_cast<unsigned>(draws.Next15()) % 2;
    std::vector<Shown> expected;
    for (unsigned i = 0; i < count; ++i) {
        // The remainder by 101 gives 0 to 100, both ends included. With two weights of 1 the draw
        // is compared on a scale of 0 to 2: 49 gives 0.98 and picks g1, 50 gives 1.0 and picks g2,
        // and 100 gives the full 2.0, which no item covers, so it falls back to g1.
        const int k = draws.Next15() % 101;
        const std::string name = k < 50 || k == 100 ? "g1" : "g2";
        // Hold times run from 1.00 to 2.00 in steps of a hundredth, following the default limits.
        const float hold = 1.0f + static_cast<float>(draws.Next15() % 101) / 100.0f;
        // y is drawn before x. Swapping the two would give each the other's number from the
        // sequence and break the comparison. y lies in 100 to 599 and x in 100 to 899.
        const int y = draws.Next15() % 500 + 100;
        const int x = draws.Next15() % 800 + 100;
        // The same update of 0.5 seconds that spawns an item also ages it, so a drawn hold of 1.37
        // is already down to 0.87 when the test looks.
        expected.push_back({name, 5.0f, x, y, hold - 0.5f});
    }
    ASSERT_EQ(handler->active_items().size(), expected.size());
    auto it = handler->active_items().begin();
    for (const Shown& e : expected) {
        EXPECT_EQ(it->name, e.name);
        EXPECT_EQ(it->x, e.x);
        EXPECT_EQ(it->y, e.y);
        EXPECT_FLOAT_EQ(it->hold_left, e.hold_left) << "aged by the update that spawned it";
        // No animation was put into the scene's table for g1 or g2, and an item still gets a
        // player.
        EXPECT_NE(it->player, nullptr);
        ++it;
    }
    EXPECT_FLOAT_EQ(handler->time_to_next(), 0.5f) << "the overshoot is dropped";
    // One sound for the whole spawn, whether it brought one item or two.
    EXPECT_EQ(sounds, std::vector<std::string>{"gather_gold_item_arrive"});
}

TEST_F(GatherGold, ItemsPerSpawnStayBelowTheMaximumUnlessTheMinimumIsLarger)
{
    // `counts` is the exact set of spawn sizes that must turn up. For 1 to 3 both 1 and 2 have to
    // be seen and 3 must not be, while a minimum of 3 over a maximum of 2 gives 3 each time.
    struct Case {
        const char* min;
        const char* max;
        std::set<std::size_t> counts;
    };
    const Case cases[] = {{"2", "2", {2}}, {"3", "2", {3}}, {"1", "3", {1, 2}}, {"1", "1", {1}}};
    for (const Case& c : cases) {
        Kivo::SeedRandom(7);
        // The wait of 1 second matches the step below, so each update spawns once. The hold time
        // of 100 outlasts the 30 steps, so no item leaves and the growth of the list is the size
        // of the spawn.
        auto handler = start({{"items", "g1"}, {"min_time_to_next", "1"}, {"max_time_to_next", "1"},
                              {"min_hold_time", "100"}, {"max_hold_time", "100"}, {"min_count", c.min},
                              {"max_count", c.max}});
        std::set<std::size_t> seen;
        std::size_t before = 0;
        for (int i = 0; i < 30; ++i) {
            scene->on_update(1.0f);
            seen.insert(handler->active_items().size() - before);
            before = handler->active_items().size();
        }
        EXPECT_EQ(seen, c.counts) << c.min << " to " << c.max;
        // The finished case's game leaves the scene, so that the next one runs alone.
        scene->remove_object(handler.get());
    }
}

TEST(GatherGoldChoice, TheWeightedChoiceOverAllOneHundredAndOneDraws)
{
    // Builds a catalogue in which only the weights differ, since the choice is checked by index
    // and not by name.
    auto catalogue = [](std::vector<float> weights) {
        std::vector<GatherGoldItem> items;
        for (float w : weights)
            items.push_back({"g", 5.0f, w, nullptr});
        return items;
    };
    struct Case {
        const char* name;
        std::vector<float> weights;
        std::vector<int> picks; // how often each item comes in the 101 draws
    };
    // An item is picked when the draw is below the sum of the weights up to and including it. With
    // weights 0 and 1 a draw of 0 is not below 0, so it goes to the second item. The top draw of 1
    // is below neither sum and falls back to the first, which gives 1 and 100.
    const Case cases[] = {
        {"two equal weights: the top draw falls back to the first", {1, 1}, {51, 50}},
        {"all weights 0: always the first", {0, 0, 0}, {101, 0, 0}},
        {"a weightless first item only gets the top draw", {0, 1}, {1, 100}},
        {"one item", {3}, {101}},
    };
    for (const Case& c : cases) {
        const auto items = catalogue(c.weights);
        float total = 0;
        for (float w : c.weights)
            total += w;
        std::vector<int> picks(c.weights.size(), 0);
        // Walks through each value that the game's remainder by 101 can give and scales it to the
        // total weight, so the tallies are exact and need no seed.
        for (int k = 0; k <= 100; ++k)
            ++picks[static_cast<std::size_t>(
                GatherGoldInputHandler::choose_item(items, total * (static_cast<float>(k) / 100.0f)))];
        EXPECT_EQ(picks, c.picks) << c.name;
    }
    // With an empty catalogue there is no index to return, so a caller has to check for -1 before
    // using the result.
    EXPECT_EQ(GatherGoldInputHandler::choose_item({}, 0.0f), -1);
}

TEST_F(GatherGold, OnePressGathersEveryItemUnderThePointer)
{
    // The g1 square at 100 covers 100 to 140 on both axes and the g2 square at 110 covers 110 to
    // 150, so the pointer at 120, 120 lies in both. The second g1 at 500 is out of reach.
    scene->animations["gui/common/gather_gold_g1"] = square_animation(40);
    scene->animations["gui/common/gather_gold_g2"] = square_animation(40);
    scene->animations["gui/common/gather_gold_float_value"] = square_animation(50);
    // g3 has no picture and cannot be hit.
    auto handler = resume({{"g1", 5, 100, 100, 10}, {"g3", 9, 105, 105, 10}, {"g2", 7, 110, 110, 10},
                           {"g1", 5, 500, 500, 10}},
                          5, 30);
    // Items read from a stream have no players until an update makes them, so this has to come
    // before the press. It also posts the title and time panels, which is why the posts are
    // counted only afterwards.
    scene->on_update(0.01f);
    hero->set_money(1.0f);
    const float earned = hero->money_earned();
    const std::size_t posts = added.size();

    handler->move_cursor({120, 120}, false);
    handler->on_press(true);
    EXPECT_EQ(handler->active_items().size(), 4u) << "a press a control handled gathers nothing";

    handler->on_press(false);
    // 1 + 5 + 7 = 13. The 9 gold of g3 is not added, although its position is just as close to the
    // pointer.
    EXPECT_FLOAT_EQ(hero->money(), 13.0f);
    EXPECT_FLOAT_EQ(hero->money_earned(), earned + 12.0f);
    std::vector<std::string> left;
    for (const auto& item : handler->active_items())
        left.push_back(item.name + "@" + std::to_string(item.x));
    EXPECT_EQ(left, (std::vector<std::string>{"g3@105", "g1@500"}));
    ASSERT_EQ(added.size(), posts + 2) << "one floating value per item";
    for (std::size_t i = posts; i < added.size(); ++i) {
        EXPECT_EQ(added[i].layer, 0);
        EXPECT_EQ(added[i].level, 2);
        EXPECT_FALSE(added[i].renderable->is_dead());
    }
    EXPECT_EQ(handler->posted()->renderables().size(), 2u);
    EXPECT_EQ(sounds, std::vector<std::string>{"gather_gold_item_gather"}) << "the sound plays once";

    // A press on empty ground: no gold and no sound.
    handler->move_cursor({20, 20}, false);
    handler->on_press(false);
    EXPECT_FLOAT_EQ(hero->money(), 13.0f);
    EXPECT_EQ(sounds.size(), 1u);

    // A floating value ends with its animation; those still shown go with
    // the game.
    added[posts].renderable->update(2.0f);
    EXPECT_TRUE(added[posts].renderable->is_dead());
    scene->on_update(0.01f);
    EXPECT_EQ(handler->posted()->renderables().size(), 1u);
    // Holds a reference of its own, so the value can still be asked whether it is dead after the
    // game has left the scene.
    auto value = added[posts + 1].renderable;
    scene->remove_object(handler.get());
    EXPECT_TRUE(value->is_dead());
}

TEST_F(GatherGold, WithoutAFloatingValuePictureTheGoldIsStillAdded)
{
    scene->animations["gui/common/gather_gold_g1"] = square_animation(40);
    auto handler = resume({{"g1", 5, 100, 100, 10}}, 5, 30);
    scene->on_update(0.01f);
    handler->move_cursor({110, 110}, false);
    handler->on_press(false);
    EXPECT_FLOAT_EQ(hero->money(), 5.0f);
    EXPECT_TRUE(handler->active_items().empty());
    // A renderable is posted even without a picture, but it is dead from the start, so callers
    // need no special case for it.
    ASSERT_EQ(handler->posted()->renderables().size(), 1u);
    EXPECT_TRUE(handler->posted()->renderables()[0]->is_dead());
}

TEST_F(GatherGold, TheIconsDrawTheItemsThenTheBackRectangleOverThem)
{
    // The rectangle covers x from 130 and y from 100, 20 pixels each way, and the item covers 100
    // to 140. The point 135, 105 is in both and shows which is drawn last, while 110, 110 is in
    // the item alone.
    setting(vanto::quobel::lang_property_manager_id, "root/common/gather_gold", "back_pos", "130; 100");
    setting(vanto::quobel::lang_property_manager_id, "root/common/gather_gold", "back_dim", "20; 20");
    setting(vanto::quobel::lang_property_manager_id, "root/common/gather_gold", "back_color", "255; 0; 0; 255");
    scene->animations["gui/common/gather_gold_g1"] = square_animation(40);
    auto handler = resume({{"g1", 5, 100, 100, 10}}, 5, 30);
    scene->on_update(0.01f);
    auto icons = handler->icons();
    ASSERT_NE(icons, nullptr);

    auto pixel = [](Kivo::MemoryImage& image, int x, int y) { return image.GetBits()[y * image.GetWidth() + x]; };
    // Each call draws into a new, cleared image, so pixels of an earlier drawing cannot hide that
    // nothing was drawn this time.
    auto draw = [&] {
        auto image = std::make_shared<Kivo::MemoryImage>();
        image->Create(300, 300);
        image->Clear();
        Kivo::Graphics g(image.get());
        icons->draw(g);
        return image;
    };
    auto image = draw();
    EXPECT_EQ(pixel(*image, 110, 110) >> 24, 0xFFu) << "the item";
    EXPECT_EQ(pixel(*image, 135, 105), 0xFFFF0000u) << "the rectangle over the item";
    EXPECT_EQ(pixel(*image, 250, 250), 0u);

    // Once the game is over and gone, its killed icons draw nothing.
    scene->remove_object(handler.get());
    // Drops the test's reference to the handler while `icons` lives on, as it would with a
    // renderer that still holds it. Updating and drawing it must then work without the game.
    handler.reset();
    icons->update(0.1f);
    image = draw();
    EXPECT_EQ(pixel(*image, 110, 110), 0u);
}

TEST_F(GatherGold, ItemsGoWhenTheirHoldTimeIsUsedUp)
{
    // The times and steps are binary fractions, so the subtraction is exact: after two steps g1
    // stands at exactly 0 and must go, while g2 has 0.25 left. The next spawn is 5 seconds away
    // and adds nothing in between.
    auto handler = resume({{"g1", 5, 100, 100, 0.5f}, {"g2", 5, 200, 200, 0.75f}}, 5, 30);
    scene->on_update(0.25f);
    EXPECT_EQ(handler->active_items().size(), 2u);
    scene->on_update(0.25f);
    ASSERT_EQ(handler->active_items().size(), 1u);
    EXPECT_EQ(handler->active_items().front().name, "g2");
    scene->on_update(0.25f);
    EXPECT_TRUE(handler->active_items().empty());
}

TEST_F(GatherGold, TheGameEndsWhenItsTimeIsUpAndGivesTheMapBack)
{
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> settings;
        std::vector<float> steps;
        std::vector<std::string> sounds;
    };
    // The order matters, because settings persist between starts: the case without items must run
    // before the one that sets "items". In the first, spawns fall at 1 and 2 seconds, and at 3 the
    // end comes before the spawn that is due too, which leaves two sounds. In the second, the 0.5
    // step passes both the 0.4 total and the 0.1 wait, and again the end wins.
    const Case cases[] = {
        {"no items: spawn steps still sound", {{"total_time", "3"}, {"min_time_to_next", "1"}, {"max_time_to_next", "1"}},
         {1, 1, 1}, {"gather_gold_item_arrive", "gather_gold_item_arrive"}},
        {"the last update ends it before a spawn", {{"total_time", "0.4"}, {"min_time_to_next", "0.1"},
                                                    {"max_time_to_next", "0.1"}, {"items", "g1"}},
         {0.5f}, {}},
    };
    for (const Case& c : cases) {
        sounds.clear();
        spells.clear();
        cursors.clear();
        detached.clear();
        auto handler = start(c.settings);
        // Runs all steps but the last, none of which may end the game. A case with a single step
        // skips this loop.
        for (std::size_t i = 0; i + 1 < c.steps.size(); ++i) {
            scene->on_update(c.steps[i]);
            EXPECT_TRUE(spells.empty()) << c.name;
        }
        scene->on_update(c.steps.back());
        EXPECT_EQ(spells, std::vector<std::string>{"global/vezun"}) << c.name;
        EXPECT_EQ(sounds, c.sounds) << c.name;
        EXPECT_FALSE(in_scene(handler.get())) << c.name;
        EXPECT_EQ(detached, std::vector<logic::BaseInputHandler*>{handler.get()}) << c.name;
        EXPECT_EQ(map_input().suspend_count(), 0) << c.name;
        EXPECT_TRUE(hud->panels_allowed()) << c.name;
        ASSERT_FALSE(cursors.empty());
        EXPECT_EQ(cursors.back(), "normal") << c.name;
        // The test still holds the handler, so it can be seen that it let its panels and icons go
        // when it left the scene.
        EXPECT_EQ(handler->icons(), nullptr);
        EXPECT_EQ(handler->time_panel(), nullptr);
        EXPECT_EQ(handler->posted(), nullptr);
    }
}

TEST_F(GatherGold, TheTimeShownIsTheNearestWholeSecondAndChangesOnlyWithIt)
{
    struct Case {
        float left;
        int shown;
        float next_step;
        int next_shown;
    };
    // 59.5 rounds up to 60, and after the step 59.25 shows 59, so the text changes. 59.49 and
    // 59.24 both show 59, so the text must stay. 0.6 shows 1 and 0.35 shows 0 while the game still
    // runs.
    const Case cases[] = {{59.5f, 60, 0.25f, 59}, {59.49f, 59, 0.25f, 59}, {0.6f, 1, 0.25f, 0}};
    for (const Case& c : cases) {
        auto handler = resume({}, 100, c.left);
        // An update of zero seconds builds the time panel without using up any of the time under
        // test.
        scene->on_update(0.0f);
        EXPECT_EQ(handler->shown_seconds(), c.shown) << c.left;
        ASSERT_EQ(handler->time_panel()->panel().spots().size(), 1u);
        const auto spot = handler->time_panel()->panel().spots().front();
        scene->on_update(c.next_step);
        EXPECT_EQ(handler->shown_seconds(), c.next_shown) << c.left;
        ASSERT_EQ(handler->time_panel()->panel().spots().size(), 1u);
        EXPECT_EQ(handler->time_panel()->panel().spots().front() == spot, c.shown == c.next_shown)
            << "the text is rebuilt exactly when the whole number changes, " << c.left;
        scene->remove_object(handler.get());
    }
}

TEST_F(GatherGold, TheCursorIsSetOnEveryMoveUnlessHandledOrABuildingScreenIsOpen)
{
    auto handler = start({});
    // Forgets cursors set during the start, so only the four moves count. The third is already
    // handled and the fourth comes with a building open, which leaves two entries.
    cursors.clear();
    handler->move_cursor({10, 10}, false);
    handler->move_cursor({11, 10}, false);
    handler->move_cursor({12, 10}, true);
    scene->set_visited_building("bank");
    handler->move_cursor({13, 10}, false);
    EXPECT_EQ(cursors, (std::vector<std::string>{"gather_gold", "gather_gold"}));
}

TEST(GatherGoldStream, TheSavedFormIsTheSpellTheItemsAndBothCountdowns)
{
    const std::string bytes = handler_bytes("pir", {{"g1", 5, 120, 340, 1.5f}, {"g2", 7.5f, -3, 99, 0.25f}}, 0.75f, 42);
    auto handler = read_handler(bytes);
    EXPECT_EQ(handler->spell_name(), "pir");
    ASSERT_EQ(handler->active_items().size(), 2u);
    const ActiveGoldItem& second = handler->active_items().back();
    EXPECT_EQ(second.name, "g2");
    EXPECT_FLOAT_EQ(second.gold, 7.5f);
    EXPECT_EQ(second.x, -3);
    EXPECT_EQ(second.y, 99);
    EXPECT_FLOAT_EQ(second.hold_left, 0.25f);
    EXPECT_EQ(second.player, nullptr);
    EXPECT_FLOAT_EQ(handler->time_to_next(), 0.75f);
    EXPECT_FLOAT_EQ(handler->time_left(), 42.0f);
    // Writing must give back exactly the bytes that were read, so a change to the order or width
    // of a field shows up here even when reading still works.
    EXPECT_EQ(gather_gold_written(*handler), bytes);

    // The escaped count reads the same; reading empties the list first.
    const std::string escaped = handler_bytes("pir", {{"g3", 1, 1, 2, 3}}, 1, 2, true);
    vanto::io::IMemoryStream is(escaped, false);
    // The same handler is read into again. It held two items, and only the one from the new stream
    // may remain.
    handler->read(is);
    EXPECT_TRUE(is.good());
    ASSERT_EQ(handler->active_items().size(), 1u);
    EXPECT_EQ(handler->active_items().front().name, "g3");

    // A count larger than the bytes left fails the stream instead of reading on.
    std::string torn = handler_bytes("pir", {}, 1, 2);
    // Overwrites the count of 0 at byte 11 with 1000, while only the 8 bytes of the two countdowns
    // follow it.
    torn.replace(4 + 4 + 3, 4, u32_bytes(1000));
    auto fresh = std::make_shared<GatherGoldInputHandler>();
    vanto::io::IMemoryStream bad(torn, false, 0);
    fresh->read(bad);
    EXPECT_FALSE(bad.good());
    EXPECT_TRUE(fresh->active_items().empty());
}

TEST_F(GatherGold, AGameSavedWhileItRunsResumesAfterAReload)
{
    scene->animations["gui/common/gather_gold_g1"] = square_animation(40);
    auto handler = resume({{"g1", 5, 100, 100, 8}}, 3, 2);
    // Half a second comes off all three times: the hold goes from 8 to 7.5, the next spawn from 3
    // to 2.5 and the game from 2 to 1.5. The reloaded game must show these and not the values it
    // was resumed with.
    scene->on_update(0.5f);

    auto back = reloaded(scene);
    ASSERT_NE(back, nullptr);
    auto restored = object_of<GatherGoldInputHandler>(*back);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->spell_name(), "vezun");
    ASSERT_EQ(restored->active_items().size(), 1u);
    EXPECT_FLOAT_EQ(restored->active_items().front().hold_left, 7.5f);
    EXPECT_EQ(restored->active_items().front().player, nullptr);
    EXPECT_FLOAT_EQ(restored->time_to_next(), 2.5f);
    EXPECT_FLOAT_EQ(restored->time_left(), 1.5f);

    // In a running game it takes the map over again and keeps its saved time
    // (the level's total time is not read again).
    level_setting(settings, "total_time", "60");
    // A second session with its own dispatcher. The fixture's recorders listen only to the first,
    // so the applied spell needs a handler here.
    logic::BaseGameSession other;
    std::vector<std::string> applied;
    other.dispatcher().add_handler(logic::spell_applied_id, [&](const logic::BaseAction& a) {
        applied.push_back(static_cast<const logic::SpellAppliedAction&>(a).spell);
    });
    auto other_game = std::make_shared<logic::BaseGame>();
    other_game->add_object(back);
    other.attach_game(other_game, true);
    auto* input = dynamic_cast<InputHandler*>(back->input_handler().get());
    ASSERT_NE(input, nullptr);
    // Exactly 1, so the single release at the end of the game brings it back to 0 and the map
    // takes input again.
    EXPECT_EQ(input->suspend_count(), 1);
    EXPECT_FLOAT_EQ(restored->time_left(), 1.5f);
    back->on_update(0.5f);
    EXPECT_NE(restored->active_items().front().player, nullptr) << "players come back at the next update";
    // After the 0.5 step 1.0 second is left, and this step uses it up exactly, which ends the game
    // and applies the spell.
    back->on_update(1.0f);
    EXPECT_EQ(applied, std::vector<std::string>{"vezun"});
    EXPECT_EQ(input->suspend_count(), 0);
    other.detach_game();
}
