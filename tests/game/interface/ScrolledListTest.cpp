// The scrolled list base on plain test buttons: the grid (columns, gaps,
// the node of the first position, the step measured before the button
// grew, saturating places), the rebuild that finds the hovered and the
// pressed button again by name, the cursor's routing and the walk answer
// of its boxes.

#include "game/interface/PanelTooltip.h"
#include "game/interface/ScrolledListControl.h"

#include "game/support/SceneFixture.h"
#include "game_framework/gui/ButtonWithSpots.h"
#include "game_framework/screens/MessageBoxControl.h"
#include "game_framework/screens/SpotsPanel.h"
#include "quobel/gui/Skin.h"
#include "quobel/gui/Tooltip.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace scene_test;
using vanto::math::Dimensions2;
using vanto::math::Point2;
namespace gui = vanto::quobel_game::gui;

const std::string kScrolledListLayout = "root/gui/game_screens/plain";

// One button to be made: the step is the space it takes in the grid, the size is what the button
// itself measures. They differ only in the test of grown buttons.
struct Item {
    std::string name;
    Dimensions2<int> step;
    Dimensions2<int> size;
};

// The smallest concrete list: it turns items into bare buttons and lets a test choose where the
// tooltip is asked for and how large it is. Changing items has no effect until the buttons are
// made again.
class PlainList : public ScrolledListControl {
public:
    PlainList(Scene& scene, std::string node) : ScrolledListControl(scene, "plain", std::move(node)) {}
    std::vector<Item> items;
    // Counts the calls that make a tooltip, so a test can tell a tooltip that was kept from one
    // that was made anew.
    int tooltips_made = 0;
    const std::string& building_name() const override { return name_; }

protected:
    void add_buttons() override
    {
        for (const Item& item : items) {
            auto data = std::make_shared<ButtonData>();
            data->name = item.name;
            data->button = std::make_shared<gui::ButtonWithSpots>();
            data->button->set_dimensions(item.size);
            // These buttons have no spots to be hit, so the whole rectangle has to react to the
            // cursor.
            data->button->set_whole_area(true);
            // The step is handed over separately from the button's dimensions, so the base can
            // place the next button by the one and measure the content by the other.
            add_button(std::move(data), item.step);
        }
    }
    std::shared_ptr<vanto::quobel::Tooltip> make_button_tooltip(const ButtonData&) override
    {
        ++tooltips_made;
        gui::SpotsPanel panel;
        std::shared_ptr<vanto::quobel::Tooltip> tooltip = make_panel_tooltip(scene(), panel);
        // A width of zero leaves the tooltip the size of its picture. A positive width forces a
        // known size, which the window edge test needs for its sums.
        if (tooltip && tooltip_size.width > 0)
            tooltip->set_dimensions(tooltip_size);
        return tooltip;
    }
    Point2<int> tooltip_position(const vanto::quobel::Tooltip&) override { return tooltip_at; }

public:
    Point2<int> tooltip_at{7, 9};
    Dimensions2<int> tooltip_size{0, 0};

private:
    std::string name_ = "plain";
};

// Opens a PlainList in a scene and reads back its grid. open() starts the scene itself, so a test
// that opens a second list has to drop the first and call restart() in between.
struct ScrolledList : SceneFixture {
    std::shared_ptr<PlainList> list;

    void TearDown() override
    {
        // The list holds a reference to the scene, so it is released before the base fixture takes
        // the scene down.
        list.reset();
        SceneFixture::TearDown();
    }
    void open(const std::string& node, std::vector<Item> items)
    {
        start();
        list = std::make_shared<PlainList>(*scene, node);
        list->items = std::move(items);
        host.install(*list);
        // The items are filled in after construction, so the buttons have to be built explicitly
        // once the list is installed.
        list->recreate_buttons();
    }
    std::vector<Point2<int>> places() const
    {
        std::vector<Point2<int>> out;
        for (const auto& b : list->buttons())
            out.push_back(b->button->position());
        return out;
    }
    static std::vector<Item> three(int w, int h)
    {
        return {{"a", {w, h}, {w, h}}, {"b", {w, h}, {w, h}}, {"c", {w, h}, {w, h}}};
    }
};

TEST_F(ScrolledList, GridTable)
{
    struct Case {
        const char* name;
        const char* screen_attributes;
        const char* panel_attributes;
        const char* first_node;
        std::vector<Item> items;
        std::vector<Point2<int>> places;
        Dimensions2<int> content;
    };
    // With two columns, gaps of 10 and 5 and a first position of 20, 30, the second button stands
    // at 20 + 100 + 10 = 130 and the third at 30 + 40 + 5 = 75. The content counts the first
    // position on both sides: 20 + 210 + 20 = 250 wide. With the huge gap, 1000 + 2147483000 would
    // pass the range of a 32-bit int, so the place stops at the limit.
    const Case cases[] = {
        {"three columns by default", "", "", "", three(100, 40), {{0, 0}, {100, 0}, {200, 0}}, {300, 40}},
        {"no columns count as one", R"(cols="0" button_offset="10; 5")", "", "", three(100, 40),
         {{0, 0}, {0, 45}, {0, 90}}, {100, 130}},
        {"two columns with gaps from the screen's first position",
         R"(cols="2" button_offset="10; 5" first_position="20; 30")", R"(first_position="1; 1")", "", three(100, 40),
         {{20, 30}, {130, 30}, {20, 75}}, {20 + 210 + 20, 30 + 85 + 30}},
        {"the panel's first position for a list that asks for it",
         R"(cols="2" first_position="20; 30")", R"(first_position="4; 6")", "/panel", three(100, 40),
         {{4, 6}, {104, 6}, {4, 46}}, {4 + 200 + 4, 6 + 80 + 6}},
        {"the step before the button grew; the content holds the grown button", R"(cols="2")", "", "",
         {{"a", {50, 20}, {80, 60}}, {"b", {50, 20}, {80, 60}}}, {{0, 0}, {50, 0}}, {130, 60}},
        {"huge gaps stop at the layout's limit", R"(cols="1" button_offset="2147483000; 2147483000")", "", "",
         three(1000, 1000), {{0, 0}, {0, ScrolledListControl::layout_limit}, {0, ScrolledListControl::layout_limit}},
         {1000, ScrolledListControl::layout_limit}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The layout is written before the list is opened, since the list reads its columns, gaps
        // and first position from there.
        layout_xml(std::string("<gui><game_screens><plain ") + c.screen_attributes + "><panel " + c.panel_attributes +
                   "/></plain></game_screens></gui>");
        open(c.first_node, c.items);
        EXPECT_EQ(places(), c.places);
        EXPECT_EQ(list->content().dimensions(), c.content);
        // The list goes before the scene is restarted, because the next case's open() starts a new
        // one.
        list.reset();
        restart();
    }
}

TEST_F(ScrolledList, TheRebuildFindsTheHoveredAndThePressedButtonsByName)
{
    layout_xml(R"(<gui><game_screens><plain position="0; 0" dimensions="1024; 768" cols="1">
        <panel position="0; 0" dimensions="600; 600"/></plain></game_screens></gui>)");
    // In one column the rows are 40 high: "a" covers 0 to 40, "b" 40 to 80 and "c" 80 to 120. The
    // cursor positions below are chosen from these.
    open("", three(100, 40));
    put_up(list);
    move(50, 60); // on "b"
    ASSERT_NE(list->tooltip_button(), nullptr);
    EXPECT_EQ(list->tooltip_button()->name, "b");
    ASSERT_EQ(attached.size(), 1u);
    EXPECT_EQ(list->shown_tooltip()->position(), (Point2<int>{7, 9}));
    const auto* tooltip = list->shown_tooltip().get();

    // Marking the buttons dirty only requests a rebuild. The old buttons stay usable until the
    // next update, which then carries the hovered name and its tooltip over to the new ones.
    list->set_buttons_dirty();
    EXPECT_EQ(list->buttons().size(), 3u) << "nothing is rebuilt before the update";
    list->on_update(0.01f);
    EXPECT_FALSE(list->buttons_dirty());
    ASSERT_NE(list->tooltip_button(), nullptr);
    EXPECT_EQ(list->tooltip_button(), list->buttons()[1].get()) << "the new button of the name";
    EXPECT_EQ(list->shown_tooltip().get(), tooltip) << "the tooltip stays";
    move(52, 62);
    EXPECT_EQ(list->tooltips_made, 1) << "the same button keeps its tooltip";

    router->on_input_message(0x0201, 1, window_messages::at(52, 62));
    ASSERT_NE(list->pressed_button(), nullptr);
    EXPECT_EQ(list->shown_tooltip(), nullptr) << "a press hides the tooltip";
    // The rebuild happens while the button is held, so the press must move to the new object of
    // the same name; the old button no longer belongs to the list.
    list->recreate_buttons();
    ASSERT_NE(list->pressed_button(), nullptr);
    EXPECT_EQ(list->pressed_button(), list->buttons()[1].get());
    move(52, 200); // off the pressed button: it is forgotten, no tooltip yet
    EXPECT_EQ(list->pressed_button(), nullptr);
    EXPECT_EQ(list->shown_tooltip(), nullptr);
    router->on_input_message(0x0202, 0, window_messages::at(52, 200));

    move(50, 20); // on "a"
    ASSERT_NE(list->tooltip_button(), nullptr);
    // After the rebuild "b" stands in the first row under the unmoved cursor, yet it does not
    // inherit the tooltip: the hovered button is found again by name, not by place.
    list->items.erase(list->items.begin());
    list->recreate_buttons();
    EXPECT_EQ(list->tooltip_button(), nullptr) << "its button is gone";
    EXPECT_EQ(list->shown_tooltip(), nullptr);
}

TEST_F(ScrolledList, ATooltipAskedForNearTheWindowsEdgeStandsWholeInsideIt)
{
    const Dimensions2<int> window = vanto::quobel::Skin::layout_size();
    struct Case {
        const char* name;
        Point2<int> asked;
        bool moved_left;
        bool moved_up;
    };
    // The tooltip is 240 by 90. Asked for 3 pixels left of the right edge, it would reach 237
    // pixels past it and has to move left; the bottom case does the same upwards. The negative
    // place has to come back to zero or more, which the lower bounds check.
    const Case cases[] = {
        {"inside: where asked", {7, 9}, false, false},
        {"past the right edge", {window.width - 3, 9}, true, false},
        {"past the bottom", {7, window.height - 3}, false, true},
        {"left of and above the window", {-50, -60}, false, false},
    };
    layout_xml(R"(<gui><game_screens><plain position="0; 0" dimensions="1024; 768" cols="1">
        <panel position="0; 0" dimensions="600; 600"/></plain></game_screens></gui>)");
    open("", three(100, 40));
    put_up(list);
    list->tooltip_size = {240, 90};
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list->tooltip_at = c.asked;
        // Another button each time, so that its tooltip is made anew.
        row = 1 - row;
        // The row alternates between 1 and 0, so the cursor goes to y 60 on "b" and then to y 20
        // on "a". Staying on one button would keep the old tooltip at its old place.
        move(50, 20 + 40 * row);
        ASSERT_NE(list->shown_tooltip(), nullptr);
        const Point2<int> at = list->shown_tooltip()->position();
        const Dimensions2<int> size = list->shown_tooltip()->dimensions();
        ASSERT_EQ(size, (Dimensions2<int>{240, 90}));
        EXPECT_GE(at.x, 0);
        EXPECT_GE(at.y, 0);
        EXPECT_LE(at.x + size.width, window.width);
        EXPECT_LE(at.y + size.height, window.height);
        // An axis that already fits has to keep the asked coordinate exactly; the bounds above
        // would also accept a tooltip moved without need.
        if (!c.moved_left && c.asked.x >= 0) {
            EXPECT_EQ(at.x, c.asked.x);
        }
        if (!c.moved_up && c.asked.y >= 0) {
            EXPECT_EQ(at.y, c.asked.y);
        }
    }
}

TEST_F(ScrolledList, AnEventAnotherControlHandledHidesTheTooltip)
{
    layout_xml(R"(<gui><game_screens><plain position="0; 0" dimensions="1024; 768" cols="1">
        <panel position="0; 0" dimensions="600; 600"/></plain></game_screens></gui>)");
    open("", three(100, 40));
    put_up(list);
    move(50, 20);
    ASSERT_NE(list->shown_tooltip(), nullptr);
    // A control that accepts and handles whatever event it gets. Put up after the list and
    // covering the whole screen, it takes the move before the list can answer it.
    struct Taker : vanto::quobel::Control {
        vanto::quobel::AcceptResult accepts(const vanto::quobel::events::Event&) override { return true; }
        vanto::quobel::HandleResult handle(const vanto::quobel::events::Event&) override { return true; }
    } taker;
    taker.set_position({0, 0});
    taker.set_dimensions({1024, 768});
    put_up(taker);
    move(51, 21);
    EXPECT_EQ(list->shown_tooltip(), nullptr);
    EXPECT_EQ(list->tooltip_button(), nullptr);
    // The taker is a local object, so it is taken down before the test ends, which also lets the
    // next move reach the list again.
    take_down(taker);
    move(500, 500); // on the screen, off the buttons: the list answers it
    EXPECT_EQ(list->shown_tooltip(), nullptr);
}

TEST_F(ScrolledList, ABoxAnsweredYesWalksOnlyWithATarget)
{
    struct Case {
        const char* target;
        const char* answer;
        std::vector<std::string> scripts;
    };
    // Only "yes" together with a target runs scripts, and the screen is closed before the hero is
    // sent off. A "no", or a "yes" without a target, runs none.
    const Case cases[] = {
        {"market", "yes",
         {"close_screen action_delay=-1.00", "move_hero_to_building action_delay=-1.00 building_name=market "
                                             "call_on_arrive=true instantly=false"}},
        {"market", "no", {}},
        {"", "yes", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.target) + " " + c.answer);
        open("", {});
        // The box is asked for twice and then answered once. After that no dialog and no walk
        // target may be left, so the first request must not linger behind the second.
        list->show_requirement_box("cant_continue", "yes; no", u"Go?", c.target);
        list->show_requirement_box("cant_continue", "yes; no", u"Go?", c.target);
        ASSERT_NE(list->requirement_dialog(), nullptr);
        EXPECT_EQ(attached.size(), 2u) << "each box goes on layer 2";
        list->requirement_dialog()->on_button(c.answer);
        // The scripts are checked after an update has followed the answer, not straight after the
        // button.
        list->on_update(0.01f);
        EXPECT_EQ(scene->scripts, c.scripts);
        EXPECT_EQ(list->requirement_dialog(), nullptr);
        EXPECT_EQ(list->walk_target(), "");
        list.reset();
        restart();
    }
}

} // namespace

// A long list shows only the plates within the panel's own size of its
// view: the others are hidden until a scroll brings them near, a rebuild
// shows its new plates by the same rule, and a panel without an area hides
// none.
TEST_F(ScrolledList, PlatesFarFromThePanelAreHiddenUntilScrolledNear)
{
    std::vector<Item> items;
    for (int i = 0; i < 30; ++i)
        items.push_back({"p" + std::to_string(i), {100, 40}, {100, 40}});
    const auto shown = [this] {
        std::vector<int> out;
        for (std::size_t i = 0; i < list->buttons().size(); ++i)
            if (list->buttons()[i]->button->visible())
                out.push_back(static_cast<int>(i));
        return out;
    };
    layout_xml(R"(<gui><game_screens><plain position="0; 0" dimensions="1024; 768" cols="1">
        <panel position="10; 10" dimensions="200; 100"/></plain></game_screens></gui>)");
    open("", items);
    // The view is 100 high and is widened by its own height on both sides, from -100 to 200. Plate
    // 4 ends at 200 and is shown; plate 5 starts there and is not.
    EXPECT_EQ(shown(), (std::vector<int>{0, 1, 2, 3, 4}));
    list->set_scroll_position({0, -400});
    // Scrolled by 400, the widened view runs from 300 to 600. Plate 7, from 280 to 320, still
    // reaches into it, and plate 14 ends exactly at 600.
    EXPECT_EQ(shown(), (std::vector<int>{7, 8, 9, 10, 11, 12, 13, 14}));
    list->recreate_buttons();
    EXPECT_EQ(shown(), (std::vector<int>{7, 8, 9, 10, 11, 12, 13, 14})) << "new plates, the same scroll";
    list->set_scroll_position({0, -1200});
    // The widened view is now 1100 to 1400, and plate 27 covers 1080 to 1120. The scroll is taken
    // as given: held at -1100, the last full view, it would show plates 25 and 26 as well.
    EXPECT_EQ(shown(), (std::vector<int>{27, 28, 29}));
    list.reset();
    restart();

    layout_xml(R"(<gui><game_screens><plain cols="1"><panel dimensions="0; 0"/></plain></game_screens></gui>)");
    open("", items);
    EXPECT_EQ(shown().size(), items.size());
}
