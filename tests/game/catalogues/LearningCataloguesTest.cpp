// The skill courses and spells catalogues over a fixture level: their
// records, the learned tests, the courses scripts open, the lesson rule,
// the global spell screen's slide and the saved blocks.

#include "game/catalogues/CatalogueFixture.h"

#include "game/base/GameEvents.h"
#include "game/subject/ByteFixtures.h"
#include "game_framework/Identifiers.h"
#include "game_framework/logic/Actions.h"
#include "quobel/gui/Control.h"
#include "vanto/io/MemoryStream.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace catalogue_fixture;
using namespace byte_fixtures;
using vanto::quobel_game::NamedProperties;

namespace {

// The constructor writes the level's keys and the common settings, then puts both catalogues in
// one scene and starts it, so each test begins with bound records and no progress. Tests reach the
// catalogues by direct calls or through send(), which posts a script action. Marks set on the
// scene decide which requirements hold.
struct Learning : Town {
    std::shared_ptr<SkillCoursesSceneObject> courses = std::make_shared<SkillCoursesSceneObject>();
    // Unlike the courses, this is made in the constructor's body, after the common settings have
    // been written.
    std::shared_ptr<SpellsSceneObject> spells;

    Learning()
    {
        // Each row is a node, a key and its value. Some records are left nearly bare on purpose of
        // comparison: "gather_gold" has no keys at all and "magic_theory" no price or time, so
        // their values are the defaults. "school" is listed as a group but has no courses.
        keys({
            {"skill_courses", "groups", "colledge; school"},
            {"skill_courses/colledge", "skill_courses", "math; magic_theory; free"},
            {"skill_courses/colledge/math", "price", "50"},
            {"skill_courses/colledge/math", "time", "10"},
            {"skill_courses/colledge/math", "used_skill", "charm"},
            {"skill_courses/colledge/math/improved_skills", "skills", "intellect; health"},
            {"skill_courses/colledge/math/improved_skills/intellect", "value", "5"},
            {"skill_courses/colledge/math/improved_skills/intellect", "max_value", "20"},
            {"skill_courses/colledge/magic_theory", "enabled", "false"},
            {"skill_courses/colledge/magic_theory/requirements", "conditions", "have_mark"},
            {"skill_courses/colledge/magic_theory/requirements/have_mark", "name", "math_done"},
            {"skill_courses/colledge/free", "learn_units", "0"},
            {"spells", "groups", "global; duel"},
            {"spells/global", "spells", "teleport; gather_gold"},
            {"spells/global/teleport", "learn_time", "8"},
            {"spells/global/teleport", "use_units", "20"},
            {"spells/global/teleport", "use_time", "1"},
            {"spells/global/teleport/requirements", "conditions", "have_mark"},
            {"spells/global/teleport/requirements/have_mark", "name", "ministry_seen"},
            {"spells/duel", "spells", "fire_ball"},
            {"spells/duel/fire_ball", "price", "40"},
        });
        // The global spell screen's place and its slide: 1000 pixels a
        // second, steadily.
        common = map.add(vanto::quobel::common_property_manager_id, "");
        // With a height of 200 the screen's hidden point is y = -200, and it comes to rest at y =
        // 50; x stays 100 all the way.
        set_common("root/gui/game_screens/use_spell", "position", "100; 50");
        set_common("root/gui/game_screens/use_spell", "dimensions", "300; 200");
        // At this speed an update of 0.1 seconds moves the screen 100 pixels, and the whole way of
        // 250 pixels takes a quarter of a second.
        set_common("root/common/arrive_controllers/interface_screens", "start_speed", "1000");
        set_common("root/common/arrive_controllers/interface_screens", "delta_speed", "0");
        spells = std::make_shared<SpellsSceneObject>();
        scene->add_object(courses);
        scene->add_object(spells);
        start();
    }

    // The node is made when it is missing, but the key is added without looking for an earlier
    // one, so this is meant for setting each key once.
    void set_common(const std::string& node_name, const std::string& key, const std::string& value)
    {
        vanto::properties::Properties* n = common->find(node_name);
        if (n == nullptr)
            n = common->create_node(node_name);
        property_test::add(n, key, value);
    }
    // The values are passed as strings, "true" included, and the action has been handled when the
    // call returns.
    void send(const char* name, std::vector<std::pair<std::string, std::string>> params)
    {
        NamedProperties record(name);
        for (auto& [key, value] : params)
            record.set_string(key, value);
        post(logic::CustomAction(record));
    }

    // A plain pointer to what the map handed out; it is null until the constructor's body sets it,
    // so set_common() may not be called before that.
    vanto::properties::PropertyManager* common = nullptr;
};

} // namespace

TEST_F(Learning, CoursesAndSpellsBindTheirRecords)
{
    EXPECT_EQ(courses->group_names(), (std::vector<std::string>{"colledge", "school"}));
    EXPECT_EQ(courses->course_count("colledge"), 3u);
    // A group without courses is still listed and counts 0, the same answer an unknown spell group
    // gives further down.
    EXPECT_EQ(courses->course_count("school"), 0u);
    const SkillCourseDataProp* math = courses->find_course("colledge", "math");
    ASSERT_NE(math, nullptr);
    // The lookup by position and the one by name lead to the same record, not to equal copies.
    EXPECT_EQ(courses->course_at("colledge", 0), math);
    EXPECT_EQ(math->price, 50.0f);
    EXPECT_EQ(math->time, 10.0f);
    // "math" has no "learn_units" key, so this is the default that the learned tests below measure
    // against.
    EXPECT_EQ(math->learn_units, 100.0f);
    EXPECT_EQ(math->used_skill, "charm");
    EXPECT_TRUE(math->enabled);
    // The list under "skills" decides which entries exist. "health" is in it but has no node of
    // its own, and still gets an entry.
    ASSERT_EQ(math->improved_skills.size(), 2u);
    EXPECT_EQ(math->improved_skills.at("intellect").value, 5.0f);
    EXPECT_EQ(math->improved_skills.at("intellect").max_value, 20.0f);
    EXPECT_EQ(math->improved_skills.at("health").value, 10.0f) << "the defaults of a skill without keys";
    EXPECT_EQ(math->improved_skills.at("health").max_value, 0.0f);
    const SkillCourseDataProp* theory = courses->find_course("colledge", "magic_theory");
    ASSERT_NE(theory, nullptr);
    EXPECT_FALSE(theory->enabled);
    // The three checks from here show the defaults: the skill used, the price and the time.
    EXPECT_EQ(theory->used_skill, "intellect");
    EXPECT_EQ(theory->price, 100.0f);
    EXPECT_EQ(theory->time, 5.0f);
    EXPECT_TRUE(theory->improved_skills.empty());
    // A course is looked up only inside the group asked for; a wrong group and an unknown group
    // both give null.
    EXPECT_EQ(courses->find_course("school", "math"), nullptr);
    EXPECT_EQ(courses->course_at("nowhere", 0), nullptr);

    EXPECT_EQ(spells->group_names(), (std::vector<std::string>{"global", "duel"}));
    EXPECT_EQ(spells->spell_count("global"), 2u);
    const SpellDataProp* teleport = spells->find_spell("global", "teleport");
    ASSERT_NE(teleport, nullptr);
    EXPECT_EQ(spells->spell_at("global", 0), teleport);
    EXPECT_EQ(teleport->learn_time, 8.0f);
    EXPECT_EQ(teleport->use_units, 20.0f);
    EXPECT_EQ(teleport->use_time, 1.0f);
    EXPECT_EQ(teleport->price, 100.0f);
    const SpellDataProp* gold = spells->find_spell("global", "gather_gold");
    // Everything checked on this record is a default, since the level names the spell and gives it
    // no keys.
    ASSERT_NE(gold, nullptr);
    EXPECT_EQ(gold->learn_time, 5.0f);
    EXPECT_EQ(gold->learn_units, 100.0f);
    EXPECT_EQ(gold->use_time, 0.0f);
    EXPECT_EQ(gold->use_units, 5.0f);
    EXPECT_EQ(spells->find_spell("duel", "fire_ball")->price, 40.0f);
    EXPECT_EQ(spells->find_spell("duel", "teleport"), nullptr);
    EXPECT_EQ(spells->spell_count("town"), 0u);
}

// Being learned takes two things: a record in the level and a progress entry that has reached the
// record's units. The cases take away one or the other, or stop just short of the units.
TEST_F(Learning, ACourseOrSpellIsLearnedAtItsUnitsAndNotBelow)
{
    struct Case {
        const char* course;
        float progress; // < 0: no entry
        bool learned;
    };
    // "math" needs 100 units and "free" needs 0. So 99.9 is not enough for the first, while for
    // the second an entry of 0 is enough but no entry is not.
    const Case cases[] = {
        {"math", 100.0f, true}, {"math", 99.9f, false}, {"math", 250.0f, true},
        {"free", -1.0f, false}, // no entry, even with nothing to learn
        {"free", 0.0f, true},   {"ghost", 500.0f, false}, // begun, then dropped by the level
    };
    for (const Case& c : cases) {
        // Each case starts with no entries; otherwise the progress of an earlier case would still
        // answer for the "no entry" one.
        courses->course_progress.clear();
        spells->set_learn_progress("duel", "unrelated", 1.0f);
        // The entry is made only here, because operator[] creates both the group and the course
        // when they are missing.
        if (c.progress >= 0.0f)
            courses->course_progress["colledge"][c.course] = c.progress;
        EXPECT_EQ(courses->is_learned("colledge", c.course), c.learned) << c.course << " at " << c.progress;
        // No case uses -7, so finding it afterwards proves that the call did not write to its
        // output.
        float progress = -7.0f;
        EXPECT_EQ(courses->learn_progress("colledge", c.course, progress), c.progress >= 0.0f) << c.course;
        EXPECT_EQ(progress, c.progress >= 0.0f ? c.progress : -7.0f) << "untouched without an entry";
    }

    EXPECT_FALSE(spells->is_learned("global", "teleport"));
    // The measure is the units for learning, 100 by default, and not the 20 units for using the
    // spell: at 99.9 it is still not learned.
    spells->set_learn_progress("global", "teleport", 99.9f);
    EXPECT_FALSE(spells->is_learned("global", "teleport"));
    spells->set_learn_progress("global", "teleport", 100.0f);
    EXPECT_TRUE(spells->is_learned("global", "teleport"));
    // Progress is stored for any name. The value can be read back, but without a record there are
    // no units to reach.
    spells->set_learn_progress("global", "comet", 100.0f);
    EXPECT_FALSE(spells->is_learned("global", "comet")) << "no record";
    float progress = 0.0f;
    EXPECT_TRUE(spells->learn_progress("global", "comet", progress));
    EXPECT_EQ(progress, 100.0f);
    // The opposite case: the record exists, but no progress was ever stored.
    EXPECT_FALSE(spells->learn_progress("duel", "fire_ball", progress));
}

TEST_F(Learning, CountedCourseTests)
{
    // "math" stands at its 100 units and "free" is past its 0, so two of the courses are learned;
    // "magic_theory" has no entry.
    courses->course_progress["colledge"] = {{"math", 100.0f}, {"free", 3.0f}};
    struct Case {
        std::vector<std::string> names;
        // 0 asks for every listed name, and any other number asks for at least that many of them.
        std::uint32_t needed;
        bool holds;
    };
    // With "magic_theory" and "math" one name is learned, so 1 needed holds and 2 does not. An
    // empty list never holds, not even when all of its names are asked for.
    const Case cases[] = {
        {{"math", "magic_theory"}, 0, false}, // one never begun
        {{"math", "free"}, 0, true},
        {{"magic_theory", "math"}, 1, true},
        {{"magic_theory", "math"}, 2, false},
        {{"math", "free"}, 3, false}, // more than listed
        {{}, 0, false},
        {{}, 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(courses->is_learned_in(c.names, "colledge", c.needed), c.holds)
            << c.names.size() << " names, " << c.needed << " needed";
    EXPECT_FALSE(courses->is_learned_in({"math"}, "school", 1)) << "another group";
    // The same two names, one of them learned: with true that one is enough, with false both are
    // needed.
    EXPECT_TRUE(courses->learned("colledge", {"magic_theory", "math"}, true));
    EXPECT_FALSE(courses->learned("colledge", {"magic_theory", "math"}, false));
}

TEST_F(Learning, ScriptsOpenAndCloseCourses)
{
    // The level has this course switched off. A script's opening is kept in a set of its own and
    // does not depend on that key.
    send("enable_skill_course", {{"group_name", "colledge"}, {"name", "magic_theory"}, {"enable", "true"}});
    // The level has no course "latin", yet the opening is kept, so a script may name a course
    // without a record.
    send("enable_skill_course", {{"group_name", "school"}, {"name", "latin"}, {"enable", "true"}});
    send("enable_skill_course", {{"group_name", "colledge"}, {"name", "math"}}); // no "enable"
    // The fields would fit, but the action has another name, so "free" stays closed.
    send("enable_goods", {{"group_name", "colledge"}, {"name", "free"}, {"enable", "true"}});
    EXPECT_TRUE(courses->is_enabled("colledge", "magic_theory"));
    EXPECT_FALSE(courses->is_enabled("colledge", "math"));
    EXPECT_FALSE(courses->is_enabled("colledge", "free"));
    // This counts groups, one opened course in each of "colledge" and "school".
    EXPECT_EQ(courses->enabled_courses().size(), 2u);

    send("enable_skill_course", {{"group_name", "school"}, {"name", "latin"}, {"enable", "yes"}});
    EXPECT_EQ(courses->enabled_courses().count("school"), 0u) << "not \"true\" closes; the empty group goes";
    // "math" was never opened by a script, so there is nothing to take out, and the other entry of
    // its group must stay.
    send("enable_skill_course", {{"group_name", "colledge"}, {"name", "math"}, {"enable", "false"}});
    EXPECT_TRUE(courses->is_enabled("colledge", "magic_theory")) << "closing another course leaves it";
    // The flag in the record comes from the level, and closing by script does not change it.
    EXPECT_TRUE(courses->find_course("colledge", "math")->enabled) << "an open course stays offered";

    // Being opened and being available are separate: this course is open already but waits for the
    // mark named in its requirements.
    EXPECT_FALSE(courses->is_available("colledge", "magic_theory"));
    scene->set_mark("math_done");
    EXPECT_TRUE(courses->is_available("colledge", "magic_theory"));
    EXPECT_TRUE(courses->is_available("colledge", "math")) << "no requirements";
    EXPECT_FALSE(spells->is_available("global", "teleport"));
    scene->set_mark("ministry_seen");
    EXPECT_TRUE(spells->is_available("global", "teleport"));
    EXPECT_TRUE(spells->is_available("duel", "fire_ball"));
}

// The expected gains follow time * (1 + value / max) * (0.5 + 0.5 * morale / max_morale), halved
// on request and never below 0. A share whose maximum is not above zero counts as 0.
TEST(LessonGain, TheLessonRule)
{
    struct Case {
        const char* what;
        float value, max, morale, max_morale, time;
        bool halved;
        float gain;
    };
    // In the first row the skill gives 1.1 and the morale 0.5 + 0.25 = 0.75, so 10 units of time
    // gain 8.25. In the row with morale -300 the morale factor is 0.5 - 1.5 = -1, which would make
    // the gain negative, and 0 comes out.
    const Case cases[] = {
        {"a tenth of the skill, half the morale", 10, 100, 50, 100, 10, false, 1.1f * 10 * 0.75f},
        {"full skill, full morale", 100, 100, 100, 100, 5, false, 10.0f},
        {"halved", 10, 100, 50, 100, 10, true, 1.1f * 10 * 0.75f * 0.5f},
        {"a skill the hero lacks", 0, 0, 100, 100, 10, false, 10.0f},
        {"a maximum below zero", 5, -1, 100, 100, 10, false, 10.0f},
        {"no morale", 0, 100, 0, 100, 10, false, 5.0f},
        {"morale far below zero", 50, 100, -300, 100, 10, false, 0.0f},
        {"no morale maximum", 0, 100, 40, 0, 10, false, 5.0f},
    };
    for (const Case& c : cases) {
        const float gain = lesson_gain(c.value, c.max, c.morale, c.max_morale, c.time, c.halved);
        // Dividing by a maximum of 0 would give infinity or NaN; this check names that failure
        // apart from a merely wrong number.
        EXPECT_TRUE(std::isfinite(gain)) << c.what;
        EXPECT_FLOAT_EQ(gain, c.gain) << c.what;
    }
}

TEST_F(Learning, TheGlobalSpellScreenSlidesInAndOut)
{
    // Declared before the listener that writes into it by reference, so it outlives the listener.
    std::vector<std::pair<int, int>> attached;
    logic::PacketActionRegistrator listen(session.dispatcher());
    listen.add_handler(vanto::quobel_game::attach_control_id, [&](const logic::BaseAction& action) {
        // The cast relies on the registration above: the handler is called only for actions with
        // the attach id.
        const auto& attach = static_cast<const logic::AttachControlAction&>(action);
        attached.emplace_back(attach.layer, attach.level);
    });
    using Point = vanto::math::Point2<int>;

    send("close_screen", {});
    send("open_screen", {{"name", "tasks"}});
    send("open_screen", {});
    EXPECT_EQ(spells->use_spell_control(), nullptr) << "nothing to close, another screen, no name";

    send("open_screen", {{"name", "use_spell"}});
    // Holding the first control here lets the test look at its position and later see who else
    // still owns it.
    const std::shared_ptr<vanto::quobel::Control> first = spells->use_spell_control();
    ASSERT_NE(first, nullptr);
    // One opening attaches one control, on layer 2 and level 0; the three sends before it attached
    // nothing.
    EXPECT_EQ(attached, (std::vector<std::pair<int, int>>{{2, 0}}));
    EXPECT_EQ(first->position(), Point(100, -200)) << "just above the top edge";
    // A closing screen is let go at its hidden point. An opening one starts at that very point, so
    // an update that does not move it must not drop it.
    spells->on_update(0.0f);
    EXPECT_EQ(spells->use_spell_control(), first) << "an opening screen stands at its hidden point";
    spells->on_update(0.1f);
    EXPECT_EQ(first->position(), Point(100, -100));
    // Half a second would carry the screen 500 pixels, but only 150 are left, so it stops at its
    // place.
    spells->on_update(0.5f);
    EXPECT_EQ(first->position(), Point(100, 50));

    // Closed at once after opening: it slides back out from where it stands
    // and is let go only up there.
    send("open_screen", {{"name", "use_spell"}});
    // Opening again makes a new control in place of the old one. A weak pointer is kept so that
    // the test itself does not hold the second screen alive.
    const std::weak_ptr<vanto::quobel::Control> second = spells->use_spell_control();
    EXPECT_TRUE(first.use_count() == 1) << "the first screen is let go";
    // 50 pixels down from -200, so the screen is still on its way in when the close arrives.
    spells->on_update(0.05f);
    ASSERT_FALSE(second.expired());
    EXPECT_EQ(second.lock()->position(), Point(100, -150));
    send("close_screen", {});
    // The way back starts from -150, not from the resting place: 20 pixels up give -170, and the
    // screen is still held.
    spells->on_update(0.02f);
    ASSERT_NE(spells->use_spell_control(), nullptr);
    EXPECT_EQ(second.lock()->position(), Point(100, -170));
    // Only 30 pixels are left to -200 and this update allows 50, so the hidden point is reached
    // and the control is released.
    spells->on_update(0.05f);
    EXPECT_EQ(spells->use_spell_control(), nullptr);
    EXPECT_TRUE(second.expired());

    // Open again; deactivation closes at once.
    send("open_screen", {{"name", "use_spell"}});
    ASSERT_NE(spells->use_spell_control(), nullptr);
    // No update follows, so the screen cannot have slid out: detaching the game lets it go
    // directly.
    session.detach_game();
    EXPECT_EQ(spells->use_spell_control(), nullptr);
}

TEST_F(Learning, SavedBlocksHaveTheirLayoutAndOlderOnesStillRead)
{
    // "ghost" has no record in the level, but its progress is part of the saved game all the same.
    courses->course_progress = {{"colledge", {{"math", 12.5f}, {"ghost", 3.0f}}}};
    courses->set_enabled("colledge", "magic_theory", true);
    spells->set_learn_progress("global", "teleport", 7.0f);
    spells->set_learn_progress("duel", "fire_ball", 1.5f);
    // Names are written in order, so "ghost" comes before "math".
    const std::string progress = u32_bytes(1) + str_bytes("colledge") + u32_bytes(2) + str_bytes("ghost") +
                                 f32_bytes(3.0f) + str_bytes("math") + f32_bytes(12.5f);
    const std::string opened = u32_bytes(1) + str_bytes("colledge") + u32_bytes(1) + str_bytes("magic_theory");
    // Version 1 of the courses is the version, a zero word, the progress and then the opened
    // courses.
    const std::string course_block = u32_bytes(1) + u32_bytes(0) + progress + opened;
    // The spells are still at version 0 and have no list after the progress. "duel" is written
    // before "global" although its progress was set later.
    const std::string spell_block = u32_bytes(0) + u32_bytes(0) + u32_bytes(2) + str_bytes("duel") + u32_bytes(1) +
                                    str_bytes("fire_ball") + f32_bytes(1.5f) + str_bytes("global") + u32_bytes(1) +
                                    str_bytes("teleport") + f32_bytes(7.0f);
    EXPECT_EQ(saved(*courses), course_block);
    EXPECT_EQ(saved(*spells), spell_block);

    // The object is in no scene and has no records, so what it read must not be checked against
    // the level.
    SkillCoursesSceneObject back;
    read(back, course_block);
    EXPECT_EQ(saved(back), course_block) << "the course the level dropped is kept";
    SpellsSceneObject spells_back;
    read(spells_back, spell_block);
    EXPECT_EQ(saved(spells_back), spell_block);

    SkillCoursesSceneObject old;
    // The version 0 block ends with the progress; the reader must not look for the opened courses
    // there.
    read(old, u32_bytes(0) + u32_bytes(0) + progress);
    EXPECT_TRUE(old.enabled_courses().empty()) << "version 0 has no opened courses";
    EXPECT_EQ(old.course_progress.at("colledge").at("math"), 12.5f);

    SkillCoursesSceneObject cut;
    // Two groups are promised, but the bytes end after the second one's name, where its number of
    // courses should follow.
    read(cut, u32_bytes(1) + u32_bytes(0) + u32_bytes(2) + str_bytes("colledge") + u32_bytes(1) + str_bytes("math") +
                  f32_bytes(4.0f) + str_bytes("sch"));
    EXPECT_EQ(cut.course_progress, (GroupProgress{{"colledge", {{"math", 4.0f}}}, {"sch", {}}}))
        << "the cut group keeps its name and none of its courses";
    SkillCoursesSceneObject huge;
    // The count is far more than the bytes can hold. The well-formed list of opened courses after
    // it must not be read, since the reader no longer knows where it stands.
    read(huge, u32_bytes(1) + u32_bytes(0) + u32_bytes(0xFFFFFFFF) + opened);
    EXPECT_TRUE(huge.course_progress.empty());
    EXPECT_TRUE(huge.enabled_courses().empty()) << "the first failure stops the reader";
}
