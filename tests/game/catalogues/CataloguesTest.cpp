// The catalogues over a fixture level: binding of groups and records, design
// edits, lookups, availability, the counting tests and the saved blocks.

#include "game/catalogues/CatalogueFixture.h"

#include "framework/util/MTRand.h"
#include "game/base/GameEvents.h"
#include "game/subject/ByteFixtures.h"
#include "vanto/io/MemoryStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>

using namespace catalogue_fixture;
using namespace byte_fixtures;
using vanto::quobel_game::NamedProperties;

namespace {

// Each test gets its own filled level and running session. Rows leave many keys out on purpose, so
// that the tests can tell a value read from the level from one a record falls back to.
struct Catalogues : Town {
    Catalogues()
    {
        // The odd rows feed edge cases: "cook" listed twice, "taverna;;" with empty names, a food
        // flag of "10" that must not pass as true, and 0 shifts to become an expert. Changing a
        // row can break several tests, since they all rely on this one level.
        keys({
            {"jobs", "jobs", "cook; clerk; cook"},
            {"jobs/cook", "building", "ratusha"},
            {"jobs/cook", "expert_bonus_k", "0.2"},
            {"jobs/clerk", "wage", "10.5"},
            {"jobs/clerk", "times_to_expert", "0"},
            {"jobs/clerk", "conditions", "have_mark"},
            {"jobs/clerk/have_mark", "name", "clerk_hired"},
            {"foods", "groups", "taverna;;"},
            {"foods/taverna", "foods", "pie; tea;"},
            {"foods/taverna/pie", "food", "true"},
            {"foods/taverna/tea", "food", "10"},
            {"foods/taverna/tea", "price", "7.5"},
            {"vehicles", "groups", "garage"},
            {"vehicles", "morale_bonus", "3"},
            {"vehicles/garage", "vehicles", "foot; bicycle"},
            {"vehicles/garage/bicycle", "speed", "180"},
            {"vehicles/garage/bicycle", "fun_factor", "1.2"},
            {"furnitures", "groups", "lavka_chudes; mebel"},
            {"furnitures/lavka_chudes", "furnitures", "lamp; mirror; owl"},
            {"furnitures/lavka_chudes/lamp", "sub_group", "light"},
            {"furnitures/lavka_chudes/mirror", "sub_group", "glass"},
            {"furnitures/lavka_chudes/owl", "sub_group", "light"},
            {"furnitures/lavka_chudes/owl", "magic", "2"},
            {"furnitures/mebel", "furnitures", "chair"},
            {"super_market", "groups", "apteka"},
            {"super_market/apteka", "items", "potion"},
            {"super_market/apteka/potion", "furnitures", "lamp; owl; lamp"},
            {"performances", "performances", "theatre"},
            {"performances/theatre", "performances", "a; b; c; d"},
        });
        // Called with every row already set, so the first binding on activation is what the tests
        // see; the tests that call set() later exercise the updaters instead.
        start();
    }
};

} // namespace

// Every catalogue kind names its node by its own key, and the catalogues of a
// kind, made or copied, share that key's one text: a catalogue made by a
// load builds none.
TEST(CatalogueKeys, EveryKindNamesItsNodeAndItsCataloguesShareTheKey)
{
    // The two functions hide the concrete kind behind the base class, which lets one array and one
    // loop cover kinds of different types.
    struct Case {
        const char* key;
        std::function<std::shared_ptr<CatalogueSceneObject>()> make;
        std::function<std::shared_ptr<CatalogueSceneObject>(const CatalogueSceneObject&)> copy;
    };
    // The second argument is a null pointer passed only for its type: element_type gives the kind,
    // and nothing is ever read through it.
    auto kind = [](const char* key, auto made) {
        using Kind = typename decltype(made)::element_type;
        return Case{key, [] { return std::make_shared<Kind>(); },
                    [](const CatalogueSceneObject& other) {
                        // The reference cast throws std::bad_cast on another kind. The loop hands
                        // each copy function an object from the same case's make, so the cast
                        // holds as long as both come from one kind() call.
                        return std::make_shared<Kind>(dynamic_cast<const Kind&>(other));
                    }};
    };
    const Case cases[] = {
        kind("jobs", std::shared_ptr<JobsSceneObject>()),
        kind("discounts", std::shared_ptr<DiscountsSceneObject>()),
        kind("foods", std::shared_ptr<FoodsSceneObject>()),
        kind("vehicles", std::shared_ptr<VehiclesSceneObject>()),
        kind("furnitures", std::shared_ptr<FurnituresSceneObject>()),
        kind("pets", std::shared_ptr<PetsSceneObject>()),
        kind("clothings", std::shared_ptr<ClothingsSceneObject>()),
        kind("goods", std::shared_ptr<GoodsSceneObject>()),
        kind("super_market", std::shared_ptr<SuperMarketSceneObject>()),
        kind("performances", std::shared_ptr<PerformancesSceneObject>()),
        kind("skill_courses", std::shared_ptr<SkillCoursesSceneObject>()),
        kind("spells", std::shared_ptr<SpellsSceneObject>()),
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const auto first = c.make();
        const auto second = c.make();
        const auto copied = c.copy(*first);
        EXPECT_EQ(first->catalogue_key(), c.key);
        // Addresses are compared, not texts: equal texts would also pass if every catalogue built
        // its own string, while one address proves that the text is shared.
        EXPECT_EQ(&second->catalogue_key(), &first->catalogue_key());
        EXPECT_EQ(&copied->catalogue_key(), &first->catalogue_key());
        EXPECT_EQ(first->catalogue_path(), "") << "in no scene";
    }
}

TEST_F(Catalogues, TheFixtureLevelBindsEveryCatalogue)
{
    // The name list keeps order and duplicates, though both "cook" entries lead to a single
    // record; job_at(2) below returns the same pointer as find_job("cook").
    EXPECT_EQ(jobs->item_names(), (std::vector<std::string>{"cook", "clerk", "cook"}));
    const JobsSceneObject::JobDataProp* cook = jobs->find_job("cook");
    ASSERT_NE(cook, nullptr);
    EXPECT_EQ(cook->building, "ratusha");
    // The level gives cook only a building and a bonus, so the wage, time, shifts to expert and
    // morale checked here are the values a record has without keys.
    EXPECT_EQ(cook->wage, 100.0f);
    EXPECT_EQ(cook->time, 5.0f);
    EXPECT_EQ(cook->times_to_expert, 5u);
    EXPECT_EQ(cook->morale, -5.0f);
    EXPECT_EQ(jobs->job_at(2), cook);
    EXPECT_THROW(jobs->job_at(3), std::out_of_range);

    // "taverna;;" splits into "taverna", "" and an empty rest. The middle empty name stays as a
    // group of its own, which is why item_count("") is asked for further down and gives 0.
    EXPECT_EQ(foods->group_names(), (std::vector<std::string>{"taverna", ""})) << "an empty rest is dropped";
    EXPECT_EQ(foods->item_count("taverna"), 2u);
    EXPECT_TRUE(foods->find_item("taverna", "pie")->food);
    EXPECT_FALSE(foods->find_item("taverna", "tea")->food) << "only \"true\" is true";
    EXPECT_EQ(foods->find_item("taverna", "tea")->price, 7.5f);
    EXPECT_EQ(foods->find_item("taverna", "pie")->morale, 5.0f);
    EXPECT_EQ(foods->item_count(""), 0u);

    EXPECT_EQ(vehicles->morale_bonus(), 3.0f);
    EXPECT_EQ(vehicles->find_item("garage", "bicycle")->fun_factor, 1.2f);
    EXPECT_EQ(vehicles->find_item("garage", "foot")->speed, 100.0f);

    // The level lists "lamp; owl; lamp", and the set folds the repeat away. The required group has
    // no key in the level, so "lavka_chudes" is what an item falls back to.
    EXPECT_EQ(super_market->find_item("apteka", "potion")->furnitures, (std::set<std::string>{"lamp", "owl"}));
    EXPECT_EQ(super_market->find_item("apteka", "potion")->requiered_furniture_group, "lavka_chudes");
    EXPECT_EQ(performances->item_count("theatre"), 4u);
    EXPECT_EQ(performances->find_item("theatre", "a")->needs_k, 0.25f);

    // Unknown groups and items: nothing, and nothing made.
    EXPECT_EQ(foods->find_item("taverna", "cake"), nullptr);
    // An unknown group gives null from both lookups, whatever the index, but an index past the end
    // of a known group throws. Callers that walk by index must stay below item_count.
    EXPECT_EQ(foods->find_item("cafe", "pie"), nullptr);
    EXPECT_EQ(foods->item_at("cafe", 0), nullptr);
    EXPECT_THROW(foods->item_at("taverna", 2), std::out_of_range);
    EXPECT_EQ(jobs->find_job("baker"), nullptr);
    // Proves that the failed lookups above did not insert an empty group, as operator[] on a map
    // would have done.
    EXPECT_EQ(foods->groups().count("cafe"), 0u);
}

// Each case edits the list of a live group, so the names are checked through the rebuilt records.
// Spaces around a name are trimmed, an empty name between two separators is kept, and an empty
// rest after the last one is dropped: "a;;b" gives three names, "a;b;" two.
TEST_F(Catalogues, ListsSplitAndRepeatedNamesShareTheLastRecord)
{
    struct Case { const char* list; std::vector<std::string> names; };
    const Case cases[] = {
        {"a;b;", {"a", "b"}}, {"a;;b", {"a", "", "b"}}, {"", {}}, {" a ; b ", {"a", "b"}}, {"a; b; a", {"a", "b", "a"}},
    };
    for (const Case& c : cases) {
        set(kScene + "/foods/taverna", "foods", c.list);
        // An assertion that stops the test, because the loop below would otherwise call item_at
        // past the end and throw when the list came out too short.
        ASSERT_EQ(foods->item_count("taverna"), c.names.size()) << c.list;
        for (std::uint32_t i = 0; i < c.names.size(); ++i)
            EXPECT_EQ(foods->item_at("taverna", i), foods->find_item("taverna", c.names[i])) << c.list;
    }
    // Relies on "a; b; a" being the last case, still set when the loop ends: positions 0 and 2
    // must give one record. A case added after it would change what is compared.
    EXPECT_EQ(foods->item_at("taverna", 0), foods->item_at("taverna", 2));
}

TEST_F(Catalogues, DesignEditsRebuildAtOnceAndDroppedRecordsHearNothing)
{
    // The weak pointers watch whether the catalogue lets go of the group and of a record nobody
    // holds, while the strong one on "foot" plays a user who keeps a record across a rebuild.
    // Holding "foot" must not keep its group alive, or the expiry check on the garage fails.
    const std::weak_ptr<CatalogueGroup<VehicleDataProp>> garage = vehicles->groups().at("garage");
    const std::shared_ptr<VehicleDataProp> held = vehicles->groups().at("garage")->items.at("foot");
    const std::weak_ptr<VehicleDataProp> bicycle = vehicles->groups().at("garage")->items.at("bicycle");
    set(kScene + "/vehicles/garage/bicycle", "speed", "200");
    EXPECT_EQ(vehicles->find_item("garage", "bicycle")->speed, 200.0f) << "a key edit reaches the record";

    set(kScene + "/vehicles", "groups", "shed");
    EXPECT_EQ(vehicles->find_item("garage", "bicycle"), nullptr) << "the group list was rebuilt";
    EXPECT_TRUE(garage.expired());
    EXPECT_TRUE(bicycle.expired());
    EXPECT_EQ(held->name, "foot") << "a held record stays usable";
    // Makes the ranges valid again after the rebuild. The two edits that follow touch the dropped
    // garage, so if an old updater still reacted, it would invalidate the ranges and the next
    // check would fail.
    vehicles->update_ranges();
    set(kScene + "/vehicles/garage/bicycle", "speed", "300");
    set(kScene + "/vehicles/garage", "vehicles", "car");
    EXPECT_TRUE(vehicles->ranges_valid()) << "the dropped group's and record's updaters do nothing";
    EXPECT_EQ(vehicles->item_count("garage"), 0u);

    set(kScene + "/jobs", "jobs", "baker");
    EXPECT_EQ(jobs->find_job("cook"), nullptr);
    // "baker" has no node in the level, yet being listed is enough to get a record, with the
    // fallback wage of 100.
    EXPECT_EQ(jobs->find_job("baker")->wage, 100.0f);
}

TEST_F(Catalogues, AvailabilityFollowsTheConditions)
{
    EXPECT_FALSE(jobs->is_available("clerk"));
    // No design key changes between the two calls, so the answer must come from testing the
    // conditions at the time of the call and not from a result stored at binding.
    scene->set_mark("clerk_hired");
    EXPECT_TRUE(jobs->is_available("clerk"));
    EXPECT_TRUE(jobs->is_available("cook")) << "no conditions";
    EXPECT_TRUE(jobs->is_available("baker")) << "no record, no conditions";
}

// Wages depend on the shifts already worked. Cook needs 5, so the fifth shift is paid with 4
// behind it, at 100, and the sixth with 5 behind it, at 100 * 1.2 = 120.
TEST_F(Catalogues, WagesAndExperts)
{
    // Shifts 1 to 5 pay the wage; from the sixth on the expert's.
    for (int shift = 1; shift <= 7; ++shift) {
        EXPECT_EQ(jobs->wage("cook"), shift <= 5 ? 100.0f : 120.0f) << "shift " << shift;
        EXPECT_EQ(jobs->is_expert("cook"), shift > 5) << "shift " << shift;
        // Counted after the checks, since the pay for a shift looks only at those before it. The
        // loop leaves cook with 7 shifts, and the is_expert_in checks below depend on that.
        ++jobs->shifts_worked["cook"];
    }
    // Clerk needs 0 shifts, so the bonus applies at once and the cases isolate the rounding: to
    // whole numbers, with halves away from zero. 10 * 1.25 = 12.5 pays 13, and -2.5 pays -3.
    struct Case { const char* wage; const char* bonus; float paid; };
    const Case cases[] = {{"10.5", "0", 11.0f}, {"-2.5", "0", -3.0f}, {"100", "0.2", 120.0f}, {"10", "0.25", 13.0f}};
    for (const Case& c : cases) {
        set(kScene + "/jobs/clerk", "wage", c.wage);
        set(kScene + "/jobs/clerk", "expert_bonus_k", c.bonus);
        EXPECT_EQ(jobs->wage("clerk"), c.paid) << c.wage << " with " << c.bonus << ", expert from the start";
    }
    EXPECT_EQ(jobs->wage("baker"), 0.0f);
    EXPECT_EQ(jobs->times_worked("baker"), 0u);
    // Asking for the wage or shifts of an unknown job must not add it to shifts_worked, since that
    // map is what gets saved.
    EXPECT_EQ(jobs->shifts_worked.count("baker"), 0u);

    using Names = std::vector<std::string>;
    // The number is how many of the listed jobs must be mastered, and 0 stands for all of them.
    // Asking for 3 out of two names fails even when both are mastered, and an empty list cannot
    // meet a demand for 1.
    EXPECT_FALSE(jobs->is_expert_in({}, 1));
    EXPECT_TRUE(jobs->is_expert_in(Names{"baker", "clerk"}, 1));
    EXPECT_FALSE(jobs->is_expert_in(Names{"baker", "clerk"}, 0)) << "an unknown job is never mastered";
    EXPECT_TRUE(jobs->is_expert_in(Names{"cook", "clerk"}, 0));
    EXPECT_FALSE(jobs->is_expert_in(Names{"cook", "clerk"}, 3));
    // With true a single mastered job is enough: cook qualifies although baker is unknown.
    EXPECT_TRUE(jobs->experts(Names{"baker", "cook"}, true));
}

// The ranges are cached: an edit marks them invalid and the next use scans the records again. The
// test takes the fleet from two speeds to one speed, one vehicle and none, because the share
// divides by the width of the range.
TEST_F(Catalogues, VehicleRangesAndShares)
{
    vehicles->update_ranges();
    EXPECT_EQ(vehicles->min_speed(), 100.0f);
    EXPECT_EQ(vehicles->max_speed(), 180.0f);
    EXPECT_EQ(vehicles->max_fun_factor(), 1.2f);
    // The share is the position within the range: (140 - 100) / (180 - 100) = 0.5.
    EXPECT_FLOAT_EQ(vehicles->speed_share(140.0f), 0.5f);
    EXPECT_TRUE(vehicles->ranges_valid());
    // Writing the field directly skips the updater, so the ranges stay marked valid and
    // update_ranges keeps the old maximum. Code that changes a record this way would leave the
    // shares stale.
    vehicles->groups().at("garage")->items.at("bicycle")->speed = 500.0f; // behind the updaters' back
    vehicles->update_ranges();
    EXPECT_EQ(vehicles->max_speed(), 180.0f) << "no rescan without a change";

    set(kScene + "/vehicles/garage/bicycle", "speed", "100");
    EXPECT_FALSE(vehicles->ranges_valid()) << "an edit invalidates";
    // No update_ranges call comes first, so this also shows that the share refreshes invalid
    // ranges itself: the old range of 100 to 180 would have given 0. With a width of zero the
    // answer is fixed at 1 instead of dividing 0 by 0.
    EXPECT_EQ(vehicles->speed_share(100.0f), 1.0f) << "all share one speed";
    EXPECT_EQ(vehicles->max_speed(), vehicles->min_speed());

    set(kScene + "/vehicles/garage", "vehicles", "foot");
    EXPECT_EQ(vehicles->fun_share(1.0f), 1.0f) << "one vehicle";

    set(kScene + "/vehicles", "groups", "");
    vehicles->update_ranges();
    // With no vehicles the scan leaves both limits at their starting values, so the maximum lies
    // below the minimum. The share functions must treat that as empty and return 0.
    EXPECT_EQ(vehicles->max_speed(), std::numeric_limits<float>::lowest());
    EXPECT_EQ(vehicles->min_speed(), std::numeric_limits<float>::max());
    EXPECT_EQ(vehicles->speed_share(100.0f), 0.0f) << "no vehicles";
    EXPECT_EQ(vehicles->fun_share(1.0f), 0.0f);
}

// Speed passes from the vehicle's record to the hero's walker in set_vehicle. It is limited to
// 2500 on the way, and a vehicle that cannot be found changes neither the hero's vehicle nor the
// speed.
TEST_F(Catalogues, TheWalkerTakesTheVehiclesSpeedCappedAndKeepsItForUnknownOnes)
{
    hero->set_vehicle("garage", "bicycle");
    EXPECT_EQ(hero->walker.speed(), 180.0f);
    EXPECT_EQ(hero->vehicle(), "bicycle");
    set(kScene + "/vehicles/garage/bicycle", "speed", "3000");
    // Chosen again after the edit, so that the walker takes the record's new speed of 3000, which
    // the cap turns into 2500.
    hero->set_vehicle("garage", "bicycle");
    EXPECT_EQ(hero->walker.speed(), 2500.0f);
    hero->set_vehicle("garage", "rocket");
    EXPECT_EQ(hero->vehicle(), "bicycle");
    EXPECT_EQ(hero->walker.speed(), 2500.0f);
    set(kScene + "/vehicles/garage/foot", "speed", "0");
    hero->set_vehicle("garage", "foot");
    EXPECT_EQ(hero->walker.speed(), 2500.0f) << "a speed of 0 leaves the one before";
}

TEST_F(Catalogues, FurnitureOwnershipSubGroupsAndThePotionsNeeds)
{
    // A reference to the catalogue's own map from group to item names, so the writes below change
    // its state directly, without the checks that remove_item makes. "sofa" can get in this way
    // although no record defines it.
    auto& owned = furnitures->owned();
    owned["lavka_chudes"] = {"owl", "lamp", "sofa"};
    owned["mebel"] = {"chair"};
    std::vector<const FurnitureDataProp*> items;
    furnitures->owned_items(items);
    std::vector<std::string> names;
    for (const FurnitureDataProp* item : items)
        names.push_back(item->name);
    EXPECT_EQ(names, (std::vector<std::string>{"lamp", "owl", "chair"})) << "catalogue order, undefined left out";
    EXPECT_TRUE(furnitures->has_item("lavka_chudes", "sofa")) << "an undefined name still counts as owned";

    std::vector<std::string> subs;
    furnitures->sub_groups("lavka_chudes", subs);
    // Three items yield two sub groups, as lamp and owl share "light", and the result is sorted by
    // name.
    EXPECT_EQ(subs, (std::vector<std::string>{"glass", "light"}));
    furnitures->sub_groups("mebel", subs);
    // Chair has no sub_group key and therefore counts under the empty one. The result also shows
    // that the vector is replaced and not appended to: the two earlier names are gone.
    EXPECT_EQ(subs, (std::vector<std::string>{""}));
    furnitures->items_of_sub_group("light", "lavka_chudes", items);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[1]->magic, 2.0f);

    const std::vector<std::string> three{"lamp", "mirror", "owl"};
    // Of the three names lamp and owl are owned and mirror is not. So 2 is met, 0 asks for all and
    // fails, and 4 is more than the list can give. The overload further down takes the group first
    // and a flag instead of a number.
    EXPECT_TRUE(furnitures->has_items(three, "lavka_chudes", 2));
    EXPECT_FALSE(furnitures->has_items(three, "lavka_chudes", 0));
    EXPECT_FALSE(furnitures->has_items(three, "lavka_chudes", 4));
    EXPECT_TRUE(furnitures->has_items("lavka_chudes", three, true)) << "the condition scripts' any";

    const SuperMarketItemDataProp& potion = *super_market->find_item("apteka", "potion");
    EXPECT_TRUE(super_market->has_required_furniture(potion, *furnitures));
    // Moves the owl to another group by hand. The potion names the group its furniture must be
    // owned in, so owning the same name elsewhere does not count.
    owned["lavka_chudes"].erase("owl");
    owned["mebel"].insert("owl");
    EXPECT_FALSE(super_market->has_required_furniture(potion, *furnitures)) << "owned in another group";

    // remove_item acts only on items the catalogue defines in that group, and "mebel" defines just
    // the chair. The stray owl stays, which also keeps the group's entry alive when the chair goes
    // next.
    furnitures->remove_item("mebel", "owl");
    EXPECT_TRUE(furnitures->has_item("mebel", "owl")) << "not defined in that group";
    furnitures->remove_item("mebel", "chair");
    EXPECT_EQ(owned.count("mebel"), 1u);
    // Clears the stray owl by hand so that the chair becomes the only item, and removing it then
    // has to erase the whole group entry.
    owned["mebel"].erase("owl");
    owned["mebel"].insert("chair");
    furnitures->remove_item("mebel", "chair");
    EXPECT_EQ(owned.count("mebel"), 0u) << "the last item takes its group";
}

TEST_F(Catalogues, TheProgrammeOfTheDay)
{
    // The list is set first so that x and y are items, then their keys take them out of the draw.
    // Four candidates remain for three places.
    keys({{"performances/theatre", "performances", "a; b; c; d; x; y"},
          {"performances/theatre/x", "sub_group", "z_nil"},
          {"performances/theatre/x", "probability", "0"},
          {"performances/theatre/y", "sub_group", "z_nil"},
          {"performances/theatre/y", "probability", "0"}});
    // A fixed seed makes the draws repeatable from run to run.
    Kivo::SRand(7);
    const std::vector<std::string> first = performances->todays_programme("theatre");
    EXPECT_EQ(first.size(), 3u) << "three of the four, none of probability 0";
    EXPECT_EQ(std::set<std::string>(first.begin(), first.end()).size(), 3u);
    for (const std::string& name : first)
        EXPECT_NE(name.front(), 'x');
    EXPECT_EQ(performances->todays_programme("theatre"), first) << "the same all day";

    bool changed = false;
    // A new draw may by chance equal the first, so up to 20 days are tried before the test gives
    // up. Each new day must empty the stored programme, or todays_programme would keep returning
    // the old one.
    for (int day = 0; day < 20 && !changed; ++day) {
        post(logic::BaseAction(new_day_id));
        EXPECT_TRUE(performances->programme.empty());
        changed = performances->todays_programme("theatre") != first;
    }
    EXPECT_TRUE(changed) << "a new day draws again";

    EXPECT_TRUE(performances->todays_programme("circus").empty());
    // The unknown group's empty result is stored like any other programme, so an entry in the map
    // does not prove that the group exists.
    EXPECT_EQ(performances->programme.count("circus"), 1u) << "an empty entry is kept";

    // The modulus is the total weight times 100, rounded with halves away from zero and held
    // within int: 0.125 gives 12.5 and so 13, 0.004 gives 0.4 and so 0. Totals too large for int
    // stop at its limits, and NaN becomes 0, because converting such floats directly is undefined
    // behaviour.
    struct Case { float total; int modulus; };
    const Case cases[] = {{4.0f, 400}, {0.004f, 0}, {0.125f, 13}, {-0.125f, -13}, {1e30f, std::numeric_limits<int>::max()},
                          {-1e30f, std::numeric_limits<int>::min()}, {std::nanf(""), 0}};
    for (const Case& c : cases)
        EXPECT_EQ(programme_draw_modulus(c.total), c.modulus) << c.total;
    set(kScene + "/performances/theatre/a", "probability", "1e30");
    // Without a new day the stored programme would be returned and the huge weight would never
    // reach the draw.
    post(logic::BaseAction(new_day_id));
    EXPECT_FALSE(performances->todays_programme("theatre").empty()) << "a huge weight draws without overflow";
}

TEST_F(Catalogues, ViewsAreCountedAndSurviveASave)
{
    post(ItemEventAction(performance_viewed_id, "theatre", "a"));
    post(ItemEventAction(performance_viewed_id, "theatre", "a"));
    post(ItemEventAction(performance_viewed_id, "theatre", "ghost"));
    EXPECT_EQ(performances->view_count("theatre", "a"), 2u);
    EXPECT_EQ(performances->view_count("theatre", "ghost"), 1u) << "names the catalogue lacks count too";
    EXPECT_EQ(performances->view_count("circus", "a"), 0u);
    // Reading a count must not create the group, which would otherwise end up in the saved block.
    EXPECT_EQ(performances->views.count("circus"), 0u);
    Kivo::SRand(3);
    // Draws a programme so that the save has one to carry; views and programme share the
    // catalogue's block.
    const std::vector<std::string> programme = performances->todays_programme("theatre");

    PerformancesSceneObject back;
    read(back, saved(*performances));
    EXPECT_EQ(back.view_count("theatre", "a"), 2u);
    EXPECT_EQ(back.programme.at("theatre"), programme);
    // A new day resets the view counts as well as the programme, so both hold for the current day
    // only.
    post(logic::BaseAction(new_day_id));
    EXPECT_EQ(performances->view_count("theatre", "a"), 0u);
}

TEST_F(Catalogues, SavedBlocksHaveTheirLayoutAndKeepWhatWasReadWhenCut)
{
    jobs->shifts_worked = {{"cook", 3}, {"ghost", 9}};
    furnitures->owned() = {{"mebel", {"chair"}}};
    // A count of 0 is kept on purpose: the expected bytes contain the potion with its 0, so such
    // entries are written and not skipped.
    super_market->counts = {{"apteka", {{"potion", 0}}}};
    performances->views = {{"theatre", {{"a", 2}}}};
    performances->programme = {{"theatre", {"b", "a"}}};
    // Every block here starts with these two zero words, and for foods and vehicles they are the
    // whole block, as those catalogues save no state of their own.
    const std::string head = u32_bytes(0) + u32_bytes(0);
    struct Case {
        const char* what;
        vanto::io::Object* object;
        std::string bytes;
    };
    // Maps and sets are written as a count followed by their entries in key order, so "cook"
    // precedes "ghost". A programme is a list and keeps its order, here "b" before "a".
    const Case cases[] = {
        {"jobs", jobs.get(), head + u32_bytes(2) + str_bytes("cook") + u32_bytes(3) + str_bytes("ghost") + u32_bytes(9)},
        {"foods", foods.get(), head},
        {"vehicles", vehicles.get(), head},
        {"furniture", furnitures.get(), head + u32_bytes(1) + str_bytes("mebel") + u32_bytes(1) + str_bytes("chair")},
        {"magic shop", super_market.get(),
         head + u32_bytes(1) + str_bytes("apteka") + u32_bytes(1) + str_bytes("potion") + u32_bytes(0)},
        {"performances", performances.get(),
         head + u32_bytes(1) + str_bytes("theatre") + u32_bytes(1) + str_bytes("a") + u32_bytes(2) + u32_bytes(1) +
             str_bytes("theatre") + u32_bytes(2) + str_bytes("b") + str_bytes("a")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(saved(*c.object), c.bytes) << c.what;
        // The bytes go back into the object that wrote them, so the second save also proves that
        // reading replaces the state: a list that was appended to would come out twice as long.
        // The temporary stream is dereferenced to give read() an lvalue and lives until the
        // statement ends.
        c.object->read(*std::make_unique<vanto::io::IMemoryStream>(c.bytes, false, 0));
        EXPECT_EQ(saved(*c.object), c.bytes) << c.what << " reads back";
    }

    // Cut blocks: what came before the cut stays.
    JobsSceneObject cut_jobs;
    // The block promises two jobs but ends after the second one's name. A job enters the map only
    // with its count, so "gh" leaves no entry.
    read(cut_jobs, head + u32_bytes(2) + str_bytes("cook") + u32_bytes(3) + str_bytes("gh"));
    EXPECT_EQ(cut_jobs.shifts_worked, (std::map<std::string, std::uint32_t>{{"cook", 3}}));
    JobsSceneObject huge;
    // One complete entry follows, yet it is not read either: a count too large for the remaining
    // bytes rejects the whole list, unlike a plausible count whose data stops early.
    read(huge, head + u32_bytes(0xFFFFFFFF) + str_bytes("cook") + u32_bytes(3));
    EXPECT_TRUE(huge.shifts_worked.empty()) << "a count the bytes cannot hold reads nothing";
    FurnituresSceneObject cut_furniture;
    // Here the cut falls after the second group's name. Unlike a job without its count, the group
    // is kept, with an empty set.
    read(cut_furniture, head + u32_bytes(2) + str_bytes("mebel") + u32_bytes(1) + str_bytes("chair") +
                            str_bytes("lavka"));
    EXPECT_EQ(cut_furniture.owned(),
              (std::map<std::string, std::set<std::string>>{{"lavka", {}}, {"mebel", {"chair"}}}))
        << "the cut group keeps its name and none of its items";
    PerformancesSceneObject cut_views;
    // The views are complete and the cut lies in the programme after them, so the part read first
    // has to survive.
    read(cut_views, head + u32_bytes(1) + str_bytes("theatre") + u32_bytes(1) + str_bytes("a") + u32_bytes(2) +
                        u32_bytes(3) + str_bytes("theatre"));
    EXPECT_EQ(cut_views.view_count("theatre", "a"), 2u);
    SuperMarketSceneObject cut_counts;
    read(cut_counts, head + u32_bytes(1) + str_bytes("apteka") + u32_bytes(2) + str_bytes("potion") + u32_bytes(5) +
                         str_bytes("x"));
    EXPECT_EQ(cut_counts.owned_count("apteka", "potion"), 5u);
}

// Records exist only while the catalogue is active; player state such as shifts and owned items
// outlives them. Six shifts are enough for cook, but the needed number is in the record, so
// expertise disappears on detaching and returns once attaching binds the records again.
TEST_F(Catalogues, ADeactivatedCatalogueKeepsItsStateAndFindsNoRecords)
{
    jobs->shifts_worked["cook"] = 6;
    furnitures->owned()["mebel"] = {"chair"};
    session.detach_game();
    EXPECT_EQ(jobs->find_job("cook"), nullptr);
    EXPECT_EQ(jobs->times_worked("cook"), 6u);
    EXPECT_FALSE(jobs->is_expert("cook")) << "no record, no expert";
    EXPECT_EQ(furnitures->item_count("mebel"), 0u);
    EXPECT_TRUE(furnitures->has_item("mebel", "chair"));
    session.attach_game(game, true);
    EXPECT_TRUE(jobs->is_expert("cook"));
}

namespace {

// A catalogue with one scripted switch, "enable_item" (group_name,
// item_name, enable), as the catalogues with switches build theirs.
struct SwitchedCatalogue : CatalogueSceneObject {
    // No row of the fixture level lies under "switched", so this catalogue binds no groups and the
    // test sees nothing but its switches.
    SwitchedCatalogue() : CatalogueSceneObject(kept_catalogue_keys<SwitchedCatalogue>("switched")) {}
    void activate() override
    {
        CatalogueSceneObject::activate();
        listen_to_switches({"enable_item"});
    }
    // Gives back what activate() took. Without the release, a switch sent after the session lets
    // go of the game could still reach on_custom_action.
    void deactivate() override
    {
        CatalogueSceneObject::deactivate();
        release_switches();
    }
    // Receives a record for a switch listened to and applies it only if all three parameters are
    // present; otherwise the set stays as it was.
    void on_custom_action(const NamedProperties& record) override
    {
        std::string group, item;
        bool enable = false;
        if (!switch_parameters(record, {{"group_name", &group}, {"item_name", &item}}, {{"enable", &enable}}))
            return;
        // Any text other than "true" reads as false and lands in the erase branch. For an item
        // that was not enabled, as with "yes" for "b", that changes nothing.
        if (enable)
            enabled.insert(group + "/" + item);
        else
            enabled.erase(group + "/" + item);
    }
    std::set<std::string> enabled;
};

} // namespace

TEST_F(Catalogues, ScriptedSwitchesActOnTheirNameWithEveryParameter)
{
    auto switched = std::make_shared<SwitchedCatalogue>();
    // The scene is already running, so adding the object has to activate it at once; otherwise the
    // first switch below would go unheard.
    scene->add_object(switched);
    // Sends a switch the way a script would: a record named after the switch, with every value as
    // a string, posted through the session's dispatcher.
    auto send = [&](const char* name, std::vector<std::pair<std::string, std::string>> params) {
        NamedProperties record(name);
        for (auto& [key, value] : params)
            record.set_string(key, value);
        post(logic::CustomAction(record));
    };
    send("enable_item", {{"group_name", "g"}, {"item_name", "a"}, {"enable", "true"}});
    send("enable_item", {{"group_name", "g"}, {"item_name", "b"}, {"enable", "yes"}});
    send("enable_item", {{"group_name", "g"}, {"item_name", "c"}});
    // Carries every parameter but a name the catalogue does not listen to, so "d" must not appear.
    send("enable_goods", {{"group_name", "g"}, {"item_name", "d"}, {"enable", "true"}});
    EXPECT_EQ(switched->enabled, (std::set<std::string>{"g/a"})) << "only \"true\" enables; a missing key, nothing";
    send("enable_item", {{"group_name", "g"}, {"item_name", "a"}, {"enable", "false"}});
    // Also prepares the last check: deactivation does not clear the set, so it has to be empty
    // beforehand for a switch heard too late to show.
    EXPECT_TRUE(switched->enabled.empty());

    session.detach_game();
    send("enable_item", {{"group_name", "g"}, {"item_name", "a"}, {"enable", "true"}});
    EXPECT_TRUE(switched->enabled.empty()) << "deactivated: the switch is not heard";
}
