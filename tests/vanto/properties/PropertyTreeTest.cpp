// Nodes, links, the change broadcast and the stream property file.

#include "vanto/properties/PropertyHolder.h"
#include "vanto/properties/PropertyManager.h"
#include "vanto/Exception.h"
#include "vanto/properties/ValueUpdater.h"
#include "vanto/util/Paths.h"
#include "platform/files/FileSystem.h"

#include "platform/ScratchFolder.h"

#include "vanto/properties/PropertyTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace vanto::properties;
using property_test::add;
using platform_test::ReadFileBytes;
using platform_test::ScratchFolder;
using platform_test::WriteFileBytes;

namespace {

// Stores the name and value as text at the moment of the call, so an entry keeps what the property
// held then, even if it changes later. The tests declare it after the manager and take it off with
// remove_listener before it goes out of scope.
struct Recorder : PropertyManagerEvents {
    std::vector<std::string> changes;
    void property_changed(Property* p) override { changes.push_back(p->name() + "=" + p->value()); }
};

// Builds the four bytes by shifting, lowest byte first, so the expected file bytes don't depend on
// the host's byte order: u32(2) gives 02 00 00 00.
std::string u32(std::uint32_t v)
{
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i)
        s[i] = static_cast<char>((v >> (8 * i)) & 0xff);
    return s;
}

// Length-prefixed text as the file holds it: the count is in bytes and no terminator follows, so
// str("k") is 01 00 00 00 and then the letter.
std::string str(const std::string& s) { return u32(static_cast<std::uint32_t>(s.size())) + s; }

// The 17 characters stand without a length prefix or terminator, unlike the names and values built
// with str(), so the header is 21 bytes long.
const std::string kHeader = std::string("vanto::io::Stream") + u32(2);

} // namespace

TEST(PropertyTree, NodeLinkAnswersMissingNamesUntilUnlinked)
{
    PropertyManager m;
    Properties* a = m.create_node("a");
    Properties* b = m.create_node("b");
    Property* pos = add(b, "position", "1; 2");
    EXPECT_EQ(a->find("position"), nullptr);
    EXPECT_EQ(a->link_node("b"), b);
    // The lookup hands back b's own Property object, not a copy, so a change made through either
    // node is the same change.
    EXPECT_EQ(a->find("position"), pos);
    EXPECT_EQ(a->link_node("missing"), nullptr);
    EXPECT_EQ(a->unlink_node("b"), b);
    EXPECT_EQ(a->find("position"), nullptr);
    // A link is recorded at both ends; unlinking has to clear the back reference in b as well as
    // the entry in a.
    EXPECT_TRUE(b->linked_from().empty());
}

TEST(PropertyTree, SettingTheShownTextKeepsLinkAndFlag)
{
    PropertyManager m;
    auto base = std::make_shared<PropertyHolder>(m, "base");
    base->text("font", "arial");
    PropertyHolder derived(m, "derived");
    derived.set_base(base);
    std::string seen;
    // The base already has "font", so the default text is not used: derived gets a property of its
    // own that is linked to the base's and shows "arial".
    derived.text("font", "ignored", make_value_updater(seen));
    Property* p = derived.properties()->find_own("font");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->value(), "arial");
    ASSERT_NE(p->link(), nullptr);
    // A first run's defaults are written; only later changes count.
    m.save_if_modified(); // no path: nothing written, flag kept
    // The recorder joins after the set-up, so the empty list checked below speaks for the
    // set_value call alone.
    Recorder rec;
    m.add_listener(&rec);
    p->set_value("arial");
    EXPECT_NE(p->link(), nullptr);
    EXPECT_TRUE(rec.changes.empty());
    // The base's change arrives through the link ...
    base->properties()->find_own("font")->set_value("times");
    EXPECT_EQ(seen, "times");
    EXPECT_EQ(p->value(), "times");
    // ... until the property gets a text of its own.
    p->set_value("mono");
    // "mono" differs from the shown "times", so the property takes its own text and drops the
    // link; the "serif" set on the base next no longer reaches it or its updater.
    EXPECT_EQ(p->link(), nullptr);
    base->properties()->find_own("font")->set_value("serif");
    EXPECT_EQ(seen, "mono");
    EXPECT_EQ(p->value(), "mono");
    m.remove_listener(&rec);
}

TEST(PropertyTree, DestroyingTheBaseRemovesStillLinkedProperties)
{
    PropertyManager m;
    PropertyHolder derived(m, "derived");
    {
        auto base = std::make_shared<PropertyHolder>(m, "base");
        base->text("font", "arial");
        base->text("size", "10");
        derived.set_base(base);
        derived.text("font", "x");
        derived.text("size", "x");
        // "12" differs from the inherited "10", so "size" now has its own text while "font" is
        // still linked. That difference decides which of the two survives the base.
        derived.properties()->find_own("size")->set_value("12");
    }
    // The test's own pointer to the base went with the block above, so this call detaches derived
    // from a base nobody here holds any more.
    derived.set_base(nullptr);
    EXPECT_EQ(derived.properties()->find_own("font"), nullptr);
    ASSERT_NE(derived.properties()->find_own("size"), nullptr);
    EXPECT_EQ(derived.properties()->find_own("size")->value(), "12");
}

TEST(PropertyTree, DestroyedDerivedHolderGetsNoBaseChanges)
{
    PropertyManager m;
    auto base = std::make_shared<PropertyHolder>(m, "base");
    base->text("font", "arial");
    int calls = 0;
    {
        PropertyHolder derived(m, "derived");
        derived.set_base(base);
        derived.text("font", "x", make_property_value_updater<const std::string&>([&](const std::string&) { ++calls; }));
        // Binding runs the updater once with the current value; the count must still be 1 after
        // the base changes below.
        EXPECT_EQ(calls, 1);
    }
    // The linked property stays in its node; the updater of the destroyed
    // holder (and the object it wrote to) is no longer called.
    ASSERT_NE(m.find("derived")->find_own("font"), nullptr);
    base->properties()->find_own("font")->set_value("times");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(m.find("derived")->find_own("font")->value(), "times");
}

TEST(PropertyTree, BroadcastReachesUpdatersThroughNodeLinksAndListeners)
{
    PropertyManager m;
    Recorder rec;
    m.add_listener(&rec);
    Properties* shared = m.create_node("shared");
    Property* colour = add(shared, "colour", "red");
    PropertyHolder holder(m, "user");
    holder.properties()->link_node("shared");
    std::string seen;
    holder.text("colour", "blue", std::make_shared<ValueUpdater<std::string>>(seen, nullptr));
    EXPECT_EQ(seen, "red"); // found through the link, nothing created
    EXPECT_EQ(holder.properties()->find_own("colour"), nullptr);
    colour->set_value("green");
    EXPECT_EQ(seen, "green");
    EXPECT_FALSE(rec.changes.empty());
    // Checks the last entry rather than the whole list, because creating and binding properties
    // may be reported too.
    EXPECT_EQ(rec.changes.back(), "colour=green");
    EXPECT_TRUE(m.modified());
    m.remove_listener(&rec);
}

TEST(PropertyTree, NamingPropertyMovesTheNodeLink)
{
    PropertyManager m;
    Properties* one = m.create_node("one");
    add(one, "size", "1");
    Properties* two = m.create_node("two");
    add(two, "size", "2");
    PropertyHolder holder(m, "user");
    // Leaves an own property "style" in the holder's node whose value names the linked node;
    // rewriting that value is what moves the link below.
    EXPECT_EQ(holder.linked_node("style", "one"), one);
    int size = 0;
    holder.get_int("size", 0, make_value_updater(size));
    EXPECT_EQ(size, 1);
    holder.properties()->find_own("style")->set_value("two");
    // No "size" property was changed here: the updater runs because the name now resolves to node
    // two, so its value goes from 1 to 2.
    EXPECT_EQ(size, 2);
    EXPECT_TRUE(one->linked_from().empty());
    EXPECT_EQ(holder.properties()->find("size"), two->find_own("size"));
}

TEST(PropertyTree, LinkedNodeIsCreatedWhenMissing)
{
    PropertyManager m;
    PropertyHolder holder(m, "user");
    // Unlike link_node, which answers null for an unknown name, linked_node makes the node in the
    // manager and returns it.
    Properties* made = holder.linked_node("style", "fresh");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made, m.find("fresh"));
}

TEST(PropertyTree, RemovingANodeUnbindsHoldersAndLinks)
{
    PropertyManager m;
    Properties* target = m.create_node("target");
    add(target, "x", "5");
    Properties* user = m.create_node("user");
    user->link_node("target");
    PropertyHolder holder(m, "target");
    m.remove_node("target");
    EXPECT_EQ(holder.name(), "");
    // The holder outlives its node: with nothing bound it answers the caller's default 9, not the
    // 5 that the removed node held.
    EXPECT_EQ(holder.get_int("x", 9), 9);
    EXPECT_EQ(user->find("x"), nullptr);
    EXPECT_EQ(m.find("target"), nullptr);
}

TEST(PropertyTree, NodeOutlivingItsLinksLeavesNoDanglingLinks)
{
    std::shared_ptr<Properties> kept;
    {
        PropertyManager m;
        m.disable_saving();
        Properties* a = m.create_node("a");
        m.create_node("b");
        a->link_node("b");
        // Sharing ownership keeps node a alive past the manager, while b is not kept; a must
        // therefore lose both its link to b and its manager pointer.
        kept = m.nodes().at("a");
    }
    EXPECT_EQ(kept->find("anything"), nullptr);
    EXPECT_TRUE(kept->links().empty());
    EXPECT_EQ(kept->manager(), nullptr);
}

class StreamFile : public ::testing::Test {
protected:
    ScratchFolder dir;
    // Initialised from dir, so it has to stay declared after it.
    std::string path = dir / "store/props.bin";
};

TEST_F(StreamFile, SavesEmptyStoreAsHeaderAndTwoZeros)
{
    PropertyManager m;
    ASSERT_TRUE(m.save(path));
    EXPECT_EQ(ReadFileBytes(path), kHeader + u32(0) + u32(0));
    EXPECT_FALSE(vanto::file_exists(path + ".tmp"));
}

// The nodes are made as z, a but expected as a, z. A property marked not saved is left out of its
// node's count too, so z counts 1; node a has nothing left to save, yet is still written with a
// count of 0.
TEST_F(StreamFile, WritesNodesInNameOrderAndSkipsNotSaved)
{
    PropertyManager m;
    Properties* z = m.create_node("z");
    add(z, "k", "v");
    add(z, "hidden", "h")->set_not_saved(true);
    Properties* a = m.create_node("a");
    add(a, "only", "x")->set_not_saved(true);
    ASSERT_TRUE(m.save(path));
    EXPECT_EQ(ReadFileBytes(path),
              kHeader + u32(0) + u32(2) + str("a") + u32(0) + str("z") + u32(1) + str("k") + str("v"));
}

TEST_F(StreamFile, RoundTripsAndReplacesTheOldFile)
{
    {
        PropertyManager m;
        add(m.create_node("root/a"), "name", "\xCF\xF0\xE8\xE2\xE5\xF2"); // Cyrillic in windows-1251
        ASSERT_TRUE(m.save(path));
    }
    // A leftover temporary file from an earlier run must not stop the next save, which has to
    // replace it and leave none behind.
    WriteFileBytes(path + ".tmp", "stale");
    PropertyManager m;
    m.load_file(path);
    // Filling the store from a file does not count as a change, otherwise save_if_modified would
    // rewrite a file nobody edited.
    EXPECT_FALSE(m.modified());
    ASSERT_NE(m.find("root/a"), nullptr);
    EXPECT_EQ(m.find("root/a")->find("name")->value(), "\xCF\xF0\xE8\xE2\xE5\xF2");
    m.find("root/a")->find("name")->set_value("new");
    // No path is passed: the save goes back to the file that load_file read.
    EXPECT_TRUE(m.save_if_modified());
    EXPECT_FALSE(m.modified());
    EXPECT_FALSE(vanto::file_exists(path + ".tmp"));
    PropertyManager again;
    again.load_file(path);
    EXPECT_EQ(again.find("root/a")->find("name")->value(), "new");
}

TEST_F(StreamFile, DamagedFileLeavesEmptyStoreAndIsKept)
{
    // Announces two nodes but ends after the first one's property name, where a value should
    // follow. Node a is already partly read at that point, and it must not stay in the store.
    const std::string bytes = kHeader + u32(0) + u32(2) + str("a") + u32(1) + str("k");
    WriteFileBytes(path, bytes);
    PropertyManager m;
    // Damaged content raises nothing here, whereas a missing file makes load_file throw, as the
    // next test shows.
    m.load_file(path);
    EXPECT_TRUE(m.nodes().empty());
    EXPECT_EQ(ReadFileBytes(path), bytes);
}

TEST_F(StreamFile, MissingFileRaisesFailure)
{
    PropertyManager m;
    EXPECT_THROW(m.load_file(path), vanto::io::Failure);
}

TEST_F(StreamFile, FailedSaveKeepsOldFileAndModifiedFlag)
{
    PropertyManager m;
    add(m.create_node("a"), "k", "v");
    ASSERT_TRUE(m.save(path));
    const std::string old = ReadFileBytes(path);
    // The temporary name is taken by a folder: the new file cannot be made.
    ASSERT_TRUE(platform::MakeFolders(path + ".tmp"));
    // With a file inside, the folder can't be cleared away as an empty one, so the name stays
    // blocked.
    WriteFileBytes(path + ".tmp/block", "x");
    m.load_file(path);
    m.find("a")->find("k")->set_value("changed");
    EXPECT_ANY_THROW(m.save_if_modified());
    // The flag has to survive the failed save, or a later save_if_modified would take the change
    // as already written.
    EXPECT_TRUE(m.modified());
    EXPECT_EQ(ReadFileBytes(path), old);
    m.disable_saving();
}
