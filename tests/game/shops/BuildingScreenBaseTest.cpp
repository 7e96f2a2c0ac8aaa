// The base of the building screens and its host: callbacks that do nothing
// until a host installs them, the host values read from a screen's layout,
// the money action, the whole-price rule, and the main building screen's
// side of the contract (callbacks, message line, exit place, title,
// discount sign, open, leave and close).

#include "game/interface/BuildingContentControls.h"
#include "game/interface/ButtonsBuildingScreenControl.h"

#include "game/shops/ShopFixture.h"
#include "quobel/gui/StringButton.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace shop_test;
using vanto::math::Point2;

// A screen that records what its host tells it.
struct ProbeScreen : ButtonsBuildingScreenControl {
    std::string name = "probe";
    BuildingScreenLayout layout;
    std::vector<std::string> calls;
    // A plain pointer that owns nothing. It stays null until on_open hands over the control that
    // opened the screen.
    vanto::quobel::Control* host = nullptr;

    const std::string& building_name() const override { return name; }
    const Point2<int>& back_anim_pos() const override { return layout.back_anim_pos; }
    float back_anim_speed_k() const override { return layout.back_anim_speed_k; }
    // The layout both decides whether the screen has an exit place of its own and writes it. A
    // false answer leaves pos as the caller passed it.
    bool own_exit_button_pos(Point2<int>& pos) const override { return layout.own_exit(pos); }
    void on_start_leaving() override { calls.push_back("start_leaving"); }
    void on_close() override { calls.push_back("close"); }
    void on_open(vanto::quobel::Control& h) override
    {
        calls.push_back("open");
        host = &h;
    }
};

using BuildingScreenBase = ShopFixture;

// Every request has to be callable on a screen that was never installed in a host, so a screen may
// send one at any moment.
TEST_F(BuildingScreenBase, WithoutAHostTheRequestsDoNothing)
{
    ProbeScreen screen;
    EXPECT_NO_THROW({
        screen.show_message(u"refused");
        screen.close_building();
        screen.show_go_sleep_button();
        screen.show_exit_button(true);
    });
}

TEST_F(BuildingScreenBase, TheHostHearsEachRequest)
{
    ProbeScreen screen;
    host.install(screen);
    screen.show_message(u"refused");
    // The empty text is sent on like any other, not dropped, which is why two messages are
    // recorded and the line ends up blank.
    screen.show_message(u"");
    screen.close_building();
    screen.show_go_sleep_button();
    screen.show_exit_button(false);
    screen.show_exit_button(true);
    EXPECT_EQ(host.messages, (std::vector<std::u16string>{u"refused", u""}));
    EXPECT_EQ(host.line(), u"") << "an empty text clears the line";
    EXPECT_EQ(host.closes, 1);
    EXPECT_EQ(host.go_sleeps, 1);
    EXPECT_EQ(host.exits, (std::vector<bool>{false, true}));
}

TEST_F(BuildingScreenBase, LayoutValuesAndTheirDefaults)
{
    struct Case {
        const char* name;
        // Null leaves the key out of the layout altogether, which is a different input from the
        // written word "false". Both have to give the same answer.
        const char* is_own; // null: missing
        bool answers;
    };
    const std::string node = "root/gui/game_screens/probe";
    for (const Case& c : {Case{"missing", nullptr, false}, Case{"false", "false", false}, Case{"true", "true", true}}) {
        SCOPED_TRACE(c.name);
        // Each case gets a node of its own, since a flag set for one case would otherwise still be
        // in the layout for the next.
        const std::string key = std::string("probe_") + c.name;
        // The position is present in all three cases, so the flag alone decides whether it is
        // used.
        set_layout("root/gui/game_screens/" + key, "own_exit_button_pos", "300; 400");
        if (c.is_own != nullptr)
            set_layout("root/gui/game_screens/" + key, "is_own_exit_button_pos", c.is_own);
        BuildingScreenLayout layout;
        layout.read(key);
        // The values 7 and 8 are neither the default nor the layout's, so finding them afterwards
        // proves that a refusal wrote nothing to pos.
        Point2<int> pos{7, 8};
        EXPECT_EQ(layout.own_exit(pos), c.answers);
        EXPECT_EQ(pos, c.answers ? (Point2<int>{300, 400}) : (Point2<int>{7, 8}));
        EXPECT_FLOAT_EQ(layout.back_anim_speed_k, 1.0f) << "missing speed runs at 1";
        EXPECT_EQ(layout.back_anim_pos, (Point2<int>{0, 0}));
    }
    set_layout(node, "back_anim_pos", "12; 34");
    set_layout(node, "back_anim_speed_k", "0.5");
    BuildingScreenLayout layout;
    layout.read("probe");
    EXPECT_EQ(layout.back_anim_pos, (Point2<int>{12, 34}));
    EXPECT_FLOAT_EQ(layout.back_anim_speed_k, 0.5f);
}

TEST_F(BuildingScreenBase, TheMoneyActionCarriesACopyOfTheNameAndTheAmount)
{
    std::string name = "market";
    const MoneySpentAction action = make_money_spent_action(name, 42.5f);
    // The source string changes after the action is built. An action holding a reference would now
    // read "changed" instead of "market".
    name = "changed";
    EXPECT_EQ(action.id, money_spent_id);
    EXPECT_EQ(action.place, "market");
    EXPECT_FLOAT_EQ(action.amount, 42.5f);
}

TEST_F(BuildingScreenBase, TheSpendStatBuilderNamesTheStat)
{
    const StatParamEffectAction action = make_spend_stat_param_effect("time_units");
    EXPECT_EQ(action.id, spend_stat_param_effect_id);
    EXPECT_EQ(action.stat, "time_units");
}

TEST(WholePrice, CutsTowardZeroAndNeverGoesBelowZeroOrWraps)
{
    struct Case {
        const char* name;
        float price;
        int whole;
    };
    // Converting NaN or a float beyond the int range to int is undefined in C++, so these prices
    // have to be sorted out before the cast. For example, 3e10 is above INT_MAX and is held at
    // INT_MAX, while 12.9 simply loses its fraction and gives 12.
    const Case cases[] = {
        {"NaN", std::numeric_limits<float>::quiet_NaN(), 0},
        {"negative", -5.0f, 0},
        {"huge", 3e10f, INT_MAX},
        {"infinite", std::numeric_limits<float>::infinity(), INT_MAX},
        {"fraction", 12.9f, 12},
        {"whole", 30.0f, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(whole_price(c.price), c.whole);
    }
    const std::uint64_t top = std::numeric_limits<std::uint64_t>::max();
    // Plain unsigned addition would wrap here: top - 1 plus INT_MAX comes round to INT_MAX - 2,
    // turning an enormous total into a payable one.
    EXPECT_EQ(add_price(top - 1, INT_MAX), top) << "sums saturate";
    // A negative price adds nothing, so 10 stays 10 and does not become 7.
    EXPECT_EQ(add_price(10, -3), 10u);
    // The result is held at zero, because 5 - 10 in unsigned arithmetic would be a number close to
    // the maximum.
    EXPECT_EQ(subtract_price(5, 10), 0u);
}

} // namespace
