/*
 * Tests the layout editor by calling its overlay's mouse methods and the widget manager's key
 * methods directly, then reading back holder positions, the undo and redo stacks, the property
 * stores, listener logs and drawn pixels. The fixture starts a headless backend and an
 * application, then makes its editor the current instance, so that the holders add() creates
 * register with it. Selection does not pass through the editor: select() fills the fake property
 * window, and the editor takes the selected nodes from there. Teardown undoes this in a set order,
 * since holders, editor and application each need the next one still alive.
 */
#include "quobel/QuobelVisualHoldersManager.h"

#include "FakePropertyWindow.h"
#include "QuobelTestSupport.h"
#include "quobel/RectanglePropertyHolder.h"

#include "framework/app/KivoAppBase.h"
#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "platform/Backend.h"
#include "platform/window/Cursor.h"

#include <gtest/gtest.h>

#include <memory>

namespace vanto::quobel {
namespace {

using Point = math::Point2<int>;
using Size = math::Dimensions2<int>;

// Passing true for the second base argument puts the node in the common store, where the drag test
// looks up its position. The answer of editable() is fixed at construction, so a test can place a
// holder that the pointer must not pick.
class FixedHolder : public RectanglePropertyHolder {
public:
    FixedHolder(const std::string& node, Point position, Size size, bool editable = true)
        : RectanglePropertyHolder(node, true, position, size), editable_(editable)
    {
    }
    bool editable() override { return editable_; }

private:
    bool editable_;
};

// Turns each event into one line such as "screen/a down 65", so a test can compare the whole
// sequence, order included, with one vector. It keeps a reference to the log, which therefore has
// to outlive the calls made to the listener.
class Recorder : public QuobelVisualHoldersEventListener {
public:
    explicit Recorder(std::vector<std::string>& log) : log_(log) {}
    void on_key_down(RectanglePropertyHolderBase* h, int key) override
    {
        log_.push_back(h->name() + " down " + std::to_string(key));
    }
    void on_key_char(RectanglePropertyHolderBase* h, char16_t c) override
    {
        // The cast to int makes to_string give the character's code: u'a' is logged as 97.
        log_.push_back(h->name() + " char " + std::to_string(int(c)));
    }
    void on_selected(RectanglePropertyHolderBase* h) override { log_.push_back(h->name() + " selected"); }
    void on_deselected(RectanglePropertyHolderBase* h) override { log_.push_back(h->name() + " deselected"); }

private:
    std::vector<std::string>& log_;
};

class LayoutEditor : public ::testing::Test {
protected:
    // The backend comes first because the application is built on it. The instance is set last,
    // but before a test body runs, so holders made by add() find an editor to register with.
    void SetUp() override
    {
        ASSERT_TRUE(platform::StartBackend("headless"));
        app = std::make_unique<Kivo::KivoAppBase>();
        QuobelVisualHoldersManager::set_instance(&editor);
    }
    // Holders are destroyed while the editor is still the instance, so they can leave it. Editing
    // is stopped while the application still exists, because that step takes the overlay out of
    // the widget tree and gives cursor and focus back. The backend goes last.
    void TearDown() override
    {
        holders.clear();
        QuobelVisualHoldersManager::set_instance(nullptr);
        editor.stop_editing();
        app.reset();
        platform::StopBackend();
    }

    // The holder lives on the heap, so the returned reference stays valid when the vector grows;
    // it ends with holders.clear() or the pop_back() of that holder.
    FixedHolder& add(const std::string& node, Point position, Size size = {50, 50}, bool editable = true)
    {
        holders.push_back(std::make_unique<FixedHolder>(node, position, size, editable));
        return *holders.back();
    }
    // Hands the fake window the property nodes in the order given. The order matters for
    // alignment, where the first selected holder is the reference. The editor is not told of the
    // change here.
    void select(std::initializer_list<FixedHolder*> selected)
    {
        vanto::prop_wnd::NodeList nodes;
        for (FixedHolder* h : selected)
            nodes.push_back(h->properties());
        window.selection = nodes;
    }
    Kivo::Widget& overlay() { return *editor.overlay(); }
    Kivo::WidgetManager& widgets() { return *app->widgetManager; }
    // One press, one drag event and one release with button 0. The picked holder moves by to minus
    // from: (110,110) to (140,100) moves it by (30,-10).
    void drag(Point from, Point to)
    {
        overlay().OnMouseDown(from.x, from.y, 0, 1);
        overlay().OnMouseDrag(to.x, to.y);
        overlay().OnMouseUp(to.x, to.y, 0, 1);
    }
    // The release belongs to the gesture: a nudge becomes an undo step when the arrow key goes up.
    void press(int key)
    {
        widgets().KeyDown(key);
        widgets().KeyUp(key);
    }
    // Character 26 is what Ctrl+Z produces. With key 16 (Shift) held down, the same character
    // means redo, so redo() differs from this in the Shift state alone.
    void undo() { widgets().KeyChar(26); }
    void redo()
    {
        widgets().KeyDown(16);
        widgets().KeyChar(26);
        widgets().KeyUp(16);
    }

    quobel_test::PublishedStores stores;
    quobel_test::FakePropertyWindow window;
    // Held by pointer so that a test can take the fake window out early. Declared after the window
    // it refers to, so it is destroyed before it.
    std::unique_ptr<quobel_test::InstalledPropertyWindow> installed =
        std::make_unique<quobel_test::InstalledPropertyWindow>(window);
    std::unique_ptr<Kivo::KivoAppBase> app;
    QuobelVisualHoldersManager editor;
    std::vector<std::unique_ptr<FixedHolder>> holders;
};

// a covers 0 to 49 and b covers 20 to 69 on both axes, so (30,30) lies in both, and still does
// after each one-pixel drag. Which holder moved shows which one was picked.
TEST_F(LayoutEditor, PicksTheFirstOverlappingHolderAndTheWheelCyclesThem)
{
    FixedHolder& a = add("screen/a", {0, 0});
    FixedHolder& b = add("screen/b", {20, 20});
    editor.start_editing();
    overlay().OnMouseMove(30, 30);

    drag({30, 30}, {31, 30});
    EXPECT_EQ(a.position(), Point(1, 0));
    // A turn of -120 goes on to the next holder under the pointer and 120 goes back. The choice
    // holds through the drag that follows, so b moves first and then a again, from 1 to 2.
    overlay().OnMouseWheel(-120);
    drag({30, 30}, {31, 30});
    EXPECT_EQ(b.position(), Point(21, 20));
    overlay().OnMouseWheel(120);
    drag({30, 30}, {31, 30});
    EXPECT_EQ(a.position(), Point(2, 0));
}

TEST_F(LayoutEditor, ADragIsOneUndoStepAndUndoAndRedoAreStacks)
{
    FixedHolder& a = add("screen/a", {100, 100});
    editor.start_editing();

    // The press lies inside a, and the offset (30,-10) takes it from (100,100) to (130,90). The
    // undo record stores that offset, not the two positions.
    drag({110, 110}, {140, 100});
    EXPECT_EQ(a.position(), Point(130, 90));
    ASSERT_EQ(editor.undo_moves().size(), 1u);
    EXPECT_EQ(editor.undo_moves()[0].offset, Point(30, -10));
    // The drag also reaches the property store, in the "x; y" text form.
    EXPECT_EQ(stores.value(common_property_manager_id, "screen/a", "position"), "130; 90");

    undo();
    EXPECT_EQ(a.position(), Point(100, 100));
    undo(); // nothing left
    EXPECT_EQ(a.position(), Point(100, 100));
    redo();
    EXPECT_EQ(a.position(), Point(130, 90));
    EXPECT_EQ(editor.undo_moves().size(), 1u);
    EXPECT_TRUE(editor.redo_moves().empty());

    // A click without movement pushes nothing; a new move clears redo.
    undo();
    // After the undo, a is back at (100,100), so this click does hit it. Its offset is zero, which
    // must leave both stacks as they are.
    overlay().OnMouseDown(110, 110, 0, 1);
    overlay().OnMouseUp(110, 110, 0, 1);
    EXPECT_TRUE(editor.undo_moves().empty());
    EXPECT_EQ(editor.redo_moves().size(), 1u);
    // Once a is moved by hand, the undone move no longer fits what is on screen, so the redo stack
    // is emptied.
    drag({110, 110}, {111, 110});
    EXPECT_TRUE(editor.redo_moves().empty());
}

// The red frame marks the holder the next click takes, also where holders
// moved under a pointer that stands still: after a drag, an undo or redo,
// a nudge.
TEST_F(LayoutEditor, TheFrameUnderAStillPointerFollowsTheHoldersThatMoved)
{
    FixedHolder& map = add("screen/map", {0, 0}, {200, 200});
    FixedHolder& button = add("screen/button", {300, 300});
    editor.start_editing();
    overlay().OnMouseMove(310, 310);
    ASSERT_EQ(editor.hovered(), &button);

    // Dropped over the map, which was made first and so is taken first.
    drag({310, 310}, {110, 110});
    EXPECT_EQ(button.position(), Point(100, 100));
    EXPECT_EQ(editor.hovered(), &map);

    // The button has left this spot and the map ends at 199, so nothing is marked here until the
    // undo.
    overlay().OnMouseMove(310, 310);
    EXPECT_EQ(editor.hovered(), nullptr);
    undo();
    EXPECT_EQ(editor.hovered(), &button) << "the undo brought the button back under the pointer";
    redo();
    EXPECT_EQ(editor.hovered(), nullptr);

    // Nudged under the pointer with Shift and an arrow.
    undo();
    select({&button});
    // The button covers x from 300 to 349, so 350 is just outside its right edge. One nudge to 301
    // makes 350 its last column, and the pointer is over it without having moved.
    overlay().OnMouseMove(350, 310);
    EXPECT_EQ(editor.hovered(), nullptr);
    widgets().KeyDown(16);
    press(39);
    widgets().KeyUp(16);
    EXPECT_EQ(button.position(), Point(301, 300));
    EXPECT_EQ(editor.hovered(), &button);

    // Moved away by a value typed in the property window: the next frame
    // marks nothing under the pointer, as a click there takes nothing.
    button.set_position({300, 300});
    overlay().OnMouseMove(310, 310);
    ASSERT_EQ(editor.hovered(), &button);
    // Set on the holder itself, so no mouse or key event reaches the editor. The check waits for
    // Draw(), which has to work out the hovered holder afresh.
    button.set_position({600, 600});
    Kivo::MemoryImage image;
    // Large enough for the old place at 300 and the new one at 600 with its 50 pixels, so that a
    // frame drawn at either would show in the pixels.
    image.Create(700, 700);
    image.Clear();
    Kivo::Graphics g(&image);
    overlay().Draw(&g);
    EXPECT_EQ(editor.hovered(), nullptr);
    EXPECT_NE(image.get_pixel(300, 300), Kivo::Color(255, 0, 0));
    EXPECT_NE(image.get_pixel(600, 600), Kivo::Color(255, 0, 0)) << "no frame away from the pointer";
    // Typed back under the pointer.
    button.set_position({300, 300});
    overlay().Draw(&g);
    EXPECT_EQ(editor.hovered(), &button);
    EXPECT_EQ(image.get_pixel(300, 300), Kivo::Color(255, 0, 0));
}

// Before the pointer was ever over the editor, no frame is guessed at.
TEST_F(LayoutEditor, NoFrameIsShownBeforeThePointerMoves)
{
    // The map covers the origin on purpose: a pointer position that merely started as (0,0) would
    // count as lying over it.
    add("screen/map", {0, 0}, {200, 200});
    editor.start_editing();
    Kivo::MemoryImage image;
    image.Create(50, 50);
    Kivo::Graphics g(&image);
    overlay().Draw(&g);
    EXPECT_EQ(editor.hovered(), nullptr);
}

// A step is closed by the release of the arrow key, and both selected holders move in the same
// step. Three presses under one held Shift make three steps of (1,0).
TEST_F(LayoutEditor, ShiftArrowsNudgeTheSelectedHoldersOneStepPerRelease)
{
    FixedHolder& a = add("screen/a", {0, 0});
    FixedHolder& b = add("screen/b", {100, 0});
    select({&a, &b});
    editor.start_editing();

    widgets().KeyDown(16);
    for (int i = 0; i < 3; ++i)
        press(39);
    EXPECT_EQ(a.position(), Point(3, 0));
    EXPECT_EQ(b.position(), Point(103, 0));
    // The Shift release closes nothing new: three steps.
    widgets().KeyUp(16);
    EXPECT_EQ(editor.undo_moves().size(), 3u);

    widgets().KeyDown(16);
    // Three key-downs with a single release are merged into one step whose offset is their sum,
    // (0,3).
    for (int i = 0; i < 3; ++i)
        widgets().KeyDown(40); // held: repeated key-downs
    widgets().KeyUp(40);
    widgets().KeyUp(16);
    EXPECT_EQ(a.position(), Point(3, 3));
    ASSERT_EQ(editor.undo_moves().size(), 4u);
    EXPECT_EQ(editor.undo_moves().back().offset, Point(0, 3));

    // Takes back the merged step as a whole: b returns from (103,3) to (103,0), and a to (3,0),
    // which the plain arrow below must leave alone.
    undo();
    EXPECT_EQ(b.position(), Point(103, 0));
    // Arrows without a modifier move nothing.
    press(39);
    EXPECT_EQ(a.position(), Point(3, 0));
}

// Alignment moves the other selected holders and leaves the first one in place. The undo stack
// stays empty throughout.
TEST_F(LayoutEditor, CtrlArrowsAlignOnTheFirstSelectedHolderWithoutAnUndoStep)
{
    struct Case {
        int key;
        Point second, third;
    };
    // The first holder spans x 10 to 70 and y 20 to 60. Key 37 gives the others x 10, and 38 gives
    // them y 20. Key 39 lines up right edges: 70 - 20 = 50 and 70 - 40 = 30. Key 40 lines up
    // bottoms: 60 - 10 = 50 and 60 - 20 = 40.
    const Case cases[] = {
        {37, {10, 50}, {10, 90}},
        {39, {50, 50}, {30, 90}},
        {38, {40, 20}, {70, 20}},
        {40, {40, 50}, {70, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        holders.clear();
        // The key becomes part of the node names, so each case works on nodes of its own and finds
        // no position stored by the case before.
        const std::string key = std::to_string(c.key);
        FixedHolder& first = add("screen/first" + key, {10, 20}, {60, 40});
        FixedHolder& second = add("screen/second" + key, {40, 50}, {20, 10});
        FixedHolder& third = add("screen/third" + key, {70, 90}, {40, 20});
        select({&first, &second, &third});
        editor.start_editing();
        widgets().KeyDown(17);
        press(c.key);
        widgets().KeyUp(17);
        EXPECT_EQ(first.position(), Point(10, 20));
        EXPECT_EQ(second.position(), c.second);
        EXPECT_EQ(third.position(), c.third);
        EXPECT_TRUE(editor.undo_moves().empty());
        // Ends the session so that the next case starts editing with its own holders and
        // selection.
        editor.stop_editing();
    }
}

// The nudge takes a to (1,0) and b to (101,0) as one move; the drag then moves b alone. The stack
// thus has one shared move and one that belongs to b.
TEST_F(LayoutEditor, ARemovedHolderLeavesItsMovesAndEmptyMovesGo)
{
    FixedHolder& a = add("screen/a", {0, 0});
    add("screen/b", {100, 0});
    FixedHolder* b = holders.back().get();
    select({&a, b});
    editor.start_editing();
    widgets().KeyDown(16);
    press(39); // a and b
    widgets().KeyUp(16);
    drag({110, 10}, {120, 10}); // b alone
    ASSERT_EQ(editor.undo_moves().size(), 2u);

    // Destroying b takes it out of both moves. The second has no holder left and is dropped, while
    // the first stays with a alone. The raw pointer b must not be used after this.
    holders.pop_back(); // b goes
    ASSERT_EQ(editor.undo_moves().size(), 1u);
    EXPECT_EQ(editor.undo_moves()[0].holders, (std::set<RectanglePropertyHolderBase*>{&a}));
    undo();
    EXPECT_EQ(a.position(), Point(0, 0));
}

// The pointer passes over a holder that is not editable, but selection does not depend on
// editable(), so its frame is still drawn.
TEST_F(LayoutEditor, ANonEditableHolderIsNeverPickedButFramedWhenSelected)
{
    FixedHolder& fixed = add("screen/fixed", {10, 10}, {20, 20}, false);
    FixedHolder& free = add("screen/free", {40, 10}, {20, 20});
    editor.start_editing();
    overlay().OnMouseMove(15, 15);
    drag({15, 15}, {25, 15});
    EXPECT_EQ(fixed.position(), Point(10, 10));

    select({&fixed});
    overlay().OnMouseMove(45, 15); // hovered: red
    Kivo::MemoryImage image;
    image.Create(80, 40);
    image.Clear();
    Kivo::Graphics g(&image);
    // An unusual colour, set before drawing, so the last check can tell that Draw() puts the
    // caller's colour back.
    g.SetColor(Kivo::Color(1, 2, 3));
    overlay().Draw(&g);
    EXPECT_EQ(image.get_pixel(10, 10), Kivo::Color(0, 0, 255));
    // A holder 20 wide at x 10 ends at column 29. The frame has to lie on that last column, inside
    // the holder.
    EXPECT_EQ(image.get_pixel(29, 10), Kivo::Color(0, 0, 255)) << "framed over width - 1";
    EXPECT_EQ(image.get_pixel(40, 10), Kivo::Color(255, 0, 0));
    EXPECT_EQ(g.GetColor(), Kivo::Color(1, 2, 3));
    (void)free;
}

TEST_F(LayoutEditor, ARightClickSelectsTheHolderInTheWindowWithItsCounterpart)
{
    FixedHolder& a = add("screen/a", {10, 10});
    // A node with the same path in the language store. Selecting the holder must take both nodes,
    // so that the window shows both sides.
    vanto::properties::Properties* language_side =
        stores.map.find(lang_property_manager_id)->create_node("screen/a");
    std::vector<std::string> log;
    editor.add_listener(&a, std::make_shared<Recorder>(log));
    editor.start_editing();

    // The third argument is the button: 1 here, 0 in drag(). The callback has to be set before the
    // selection is made and the window shown, and the expected list fixes that order.
    overlay().OnMouseDown(20, 30, 1, 1);
    const std::vector<std::string> expected{"set_callback", "select", "show_nodes"};
    EXPECT_EQ(window.calls, expected);
    EXPECT_EQ(window.last, (vanto::prop_wnd::NodeList{a.properties(), language_side}));
    // The window opens at the pointer but is placed in screen coordinates, so the client area's
    // origin is added to (20,30).
    const platform::Point client = app->mainWindow.ClientToScreen({0, 0});
    EXPECT_EQ(window.at, std::make_pair(client.x + 20, client.y + 30));

    select({&a});
    overlay().OnMouseDown(200, 200, 1, 1); // empty place
    EXPECT_EQ(window.calls.back(), "clear_selection");
    EXPECT_EQ(log, (std::vector<std::string>{"screen/a deselected", "screen/a selected"}));

    // Emptied so that the key events stand alone. Key-down and character arrive as separate
    // events, with the holder as their first argument.
    log.clear();
    widgets().KeyDown(65);
    widgets().KeyChar(u'a');
    EXPECT_EQ(log, (std::vector<std::string>{"screen/a down 65", "screen/a char 97"}));
}

// With no property window to ask, the editor has no selection, so the Shift nudge moves nothing
// and no listener is called. Picking by pointer does not need the window, so dragging and undo go
// on working.
TEST_F(LayoutEditor, WithoutThePropertyModuleNothingIsSelectedButDragsStillWork)
{
    // Done before editing starts, so the session runs from its first step without the fake window.
    installed.reset();
    PropertyWnd::destroy_instance();
    FixedHolder& a = add("screen/a", {0, 0});
    std::vector<std::string> log;
    editor.add_listener(&a, std::make_shared<Recorder>(log));
    editor.start_editing();

    widgets().KeyDown(16);
    press(39);
    widgets().KeyUp(16);
    EXPECT_EQ(a.position(), Point(0, 0));
    overlay().OnMouseDown(10, 10, 1, 1);
    // Dragging follows the right click directly, which shows that the click left no state behind
    // that blocks it. The offset is (5,2).
    drag({10, 10}, {15, 12});
    EXPECT_EQ(a.position(), Point(5, 2));
    undo();
    EXPECT_EQ(a.position(), Point(0, 0));
    EXPECT_TRUE(log.empty());
    editor.stop_editing();
    PropertyWnd::destroy_instance();
}

TEST_F(LayoutEditor, EditingTakesTheCursorAndTheFocusAndGivesThemBack)
{
    FixedHolder& a = add("screen/a", {0, 0});
    // Selected before editing starts, so the start itself reports "selected" and the stop reports
    // "deselected", as the log at the end requires.
    select({&a});
    std::vector<std::string> log;
    editor.add_listener(&a, std::make_shared<Recorder>(log));
    // Each of these three settings differs from what editing uses: cursor 0, no custom cursors,
    // system cursor shown. A setting that was not restored would therefore be noticed.
    app->EnableCustomCursors(true);
    app->SetCursor(2);
    platform::ShowSystemCursor(false);

    editor.start_editing();
    EXPECT_TRUE(QuobelVisualHoldersManager::editing());
    EXPECT_TRUE(widgets().HasWidget(editor.overlay()));
    EXPECT_EQ(widgets().mFocusWidget, editor.overlay());
    EXPECT_EQ(app->GetCursor(), 0);
    EXPECT_FALSE(app->customCursors);
    EXPECT_TRUE(platform::IsSystemCursorShown());
    // Puts a move on the undo stack, so that finding it empty after the stop shows that stopping
    // clears it.
    drag({10, 10}, {20, 10});

    editor.stop_editing();
    EXPECT_FALSE(QuobelVisualHoldersManager::editing());
    EXPECT_FALSE(widgets().HasWidget(editor.overlay()));
    EXPECT_EQ(app->GetCursor(), 2);
    EXPECT_TRUE(app->customCursors);
    EXPECT_FALSE(platform::IsSystemCursorShown());
    EXPECT_TRUE(editor.undo_moves().empty());
    EXPECT_EQ(log, (std::vector<std::string>{"screen/a selected", "screen/a deselected"}));
}

// Covers both orders of destruction: the editor before the widget tree, and the widgets before the
// editor.
TEST_F(LayoutEditor, QuittingWhileEditingIsClean)
{
    add("screen/a", {0, 0});
    {
        // The editor goes first: it takes its overlay out of the tree.
        auto early = std::make_unique<QuobelVisualHoldersManager>();
        early->start_editing();
        // Kept to look the overlay up once its editor is gone. The test itself does not read
        // through the pointer after the reset.
        Kivo::Widget* overlay = early->overlay();
        early.reset();
        EXPECT_FALSE(widgets().HasWidget(overlay));
    }
    // The application deletes every widget while the editor still edits.
    editor.start_editing();
    // The overlay is deleted from outside. The editor has to drop its pointer and leave the
    // editing state, or a later stop would touch a deleted widget.
    widgets().RemoveAllWidgets(true, true);
    EXPECT_EQ(editor.overlay(), nullptr);
    EXPECT_FALSE(editor.is_editing());
    editor.start_editing(); // a fresh overlay
    EXPECT_TRUE(widgets().HasWidget(editor.overlay()));
}

} // namespace
} // namespace vanto::quobel
