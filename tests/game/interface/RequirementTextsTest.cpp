// The requirement lines of conditions lists: which
// conditions give a line, its localized text and fields, met or not; and the
// two companion checks of shops and job lists.

#include "game/interface/RequirementTexts.h"

#include "game/catalogues/Catalogues.h"

#include "game/interface/InterfaceTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace vanto::quobel_game::vor_lane;

namespace {

// The layout path that the helpers below write to and the calls under test read from. A
// condition's own node hangs one level below it, so "item_exist_1" is described at
// "act/conditions/item_exist_1".
const char* const kConditions = "act/conditions";

// Owned goods, furniture and courses as "group/item"; mastered jobs.
class FakeFacts : public RequirementFacts {
public:
    // One number answers for whatever skill is asked. No test here sets it, because the skill
    // lines are checked against the hero's real skills instead.
    float skill = 0.0f;
    std::set<std::string> goods;
    std::set<std::string> furniture;
    std::set<std::string> courses;
    std::set<std::string> jobs;

    float skill_value(const std::string&) const override { return skill; }
    bool owns_goods(const std::string& group, const std::string& item) const override
    {
        // Group and item are joined into one key, so the same item name in another group is a
        // different entry: "food/pear" does not answer for "tools/pear".
        return goods.count(group + "/" + item) != 0;
    }
    bool owns_furniture(const std::string& group, const std::string& item) const override
    {
        return furniture.count(group + "/" + item) != 0;
    }
    bool course_learned(const std::string& group, const std::string& course) const override
    {
        return courses.count(group + "/" + course) != 0;
    }
    // Jobs have no group. The string is looked up exactly as it arrives, so a caller that passes
    // "cook; baker" asks for one job of that name and does not find "cook".
    bool job_expert(const std::string& job) const override { return jobs.count(job) != 0; }
};

// Puts the texts and the condition nodes in place for one test. A test first names the conditions
// with conditions(), describes them with condition(), and then calls build() or the function under
// test; the order of the list decides the order of the lines.
struct Requirements : interface_test::LevelFixture {
    const char* language_texts() const override
    {
        // The kinds other than enough_skill and job_expert have a plain text and an "_any" one, so
        // an expected line shows which rule was chosen. Baker has no entry, which the job test
        // relies on.
        return R"(<skill_names charm="Charm"/>
<goods_names apple="Apple" pear="Pear"/>
<furniture_names sofa="Sofa" lamp="Lamp"/>
<skill_courses_names magic="Magic"/>
<job_names cook="Cook"/>
<requirements enough_skill="%skill_name% %value% of %cur_value%"
  not_enough_skill="Need %skill_name% %value%, have %cur_value%"
  item_exist="All of %item_name%" item_exist_any="One of %item_name%"
  furniture_exist="All of %furniture_name%" furniture_exist_any="One of %furniture_name%"
  skill_course_learned="All of %skill_course_name%" skill_course_learned_any="One of %skill_course_name%"
  job_expert="Expert %job_name%"/>)";
    }

    // The conditions list and its condition nodes.
    void conditions(const std::string& list) { node(kConditions, {{"conditions", list}}); }
    // The name has to be spelled as in the conditions list, suffix included, because it becomes
    // the last step of the node's path.
    void condition(const std::string& name, const std::vector<std::pair<std::string, std::string>>& attributes)
    {
        node(std::string(kConditions) + "/" + name, attributes);
    }

    std::vector<RequirementText> build(const RequirementFacts& facts)
    {
        std::vector<RequirementText> out(3); // left over from an earlier call
        // The three stale entries must be gone afterwards, so a result of the expected size also
        // shows that the function replaces the vector's contents and does not append to them.
        build_requirement_texts(out, kConditions, "level", facts);
        return out;
    }
};

} // namespace

TEST_F(Requirements, SkillLinesFromTheHerosSkills)
{
    hero->skills.set_max_value("charm", 10.0f);
    hero->skills.set_value("charm", 5.0f);
    conditions("enough_skill_1; enough_skill_2; random; have_mark_3");
    // The required 5 equals the hero's 5, so this is the boundary case: a skill that just reaches
    // the value counts as met. The next condition asks for 7.5 and fails with the same skill.
    condition("enough_skill_1", {{"skill_name", "charm"}, {"value", "5"}});
    condition("enough_skill_2", {{"skill_name", "charm"}, {"value", "7.5"}});
    condition("random", {{"percent", "1"}});

    // The vector starts with as many entries as there will be lines, so the size alone would not
    // show that it was refilled; the checks of text and fields below do.
    std::vector<RequirementText> out(2);
    build_requirement_texts(out, kConditions, *scene);
    ASSERT_EQ(out.size(), 2u) << "random and have_mark give no line";
    EXPECT_TRUE(out[0].met);
    EXPECT_EQ(out[0].text, u"Charm 5 of 5");
    EXPECT_EQ(out[0].kind, RequirementText::enough_skill);
    EXPECT_EQ(out[0].name, "charm");
    EXPECT_EQ(out[0].group, "");
    EXPECT_EQ(out[0].number, 5.0f);
    EXPECT_FALSE(out[1].met);
    EXPECT_EQ(out[1].text, u"Need Charm 7.5, have 5");
    EXPECT_EQ(out[1].number, 7.5f);
}

TEST_F(Requirements, ListLinesJoinTheNamesAndFollowTheAnyOrAllRule)
{
    FakeFacts facts;
    // With the pear owned and the apple not, one list of two names separates the rules: "any" is
    // met and "all" is not. Both pieces of furniture are there, so "all" can also be seen to
    // succeed.
    facts.goods = {"food/pear"};
    facts.furniture = {"home/sofa", "home/lamp"};
    conditions("item_exist_1; item_exist_2; furniture_exist; skill_course_learned_4; item_exist_5; item_exist_6");
    condition("item_exist_1", {{"group_name", "food"}, {"item_name", "apple; pear"}, {"param", "any"}});
    // Without a param the list follows the "all" rule, which gives the text without "_any" and the
    // number 0. Only the param "any" gives the number 1 in this table.
    condition("item_exist_2", {{"group_name", "food"}, {"item_name", "apple; pear"}});
    // This list has no space after the semicolon. The line's text still reads "Sofa, Lamp", while
    // its name field keeps the attribute as written, "sofa;lamp".
    condition("furniture_exist", {{"group_name", "home"}, {"furniture_name", "sofa;lamp"}, {"param", "all"}});
    condition("skill_course_learned_4", {{"group_name", "arts"}, {"skill_course_name", "magic"}, {"param", "any"}});
    // One name: the name key is built from the whole list text.
    condition("item_exist_5", {{"group_name", "food"}, {"item_name", "pear"}});
    condition("item_exist_6", {{"group_name", "food"}});

    struct Expected {
        const char16_t* text;
        bool met;
        int kind;
        const char* group;
        const char* name;
        float number;
    };
    const Expected expected[] = {
        {u"One of Apple, Pear", true, RequirementText::item_exist, "food", "apple; pear", 1.0f},
        {u"All of Apple, Pear", false, RequirementText::item_exist, "food", "apple; pear", 0.0f},
        {u"All of Sofa, Lamp", true, RequirementText::furniture_exist, "home", "sofa;lamp", 0.0f},
        {u"One of Magic", false, RequirementText::skill_course_learned, "arts", "magic", 1.0f},
        {u"All of Pear", true, RequirementText::item_exist, "food", "pear", 0.0f},
        // An empty list is never met; its name key has no name.
        {u"All of root/goods_names/@", false, RequirementText::item_exist, "food", "", 0.0f},
    };
    const std::vector<RequirementText> out = build(facts);
    // Asserted rather than expected, because the loop below indexes the expected table with the
    // position in the result.
    ASSERT_EQ(out.size(), std::size(expected));
    for (std::size_t i = 0; i < out.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(out[i].text, expected[i].text);
        EXPECT_EQ(out[i].met, expected[i].met);
        EXPECT_EQ(out[i].kind, expected[i].kind);
        EXPECT_EQ(out[i].group, expected[i].group);
        EXPECT_EQ(out[i].name, expected[i].name);
        EXPECT_EQ(out[i].number, expected[i].number);
    }

    // The layout is unchanged and only the facts differ, so the fourth line, the course that was
    // missing above, must follow the facts given to each call.
    facts.courses = {"arts/magic"};
    EXPECT_TRUE(build(facts)[3].met);
}

TEST_F(Requirements, JobLinesTakeTheJobNameWhole)
{
    FakeFacts facts;
    // Only "cook" is mastered. The second condition's "cook; baker" is looked up as one job and so
    // stays unmet, where a list split at the semicolon would have found the cook.
    facts.jobs = {"cook"};
    conditions("job_expert_1; job_expert_2");
    condition("job_expert_1", {{"job_name", "cook"}});
    condition("job_expert_2", {{"job_name", "cook; baker"}});
    const std::vector<RequirementText> out = build(facts);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_TRUE(out[0].met);
    EXPECT_EQ(out[0].text, u"Expert Cook");
    EXPECT_EQ(out[0].kind, RequirementText::job_expert);
    EXPECT_EQ(out[0].number, 0.0f);
    EXPECT_FALSE(out[1].met);
    EXPECT_EQ(out[1].name, "cook; baker");
    // A name without a text gives what the text store gives for it.
    EXPECT_EQ(out[1].text, u"Expert root/job_names/@cook; baker");
}

TEST_F(Requirements, MissingListsAndManagersGiveNoLines)
{
    FakeFacts facts;
    EXPECT_TRUE(build(facts).empty()) << "no conditions attribute";
    // None of these three names gives a line: two are conditions without a requirement text and
    // the third is no known kind. The result is an empty list, not a failure.
    conditions("random_1; have_mark; unknown_kind");
    EXPECT_TRUE(build(facts).empty());
    conditions("enough_skill");
    std::vector<RequirementText> out(1);
    // The list now holds a kind that does give lines, so the empty result can come only from the
    // unknown manager name. The one stale entry has to be cleared on this path too.
    build_requirement_texts(out, kConditions, "no_such_manager", facts);
    EXPECT_TRUE(out.empty());
}

TEST_F(Requirements, SceneWithoutCataloguesMeetsNoListCondition)
{
    conditions("item_exist; job_expert; skill_course_learned; furniture_exist");
    condition("item_exist", {{"group_name", "food"}, {"item_name", "apple"}, {"param", "any"}});
    condition("job_expert", {{"job_name", "cook"}});
    std::vector<RequirementText> out;
    // The last two conditions have no node of their own and still give a line, hence four in all.
    // With no catalogue objects in the scene there is nothing to find the names in, so none is
    // met.
    build_requirement_texts(out, kConditions, *scene);
    ASSERT_EQ(out.size(), 4u);
    for (const RequirementText& line : out)
        EXPECT_FALSE(line.met) << line.name;
    scene->add_object(std::make_shared<GoodsSceneObject>());
    scene->add_object(std::make_shared<JobsSceneObject>());
    // The objects are now present but hold nothing for these names, so the goods and job lines
    // stay unmet. The vector still carries the four earlier lines when it is passed in again.
    build_requirement_texts(out, kConditions, *scene);
    EXPECT_FALSE(out[0].met);
    EXPECT_FALSE(out[1].met);
}

TEST_F(Requirements, CompanionChecksFindItemsAndJobsNamedByTheList)
{
    conditions("item_exist_1; job_expert_2; item_exist_3");
    condition("item_exist_1", {{"group_name", "food"}, {"item_name", "apple; pear"}});
    condition("job_expert_2", {{"job_name", "cook; baker"}});
    condition("item_exist_3", {{"group_name", "tools"}, {"item_name", "saw"}});

    struct ItemCase {
        const char* item;
        const char* group;
        bool named;
    };
    // Both the item and its group must match within one condition: "saw" is named for tools but
    // not for food. Names are compared whole, so "app" does not match "apple", and an empty name
    // matches nothing.
    const ItemCase items[] = {
        {"pear", "food", true}, {"apple", "food", true}, {"saw", "tools", true},
        {"saw", "food", false}, {"pear", "tools", false}, {"app", "food", false}, {"", "food", false},
    };
    for (const ItemCase& c : items)
        EXPECT_EQ(require_item_exist(kConditions, c.item, *scene, c.group), c.named) << c.item << " in " << c.group;

    // The check looks for the job in the list's own words, not at what the hero has mastered; the
    // scene here masters nothing. The attribute counts as one name, so its full text is what
    // matches.
    EXPECT_TRUE(require_job_expert(*scene, kConditions, "cook; baker"));
    EXPECT_FALSE(require_job_expert(*scene, kConditions, "cook")) << "the job name is not split";
    EXPECT_FALSE(require_item_exist("elsewhere", "pear", *scene, "food"));
    EXPECT_FALSE(require_job_expert(*scene, "elsewhere", "cook; baker"));
}
