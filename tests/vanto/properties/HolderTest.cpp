// Typed getters, updaters and the text rules they share.

#include "vanto/properties/PropertyHolder.h"
#include "vanto/properties/PropertyManager.h"
#include "vanto/properties/PropertyValueSelecter.h"
#include "vanto/properties/PropertyView.h"
#include "vanto/properties/ValueUpdater.h"

#include <gtest/gtest.h>

#include <memory>

using namespace vanto::properties;
using vanto::math::Point2;

// Checks how the typed getters of a PropertyHolder read, create and watch properties that a
// PropertyManager keeps as text. A getter converts the stored text, and an updater passed along
// gets the value at once and again after each set_value, until the holder it is registered with
// goes away or loses its node. The later tests cover the text rules for pairs and lists, and the
// view and selecter registries, which are made before use and cleared at the end so that the next
// test finds none.
TEST(PropertyHolder, FirstReadCreatesThePropertyWithItsDefault)
{
    PropertyManager m;
    PropertyHolder h(m, "ctl");
    EXPECT_TRUE(h.get_bool("visible", true));
    EXPECT_EQ(h.properties()->find_own("visible")->value(), "true");
    // Reading alone marks the manager as modified, because the missing property was added.
    EXPECT_TRUE(m.modified());
    EXPECT_EQ(h.get_int("count", -7), -7);
    EXPECT_EQ(h.properties()->find_own("count")->value(), "-7");
    EXPECT_FLOAT_EQ(h.get_float("speed", 0.125f), 0.125f);
    EXPECT_EQ(h.properties()->find_own("speed")->value(), "0.125");
    // The very first read already returns the value as stored: one third is written as "0.333333",
    // and the digits beyond that are lost.
    EXPECT_EQ(h.get_float("third", 1.0f / 3.0f), 0.333333f);
}

TEST(PropertyHolder, StoredTextsConvertLikeTheCLibrary)
{
    struct Case { const char* text; int as_int; bool as_bool; };
    // Integers skip leading blanks, stop at the first other character and are held at the limits
    // of int. Text without digits gives 0, not the default. A bool is true only for the exact text
    // "true", so "True" is false.
    const Case cases[] = {
        {"12abc", 12, false}, {"abc", 0, false}, {"  -3", -3, false}, {"true", 0, true},
        {"True", 0, false}, {"99999999999", 2147483647, false}, {"-99999999999", -2147483647 - 1, false},
    };
    for (const Case& c : cases) {
        PropertyManager m;
        // The property exists before the getter runs, so the defaults passed below must not show
        // up in the results.
        m.create_node("n")->add_property(std::make_shared<Property>("v", c.text));
        PropertyHolder h(m, "n");
        EXPECT_EQ(h.get_int("v", 5), c.as_int) << c.text;
        EXPECT_EQ(h.get_bool("v", false), c.as_bool) << c.text;
    }
}

TEST(PropertyHolder, UpdaterIsCalledAtOnceAndOnLaterChanges)
{
    PropertyManager m;
    PropertyHolder h(m, "ctl");
    // Starting at false, the variable shows that the updater delivered the default true during the
    // get_bool call itself.
    bool visible = false;
    int calls = 0;
    h.get_bool("visible", true, make_value_updater(visible, [&] { ++calls; }));
    EXPECT_TRUE(visible);
    EXPECT_EQ(calls, 1);
    h.properties()->find_own("visible")->set_value("false");
    EXPECT_FALSE(visible);
    EXPECT_EQ(calls, 2);
    std::vector<int> got;
    // This kind of updater hands the converted value to a function instead of writing a variable:
    // 4 arrives from the default, 8 from the change.
    h.get_int("n", 4, make_property_value_updater<int>([&](int v) { got.push_back(v); }));
    h.properties()->find_own("n")->set_value("8");
    EXPECT_EQ(got, (std::vector<int>{4, 8}));
}

TEST(PropertyHolder, UnboundHolderGivesDefaultsAndRegistersNothing)
{
    PropertyManager m;
    PropertyHolder h(m, "gone");
    // Removing the node unbinds the holder. Its getters then return the default and drop the
    // updater uncalled, which is why target stays 3.
    m.remove_node("gone");
    int target = 3;
    EXPECT_EQ(h.get_int("n", 7, make_value_updater(target)), 7);
    EXPECT_EQ(target, 3);
    EXPECT_EQ(h.text("t", "d"), "d");
    EXPECT_EQ(h.properties(), nullptr);
}

// A node made anew under the name of one a holder is bound to replaces it
// as a removal would: the holder lets go of the old node (and is destroyed
// safely later), and the new node starts without its values.
TEST(PropertyHolder, NodeMadeAnewUnderItsNameUnbindsTheHolder)
{
    PropertyManager m;
    int target = 0;
    // The holder is on the heap so that the test can destroy it at a chosen moment, while the
    // manager and the new node still exist.
    auto h = std::make_unique<PropertyHolder>(m, "ctl");
    h->get_int("n", 4, make_value_updater(target));
    Properties* fresh = m.create_node("ctl");
    EXPECT_EQ(h->properties(), nullptr);
    EXPECT_EQ(m.find("ctl"), fresh);
    EXPECT_EQ(fresh->find_own("n"), nullptr);
    fresh->add_property(std::make_shared<Property>("n", "9"));
    // The updater belonged to the old node, so the 9 set on the new one does not reach target.
    EXPECT_EQ(target, 4);
    // Destroying the holder must not reach into the old node, which is gone, nor disturb the new
    // one.
    h.reset();
    EXPECT_EQ(m.find("ctl"), fresh);
}

TEST(PropertyHolder, DestroyedHolderLeavesNoUpdaters)
{
    PropertyManager m;
    int target = 0;
    {
        PropertyHolder h(m, "ctl");
        h.get_int("n", 1, make_value_updater(target));
    }
    // The property outlives the holder. Had the updater stayed registered, target would become 5
    // here.
    m.find("ctl")->find_own("n")->set_value("5");
    EXPECT_EQ(target, 1);
}

TEST(PropertyHolder, OwnedHolderRegistersWithItsOwner)
{
    PropertyManager m;
    m.create_node("style")->add_property(std::make_shared<Property>("size", "3"));
    int size = 0;
    {
        PropertyHolder owner(m, "ctl");
        Properties* style = owner.linked_node("style_node", "style");
        ASSERT_NE(style, nullptr);
        {
            PropertyHolder owned(m, &owner, style);
            // The stored 3 wins over the default 0.
            owned.get_int("size", 0, make_value_updater(size));
        }
        EXPECT_EQ(size, 3);
        style->find_own("size")->set_value("4");
        EXPECT_EQ(size, 4); // still registered under the owner
    }
    // With the owner gone its updaters are gone too, including the one added through the owned
    // holder, so size keeps the 4.
    m.find("style")->find_own("size")->set_value("6");
    EXPECT_EQ(size, 4);
}

TEST(ValueUpdaters, PairsNeedExactlyTwoIntegers)
{
    // Exactly two integers are needed. "10 ; 20" fails because a blank before the separator ends
    // the list after 10, and three numbers are refused rather than cut to two. Refused text
    // neither changes the target nor runs the callback.
    struct Case { const char* text; bool takes; Point2<int> result; };
    const Case cases[] = {
        {"10; 20", true, {10, 20}}, {"10;20", true, {10, 20}}, {"10,20", true, {10, 20}},
        {"10; 20; 30", false, {1, 1}}, {"10", false, {1, 1}}, {"10 ; 20", false, {1, 1}}, {"", false, {1, 1}},
    };
    for (const Case& c : cases) {
        Point2<int> target{1, 1};
        int calls = 0;
        make_value_updater(target, [&] { ++calls; })->update(c.text);
        EXPECT_EQ(target, c.result) << c.text;
        EXPECT_EQ(calls, c.takes ? 1 : 0) << c.text;
        bool called = false;
        // The updater that calls a function must accept and refuse the same texts as the one that
        // writes a variable.
        make_property_value_updater<const Point2<int>&>([&](const Point2<int>&) { called = true; })->update(c.text);
        EXPECT_EQ(called, c.takes) << c.text;
    }
}

TEST(ValueText, IntegerListRule)
{
    struct Case { const char* text; std::vector<int> list; };
    // Each number must be followed directly by ";" or "," for the list to go on; blanks may come
    // only before a number. Reading stops at the first item that does not fit and keeps what came
    // before, so "1;;2" gives just 1. A number too large for int ends the list, whereas get_int
    // holds it at the limit.
    const Case cases[] = {
        {"10; 20", {10, 20}},
        {"10;20", {10, 20}},
        {"10,20", {10, 20}},
        {"10 ; 20", {10}},
        {"-5; +3", {-5, 3}},
        {"  7", {7}},
        {"", {}},
        {"x1", {}},
        {"1;;2", {1}},
        {"1; 2; 3; 4; 5", {1, 2, 3, 4, 5}},
        {"1;", {1}},
        {"2147483647; 2147483648", {2147483647}},
        {"-2147483648", {-2147483647 - 1}},
        {"12abc", {12}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parse_int_list(c.text), c.list) << '"' << c.text << '"';
}

TEST(ValueText, SplitRule)
{
    struct Case { const char* text; std::vector<std::string> items; };
    // Only ";" divides the text. Blanks and tabs are trimmed at both ends of an item but kept
    // inside it. Empty items count, so "a;" has two items and an empty text has one.
    const Case cases[] = {
        {" a ; b;c ", {"a", "b", "c"}},
        {"a;", {"a", ""}},
        {"a;;b", {"a", "", "b"}},
        {"", {""}},
        {"g1; g2; g3", {"g1", "g2", "g3"}},
        {"\ta b\t", {"a b"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(split_list(c.text), c.items) << '"' << c.text << '"';
        auto selecter = make_selecter_from_text(c.text, true, false, true);
        // The counts must match before the loop indexes the selecter.
        ASSERT_EQ(selecter->count(), c.items.size());
        for (std::size_t i = 0; i < c.items.size(); ++i)
            EXPECT_EQ(selecter->item(i), c.items[i]);
    }
}

TEST(PropertyViews, TypedGetterReplacesTheStringView)
{
    EXPECT_EQ(find_property_view("ctl", "visible"), nullptr);
    // The registry has to exist before the getters run, since they are what fills it.
    make_property_view_holder();
    PropertyManager m;
    PropertyHolder h(m, "ctl");
    h.text("caption", "x");
    h.get_bool("visible", true);
    h.get_int("count", 1);
    EXPECT_EQ(find_property_view("ctl", "caption")->type(), "string");
    // The view follows the getter that was used: text() leaves "string", get_bool() leaves "bool".
    EXPECT_EQ(find_property_view("ctl", "visible")->type(), "bool");
    EXPECT_EQ(find_property_view("ctl", "count")->type(), "integer");
    clear_property_view_holder();
    EXPECT_EQ(find_property_view("ctl", "visible"), nullptr);
}

TEST(PropertyValueSelecters, SecondRegistrationReplacesTheFirst)
{
    EXPECT_EQ(property_value_selecters(), nullptr);
    make_property_value_selecters();
    auto first = make_selecter_from_strings({"a"}, false, false, false);
    auto second = make_selecter_from_strings({"b", "c"}, true, true, false);
    // Both registrations use the same pair of names, so the second takes the place of the first
    // and is not added beside it.
    property_value_selecters()->add("ctl", "items", first);
    property_value_selecters()->add("ctl", "items", second);
    auto found = std::dynamic_pointer_cast<StringListPropertyValueSelecter>(property_value_selecters()->find("ctl", "items"));
    // The pointers are compared, so it must be the very object registered. A failed cast gives
    // null and stops the test before the uses below.
    ASSERT_EQ(found, second);
    EXPECT_TRUE(found->is_string_list());
    EXPECT_TRUE(found->option2());
    EXPECT_FALSE(found->option3());
    EXPECT_EQ(property_value_selecters()->find("ctl", "other"), nullptr);
    // Without this the check for null at the top would fail when the tests are repeated in one
    // process.
    clear_property_value_selecters();
}
