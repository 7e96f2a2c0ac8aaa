#include "property_wnd/PropertyWindow.h"

#include "quobel/PropertyWnd.h"
#include "QuobelTestSupport.h"
#include "support/TestPaths.h"
#include "vanto/properties/PropertyHolder.h"
#include "vanto/properties/Properties.h"
#include "vanto/properties/Property.h"
#include "vanto/properties/PropertyManager.h"
#include "vanto/properties/PropertyValueSelecter.h"
#include "vanto/properties/PropertyView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace vanto::prop_wnd {
namespace {

using properties::Properties;
using Kind = PropertyWindow::Row::Kind;

constexpr const char* common = quobel::common_property_manager_id;

// The window over two published managers and the program's callback, as
// the program hands it to the module.
class PropertyWindowTest : public ::testing::Test {
protected:
    PropertyWindowTest()
    {
        stores.set(common, "screen/a", "position", "10 20");
        stores.set(common, "screen/a", "color", "255 0 0 255");
        stores.set(common, "screen/b", "position", "1 2");
        stores.set(quobel::lang_property_manager_id, "screen/a", "text", "Hello");
        callback.rebuild();
        window.set_callback(&callback);
    }
    ~PropertyWindowTest() override
    {
        window.set_callback(nullptr);
        properties::clear_property_value_selecters();
        properties::clear_property_view_holder();
    }

    Properties* node(const char* manager, const char* name) { return stores.map.find(manager)->find(name); }

    // Presses the first row of the kind (and text, when given) as a person
    // clicks it in the panel.
    void press(Kind kind, const std::string& text = {})
    {
        const std::vector<PropertyWindow::Row> rows = window.layout();
        const auto it = std::find_if(rows.begin(), rows.end(), [&](const PropertyWindow::Row& row) {
            return row.kind == kind && (text.empty() || row.text.find(text) != std::string::npos);
        });
        ASSERT_NE(it, rows.end()) << "no row " << static_cast<int>(kind) << " " << text;
        window.press(10, it->y + 1);
    }
    std::vector<std::string> texts(Kind kind)
    {
        std::vector<std::string> out;
        for (const PropertyWindow::Row& row : window.layout())
            if (row.kind == kind)
                out.push_back(row.text);
        return out;
    }
    void type(const std::u16string& text)
    {
        for (char16_t c : text)
            window.key_char(c);
    }

    static std::u16string wide_text(const char* text) { return std::u16string(text, text + std::strlen(text)); }

    quobel_test::PublishedStores stores;
    quobel::PropertyWndCallback callback;
    PropertyWindow window;
};

TEST_F(PropertyWindowTest, SelectionIsWhatTheLayoutEditorReadsBack)
{
    Properties* a = node(common, "screen/a");
    Properties* b = node(common, "screen/b");
    window.select({a});
    window.add_to_selection({b, a});
    EXPECT_EQ(*window.selected_nodes(), (NodeList{a, b}));
    EXPECT_EQ(window.current(), a);
    EXPECT_EQ(texts(Kind::Property), (std::vector<std::string>{"position = 10 20", "color = 255 0 0 255"}));

    press(Kind::Selected, "screen/b");
    EXPECT_EQ(window.current(), b);
    EXPECT_EQ(*window.selected_nodes(), (NodeList{a, b}));

    window.clear_selection();
    EXPECT_TRUE(window.selected_nodes()->empty());
    EXPECT_EQ(window.current(), nullptr);
}

TEST_F(PropertyWindowTest, ANodeOfAClosedFileLeavesTheSelection)
{
    stores.map.add("level", "");
    stores.set("level", "scenes/town/objects/bank", "position", "5 5");
    Properties* bank = node("level", "scenes/town/objects/bank");
    Properties* a = node(common, "screen/a");
    window.select({bank, a});
    stores.map.remove("level");
    // Nothing of the closed file is read again.
    EXPECT_EQ(*window.selected_nodes(), (NodeList{a}));
    EXPECT_EQ(window.current(), a);
    EXPECT_FALSE(window.layout().empty());
}

TEST_F(PropertyWindowTest, AValueTypedAndAppliedReachesThePropertyAndMarksTheFile)
{
    window.select({node(common, "screen/a")});
    press(Kind::Property, "position");
    EXPECT_EQ(window.editing(), "position");
    EXPECT_EQ(window.edit_text(), u"10 20");
    for (int i = 0; i < 2; ++i)
        window.key_down(8);
    type(u"45");
    window.key_down(13);
    EXPECT_EQ(stores.value(common, "screen/a", "position"), "10 45");
    EXPECT_TRUE(stores.map.find(common)->modified());
    EXPECT_TRUE(window.editing().empty());

    // Escape leaves the value as it was.
    press(Kind::Property, "position");
    type(u"99");
    window.key_down(27);
    EXPECT_EQ(stores.value(common, "screen/a", "position"), "10 45");
}

// A value the program would read wrongly (garbage as 0, a colour of two
// numbers as black, a position of one number as no move) is not set: the
// line stays open with the reason, and Escape leaves the value as it was.
TEST_F(PropertyWindowTest, TheCaretMovesInTheLineAndTypingAndErasingHappenWhereItStands)
{
    window.select({node(common, "screen/a")});
    press(Kind::Property, "position");
    ASSERT_EQ(window.edit_text(), u"10 20");
    EXPECT_EQ(window.edit_caret(), 5u) << "the caret starts at the end";
    const auto line = [this] {
        for (const PropertyWindow::Row& row : window.layout())
            if (row.kind == Kind::Edit)
                return row.text.substr(0, row.caret) + "_" + row.text.substr(row.caret);
        return std::string("<none>");
    };
    const struct {
        std::vector<int> keys;
        std::u16string typed;
        std::string shown;
    } steps[] = {
        {{36}, u"", "_10 20"},           // Home
        {{46}, u"", "_0 20"},            // Delete takes the letter after the caret
        {{}, u"3", "3_0 20"},            // typing writes at the caret
        {{39, 39}, u"", "30 _20"},       // Right twice
        {{8}, u"", "30_20"},             // Backspace takes the letter before it
        {{}, u" 7", "30 7_20"},
        {{35}, u"", "30 720_"},          // End
        {{37, 37, 37, 37, 37, 37, 37, 37}, u"", "_30 720"},  // Left stops at the start
        {{39, 39, 39, 39, 39, 39, 39, 39}, u"", "30 720_"},  // and Right at the end
        {{46}, u"", "30 720_"},          // nothing after the caret to delete
    };
    for (const auto& step : steps) {
        for (int key : step.keys)
            window.key_down(key);
        type(step.typed);
        EXPECT_EQ(line(), step.shown);
    }
    window.key_down(36);
    window.key_down(46);
    window.key_down(13);
    EXPECT_EQ(stores.value(common, "screen/a", "position"), "0 720");

    // The copy's destination line takes the same keys.
    window.begin_copy();
    window.key_down(36);
    type(u"x");
    EXPECT_EQ(window.edit_text(), u"xscreen/a");
    // Without a line being typed, the keys stay with the layout editor.
    window.cancel();
    window.key_down(36);
    EXPECT_EQ(window.edit_text(), u"");
}

TEST_F(PropertyWindowTest, AValueThatIsNotOfItsKindStaysInTheLineWithTheReason)
{
    properties::make_property_view_holder();
    struct Case {
        const char* kind;
        const char* good;
        const char* wrong;
        const char* reason;
    };
    const Case cases[] = {
        {"position", "350; 450", "350", "Not a point (x; y): 350"},
        {"position", "-5;7", "10 ; 20", "Not a point (x; y): 10 ; 20"},
        {"dimensions", "120; 90", "120; 90; 4", "Not a size (width; height): 120; 90; 4"},
        {"color", "200; 0; 0", "200; 0", "Not a colour (red; green; blue; alpha): 200; 0"},
        {"color", "200; 0; 0; 150", "red", "Not a colour (red; green; blue; alpha): red"},
        {"float", "-1.5", "200; 0; 0; 150", "Not a number: 200; 0; 0; 150"},
        {"integer", " 610 ", "6x", "Not a whole number: 6x"},
        {"bool", "false", "no", "Not true or false: no"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " " + c.wrong);
        stores.set(common, "screen/b", c.kind, "1");
        properties::property_view_holder()->add("screen/b", c.kind, properties::make_property_view(c.kind));
        window.select({node(common, "screen/b")});
        press(Kind::Property, std::string(c.kind) + " = ");
        while (!window.edit_text().empty())
            window.key_down(8);
        type(wide_text(c.wrong));
        window.key_down(13);
        EXPECT_EQ(window.editing(), c.kind);
        EXPECT_EQ(window.status(), c.reason);
        EXPECT_EQ(stores.value(common, "screen/b", c.kind), "1");
        // Mended, it is set and the reason goes.
        while (!window.edit_text().empty())
            window.key_down(8);
        type(wide_text(c.good));
        window.key_down(13);
        EXPECT_TRUE(window.editing().empty());
        EXPECT_EQ(window.status(), "");
        EXPECT_EQ(stores.value(common, "screen/b", c.kind), c.good);
        // Escape after a refusal keeps the value.
        press(Kind::Property, std::string(c.kind) + " = ");
        type(u"?");
        window.key_down(13);
        window.key_down(27);
        EXPECT_TRUE(window.status().empty());
        EXPECT_EQ(stores.value(common, "screen/b", c.kind), c.good);
    }
    // A property of no known kind takes any text.
    window.select({node(common, "screen/a")});
    press(Kind::Property, "position");
    type(u"?");
    window.key_down(13);
    EXPECT_EQ(stores.value(common, "screen/a", "position"), "10 20?");
}

TEST_F(PropertyWindowTest, TheProgramsPickListAndViewComeWithTheEditedProperty)
{
    properties::make_property_value_selecters();
    properties::make_property_view_holder();
    properties::property_value_selecters()->add(
        "screen/a", "color",
        std::make_shared<properties::StringsContainerPropertyValueSelecter>(
            std::vector<std::string>{"0 0 255 255", "0 255 0 255"}, false, false, false));
    properties::property_view_holder()->add("screen/a", "color", properties::make_property_view("color"));
    window.select({node(common, "screen/a")});

    press(Kind::Property, "color");
    EXPECT_EQ(texts(Kind::Choice), (std::vector<std::string>{"  0 0 255 255", "  0 255 0 255"}));
    EXPECT_EQ(texts(Kind::Text).back(), "  kind: color");
    press(Kind::Choice, "0 255 0");
    EXPECT_EQ(stores.value(common, "screen/a", "color"), "0 255 0 255");
    EXPECT_TRUE(texts(Kind::Choice).empty());

    // A property without a list has none.
    press(Kind::Property, "position");
    EXPECT_TRUE(texts(Kind::Choice).empty());
    EXPECT_TRUE(texts(Kind::Pick).empty());
}

// A list longer than the panel shows is scrolled with the wheel, so that a
// person with only the mouse reaches its last value too.
TEST_F(PropertyWindowTest, TheWheelScrollsALongPickListToItsLastValue)
{
    properties::make_property_value_selecters();
    std::vector<std::string> kinds;
    for (int i = 1; i <= 29; ++i)
        kinds.push_back("kind_" + std::to_string(i));
    properties::property_value_selecters()->add(
        "screen/a", "position",
        std::make_shared<properties::StringsContainerPropertyValueSelecter>(kinds, false, false, false));
    window.select({node(common, "screen/a")});

    press(Kind::Property, "position");
    std::vector<std::string> shown = texts(Kind::Choice);
    ASSERT_EQ(shown.size(), 12u);
    EXPECT_EQ(shown.front(), "  kind_1");
    EXPECT_EQ(shown.back(), "  kind_12");
    const std::vector<std::string> notes = texts(Kind::Text);
    EXPECT_NE(std::find(notes.begin(), notes.end(), "  1-12 of 29 (wheel scrolls)"), notes.end());

    // Towards the person: down the list, and never past its end.
    for (int i = 0; i < 10; ++i)
        window.wheel(-1);
    shown = texts(Kind::Choice);
    ASSERT_EQ(shown.size(), 12u);
    EXPECT_EQ(shown.front(), "  kind_18");
    EXPECT_EQ(shown.back(), "  kind_29");
    press(Kind::Choice, "kind_29");
    EXPECT_EQ(stores.value(common, "screen/a", "position"), "kind_29");

    // Back up the list; the next edit starts at its top again.
    press(Kind::Property, "position");
    EXPECT_EQ(texts(Kind::Choice).front(), "  kind_1");
    window.wheel(-1);
    window.wheel(1);
    EXPECT_EQ(texts(Kind::Choice).front(), "  kind_1");
}

class FakePicker : public properties::CustomPropertyValueSelecter {
public:
    void start(const std::string& value) override { calls.push_back("start " + value); }
    void stop() override { calls.push_back("stop"); }
    bool has_result() const override { return !result_text.empty(); }
    std::string result() const override { return result_text; }
    bool poll() override { return done; }

    std::vector<std::string> calls;
    std::string result_text;
    bool done = false;
};

TEST_F(PropertyWindowTest, APickOnTheScreenRunsUntilThePickerIsDone)
{
    properties::make_property_value_selecters();
    auto picker = std::make_shared<FakePicker>();
    properties::property_value_selecters()->add("screen/b", "position", picker);
    window.select({node(common, "screen/b")});
    press(Kind::Property, "position");
    press(Kind::Pick);
    EXPECT_TRUE(window.picking());
    window.tick();
    EXPECT_EQ(picker->calls, (std::vector<std::string>{"start 1 2"}));
    EXPECT_EQ(stores.value(common, "screen/b", "position"), "1 2");

    // A click on the map gives the pick while the picker's overlay is still
    // up: the window takes it at once and stops the picker.
    picker->result_text = "300 400";
    window.tick();
    EXPECT_FALSE(window.picking());
    EXPECT_EQ(picker->calls, (std::vector<std::string>{"start 1 2", "stop"}));
    EXPECT_EQ(stores.value(common, "screen/b", "position"), "300 400");

    // A pick given up on with Escape, in the window or in the picker's
    // overlay, changes nothing and stops the picker.
    picker->calls.clear();
    picker->result_text.clear();
    press(Kind::Property, "position");
    press(Kind::Pick);
    window.key_down(27);
    EXPECT_FALSE(window.picking());
    EXPECT_EQ(picker->calls, (std::vector<std::string>{"start 300 400", "stop"}));
    press(Kind::Property, "position");
    press(Kind::Pick);
    picker->done = true;
    window.tick();
    EXPECT_FALSE(window.picking());
    EXPECT_EQ(picker->calls, (std::vector<std::string>{"start 300 400", "stop", "start 300 400", "stop"}));
    EXPECT_EQ(stores.value(common, "screen/b", "position"), "300 400");
}

TEST_F(PropertyWindowTest, CopiesTheNodeOntoAnotherAndRemovesItOnlyOnTheSecondPress)
{
    window.select({node(common, "screen/a")});
    // Onto a node of the layout: its values and the language's go there.
    press(Kind::Copy);
    EXPECT_TRUE(window.copying());
    window.key_down(8);
    type(u"b");
    window.key_down(13);
    EXPECT_FALSE(window.copying());
    EXPECT_EQ(stores.value(common, "screen/b", "position"), "10 20");
    EXPECT_EQ(stores.value(common, "screen/b", "color"), "255 0 0 255");
    EXPECT_EQ(stores.value(quobel::lang_property_manager_id, "screen/b", "text"), "Hello");
    EXPECT_EQ(window.status(), "Copied to: screen/b");

    // Onto a name that no node of the layout begins with: nothing is copied,
    // and the window says so.
    press(Kind::Copy);
    for (int i = 0; i < 8; ++i)
        window.key_down(8);
    type(u"panel/c");
    window.key_down(13);
    EXPECT_EQ(node(common, "panel/c"), nullptr);
    EXPECT_EQ(window.status(), "No node to copy onto: panel/c");

    // Onto a name that is no node but that the layout's nodes begin with:
    // the copy lands, and the window says so.
    press(Kind::Copy);
    for (int i = 0; i < 8; ++i)
        window.key_down(8);
    type(u"screen");
    window.key_down(13);
    EXPECT_EQ(stores.value(common, "screen", "position"), "10 20");
    EXPECT_EQ(window.status(), "Copied to: screen");

    press(Kind::Remove);
    EXPECT_NE(node(common, "screen/a"), nullptr);
    press(Kind::Remove, "again");
    EXPECT_EQ(node(common, "screen/a"), nullptr);
    EXPECT_EQ(node(quobel::lang_property_manager_id, "screen/a"), nullptr);
    EXPECT_TRUE(window.selected_nodes()->empty());
}

TEST_F(PropertyWindowTest, TheNodeListFiltersByWhatIsTypedAndSelectsAClickedNode)
{
    press(Kind::Browse);
    type(u"SCREEN/B");
    EXPECT_EQ(texts(Kind::Node), (std::vector<std::string>{"screen/b  (layout)"}));
    type(u"x");
    EXPECT_EQ(texts(Kind::Node), (std::vector<std::string>{}));
    for (int i = 0; i < 9; ++i)
        window.key_down(8);
    EXPECT_TRUE(window.filter().empty());
    type(u"/a");
    // Both files' nodes of that name are listed, each with its file.
    std::vector<std::string> listed = texts(Kind::Node);
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"screen/a  (language)", "screen/a  (layout)"}));
    press(Kind::Node, "screen/a  (language)");
    EXPECT_EQ(window.current(), node(quobel::lang_property_manager_id, "screen/a"));
    EXPECT_EQ(window.selected_nodes()->size(), 1u);
}

// A line too long for the panel keeps what tells: a node's name its end,
// the label before it and the bracket after it whole; other lines their
// start.
TEST(PropertyWindowLines, ALongLineKeepsItsLabelAndTheEndOfTheName)
{
    const auto width = [](const std::u16string& text) { return static_cast<int>(text.size()); };
    struct Case {
        Kind kind;
        int room;
        std::u16string text;
        std::u16string shown;
    };
    const Case cases[] = {
        {Kind::Remove, 42, u"[Click again to remove root/scenes/main/objects/ratusha]",
         u"[Click again to remove ...objects/ratusha]"},
        {Kind::Status, 40, u"No node to copy onto: root/scenes/main/objects/lavka",
         u"No node to copy onto: ...n/objects/lavka"},
        {Kind::Copy, 40, u"Copy to: root/scenes/main/objects/ministerstvo_", u"Copy to: ...s/main/objects/ministerstvo_"},
        {Kind::Filter, 40, u"Filter: game_screens/main/exit/text/shadow_", u"Filter: ...creens/main/exit/text/shadow_"},
        {Kind::Node, 22, u"root/gui/game_screens/main/exit  (layout)", u"...main/exit  (layout)"},
        {Kind::Text, 32, u"Nothing selected: right-click a frame while editing", u"Nothing selected: right-click..."},
        {Kind::Remove, 42, u"[Remove the node]", u"[Remove the node]"},
    };
    for (const Case& c : cases) {
        const std::u16string shown = PropertyWindow::fitted(c.kind, c.text, c.room, width);
        EXPECT_EQ(shown, c.shown) << std::string(c.text.begin(), c.text.end());
        EXPECT_LE(width(shown), c.room);
    }
}

// A value too long for the line keeps its caret in sight: after Home the
// start of the value shows, in the middle the text around the caret, at
// the end (where typing starts) the end, as before.
TEST(PropertyWindowLines, ALongValueBeingTypedKeepsItsCaretInSight)
{
    const auto width = [](const std::u16string& text) { return static_cast<int>(text.size()); };
    const std::u16string value = u"activate_task_set; enable_building; enable_home_function";
    struct Case {
        std::size_t caret;
        std::u16string shown;
    };
    const Case cases[] = {
        {0, u"_activate_task_set; enab..."},
        {19, u"...task_set; _enable_bui..."},
        {value.size(), u"...g; enable_home_function_"},
    };
    for (const Case& c : cases) {
        std::u16string line = value;
        line.insert(c.caret, u"_");
        const std::u16string shown = PropertyWindow::fitted_around(line, c.caret, 27, width);
        EXPECT_EQ(shown, c.shown) << c.caret;
        EXPECT_LE(width(shown), 27);
    }
    EXPECT_EQ(PropertyWindow::fitted_around(u"10; 20_", 6, 27, width), u"10; 20_");
}

// The status names every file the save wrote and every one it could not.
TEST(PropertyWindowSave, SaveAllWritesTheEditedFilesAndNamesThem)
{
    const std::filesystem::path folder = std::filesystem::path(test_paths::output_dir) / "property_window_save";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "properties.xml").string();
    // Below a plain file: no folder can be made there.
    const std::string unwritable = (folder / "a_file" / "level.xml").string();
    std::ofstream(path) << "<properties/>";
    std::ofstream(folder / "a_file") << "not a folder";
    quobel::PropertyManagers map;
    quobel::PropertyManagers::set_instance(&map);
    map.add(common, path)->create_node("screen/b");
    map.find(common)->save_if_modified();
    map.add("level", unwritable)->create_node("scene/a");
    const auto before = std::filesystem::file_size(path);

    quobel::PropertyWndCallback callback;
    callback.rebuild();
    PropertyWindow window;
    window.set_callback(&callback);
    window.select({map.find(common)->find("screen/b")});
    properties::PropertyHolder holder(*map.find(common), "screen/b");
    holder.text("position", "1 2");
    window.layout();
    window.begin_edit("position");
    window.type_text(u"7");
    window.apply();
    window.save();
    EXPECT_EQ(window.status(), "Saved: " + path + "\nNot saved: " + unwritable);
    EXPECT_GT(std::filesystem::file_size(path), before);
    EXPECT_FALSE(map.find(common)->modified());
    std::vector<std::string> lines;
    for (const PropertyWindow::Row& row : window.layout())
        if (row.kind == Kind::Status)
            lines.push_back(row.text);
    EXPECT_EQ(lines, (std::vector<std::string>{"Saved: " + path, "Not saved: " + unwritable}))
        << "a line for each file";

    map.remove("level");
    window.save();
    EXPECT_EQ(window.status(), "Nothing to save: no file was changed");
    window.set_callback(nullptr);
    quobel::PropertyManagers::set_instance(nullptr);
}

} // namespace
} // namespace vanto::prop_wnd
