// The hero's stat block and skills: the stat operations, money earned,
// prices, the faculty's bonuses and the saved form of every version.

#include "game/hero/FacultyParams.h"
#include "game/hero/HeroSceneObject.h"
#include "game/subject/ByteFixtures.h"
#include "game/subject/SubjectImage.h"

#include "quobel/PropertyManagers.h"
#include "vanto/io/MemoryStream.h"
#include "vanto/properties/Properties.h"
#include "vanto/properties/PropertyManager.h"
#include "vanto/properties/PropertyTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <tuple>

using namespace vanto::quobel_game::vor_lane;
using namespace byte_fixtures;

namespace {

// Sets the hero's stats and skills directly and compares the results with worked numbers, without
// a level. For the saved form, this function turns a hero into bytes and read_into fills another
// hero from bytes, so a test can chain them and compare the strings. Older saves are put together
// by hand from the byte helpers, field by field, in the order the reader takes them. The faculty
// test alone needs a global property manager, and has to remove it before its local one goes out
// of scope.
std::string hero_stats_written(const HeroSceneObject& hero)
{
    vanto::io::OMemoryStream out(false);
    hero.write(out);
    return out.data();
}

// True only if the stream is still good and used up to the last byte. A field that the reader
// skips or reads with the wrong size thus fails the test even when the values checked look right.
// The hero may be partly filled when the result is false.
bool read_into(const std::string& bytes, HeroSceneObject& hero)
{
    vanto::io::IMemoryStream in(bytes, false, 0);
    hero.read(in);
    return in.good() && in.bytes_left() == 0;
}

} // namespace

TEST(HeroStats, AddStatKeepsValuesAtOrBelowTheirMaximaWithoutAFloor)
{
    // dv is the change to the value and dm the change to the maximum; value and max are what must
    // come out. For the second row the base 100 - 150 = -50 becomes 1, discipline adds 2 * 5, and
    // the value of 50 is pulled down to 11.
    const struct {
        const char* name;
        const char* stat;
        float dv, dm;
        float value, max;
    } rows[] = {
        {"time units beyond the maximum", "time_units", 500, 0, 110, 110},  // discipline 5
        {"a base maximum below 1 becomes 1", "time_units", 0, -150, 11, 11},
        {"morale may sink below 0", "morale", -500, 0, -450, 100},
        {"magic units follow magic strength", "magic_units", 100, 10, 140, 140}, // +3 x 10
        {"a skill capped at its maximum", "charm", 100, 0, 50, 50},
        {"a skill's maximum raised", "charm", 30, 20, 70, 70},
        {"a lowered maximum pulls the value down", "charm", 0, -40, 10, 10},
        {"a skill the hero lacks", "luck", 5, 0, 0, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        HeroSceneObject hero;
        hero.skills.set_value("discipline", 5);
        hero.skills.set_max_value("discipline", 10);
        hero.skills.set_value("magic_strength", 10);
        hero.skills.set_max_value("charm", 50);
        hero.skills.set_value("charm", 40);
        hero.params.time_units = 50;
        hero.params.morale = 50;
        hero.params.magic_units = 40;
        // The maximum has to change before the value is capped. In the row that raises charm, 40 +
        // 30 = 70 fits only because the maximum has already gone from 50 to 70; the other way
        // round it would stop at 50.
        hero.add_stat(row.stat, row.dv, row.dm);
        EXPECT_EQ(hero.stat_value(row.stat), row.value);
        EXPECT_EQ(hero.stat_max(row.stat), row.max);
    }
    HeroSceneObject hero;
    // Even a change of zero gives the hero the skill, and the second call must find that entry
    // instead of listing it twice.
    hero.add_stat("luck", 0, 0);
    hero.add_stat("luck", 0, 0);
    EXPECT_EQ(hero.skills.names(), (std::vector<std::string>{"luck"}));
}

TEST(HeroStats, OnlyRaisedMoneyCountsAsEarned)
{
    const struct {
        float start, amount, money, earned;
    } rows[] = {
        {50, 80, 80, 30},
        {50, 20, 20, 0},
        {50, 50, 50, 0},
    };
    for (const auto& row : rows) {
        HeroParams params;
        // Assigning the field bypasses the count of earnings, so only the call to set_money is
        // measured: 80 - 50 = 30 earned, while a drop to 20 leaves 0 and not -30.
        params.money = row.start;
        params.set_money(row.amount);
        EXPECT_EQ(params.money, row.money);
        EXPECT_EQ(params.money_earned, row.earned);
    }
}

TEST(HeroStats, PricesFollowCharmAndTheOfferOfThePlace)
{
    // Comparisons with NaN are false, so a plain clamp could let it through into the price. The
    // row expects it to count as no charm.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const PlaceOffer taverna{"taverna", 0.2f};
    // The share taken off by an offer is held between 0 and 1: 1.5 makes the price 0 and not
    // negative, and -1 must not raise it.
    const PlaceOffer too_much{"taverna", 1.5f};
    const PlaceOffer negative{"taverna", -1.0f};
    // Full charm takes off a quarter, and an offer then applies to what is left: 100 * 0.75 = 75,
    // then 75 * 0.8 = 60, not 55 as when the two shares are added up. The result is rounded to a
    // whole number, with halves going away from zero. A maximum of 0 must give the full price
    // instead of a division by zero.
    const struct {
        const char* name;
        float price, charm, charm_max;
        const PlaceOffer* offer;
        const char* building;
        float paid;
    } rows[] = {
        {"full charm", 100, 50, 50, nullptr, "taverna", 75},
        {"full charm and the offer", 100, 50, 50, &taverna, "taverna", 60},
        {"an offer elsewhere", 100, 50, 50, &taverna, "ratusha", 75},
        {"half up", 12.5f, 0, 50, nullptr, "taverna", 13},
        {"half down", -12.5f, 0, 50, nullptr, "taverna", -13},
        {"no charm skill", 100, 0, 0, nullptr, "taverna", 100},
        {"negative charm", 100, -50, 50, nullptr, "taverna", 100},
        {"charm beyond its maximum", 100, 100, 50, nullptr, "taverna", 75},
        {"a NaN charm", 100, nan, 50, nullptr, "taverna", 100},
        {"an offer beyond the whole price", 100, 0, 50, &too_much, "taverna", 0},
        {"a negative offer", 100, 0, 50, &negative, "taverna", 100},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(discounted_price(row.price, row.charm, row.charm_max, row.offer, row.building), row.paid);
    }
    HeroSceneObject hero;
    hero.skills.set_value("charm", 50);
    // The member takes charm from the hero's own skills. No offer is set, so only the quarter for
    // full charm comes off.
    EXPECT_EQ(hero.discounted_price(100, "taverna"), 75);
}

TEST(HeroStats, TheFacultyRaisesSkillsAndFullStatsStayFull)
{
    vanto::quobel::PropertyManagers managers;
    managers.disable_saving();
    managers.add(vanto::quobel::common_property_manager_id, "");
    vanto::quobel::PropertyManagers::set_instance(&managers);
    const auto node = [&](const std::string& path) {
        return managers.find(vanto::quobel::common_property_manager_id)->create_node(path);
    };
    property_test::add(node("root/common/faculties"), "faculties", "warrior");
    property_test::add(node("root/common/faculties/warrior"), "skills", "discipline; health; charm");
    property_test::add(node("root/common/faculties/warrior/skills/discipline"), "value", "5");
    property_test::add(node("root/common/faculties/warrior/skills/health"), "value", "7");
    property_test::add(node("root/common/faculties/warrior/skills/charm"), "value", "4");
    // Drops faculty data that an earlier test may have left, so the next use reads the nodes made
    // above.
    FacultyParams::destroy();

    HeroSceneObject hero;
    hero.faculty = "warrior";
    hero.skills.set_max_value("discipline", 100);
    hero.skills.set_value("discipline", 0);
    hero.skills.set_max_value("health", 100);
    hero.skills.set_value("health", 0);
    // Filled from the maximum after the skills are set. With discipline at 0 that is 100, the same
    // number the hero must no longer have after the bonus.
    hero.params.time_units = hero.max_time_units(); // full
    hero.params.morale = 20;                        // not full
    // Which stats are full has to be judged before the skills rise. Discipline 5 lifts the maximum
    // to 100 + 2 * 5 = 110; time units compared only then would look unfilled and stay at 100.
    hero.apply_faculty();
    EXPECT_EQ(hero.skills.value("discipline"), 5);
    EXPECT_EQ(hero.params.time_units, 110);
    EXPECT_EQ(hero.max_time_units(), 110);
    EXPECT_EQ(hero.params.morale, 20);
    // A skill the hero lacks comes with maximum 0 and stays at 0.
    EXPECT_TRUE(hero.skills.has("charm"));
    EXPECT_EQ(hero.skills.value("charm"), 0);

    // The faculty data goes first and the instance is cleared next, both before the local managers
    // are destroyed at the end of the test.
    FacultyParams::destroy();
    vanto::quobel::PropertyManagers::set_instance(nullptr);
}

TEST(HeroSaved, AWrittenHeroReadsBackWholeAndWritesTheSameBytes)
{
    HeroSceneObject hero;
    hero.name = u"Ivan";
    hero.faculty = "magic";
    hero.params.job = "baker";
    hero.params.time_units = 42;
    hero.params.set_money(70);
    // Set directly, so the 70 already earned stays. With 30 and 70 differing, a save that lost the
    // earned sum or mixed the two up would show.
    hero.params.money = 30;
    hero.skills.set_max_value("charm", 50);
    hero.skills.set_value("charm", 12);
    hero.skills.set_value("intellect", 3);
    auto picture = std::make_shared<SubjectImage>();
    picture->choices()["head"] = PartChoice{0, {PartColor{0.1f, 0.2f, 0.3f}}};
    // The picture is also needed for the look: a hero read back without one does not take over
    // look_set, as the last part of this file shows.
    hero.image = picture;
    hero.look_set = "girl_set";
    // The -1 checks that a negative index survives the trip through the saved bytes.
    hero.atelie_part_sets = {{"shirt", 2}, {"pantaloons", -1}};
    hero.atelie_recorded = true;
    hero.high_score_place = 3;
    // A flag left at its default would read back right even if it were never written, so
    // needs_init is turned off here and the two pending flags are turned on.
    hero.needs_init = false;
    hero.speed_before_bonus = 100;
    hero.bonus_speed = 250;
    hero.hunger_check_pending = true;
    hero.hunger_check_countdown = 4;
    hero.unspent_time_units = 12.5f;
    hero.news_notice_pending = true;

    const std::string first = hero_stats_written(hero);
    HeroSceneObject once;
    ASSERT_TRUE(read_into(first, once));
    const std::string second = hero_stats_written(once);
    HeroSceneObject twice;
    ASSERT_TRUE(read_into(second, twice));
    // Compares the third writing with the first, so whatever is lost or reordered in either of the
    // two readings shows up as different bytes.
    EXPECT_EQ(hero_stats_written(twice), first);

    EXPECT_EQ(twice.name, u"Ivan");
    EXPECT_EQ(twice.look_set, "girl_set");
    ASSERT_NE(twice.image, nullptr);
    EXPECT_EQ(twice.image->choices(), picture->choices());
    EXPECT_EQ(twice.params.money_earned, 70);
    EXPECT_EQ(twice.skills.names(), (std::vector<std::string>{"charm", "intellect"}));
    EXPECT_FALSE(twice.needs_init);
    EXPECT_EQ(twice.unspent_time_units, 12.5f);
    EXPECT_TRUE(twice.news_notice_pending);

    // The atelier's parts read are found by name, and a part recorded
    // afterwards goes in its place among them.
    std::int32_t index = 0;
    EXPECT_TRUE(twice.atelie_part_set("shirt", index));
    EXPECT_EQ(index, 2);
    EXPECT_TRUE(twice.atelie_part_set("pantaloons", index));
    EXPECT_EQ(index, -1);
    // A missing part is reported by the return value, so an index of -1, as for the pantaloons,
    // remains a valid answer.
    EXPECT_FALSE(twice.atelie_part_set("hat", index));
    // Goes straight into the container, between reading and looking up. The older entries must
    // still be found afterwards, and "hat" has to come first when the parts are saved.
    twice.atelie_part_sets["hat"] = 1;
    EXPECT_TRUE(twice.atelie_part_set("hat", index));
    EXPECT_EQ(index, 1);
    EXPECT_TRUE(twice.atelie_part_set("shirt", index));
    EXPECT_EQ(index, 2);
    HeroSceneObject more;
    ASSERT_TRUE(read_into(hero_stats_written(twice), more));
    std::vector<std::string> parts;
    for (const auto& [part, set] : more.atelie_part_sets)
        parts.push_back(part);
    EXPECT_EQ(parts, (std::vector<std::string>{"hat", "pantaloons", "shirt"}));
}

TEST(HeroSaved, SkillsListedOutOfOrderOrTwiceAreFoundByNameAndWrittenBackInNameOrder)
{
    // One saved skill: its name, a zero word, the value and the maximum.
    auto skill = [](const char* name, float value, float max) {
        return str_bytes(name) + u32_bytes(0) + f32_bytes(value) + f32_bytes(max);
    };
    // The names in the order they came, then the skills out of name order:
    // "magic" twice (the last one stays), "art" missing from the names.
    const std::string listed = u32_bytes(0) + u32_bytes(2) + str_bytes("magic") + str_bytes("charm") + u32_bytes(4) +
                               skill("magic", 1, 5) + skill("charm", 2, 6) + skill("magic", 3, 7) + skill("art", 4, 8);
    // What must be written for the list above. The names keep the order they came in, with "art"
    // added at the end, while the skills are sorted by name and "magic" appears once with its last
    // numbers, 3 and 7.
    const std::string in_order = u32_bytes(0) + u32_bytes(3) + str_bytes("magic") + str_bytes("charm") +
                                 str_bytes("art") + u32_bytes(3) + skill("art", 4, 8) + skill("charm", 2, 6) +
                                 skill("magic", 3, 7);
    // The second round feeds the expected output back in. Bytes already in order must come out
    // unchanged, so saving again and again is stable.
    for (const std::string* bytes : {&listed, &in_order}) {
        SCOPED_TRACE(bytes == &listed ? "as listed" : "in name order");
        SkillSet skills;
        vanto::io::IMemoryStream in(*bytes, false, 0);
        skills.read(in);
        ASSERT_TRUE(in.good());
        EXPECT_EQ(in.bytes_left(), 0);
        const std::tuple<const char*, float, float> expected[] = {{"art", 4, 8}, {"charm", 2, 6}, {"magic", 3, 7}};
        for (const auto& [name, value, max] : expected) {
            SCOPED_TRACE(name);
            EXPECT_TRUE(skills.has(name));
            EXPECT_EQ(skills.value(name), value);
            EXPECT_EQ(skills.max_value(name), max);
        }
        // Names chosen around the stored ones: the empty name, "a" and "arts" on either side of
        // "art", one between "charm" and "magic", and one past the end. A search in sorted names
        // that stops at the nearest entry without comparing it would wrongly find them.
        for (const char* missing : {"", "a", "arts", "intellect", "zeal"})
            EXPECT_FALSE(skills.has(missing)) << missing;
        EXPECT_EQ(skills.names(), (std::vector<std::string>{"magic", "charm", "art"}));
        vanto::io::OMemoryStream out(false);
        skills.write(out);
        EXPECT_EQ(out.data(), in_order);

        // A new skill after the load goes into its place by name.
        skills.set_value("bravery", 9);
        // The new name falls between "art" and "charm", so the checks cover the neighbours on both
        // sides. The 9 is kept although no maximum was set, unlike with add_stat, which caps a new
        // skill at 0.
        EXPECT_EQ(skills.value("bravery"), 9);
        EXPECT_EQ(skills.value("art"), 4);
        EXPECT_EQ(skills.value("charm"), 2);
    }
}

TEST(HeroSaved, EveryVersionReadsItsOwnFields)
{
    // The subject part as the hero's base writes it.
    const std::string subject = [] {
        // Written by the class itself and not by hand, so these bytes follow the base's current
        // format and the test covers only what the hero adds.
        SubjectSceneObject base("hero");
        vanto::io::OMemoryStream out(false);
        base.write(out);
        return out.data();
    }();
    // Strings, numbers and one-byte flags in the order they are read. The flag of 1 is ate_today,
    // and the 95 at the end is the base maximum of morale.
    const std::string params_v0 = u32_bytes(0) + str_bytes("cook") + str_bytes("home") + f32_bytes(9) +
                                  std::string(1, '\1') + std::string(1, '\0') + f32_bytes(5) + f32_bytes(80) +
                                  f32_bytes(6) + f32_bytes(90) + f32_bytes(7) + f32_bytes(95);
    const std::string skills = u32_bytes(0) + u32_bytes(1) + str_bytes("charm") + u32_bytes(1) +
                               str_bytes("charm") + u32_bytes(0) + f32_bytes(2) + f32_bytes(50);
    const std::string parts = u32_bytes(0) + u32_bytes(1) + str_bytes("head") + u32_bytes(0) + u32_bytes(0) +
                              u32_bytes(0);
    const std::string k_and_init = f32_bytes(1.5f) + std::string(1, '\0');
    const std::u16string ivan = u"Ivan";
    // The count is in UTF-16 units and the text follows as raw memory: 4 units of 2 bytes make the
    // 8 bytes copied here.
    const std::string name = u32_bytes(4) + std::string(reinterpret_cast<const char*>(ivan.data()), 8);

    // From version 1 on, each version adds its fields at the end, so the blocks below pile up:
    // version 3 holds those of 1, 2 and 3. A new version needs its own block here, a higher bound
    // and a check of its default for older saves.
    for (std::uint32_t v = 0; v <= 7; ++v) {
        SCOPED_TRACE(v);
        std::string bytes = u32_bytes(v) + subject + params_v0 + skills;
        // Version 0 has a layout of its own, without the leading flag, the look and the faculty.
        // Its extra byte must still be consumed, since read_into demands that nothing is left.
        if (v == 0)
            bytes += parts + k_and_init + std::string(1, '\x7f'); // one byte more, ignored
        else
            bytes += std::string(1, '\1') + parts + str_bytes("girl_set") + k_and_init + str_bytes("magic");
        if (v >= 2)
            bytes += f32_bytes(100) + f32_bytes(300);
        if (v >= 3)
            bytes += u32_bytes(1) + str_bytes("shirt") + u32_bytes(2) + std::string(1, '\1');
        if (v >= 4)
            bytes += name;
        if (v >= 5)
            bytes += u32_bytes(4);
        if (v >= 6)
            bytes += f32_bytes(3) + std::string(1, '\1');
        if (v >= 7)
            bytes += f32_bytes(45) + std::string(1, '\1');

        HeroSceneObject hero;
        ASSERT_TRUE(read_into(bytes, hero));
        EXPECT_EQ(hero.params.job, "cook");
        EXPECT_TRUE(hero.params.ate_today);
        EXPECT_EQ(hero.params.base_max_morale, 95);
        EXPECT_EQ(hero.params.money_earned, 0); // version 0 of the stat block has none
        EXPECT_EQ(hero.skills.value("charm"), 2);
        ASSERT_NE(hero.image, nullptr);
        EXPECT_EQ(hero.image->choices().count("head"), 1u);
        EXPECT_EQ(hero.time_units_k, 1.5f);
        EXPECT_FALSE(hero.needs_init);
        // From here on the checks come in pairs: the saved value from the version that brought the
        // field, and before that the default of a new hero, which reading an older save must leave
        // alone.
        EXPECT_EQ(hero.look_set, v == 0 ? "boy_set" : "girl_set");
        EXPECT_EQ(hero.faculty, v >= 1 ? "magic" : "");
        EXPECT_EQ(hero.bonus_speed, v >= 2 ? 300.0f : 0.0f);
        EXPECT_EQ(hero.atelie_recorded, v >= 3);
        EXPECT_EQ(hero.name, v >= 4 ? u"Ivan" : u"Unonimous");
        EXPECT_EQ(hero.high_score_place, v >= 5 ? 4 : -1);
        EXPECT_EQ(hero.hunger_check_pending, v >= 6);
        EXPECT_EQ(hero.unspent_time_units, v >= 7 ? 45.0f : 0.0f);
        EXPECT_EQ(hero.news_notice_pending, v >= 7);
    }

    // A hero without a picture keeps its look; a version beyond 7 fails.
    HeroSceneObject plain;
    plain.look_set = "boy_set";
    HeroSceneObject back;
    back.look_set = "kept";
    // The two looks differ on purpose: taking over the written one would turn "kept" into
    // "boy_set".
    ASSERT_TRUE(read_into(hero_stats_written(plain), back));
    EXPECT_EQ(back.image, nullptr);
    EXPECT_EQ(back.look_set, "kept");
    HeroSceneObject future;
    vanto::io::IMemoryStream in(u32_bytes(8) + subject, false, 0);
    future.read(in);
    // The failure is reported through the stream's state, which is also what read_into tests
    // first.
    EXPECT_FALSE(in.good());
}
