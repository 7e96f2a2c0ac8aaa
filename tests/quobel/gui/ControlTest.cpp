// Controls: geometry and state patterns, the framework's notifications, the
// tree and its destruction, drawing outside the frame, screen membership
// and the layout binding through the control holders.

#include "quobel/ControlPropertyHolder.h"
#include "quobel/QuobelTestSupport.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelVisualHoldersManager.h"
#include "quobel/gui/Control.h"

#include "framework/app/KivoAppBase.h"
#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/WidgetManager.h"
#include "framework/widgets/WidgetTestSupport.h"
#include "platform/Backend.h"
#include "vanto/properties/Properties.h"
#include "vanto/properties/Property.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace vanto::quobel;
using vanto::VitalityPtr;
using vanto::math::Dimensions2;
using vanto::math::Point2;
using Log = std::vector<std::string>;

namespace {

// Logs its notifications; its corrections are set by the test.
class Probe : public Control {
public:
    explicit Probe(Log* log, std::string tag = "p") : log_(log), tag_(std::move(tag)) {}
    // While the base constructor runs, virtual calls reach Control's own hooks, not these
    // overrides, and log_ is not set yet. So what the layout binding does during construction
    // leaves no line in the log.
    Probe(Log* log, Control* parent, const std::string& name, const std::string& manager_id)
        : Control(parent, name, manager_id), log_(log)
    {
    }
    Probe(Log* log, const std::string& name, const std::string& manager_id) : Control(name, manager_id), log_(log) {}

    // Left empty, a fix changes nothing; the correction is still logged, which shows whether the
    // control asked for one.
    std::function<void(Point2<int>&)> position_fix;
    std::function<void(Dimensions2<int>&)> dimensions_fix;
    bool editable = false;

    bool visual_editable() override { return editable; }
    void on_update(float dt) override { add("update " + std::to_string(dt)); }
    void on_draw(Kivo::Graphics& g) override
    {
        // The translation is the offset at which the control draws, so the line shows where a draw
        // ended up, with the offsets of its parents included.
        add("draw at " + std::to_string(int(g.transX)) + "," + std::to_string(int(g.transY)));
    }
    void on_child_attached() override { add("child attached"); }
    void on_attached() override { add("attached"); }
    void correct_position(Point2<int>& p) override
    {
        add("correct position");
        if (position_fix)
            position_fix(p);
    }
    void on_position_changed() override
    {
        add("position " + std::to_string(position().x) + "," + std::to_string(position().y));
    }
    void correct_dimensions(Dimensions2<int>& d) override
    {
        add("correct dimensions");
        if (dimensions_fix)
            dimensions_fix(d);
    }
    void on_dimensions_changed() override
    {
        add("dimensions " + std::to_string(dimensions().width) + "x" + std::to_string(dimensions().height));
    }
    void on_visibility_changed() override { add("visibility"); }
    void on_enabled_changed() override { add("enabled"); }
    void on_cursor_moved(int x, int y) override { add("moved " + xy(x, y)); }
    void on_cursor_entered() override { add("entered"); }
    void on_cursor_left() override { add("left"); }
    void on_select_press(int x, int y) override { add("select press " + xy(x, y)); }
    void on_select_release(int x, int y) override { add("select release " + xy(x, y)); }
    void on_select_double_press(int x, int y) override { add("select double " + xy(x, y)); }
    void on_context_press(int x, int y) override { add("context press " + xy(x, y)); }
    void on_context_release(int x, int y) override { add("context release " + xy(x, y)); }
    void on_context_double_press(int x, int y) override { add("context double " + xy(x, y)); }

    // Resizes the widget directly, past set_position() and set_dimensions(), so a probe can be put
    // in place without correction or position lines in the log.
    void place(int x, int y, int w, int h)
    {
        impl()->Resize(x, y, w, h);
    }

private:
    static std::string xy(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
    void add(const std::string& line) { log_->push_back(tag_ + ": " + line); }
    Log* log_;
    std::string tag_ = "p";
};

struct Managers : ::testing::Test {
    quobel_test::PublishedStores stores{"custom"};
    PropertyManagers& map = stores.map;
    // Controls read their node while they are built, so a test stores the values before making the
    // control.
    void set(const std::string& manager, const std::string& node, const std::string& name, const std::string& value)
    {
        stores.set(manager, node, name, value);
    }
    std::string value(const std::string& manager, const std::string& node, const std::string& name)
    {
        return stores.value(manager, node, name);
    }
};

struct Controls : ::testing::Test {
    Log log;
};

} // namespace

TEST_F(Controls, GeometryChangesPassTheCorrectionAndNotifyOnlyRealChanges)
{
    struct Case {
        const char* what;
        Point2<int> request;
        std::function<void(Point2<int>&)> fix;
        Log expected;
    };
    // A request is compared with the current point, corrected, compared again, and then applied
    // and reported. Asking for (10, 20) stops at the first comparison. (30, 40) corrected to (10,
    // 20) stops at the second and logs just the correction. Corrected to (31, 40) it still differs
    // and is reported at the corrected place.
    const Case cases[] = {
        {"the current point", {10, 20}, {}, {}},
        {"corrected back", {30, 40}, [](Point2<int>& p) { p = {10, 20}; }, {"p: correct position"}},
        {"corrected elsewhere", {30, 40}, [](Point2<int>& p) { p.x += 1; },
         {"p: correct position", "p: position 31,40"}},
        {"plain", {-5, 7}, {}, {"p: correct position", "p: position -5,7"}},
    };
    for (const Case& c : cases) {
        Probe probe(&log);
        probe.place(10, 20, 3, 4);
        probe.position_fix = c.fix;
        log.clear();
        probe.set_position(c.request);
        EXPECT_EQ(log, c.expected) << c.what;
        EXPECT_EQ(probe.dimensions(), (Dimensions2<int>(3, 4))) << c.what;
    }

    Probe probe(&log);
    probe.place(10, 20, 3, 4);
    log.clear();
    // The three calls give no line, a correction alone, and a correction with a change: (8, 9)
    // becomes 8 x 1 because the last fix sets only the height.
    probe.set_dimensions({3, 4});
    probe.dimensions_fix = [](Dimensions2<int>& d) { d = {3, 4}; };
    probe.set_dimensions({8, 9});
    probe.dimensions_fix = [](Dimensions2<int>& d) { d.height = 1; };
    probe.set_dimensions({8, 9});
    EXPECT_EQ(log, (Log{"p: correct dimensions", "p: correct dimensions", "p: dimensions 8x1"}));
    EXPECT_EQ(probe.position(), (Point2<int>(10, 20))) << "resizing keeps the place";
}

TEST_F(Controls, VisibilityAndEnabledNotifyOnlyOnChange)
{
    Probe probe(&log);
    probe.set_visible(true);
    probe.set_enabled(true);
    EXPECT_TRUE(log.empty());
    probe.hide();
    probe.hide();
    probe.disable();
    probe.disable();
    EXPECT_EQ(log, (Log{"p: visibility", "p: enabled"}));
    EXPECT_FALSE(probe.visible());
    EXPECT_FALSE(probe.enabled());
    EXPECT_TRUE(probe.impl()->mDisabled);
    probe.set_hand_cursor(true);
    EXPECT_TRUE(probe.impl()->mDoFinger);
    probe.clear_hand_cursor();
    EXPECT_FALSE(probe.impl()->mDoFinger);
}

TEST_F(Controls, MouseNotificationsByButtonAndClickCount)
{
    struct Case {
        bool down;
        int button, count;
        const char* expected; // empty: ignored
    };
    // Button 0 is select and button 1 is context; button 2 is ignored. A press may be single or
    // double, a triple one is ignored, and a release is reported only with a count of 1.
    const Case cases[] = {
        {true, 0, 1, "select press 3,4"},   {true, 0, 2, "select double 3,4"},
        {true, 1, 1, "context press 3,4"},  {true, 1, 2, "context double 3,4"},
        {true, 2, 1, ""},                   {true, 0, 3, ""},
        {false, 0, 1, "select release 3,4"}, {false, 1, 1, "context release 3,4"},
        {false, 0, 2, ""},                  {false, 2, 1, ""},
    };
    Probe probe(&log);
    for (const Case& c : cases) {
        log.clear();
        if (c.down)
            probe.impl()->OnMouseDown(3, 4, c.button, c.count);
        else
            probe.impl()->OnMouseUp(3, 4, c.button, c.count);
        EXPECT_EQ(log, *c.expected ? Log{std::string("p: ") + c.expected} : Log{})
            << (c.down ? "down " : "up ") << c.button << " x" << c.count;
    }
}

TEST_F(Controls, TheWidgetManagerReachesTheControlsThroughTheirWidgets)
{
    Kivo::test::FakeWidgetApp app;
    Kivo::WidgetManager manager(&app);
    // Declared after the manager, so it is destroyed first, while the manager it takes its widget
    // out of still exists.
    Probe probe(&log);
    probe.place(100, 100, 50, 50);
    manager.AddWidget(probe.impl());
    manager.MouseMove(110, 120);
    manager.MouseMove(111, 120);
    manager.MouseDown(111, 120, 1);
    manager.MouseUp(111, 120, 1);
    manager.MouseMove(10, 10);
    // Points arrive relative to the control: (110, 120) less its place at (100, 100) gives (10,
    // 20). The first move both enters and moves, while the move to (10, 10) only leaves.
    EXPECT_EQ(log, (Log{"p: entered", "p: moved 10,20", "p: moved 11,20", "p: select press 11,20",
                        "p: select release 11,20", "p: left"}));
}

TEST_F(Controls, UpdatesRunWithTheFrameLengthOnlyWhileEnabled)
{
    // The app lives in a block of its own: it is made after the backend has started and is gone
    // before StopBackend() runs.
    ASSERT_TRUE(platform::StartBackend("headless"));
    {
        Kivo::KivoAppBase app;
        // 20 milliseconds, which reach on_update() as 0.02 seconds. The expected text goes through
        // std::to_string just like the logged one.
        app.frameTime = 20;
        Probe probe(&log);
        app.widgetManager->AddWidget(probe.impl());
        app.widgetManager->UpdateFrame();
        EXPECT_EQ(log, (Log{"p: update " + std::to_string(0.02f)}));
        probe.disable();
        log.clear();
        app.widgetManager->UpdateFrame();
        EXPECT_TRUE(log.empty()) << "a disabled control is not updated";
    }
    platform::StopBackend();
}

TEST_F(Controls, ChildrenJoinInFrontAndMoveBetweenParents)
{
    Probe first(&log, "first");
    Probe second(&log, "second");
    Probe a(&log, "a");
    Probe b(&log, "b");
    first.add_child(&a);
    first.add_child(&b);
    // The parent's hook runs before the child's. Each child is appended to the widget list, so b
    // comes after a.
    EXPECT_EQ(log, (Log{"first: child attached", "a: attached", "first: child attached", "b: attached"}));
    EXPECT_EQ(first.impl()->mWidgets, (Kivo::WidgetContainer::WidgetList{a.impl(), b.impl()}));
    EXPECT_EQ(b.parent(), &first);

    // The child leaves its old parent without a detach() by the caller; otherwise its widget would
    // stand in two lists.
    second.add_child(&a);
    EXPECT_EQ(first.impl()->mWidgets, (Kivo::WidgetContainer::WidgetList{b.impl()}));
    EXPECT_EQ(a.parent(), &second);
    EXPECT_EQ(a.impl()->mParent, second.impl());

    a.detach();
    EXPECT_EQ(a.parent(), nullptr);
    EXPECT_TRUE(second.impl()->mWidgets.empty());
    a.detach(); // already at top level

    log.clear();
    Probe c(&log, &first, "", lang_property_manager_id);
    EXPECT_EQ(c.parent(), &first);
    EXPECT_EQ(log, (Log{"first: child attached"})) << "the child's own hook is not yet its override";
}

TEST_F(Controls, InsideUsesTheAbsoluteRectangleAndTheParents)
{
    Probe parent(&log);
    parent.place(100, 100, 50, 50);
    Probe child(&log);
    // In absolute terms the child covers 140 to 169 and the parent 100 to 149, so what counts is
    // the overlap, 140 to 149 both ways. (160, 160) is within the child but not the parent, and is
    // refused.
    child.place(40, 40, 30, 30); // sticks out of the parent
    parent.add_child(&child);
    EXPECT_EQ(child.absolute_position(), (Point2<int>(140, 140)));
    struct Case { Point2<int> at; bool inside; };
    const Case cases[] = {
        {{140, 140}, true}, {{149, 149}, true}, {{150, 145}, false}, {{139, 145}, false}, {{160, 160}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(child.inside(c.at), c.inside) << c.at.x << "," << c.at.y;
    child.detach();
    // Without a parent the position (40, 40) is absolute, so the child covers 40 to 69: 60 is
    // inside and 70 the first value outside.
    EXPECT_TRUE(child.inside({60, 60})) << "at top level only its own rectangle counts";
    EXPECT_FALSE(child.inside({70, 40}));
}

TEST_F(Controls, DestroyingAParentLeavesTheChildrenAliveAndTheManagerClean)
{
    Kivo::test::FakeWidgetApp app;
    Kivo::WidgetManager manager(&app);
    Probe child(&log, "child");
    VitalityPtr<> alive;
    {
        // On the heap, so that the pointer the test keeps is not one to a
        // finished local.
        auto parent = std::make_unique<Probe>(&log, "parent");
        parent->place(0, 0, 100, 100);
        child.place(10, 10, 20, 20);
        parent->add_child(&child);
        manager.AddWidget(parent->impl());
        // Makes the manager remember the child's widget. When the parent goes, this has to be
        // forgotten together with the widget list, or the last move would reach a widget that no
        // longer belongs to the manager.
        manager.MouseMove(15, 15); // the child's widget is under the cursor
        alive = VitalityPtr<>(parent.get());
        VitalityPtr<> copy = alive;
        EXPECT_EQ(copy.get(), parent.get());
    }
    EXPECT_EQ(alive.get(), nullptr);
    EXPECT_FALSE(alive);
    EXPECT_TRUE(manager.mWidgets.empty());
    EXPECT_EQ(child.parent(), nullptr);
    EXPECT_EQ(child.impl()->mParent, nullptr);
    // The child was not added to the manager itself but joined it through its parent, so it has to
    // leave along with the parent.
    EXPECT_EQ(child.impl()->mWidgetManager, nullptr);
    manager.MouseMove(16, 16); // nothing left to reach
}

TEST_F(Controls, VitalityPointersYieldTheControlOnlyWhileItLives)
{
    auto control = std::make_unique<Probe>(&log);
    VitalityPtr<> first(control.get());
    std::vector<VitalityPtr<>> copies(3, first);
    VitalityPtr<> moved(std::move(copies.back()));
    copies.pop_back();
    EXPECT_EQ(moved.get(), control.get());
    // Asking for the record adds a count, which the caller has to give back with release(), or the
    // count could not fall to zero.
    vanto::VitalityRecord* record = control->vitality();
    EXPECT_EQ(record->count, 6) << "informer, first, two copies, moved, and this request";
    vanto::VitalityInformer::release(record);
    // The record outlives the control because the pointers below still count on it; that is how
    // they can tell that the control is gone.
    control.reset();
    EXPECT_EQ(first.get(), nullptr);
    EXPECT_EQ(copies[0].get(), nullptr);
    EXPECT_EQ(moved.get(), nullptr);
    EXPECT_EQ(VitalityPtr<>(nullptr).get(), nullptr);
}

TEST_F(Controls, DrawToRendersTheSubtreeAtThePointAndRestoresTheState)
{
    Probe parent(&log, "parent");
    parent.place(100, 100, 50, 50);
    Probe child(&log, "child");
    child.place(5, 6, 10, 10);
    parent.add_child(&child);
    // As a covered screen: not drawn by the frame.
    parent.impl()->mWidgetFlagsMod = {Kivo::WIDGETFLAGS_UPDATE, Kivo::WIDGETFLAGS_DRAW};
    log.clear();

    Kivo::MemoryImage image;
    image.Create(64, 64);
    Kivo::Graphics g(&image);
    // A translation already in the graphics is replaced, not added to: the parent draws at (20,
    // 30), not (23, 34), and its own (100, 100) does not count. The child adds its (5, 6), which
    // gives (25, 36).
    g.transX = 3;
    g.transY = 4;
    g.SetFastStretch(true);
    parent.draw_to(g, 20, 30);
    EXPECT_EQ(log, (Log{"parent: draw at 20,30", "child: draw at 25,36"}));
    EXPECT_EQ(g.transX, 3);
    EXPECT_EQ(g.transY, 4);
    EXPECT_TRUE(g.GetFastStretch());
    // The subtree has to be drawn although its DRAW flag is removed. The flags are then put back,
    // or the frame would start to draw the covered screen.
    EXPECT_EQ(parent.impl()->mWidgetFlagsMod.addFlags, uint32_t(Kivo::WIDGETFLAGS_UPDATE));
    EXPECT_EQ(parent.impl()->mWidgetFlagsMod.removeFlags, uint32_t(Kivo::WIDGETFLAGS_DRAW));

    log.clear();
    child.hide();
    parent.draw_to(g, 0, 0);
    parent.hide();
    parent.draw_to(g, 0, 0);
    // The parent draws once: the first call leaves out the hidden child, and the second finds the
    // parent itself hidden and draws nothing.
    EXPECT_EQ(log, (Log{"child: visibility", "parent: draw at 0,0", "parent: visibility"}));
}

TEST_F(Controls, TheTopScreenIsAskedOfTheFirstScreenRootAbove)
{
    Probe root(&log, "root");
    Probe inner_root(&log, "inner");
    Probe leaf(&log, "leaf");
    root.add_child(&inner_root);
    inner_root.add_child(&leaf);
    EXPECT_FALSE(leaf.on_top_screen()) << "no screen roots known";

    // The query lambda captures nothing, so the locals it compares with have to be static. Both
    // are assigned on each run because the controls they point to are made anew.
    static const Control* top_root = nullptr;
    static const Control* lower_root = nullptr;
    top_root = &root;
    lower_root = &inner_root;
    Control::set_screen_root_query([](const Control& c) -> std::optional<bool> {
        if (&c == top_root)
            return true;
        if (&c == lower_root)
            return false;
        // No value means that the control is no screen root, and the search goes on to its parent.
        // From the leaf it reaches the inner root first, whose false is the answer, although the
        // outer root would say true.
        return std::nullopt;
    });
    EXPECT_FALSE(leaf.on_top_screen()) << "the nearest root answers";
    EXPECT_TRUE(root.on_top_screen()) << "a root answers for itself";
    leaf.detach();
    EXPECT_FALSE(leaf.on_top_screen()) << "outside every screen";
    root.add_child(&leaf);
    EXPECT_TRUE(leaf.on_top_screen());
    // The query is shared by the controls, so it is taken away before the roots it compares with
    // are destroyed, and later tests start without one.
    Control::set_screen_root_query(nullptr);
}

// --- Layout binding and the control holders -------------------------------------

TEST_F(Managers, ANamedControlFollowsItsNodeThroughItsHolder)
{
    Log log;
    set(common_property_manager_id, "screen/ok", "position", "12; 34");
    Probe probe(&log, "screen/ok", common_property_manager_id);
    ASSERT_NE(probe.layout_holder(), nullptr);
    EXPECT_FALSE(probe.multi_instances());
    EXPECT_EQ(probe.position(), (Point2<int>(12, 34)));
    EXPECT_EQ(probe.dimensions(), (Dimensions2<int>(50, 50))) << "a missing size is created as 50 x 50";
    EXPECT_EQ(value("common_property_manager_id", "screen/ok", "dimensions"), "50; 50");

    // The binding works both ways: writing the property moves the control, and setting the size
    // through the holder changes both the control and the stored text.
    map.find(common_property_manager_id)->find("screen/ok")->find_own("position")->set_value("7; 8");
    EXPECT_EQ(probe.position(), (Point2<int>(7, 8)));
    probe.layout_holder()->set_dimensions({60, 70});
    EXPECT_EQ(probe.dimensions(), (Dimensions2<int>(60, 70)));
    EXPECT_EQ(value(common_property_manager_id, "screen/ok", "dimensions"), "60; 70");

    // The language manager is the default; its flag is read from the common one.
    Probe texts(&log, "screen/title", lang_property_manager_id);
    EXPECT_EQ(value(lang_property_manager_id, "screen/title", "position"), "0; 0");
    EXPECT_EQ(value(common_property_manager_id, "screen/title", "position"), "<none>");
    EXPECT_NE(texts.layout_holder(), nullptr);
    EXPECT_EQ(Control().layout_holder(), nullptr) << "unnamed";
}

TEST_F(Managers, SeveralInstancesReadTheLayoutOnceAndKeepNoHolder)
{
    Log log;
    set("custom", "list/item", "multi_instances", "true");
    set("custom", "list/item", "position", "1; 2");
    set("custom", "list/item", "dimensions", "30; 40");
    // With the flag set, the values are copied once and no holder is made, so several controls can
    // share one node without moving each other.
    Probe a(&log, "list/item", "custom");
    Probe b(&log, "list/item", "custom");
    for (Probe* p : {&a, &b}) {
        EXPECT_TRUE(p->multi_instances());
        EXPECT_EQ(p->layout_holder(), nullptr);
        EXPECT_EQ(p->position(), (Point2<int>(1, 2)));
        EXPECT_EQ(p->dimensions(), (Dimensions2<int>(30, 40)));
    }
    map.find("custom")->find("list/item")->find_own("position")->set_value("9; 9");
    EXPECT_EQ(a.position(), (Point2<int>(1, 2))) << "not bound";

    set("custom", "list/other", "multi_instances", "TRUE");
    Probe c(&log, "list/other", "custom");
    EXPECT_FALSE(c.multi_instances()) << "only the text \"true\"";
}

TEST_F(Managers, ControlHoldersStoreTheirDefaultsAndAnswerForTheControl)
{
    Log log;
    Probe parent(&log);
    parent.place(100, 200, 10, 10);
    Probe control(&log);
    control.place(3, 4, 0, 20);
    parent.add_child(&control);

    // With nothing stored, this holder takes the control's own geometry as the default, (3, 4) and
    // 50 x 20, and resizes the control to match. Its origin adds the parent's place: 100 + 3 and
    // 200 + 4.
    PropertyControlHolder kept(&control, "kept", true);
    EXPECT_EQ(value(common_property_manager_id, "kept", "position"), "3; 4");
    EXPECT_EQ(value(common_property_manager_id, "kept", "dimensions"), "50; 20") << "a zero width becomes 50";
    EXPECT_EQ(control.dimensions(), (Dimensions2<int>(50, 20)));
    EXPECT_EQ(kept.origin(), (Point2<int>(103, 204)));

    ControlPropertyHolder reset(&control, "reset", "custom");
    EXPECT_EQ(control.position(), (Point2<int>(0, 0)));
    EXPECT_EQ(control.dimensions(), (Dimensions2<int>(50, 50)));
    // Changes the widget behind the holders' backs. One holder reports the control's size and the
    // other the stored one, so their answers now differ.
    control.place(0, 0, 77, 88);
    EXPECT_EQ(reset.dimensions(), (Dimensions2<int>(77, 88))) << "the control's own size";
    EXPECT_EQ(kept.dimensions(), (Dimensions2<int>(50, 20))) << "the property";
    EXPECT_EQ(reset.origin(), (Point2<int>(100, 200)));

    static const Control* root = nullptr;
    static bool top = false;
    root = &parent;
    Control::set_screen_root_query(
        [](const Control& c) -> std::optional<bool> { return &c == root ? std::optional<bool>(top) : std::nullopt; });
    struct Case { bool editable, visible, top, property_control, control_property; };
    // Both holders need a visible control on the top screen. The second row tells them apart: with
    // editable false, one still says yes, while the other follows visual_editable().
    const Case cases[] = {
        {true, true, true, true, true},    {false, true, true, true, false},
        {true, false, true, false, false}, {true, true, false, false, false},
    };
    for (const Case& c : cases) {
        control.editable = c.editable;
        control.set_visible(c.visible);
        top = c.top;
        EXPECT_EQ(kept.editable(), c.property_control) << c.editable << c.visible << c.top;
        EXPECT_EQ(reset.editable(), c.control_property) << c.editable << c.visible << c.top;
    }
    Control::set_screen_root_query(nullptr);
}

TEST_F(Managers, HoldersOfControlsRegisterWithTheVisualHoldersManager)
{
    Log log;
    QuobelVisualHoldersManager visual;
    // The instance has to be set before the control is built, since the control's holder is made
    // and registered during construction.
    QuobelVisualHoldersManager::set_instance(&visual);
    {
        Probe probe(&log, "screen/ok", common_property_manager_id);
        ASSERT_NE(probe.layout_holder(), nullptr);
        EXPECT_EQ(visual.holders(), (std::vector<RectanglePropertyHolderBase*>{probe.layout_holder()}));
    }
    EXPECT_TRUE(visual.holders().empty()) << "unregistered with the control";
    // The manager is a local of this test, so the instance must not go on pointing to it.
    QuobelVisualHoldersManager::set_instance(nullptr);
}
