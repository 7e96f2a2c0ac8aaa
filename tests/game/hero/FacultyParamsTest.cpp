/*
 * Checks how the faculties and their skills are read from the common property tree through the
 * FacultyParams singleton. The fixture installs its own property managers, the tests fill nodes
 * under root/common/faculties, and only then is the singleton asked for. The lists decide what
 * exists: a faculty or skill that is not listed counts as absent even if its nodes hold values.
 * Values are kept from the last reading and are read again when a list changes.
 */
#include "game/hero/FacultyParams.h"

#include "quobel/PropertyManagers.h"
#include "vanto/properties/Properties.h"
#include "vanto/properties/PropertyManager.h"

#include "vanto/properties/PropertyTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

using vanto::quobel_game::vor_lane::FacultyParams;

namespace {

struct FacultyParamsTest : ::testing::Test {
    FacultyParamsTest()
    {
        managers.disable_saving();
        managers.add(vanto::quobel::common_property_manager_id, "");
        // The global instance points at a member of this fixture, so the destructor has to clear
        // it before the member goes.
        vanto::quobel::PropertyManagers::set_instance(&managers);
    }
    ~FacultyParamsTest() override
    {
        // The singleton goes first, while the managers whose lists it follows are still installed.
        // The next test then builds a fresh one from its own nodes.
        FacultyParams::destroy();
        vanto::quobel::PropertyManagers::set_instance(nullptr);
    }

    vanto::properties::Properties* node(const std::string& path)
    {
        return managers.find(vanto::quobel::common_property_manager_id)->create_node(path);
    }

    vanto::quobel::PropertyManagers managers;
};

TEST_F(FacultyParamsTest, MissingListGivesNoFaculty)
{
    FacultyParams& params = FacultyParams::instance();
    EXPECT_TRUE(params.faculty_names().empty());
    EXPECT_EQ(params.skills_count("magician"), 0u);
    // For an unknown faculty even index 0 gives an empty name; only a listed faculty checks the
    // index and throws.
    EXPECT_EQ(params.skill_name("magician", 0), "");
    EXPECT_EQ(params.skill_value("magician", "charm"), 0.0f);
}

TEST_F(FacultyParamsTest, SkillsInListOrderWithOnlyTheirOwnValues)
{
    // The space before the semicolon is deliberate input: the names come back trimmed.
    property_test::add(node("root/common/faculties"), "faculties", "magician ; warrior");
    property_test::add(node("root/common/faculties/magician"), "skills", "charm; intellect");
    property_test::add(node("root/common/faculties/magician/skills/charm"), "value", "3");
    property_test::add(node("root/common/faculties/warrior/skills/health"), "value", "9");

    FacultyParams& params = FacultyParams::instance();
    EXPECT_EQ(params.faculty_names(), (std::vector<std::string>{"magician", "warrior"}));
    ASSERT_EQ(params.skills_count("magician"), 2u);
    EXPECT_EQ(params.skill_name("magician", 0), "charm");
    EXPECT_EQ(params.skill_name("magician", 1), "intellect");
    EXPECT_EQ(params.skill_value("magician", "charm"), 3.0f);
    // Intellect is listed but has no value node, so it reads as 0; health has a value only under
    // the warrior, which must not leak into the magician.
    EXPECT_EQ(params.skill_value("magician", "intellect"), 0.0f);
    EXPECT_EQ(params.skill_value("magician", "health"), 0.0f);
    EXPECT_THROW(params.skill_name("magician", 2), std::out_of_range);
    // A faculty without a skills list has none, whatever values lie below it.
    EXPECT_EQ(params.skills_count("warrior"), 0u);
    EXPECT_EQ(params.skill_value("warrior", "health"), 0.0f);
    // Names are compared exactly.
    EXPECT_EQ(params.skills_count("Magician"), 0u);
}

TEST_F(FacultyParamsTest, FollowsChangesOfTheListsButNotOfAValueAlone)
{
    auto* list = property_test::add(node("root/common/faculties"), "faculties", "magician");
    auto* skills = property_test::add(node("root/common/faculties/magician"), "skills", "charm");
    auto* value = property_test::add(node("root/common/faculties/magician/skills/charm"), "value", "3");
    FacultyParams& params = FacultyParams::instance();

    // Changing the value alone leaves the old 3 in place; the edit of the skills list below
    // triggers the reading that picks up 5.
    value->set_value("5");
    EXPECT_EQ(params.skill_value("magician", "charm"), 3.0f);
    skills->set_value("charm;health");
    EXPECT_EQ(params.skills_count("magician"), 2u);
    EXPECT_EQ(params.skill_value("magician", "charm"), 5.0f);

    // The magician's nodes are still in the tree, but once his name leaves the list his skills are
    // gone too.
    list->set_value("warrior");
    EXPECT_EQ(params.skills_count("magician"), 0u);
    EXPECT_EQ(params.faculty_names(), (std::vector<std::string>{"warrior"}));
}

} // namespace
