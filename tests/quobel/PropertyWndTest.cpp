/*
 * Checks both directions of the talk between the program and its property window. The fixture's
 * tests call the static PropertyWnd functions and compare what a recording window received, or act
 * as the window and call the callback object it was given. The callback works on the published
 * managers, so these must be in place before PropertyWnd is used and stay until it is destroyed.
 * The remaining tests do without the window: two look at a missing module and its path, and one
 * saves real files through a callback alone.
 */
#include "support/TestPaths.h"
#include "quobel/PropertyWnd.h"

#include "FakePropertyWindow.h"
#include "QuobelTestSupport.h"
#include "quobel/PropertyManagers.h"
#include "vanto/properties/Properties.h"
#include "vanto/properties/Property.h"
#include "vanto/properties/PropertyHolder.h"
#include "vanto/properties/PropertyManager.h"

#include "platform/system/Module.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

namespace vanto::quobel {
namespace {

using properties::Properties;

class PropertyWndTest : public ::testing::Test {
protected:
    properties::PropertyManager& common() { return *stores.map.find(common_property_manager_id); }
    properties::PropertyManager& language() { return *stores.map.find(lang_property_manager_id); }

    // The order of these members matters. They are destroyed in reverse, so PropertyWnd goes
    // first, while the window and the published stores it may still reach are alive.
    quobel_test::PublishedStores stores;
    quobel_test::FakePropertyWindow window;
    quobel_test::InstalledPropertyWindow installed{window};
};

TEST(PropertyWndAbsent, WithoutTheModuleEveryOperationDoesNothing)
{
    // Drops an instance left by an earlier test, so that the lookup is made anew. No loader is
    // installed here, and the ordinary one finds no module.
    PropertyWnd::destroy_instance();
    quobel_test::PublishedStores stores;
    Properties* node = stores.map.find(common_property_manager_id)->create_node("screen/a");

    PropertyWnd::show();
    // Without a module the request to show is not remembered either, so visible() reports the real
    // state and not the last wish.
    EXPECT_FALSE(PropertyWnd::visible());
    EXPECT_FALSE(PropertyWnd::available());
    std::vector<Properties*> selected;
    EXPECT_FALSE(PropertyWnd::selected_nodes(selected));
    EXPECT_TRUE(selected.empty());
    PropertyWnd::select(node);
    PropertyWnd::show_nodes_at(node, 1, 2);
    PropertyWnd::clear_selection();
    PropertyWnd::hide();
    EXPECT_FALSE(PropertyWnd::visible());
    PropertyWnd::destroy_instance();
}

TEST(PropertyWndAbsent, LooksForTheModuleOnlyBesideTheExecutable)
{
    // A name with a folder part or an empty name gives an empty path, which keeps the lookup from
    // leaving the executable's folder.
    EXPECT_EQ(platform::ModulePath("../x"), "");
    EXPECT_EQ(platform::ModulePath(""), "");
    const std::string path = platform::ModulePath("property_wnd");
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(std::filesystem::path(path).filename(), "property_wnd.so");
    // /proc/self/exe is a link to the running program; canonical resolves it so that the two
    // folders can be compared.
    EXPECT_EQ(std::filesystem::path(path).parent_path(),
              std::filesystem::canonical("/proc/self/exe").parent_path());
}

TEST_F(PropertyWndTest, LoadsOnceGivesTheCallbackAndTakesItBackAtTheEnd)
{
    EXPECT_TRUE(PropertyWnd::available());
    PropertyWnd::notify(7);
    PropertyWnd::clear_selection();
    EXPECT_EQ(quobel_test::InstalledPropertyWindow::loads(), 1);
    // The window holds a plain pointer to the callback inside the instance, which is why it must
    // be taken back before the instance goes.
    EXPECT_EQ(window.callback, &PropertyWnd::instance().callback());
    // Every operation asks for the interface object again.
    EXPECT_GE(quobel_test::InstalledPropertyWindow::lookups(), 3);

    // Destroyed by hand, so that the final set_callback(null) can be checked while the window is
    // still there. The fixture's own destruction later does no harm to the result.
    PropertyWnd::destroy_instance();
    EXPECT_EQ(window.callback, nullptr);
    EXPECT_EQ(window.calls,
              (std::vector<std::string>{"set_callback", "notify 7", "clear_selection", "set_callback(null)"}));
}

TEST_F(PropertyWndTest, SendsANodeWithItsCounterpartInTheOtherManager)
{
    Properties* both = common().create_node("screen/a");
    Properties* lang_side = language().create_node("screen/a");
    Properties* only_lang = language().create_node("screen/t");

    // The counterpart is the node of the same name in the other manager. The node passed in comes
    // first, so the list order depends on which side was given.
    PropertyWnd::select(both);
    EXPECT_EQ(window.last, (prop_wnd::NodeList{both, lang_side}));
    PropertyWnd::add_to_selection(lang_side);
    EXPECT_EQ(window.last, (prop_wnd::NodeList{lang_side, both}));
    // This name exists in the language store alone, so the list has one entry and no null in place
    // of a counterpart.
    PropertyWnd::show_nodes_at(only_lang, 30, 40);
    EXPECT_EQ(window.last, (prop_wnd::NodeList{only_lang}));
    EXPECT_EQ(window.at, std::make_pair(30, 40));

    // The null entry shows that results are appended and that earlier contents of the vector stay.
    std::vector<Properties*> selected{nullptr};
    // An empty list from the window counts as no selection, so the answer is false.
    window.selection = prop_wnd::NodeList{};
    EXPECT_FALSE(PropertyWnd::selected_nodes(selected));
    window.selection = prop_wnd::NodeList{only_lang, both};
    EXPECT_TRUE(PropertyWnd::selected_nodes(selected));
    EXPECT_EQ(selected, (std::vector<Properties*>{nullptr, only_lang, both}));
}

TEST_F(PropertyWndTest, ShowListsEveryNodeCountsHoldersAndForwardsTheManagersEvents)
{
    Properties* a = common().create_node("screen/a");
    Properties* t = language().create_node("screen/t");
    // Made before show(), so the callback has to count the holders that exist already and cannot
    // rely on events alone.
    auto holder = std::make_unique<properties::PropertyHolder>(common(), "screen/a");

    PropertyWnd::show();
    EXPECT_TRUE(PropertyWnd::visible());
    PropertyWndCallback& callback = PropertyWnd::instance().callback();
    ASSERT_EQ(callback.node_count(), 2);
    // Nodes are listed manager by manager, common before language; valid indices run from 0 to
    // node_count() - 1, and 2 throws.
    EXPECT_EQ(callback.node_at(0), a);
    EXPECT_EQ(callback.node_at(1), t);
    EXPECT_THROW(callback.node_at(2), std::out_of_range);
    EXPECT_TRUE(callback.node_has_holders(a));
    EXPECT_FALSE(callback.node_has_holders(t));

    // Holders are counted, not flagged: the node goes from one to two and back to one, and loses
    // its mark only when the first holder goes as well.
    auto second = std::make_unique<properties::PropertyHolder>(common(), "screen/a");
    second.reset();
    EXPECT_TRUE(callback.node_has_holders(a));
    holder.reset();
    EXPECT_FALSE(callback.node_has_holders(a));

    common().create_node("screen/new");
    ASSERT_EQ(callback.node_count(), 3);
    // A node created while the window is shown goes to the end of the list, even though its
    // manager is listed first.
    EXPECT_EQ(callback.node_at(2)->name(), "screen/new");

    PropertyWnd::hide();
    EXPECT_FALSE(PropertyWnd::visible());
    // One addition but two removals, because the first holder was made before the window was
    // shown.
    EXPECT_EQ(window.calls, (std::vector<std::string>{"set_callback", "show", "holder_added", "holder_removed",
                                                      "holder_removed", "node_added screen/new", "hide"}));
}

// A right click in the layout editor brings the window up on a holder
// without F9: the program knows it is shown, so F9 then hides it, and the
// window's node list holds every node.
TEST_F(PropertyWndTest, AWindowOpenedOnAHolderIsShownAsF9ShowsIt)
{
    Properties* a = common().create_node("screen/a");
    language().create_node("screen/t");
    ASSERT_FALSE(PropertyWnd::visible());
    PropertyWnd::show_nodes_at(a, 5, 6);
    EXPECT_TRUE(PropertyWnd::visible());
    // The list covers both managers although only the node a was sent to the window.
    EXPECT_EQ(PropertyWnd::instance().callback().node_count(), 2);
    EXPECT_EQ(window.last, (prop_wnd::NodeList{a}));
    PropertyWnd::hide();
    EXPECT_FALSE(PropertyWnd::visible());
}

TEST_F(PropertyWndTest, CopiesANodeAndItsChildrenButNotItsNamesakes)
{
    stores.set(common_property_manager_id, "screen/a", "position", "1;2");
    stores.set(common_property_manager_id, "screen/a/x", "text", "x");
    stores.set(common_property_manager_id, "screen/ab", "text", "ab");
    stores.set(common_property_manager_id, "screen/b", "position", "9;9");
    stores.set(lang_property_manager_id, "screen/a", "caption", "A");
    PropertyWnd::show();

    // The source name is replaced at the head of each path, so screen/a/x becomes screen/b/x. The
    // match ends at a whole path part; matching bare text would turn screen/ab into screen/bb.
    PropertyWnd::instance().callback().copy_nodes("screen/a", "screen/b");
    EXPECT_EQ(stores.value(common_property_manager_id, "screen/b", "position"), "1;2");
    EXPECT_EQ(stores.value(common_property_manager_id, "screen/b/x", "text"), "x");
    EXPECT_EQ(common().find("screen/bb"), nullptr);
    // The language store had no screen/b. The destination existing in the common store is enough
    // for the copy to be made in both.
    EXPECT_EQ(stores.value(lang_property_manager_id, "screen/b", "caption"), "A");
    EXPECT_EQ(stores.value(common_property_manager_id, "screen/a", "position"), "1;2");

    // No node under the destination: nothing is copied.
    PropertyWnd::instance().callback().copy_nodes("screen/a", "menu/c");
    EXPECT_EQ(common().find("menu/c"), nullptr);
}

TEST_F(PropertyWndTest, RemovesNodesFromEveryManagerAndRunsTheHooks)
{
    common().create_node("screen/a");
    language().create_node("screen/a");
    common().create_node("screen/b");
    PropertyWnd::show();
    PropertyWndCallback& callback = PropertyWnd::instance().callback();

    // Removal goes by name through both stores, and the callback's own list shrinks with them from
    // three entries to one.
    callback.remove_nodes("screen/a");
    EXPECT_EQ(common().find("screen/a"), nullptr);
    EXPECT_EQ(language().find("screen/a"), nullptr);
    ASSERT_EQ(callback.node_count(), 1);
    EXPECT_EQ(callback.node_at(0)->name(), "screen/b");

    // Without hooks the answers are an empty list and 0, so the window can ask at any time.
    EXPECT_TRUE(callback.custom_values("x").empty());
    EXPECT_EQ(callback.custom_action("x", 3), 0);
    callback.set_values_hook([](const std::string& argument, std::vector<std::string>& out) {
        out = {argument, "two"};
    });
    callback.set_action_hook([](const std::string&, int value) { return value * 2; });
    EXPECT_EQ(callback.custom_values("one"), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(callback.custom_action("x", 3), 6);
    // screen/b has neither a holder nor a property p, and both questions are answered with null.
    EXPECT_EQ(callback.holder_description("screen/b"), nullptr);
    EXPECT_EQ(callback.property_description("screen/b", "p"), nullptr);
}

TEST(PropertyWndSave, SavesOnlyModifiedManagersThatMaySave)
{
    const std::filesystem::path folder = std::filesystem::path(VORLANE_TEST_OUTPUT_DIR) / "property_wnd_save";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string a = (folder / "a.xml").string(), b = (folder / "b.xml").string();
    // Each stream is a temporary that closes at the end of its statement, so the files are
    // complete before the managers load them. The text is 13 bytes long, the size the check below
    // compares with.
    for (const std::string& path : {a, b})
        std::ofstream(path) << "<properties/>";

    PropertyManagers map;
    PropertyManagers::set_instance(&map);
    // Creating a node marks this manager as modified; the second one is only loaded and stays
    // unmodified.
    map.add(common_property_manager_id, a)->create_node("screen/a");
    map.add(lang_property_manager_id, b);
    const auto size_of = [](const std::string& path) { return std::filesystem::file_size(path); };
    const auto b_before = size_of(b);

    PropertyWndCallback callback;
    callback.save_all();
    EXPECT_GT(size_of(a), 13u);
    EXPECT_EQ(size_of(b), b_before);

    // Modifies the manager again first, so the unchanged size afterwards is due to disabled saving
    // and not to a lack of changes.
    map.find(common_property_manager_id)->create_node("screen/c");
    map.disable_saving();
    const auto a_before = size_of(a);
    callback.save_all();
    EXPECT_EQ(size_of(a), a_before);
    PropertyManagers::set_instance(nullptr);
}

} // namespace
} // namespace vanto::quobel
