// The table of design-mode pickers: a kind gives what its maker makes from
// what the rule tells it, a kind nobody registered gives nothing and stores
// nothing, a group key and its item key get the pickers of their two kinds
// over the holder's node, and the way-point editor has a maker of its own.

#include "game/base/DesignPickers.h"

#include "game/design/ValueSelecters.h"
#include "game/ways/SubjectWays.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace vanto::quobel_game::vor_lane;
using vanto::properties::make_selecter_from_text;
using vanto::properties::property_value_selecters;
using vanto::quobel::PropertyManagers;

namespace {

// What the test makers were told, in order.
std::vector<PickerArgs>& told()
{
    // The list outlives each test, so the fixture has to empty it before a test counts its
    // entries.
    static std::vector<PickerArgs> args;
    return args;
}

// Notes the arguments, then returns a real picker, so a test can tell from the list whether the
// maker ran and from the result whether a picker came back.
SelecterRef telling_maker(const PickerArgs& args)
{
    told().push_back(args);
    return make_selecter_from_text("a; b", args.first_flag, args.second_flag, false);
}

// Holds the points weakly, as the maker's signature hands them over, so an editor does not keep
// them alive and points() gives null once their owner is gone.
class TestWaysEditor : public WaysEditorControl {
public:
    explicit TestWaysEditor(std::weak_ptr<SubjectPointsHolder> held) : held_(std::move(held)) {}
    std::shared_ptr<SubjectPointsHolder> points() const override { return held_.lock(); }
    void set_offset(const vanto::math::Point2<int>& offset) override { offset_ = offset; }
    const vanto::math::Point2<int>& offset() const override { return offset_; }

private:
    std::weak_ptr<SubjectPointsHolder> held_;
    vanto::math::Point2<int> offset_{0, 0};
};

// Installs a property manager set for one test and puts back the state that outlives it: the table
// of makers, the store of selecters and the global manager pointer.
struct DesignPickersTable : ::testing::Test {
    PropertyManagers map;

    DesignPickersTable()
    {
        PropertyManagers::set_instance(&map);
        map.disable_saving();
        map.add("main", "");
        told().clear();
    }
    ~DesignPickersTable() override
    {
        // Registering null removes a kind. Both kinds are removed whichever of them the test had
        // registered, so no test maker stays in the table.
        for (const char* kind : {"test_groups", "test_items"})
            register_picker_maker(kind, nullptr);
        // The game's own makers again, as every other test finds them.
        install_design_pickers();
        // The tests expect to begin outside design mode, so a store made by one of them must not
        // reach the next.
        vanto::properties::clear_property_value_selecters();
        PropertyManagers::set_instance(nullptr);
    }
};

} // namespace

TEST_F(DesignPickersTable, AKindGivesItsMakersPickerUntilItsMakerIsReplacedOrRemoved)
{
    register_picker_maker("test_items", telling_maker);
    // The braces fill node path, group property, manager id and the two flags in that order. The
    // flags differ so that swapping them would show.
    const SelecterRef made = make_picker("test_items", {"root/task", "group", "main", true, false});
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(told().size(), 1u);
    EXPECT_EQ(told()[0].node_path, "root/task");
    EXPECT_EQ(told()[0].group_property, "group");
    EXPECT_EQ(told()[0].manager_id, "main");
    EXPECT_TRUE(told()[0].first_flag);
    EXPECT_FALSE(told()[0].second_flag);

    register_picker_maker("test_items", [](const PickerArgs&) -> SelecterRef {
        return make_selecter_from_text("c", false, false, false);
    });
    EXPECT_NE(make_picker("test_items"), nullptr);
    // The count is still the one from the first call, so the replaced maker was not run alongside
    // the new one.
    EXPECT_EQ(told().size(), 1u) << "the later maker replaced the first";

    register_picker_maker("test_items", nullptr);
    EXPECT_EQ(make_picker("test_items"), nullptr);
    // An unknown kind gives null whatever arguments come with it, so callers have to be ready for
    // an empty picker.
    EXPECT_EQ(make_picker("no_such_kind", PickerArgs::of_group("duel")), nullptr);
}

TEST_F(DesignPickersTable, AKindNobodyRegisteredStoresNothingAndNothingIsStoredOutsideDesignMode)
{
    register_picker_maker("test_items", telling_maker);
    // The picker is made here, since make_picker works outside design mode too; it is
    // register_selecter that drops it when there is no store.
    register_selecter("root/task", "name", make_picker("test_items"));
    EXPECT_FALSE(design_selecters_on());
    EXPECT_EQ(property_value_selecters(), nullptr);

    // Making the store is what turns design mode on: before this call the store is null, and after
    // it design_selecters_on() is true.
    vanto::properties::make_property_value_selecters();
    ASSERT_TRUE(design_selecters_on());
    const SelecterRef kept = make_picker("test_items");
    register_selecter("root/task", "name", kept);
    // Passing an empty picker is not a way to unregister: the one already stored for the key
    // stays.
    register_selecter("root/task", "name", make_picker("no_such_kind"));
    EXPECT_EQ(property_value_selecters()->find("root/task", "name"), kept) << "nothing made, nothing replaced";
    register_selecter("root/task", "other", make_picker("no_such_kind"));
    EXPECT_EQ(property_value_selecters()->find("root/task", "other"), nullptr);
}

TEST_F(DesignPickersTable, GroupAndItemKeysGetTheirKindsOverTheHoldersNode)
{
    register_picker_maker("test_groups", telling_maker);
    register_picker_maker("test_items", telling_maker);
    vanto::quobel::QuobelPropertyHolder holder("root/scenes/main/tasks/buy", "main");

    // The list staying empty shows more than an empty store would: the makers are not even called,
    // so nothing is built only to be thrown away.
    register_group_selecters(&holder, "pet_group", "pet_name", "test_groups", "test_items", true, false);
    EXPECT_TRUE(told().empty()) << "outside design mode no picker is made";

    vanto::properties::make_property_value_selecters();
    register_group_selecters(nullptr, "pet_group", "pet_name", "test_groups", "test_items");
    EXPECT_TRUE(told().empty()) << "without a holder";

    register_group_selecters(&holder, "pet_group", "pet_name", "test_groups", "test_items", true, false);
    // One call runs two makers, the groups' first and the items' second, and the checks by index
    // depend on that order.
    ASSERT_EQ(told().size(), 2u);
    EXPECT_EQ(told()[0].node_path, "") << "the groups need nothing of the node";
    EXPECT_EQ(told()[1].node_path, holder.name());
    // The item picker is told the name of the group key, not a group's value, along with the node
    // and manager where that key is found.
    EXPECT_EQ(told()[1].group_property, "pet_group");
    EXPECT_EQ(told()[1].manager_id, "main");
    EXPECT_TRUE(told()[1].first_flag);
    EXPECT_FALSE(told()[1].second_flag);
    EXPECT_NE(property_value_selecters()->find(holder.name(), "pet_group"), nullptr);
    EXPECT_NE(property_value_selecters()->find(holder.name(), "pet_name"), nullptr);

    // With both kinds unknown the call goes through and leaves the two keys without pickers.
    register_group_selecters(&holder, "food_group", "food_name", "no_such_kind", "no_such_kind");
    EXPECT_EQ(property_value_selecters()->find(holder.name(), "food_group"), nullptr);
    EXPECT_EQ(property_value_selecters()->find(holder.name(), "food_name"), nullptr);
}

TEST_F(DesignPickersTable, TheWayEditorIsMadeByItsMakerOverThePointsAndIsNothingWithoutOne)
{
    // The test owns the points for its whole length, so the editor's weak reference can still be
    // locked when points() is compared.
    const auto points = std::make_shared<SubjectPointsHolder>("root/scenes/main/subject_points", "main");
    register_ways_editor_maker([](std::weak_ptr<SubjectPointsHolder> held) -> std::shared_ptr<WaysEditorControl> {
        return std::make_shared<TestWaysEditor>(std::move(held));
    });
    const std::shared_ptr<WaysEditorControl> editor = make_ways_editor(points);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->points(), points);

    // Null removes the maker, after which make_ways_editor gives null even for valid points. This
    // also keeps the test's maker from outliving the test.
    register_ways_editor_maker(nullptr);
    EXPECT_EQ(make_ways_editor(points), nullptr);
}
