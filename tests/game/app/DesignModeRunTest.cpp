// The sample town in design mode: once it runs, the keys that name something
// of the game offer their pick lists and map pickers to the property window.

#include "RunGameHarness.h"

#include "game/catalogues/SpellsSceneObject.h"
#include "game/design/MapPickers.h"
#include "game/design/ValueSelecters.h"
#include "game/scene/Scene.h"
#include "quobel/PropertyWnd.h"
#include "quobel/QuobelPropertyHolder.h"
#include "vanto/properties/Properties.h"
#include "vanto/properties/PropertyValueSelecter.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using namespace run_game_test;

namespace {

// The sample game with its configuration replaced by one that turns design mode on.
struct DesignMode : RunGameHarness {
    void SetUp() override
    {
        RunGameHarness::SetUp();
        install_game();
        // Written after install_game so that this text is what the run reads. The stream is a
        // temporary, closed at the end of the statement, so the file is complete before the game
        // starts.
        std::ofstream(install / "config" / "config.cfg.xml")
            << "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<root>\n"
               "  <app dt=\"0.01\" dt_fixed=\"true\" mouse_hover_time=\"-1\" save_window_pos=\"false\"/>\n"
               "  <debug show_logo=\"false\" design_mode=\"true\" pause_on_lost_focus=\"false\"/>\n</root>\n";
    }
};

// Tells check which selecter class the property window must get for a key.
enum class Kind { List, Buildings, Points };

// One expected answer of the property window: the node's path, the key in it and the kind of
// selecter offered there.
struct Registration {
    std::string node;
    std::string key;
    Kind kind;
    // For lists: the first value the window would see (empty: any).
    std::string first;
};

// Returns an empty string when the selecter fits and otherwise a sentence naming the node and key,
// so a failed EXPECT_EQ against "" prints what is wrong.
std::string check(const Registration& r)
{
    // A fresh window object with nothing set on it, so what it finds was registered by the running
    // game.
    vanto::quobel::PropertyWndCallback window;
    vanto::properties::PropertyValueSelecter* found = window.value_selecter(r.node, r.key);
    if (found == nullptr)
        return "nothing for " + r.node + " " + r.key;
    // Both picker kinds are settled by their cast and return here; only lists go on to the check
    // of their first value.
    switch (r.kind) {
    case Kind::Buildings:
        return dynamic_cast<vl::SelectBuildingPropertyValueSelecter*>(found) ? "" : r.node + " " + r.key + " is no building picker";
    case Kind::Points:
        return dynamic_cast<vl::SelectSubjectPointPrortyValueSelecter*>(found) ? ""
                                                                             : r.node + " " + r.key + " is no way-point picker";
    case Kind::List:
        break;
    }
    auto* list = dynamic_cast<vanto::properties::StringListPropertyValueSelecter*>(found);
    if (list == nullptr)
        return r.node + " " + r.key + " is no list";
    // The count is tested before item(0) is read. With an empty `first` even an empty list passes,
    // as for the vehicle key.
    if (!r.first.empty() && (list->count() == 0 || list->item(0) != r.first))
        return r.node + " " + r.key + " does not begin with " + r.first;
    return "";
}

} // namespace

TEST_F(DesignMode, TheRunningTownOffersItsPickListsAndMapPickers)
{
    const std::string s = "root/scenes/main/";
    // Together the rows cover keys on objects, scene parameters, jobs, shops, courses, tasks,
    // duels and spells. A first value such as "time_units" pins down which list was attached, not
    // merely that there is one.
    const std::vector<Registration> expected = {
        {s + "objects/taverna", "screen_name", Kind::List, "jobs"},
        {s + "objects/taverna", "subject_point", Kind::Points, ""},
        {s + "objects/beggar", "subject_point", Kind::Points, ""},
        {s + "objects/taverna/on_click_actions", "actions", Kind::List, "move_hero_to_building"},
        {s + "params", "hero_point", Kind::Points, ""},
        {s + "params", "hero_home", Kind::Buildings, ""},
        {s + "params", "vehicle_group", Kind::List, "vehicles"},
        {s + "params", "vehicle", Kind::List, ""},
        {s + "jobs/clerk", "building", Kind::Buildings, ""},
        {s + "discounts/taverna_sale", "place", Kind::Buildings, ""},
        {s + "discounts/taverna_sale", "free_food", Kind::List, "pie"},
        {s + "super_market/lavka_chudes/mana_potion", "furnitures", Kind::List, "divan_1"},
        {s + "skill_courses/colledge/history", "used_skill", Kind::List, "time_units"},
        {s + "skill_courses/colledge/history/improved_skills", "skills", Kind::List, "time_units"},
        {s + "goods/market/lucky_coin/improved_skills", "skills", Kind::List, "time_units"},
        {s + "performances/theatre/comedy", "skill_name", Kind::List, "time_units"},
        {s + "performances/theatre/comedy", "spell_group", Kind::List, "global"},
        {s + "tasks/set_1/tasks", "tasks", Kind::List, "get_job"},
        {s + "duel_opponents/casual/regular/mira", "strategy", Kind::List, "fire_ball"},
        {s + "opponents/oleg", "character_set", Kind::List, "boy_set"},
        {s + "spells/duel/fire_ball/battle", "spells", Kind::List, "attack"},
        {s + "objects/fountain/on_click_actions/enable_skill_course", "group_name", Kind::List, "colledge"},
        {s + "objects/fountain/on_click_actions/enable_skill_course", "name", Kind::List, "history"},
    };
    RunSettings settings;
    settings.close_after_town_frames = 0;
    bool checked = false;
    settings.hook = [&](const vl::GameRunView& view, const FrameView& seen) {
        (void)view;
        // The selecters are looked up on the first running frame only, when the town's nodes have
        // been loaded.
        if (!seen.running || checked)
            return;
        // Set before the checks: a failed ASSERT returns from this lambda, and the next frame must
        // not repeat them all.
        checked = true;
        ASSERT_NE(vanto::properties::property_value_selecters(), nullptr) << "design mode makes the registry";
        for (const Registration& r : expected)
            EXPECT_EQ(check(r), "");
        // The duel spells' battle nodes are bound: each lists its kinds.
        const std::shared_ptr<vl::Scene> town = vl::design_scene();
        ASSERT_NE(town, nullptr);
        const vl::SpellDataProp* fire_ball = town->spells()->find_spell("duel", "fire_ball");
        ASSERT_NE(fire_ball, nullptr);
        EXPECT_NE(fire_ball->battle_holder, nullptr);
        EXPECT_EQ(fire_ball->duel_spells.size(), 1u);
        // An edit of the list rebuilds them; an unknown kind adds nothing.
        if (fire_ball->battle_holder != nullptr) {
            vanto::properties::Property* list = fire_ball->battle_holder->properties()->find("spells");
            ASSERT_NE(list, nullptr);
            // Three names split at the semicolons; "heal" and "attack" are known and "bogus" is
            // dropped, which leaves two duel spells.
            list->set_value("heal; bogus; attack");
            EXPECT_EQ(fire_ball->duel_spells.size(), 2u);
            // Puts the single spell back, so the town goes on with the one entry it had before the
            // edit.
            list->set_value("attack");
        }
        // The "home" spell is in the "global" group, so no battle node is bound to it.
        EXPECT_EQ(town->spells()->find_spell("global", "home")->battle_holder, nullptr) << "only the duel group";
        platform::headless::InjectClose();
    };
    // The new variable hides the harness's run from its own initialiser on, hence the this->.
    const RunResult run = this->run(settings);
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(checked) << "the town never ran";
    // Each offer of the sample gives one benefit at most, so the designer's
    // start is not held up by a warning box (nor by any other box).
    std::vector<std::u16string> boxes;
    // Caption and text are gathered so that comparing with an empty list shows which box came up,
    // not just how many.
    for (const platform::MessageBoxRequest& box : run.message_boxes)
        boxes.push_back(box.caption + u": " + box.text);
    EXPECT_EQ(boxes, std::vector<std::u16string>{});
}
