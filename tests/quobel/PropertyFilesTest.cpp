// XML property files, the managers map and the layer's holders.

#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/QuobelPropertyManager.h"
#include "vanto/properties/ValueUpdater.h"
#include "vanto/util/Paths.h"

#include "platform/files/FileSystem.h"
#include "platform/ScratchFolder.h"

#include "vanto/properties/PropertyTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace vanto::quobel;
using namespace vanto::properties;
using property_test::add;
using platform_test::ReadFileBytes;
using platform_test::ScratchFolder;
using platform_test::WriteFileBytes;

namespace {

std::string value_of(PropertyManager& m, const std::string& node, const std::string& name)
{
    Properties* n = m.find(node);
    Property* p = n ? n->find_own(name) : nullptr;
    return p ? p->value() : "<none>";
}

// The exact form a save writes: CRLF line ends, one attribute per line in name order, "/>" on its
// own line for an element without children, and no line end after the last tag.
const char* const kExample =
    "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n"
    "\r\n"
    "<global>\r\n"
    "  <gather_gold\r\n"
    "    max_count=\"3\"\r\n"
    "    min_count=\"1\"\r\n"
    "  >\r\n"
    "    <items>\r\n"
    "      <g1\r\n"
    "        gold=\"10\"\r\n"
    "        probability=\"50\"\r\n"
    "      />\r\n"
    "    </items>\r\n"
    "  </gather_gold>\r\n"
    "</global>";

struct Files : ::testing::Test {
    ScratchFolder dir;
    // Initialised from dir, so it has to stay declared after it.
    std::string path = dir / "xml/properties.xml";
};

} // namespace

TEST_F(Files, DesignModeSaveOfTheExampleIsByteExactAndKeepsTheBackup)
{
    WriteFileBytes(path, "old contents");
    {
        QuobelPropertyManager m;
        // The failed read still tells the manager which file it belongs to; the save below writes
        // to that path.
        m.load_file(path); // not XML: nothing read
        EXPECT_TRUE(m.nodes().empty());
        Properties* gold = m.create_node("global/gather_gold");
        // Added before max_count but expected after it in the file, which shows that attributes
        // are sorted and do not keep the order of adding.
        add(gold, "min_count", "1");
        add(gold, "max_count", "3");
        Properties* g1 = m.create_node("global/gather_gold/items/g1");
        add(g1, "probability", "50");
        add(g1, "gold", "10");
        EXPECT_TRUE(m.save_if_modified());
        EXPECT_FALSE(m.modified());
    }
    EXPECT_EQ(ReadFileBytes(path), kExample);
    // The backup is the previous file byte for byte, even though its text could not be read as
    // XML.
    EXPECT_EQ(ReadFileBytes(path + ".bak"), "old contents");
    EXPECT_FALSE(vanto::file_exists(path + ".tmp"));

    QuobelPropertyManager back;
    back.load_file(path);
    // Only elements with attributes become nodes. Of global, gather_gold, items and g1, that
    // leaves gather_gold and g1.
    EXPECT_EQ(back.nodes().size(), 2u);
    EXPECT_EQ(value_of(back, "global/gather_gold", "max_count"), "3");
    EXPECT_EQ(value_of(back, "global/gather_gold/items/g1", "probability"), "50");
    EXPECT_EQ(back.find("global"), nullptr);
    back.disable_saving();
}

TEST_F(Files, LoadsCyrillicEntitiesItemListsAndDuplicateElements)
{
    WriteFileBytes(path,
                   "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n"
                   "<root title=\"\xCF\xF0\xE8\xE2\xE5\xF2 &amp; &lt;&quot;x&quot;\">\r\n"
                   "  <!-- a comment -->\r\n"
                   "  <item. v=\"a\"/>\r\n"
                   "  <item. v=\"b\"><item. w=\"inner\"/></item.>\r\n"
                   "  text is ignored\r\n"
                   "</root>\r\n"
                   "<root title=\"second\"><late k=\"1\"/></root>\r\n"
                   "<other a=\"1\"/>\r\n");
    QuobelPropertyManager m;
    m.load_file(path);
    m.disable_saving();
    EXPECT_FALSE(m.modified());
    // Entities are decoded while the windows-1251 bytes stay as they are. The second root merges
    // into the first: its title loses to the earlier one, but its child late is kept.
    EXPECT_EQ(value_of(m, "root", "title"), "\xCF\xF0\xE8\xE2\xE5\xF2 & <\"x\"");
    // An element name ending in a dot is a list entry, numbered from 1 within its parent. The two
    // outer entries become item.1 and item.2, and the nested one starts again at item.1.
    EXPECT_EQ(value_of(m, "root/item.1", "v"), "a");
    EXPECT_EQ(value_of(m, "root/item.2", "v"), "b");
    EXPECT_EQ(value_of(m, "root/item.2/item.1", "w"), "inner");
    EXPECT_EQ(value_of(m, "root/late", "k"), "1");
    EXPECT_EQ(value_of(m, "other", "a"), "1");
    // The six are root, root/item.1, root/item.2, root/item.2/item.1, root/late and other. The
    // comment and the loose text add nothing.
    EXPECT_EQ(m.nodes().size(), 6u);
}

TEST_F(Files, LinksNamedByLoadedPropertiesReachTheirNodes)
{
    WriteFileBytes(path, "<screen><button style=\"styles/big\" caption=\"OK\"/></screen><styles><big size=\"20\"/></styles>");
    QuobelPropertyManager m;
    m.load_file(path);
    m.disable_saving();
    PropertyHolder button(m, "screen/button");
    // The loaded style property names the link target, so the default path styles/none is not
    // used.
    ASSERT_EQ(button.linked_node("style", "styles/none"), m.find("styles/big"));
    int size = 0;
    // The button has no size of its own; the value 20 comes through the link and wins over the
    // default 1.
    button.get_int("size", 1, make_value_updater(size));
    EXPECT_EQ(size, 20);
    // The updater stays attached to the linked property, so a later change there reaches the local
    // variable without another get_int.
    m.find("styles/big")->find_own("size")->set_value("24");
    EXPECT_EQ(size, 24);
}

TEST_F(Files, ItemListsAreWrittenInNumericOrderAndReloadInPlace)
{
    {
        QuobelPropertyManager m;
        m.load_file(path);
        // Eleven entries are enough to tell numeric from text order. As text, item.10 would be
        // written before item.2, and since loading numbers entries by position, it would come back
        // as item.2.
        for (int i = 1; i <= 11; ++i)
            add(m.create_node("list/item." + std::to_string(i)), "n", std::to_string(i));
        ASSERT_TRUE(m.save_if_modified());
    }
    QuobelPropertyManager back;
    back.load_file(path);
    back.disable_saving();
    for (int i = 1; i <= 11; ++i)
        EXPECT_EQ(value_of(back, "list/item." + std::to_string(i), "n"), std::to_string(i));
}

TEST_F(Files, MixedItemNamesAreWrittenNumberedFirstThenByText)
{
    // Numbered and other names under one stem, enough of them that the sort
    // leaves its small-range path.
    const std::vector<std::string> others = {"1.5", "10b", "5x", "9a", "Z", "_1", "a", "b2", "x", "z10"};
    std::vector<std::string> expected;
    for (int i = 1; i <= 70; ++i)
        expected.push_back(std::to_string(i));
    expected.insert(expected.end(), others.begin(), others.end());
    {
        QuobelPropertyManager m;
        m.load_file(path);
        // Near namesakes of the list and of its entries, there to show that the numeric rule does
        // not disturb the order of other names.
        add(m.create_node("list"), "head", "1");
        add(m.create_node("list."), "dotted", "1");
        add(m.create_node("list-a"), "dash", "1");
        for (const std::string& name : expected)
            add(m.create_node("list/item." + name), "n", name);
        add(m.create_node("list/item"), "bare", "1");
        add(m.create_node("list/itemz"), "after", "1");
        ASSERT_TRUE(m.save_if_modified());
    }
    const std::string text = ReadFileBytes(path);
    std::vector<std::string> written;
    // The space before n makes it the whole attribute name. The match is four characters long, so
    // the value starts at at + 4 and runs to the next quote.
    for (std::size_t at = text.find(" n=\""); at != std::string::npos; at = text.find(" n=\"", at + 1)) {
        const std::size_t start = at + 4;
        written.push_back(text.substr(start, text.find('"', start) - start));
    }
    EXPECT_EQ(written, expected);
    // Names of other stems keep their text order around the list.
    EXPECT_LT(text.find("<list\r\n"), text.find("<list-a"));
    // Plain text order applies here: '-' is 45 and '.' is 46, so list-a comes before the name with
    // the trailing dot.
    EXPECT_LT(text.find("<list-a"), text.find("<list.\r\n"));
    EXPECT_LT(text.find("bare="), text.find(" n=\"1\""));
    EXPECT_LT(text.find("n=\"z10\""), text.find("after="));

    QuobelPropertyManager back;
    back.load_file(path);
    back.disable_saving();
    // Suffixes are not kept by a save and reload, only positions. The entry created as item.1.5 is
    // written 71st, after the seventy numbers, and is found again as item.71.
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(value_of(back, "list/item." + std::to_string(i + 1), "n"), expected[i]);
}

TEST_F(Files, SavingWithoutAPreviousFileRemovesAStaleBackup)
{
    WriteFileBytes(path + ".bak", "from an earlier run");
    {
        QuobelPropertyManager m;
        m.load_file(path);
        add(m.create_node("a"), "k", "new");
        ASSERT_TRUE(m.save_if_modified());
    }
    // There was no file at path to back up, so the old backup is removed and cannot pass for the
    // contents before this save.
    EXPECT_FALSE(vanto::file_exists(path + ".bak"));
    EXPECT_NE(ReadFileBytes(path).find("k=\"new\""), std::string::npos);

    // The next save keeps that file as the backup.
    QuobelPropertyManager m;
    m.load_file(path);
    m.find("a")->find_own("k")->set_value("newer");
    ASSERT_TRUE(m.save_if_modified());
    EXPECT_NE(ReadFileBytes(path + ".bak").find("k=\"new\""), std::string::npos);
}

TEST_F(Files, SpecialCharactersAndTreeShapesSurviveASave)
{
    {
        QuobelPropertyManager m;
        m.load_file(path);
        add(m.create_node("a"), "v", "say \"hi\" & <go> \xE0");
        add(m.create_node("a/b"), "w", "1");
        // This name and the next have an empty part in their path, which no element can stand for,
        // so both nodes are left out of the file.
        add(m.create_node("a//c"), "lost", "1");
        add(m.create_node("/top"), "lost", "1");
        // Only the property is held back. Its node is still written, as an element without
        // attributes.
        add(m.create_node("quiet"), "x", "1")->set_not_saved(true);
        ASSERT_TRUE(m.save_if_modified());
    }
    const std::string text = ReadFileBytes(path);
    // Quote, ampersand and "<" are escaped, ">" is written as it is, and the byte E0 passes
    // through unchanged.
    EXPECT_NE(text.find("v=\"say &quot;hi&quot; &amp; &lt;go> \xE0\""), std::string::npos);
    EXPECT_NE(text.find("<quiet\r\n/>"), std::string::npos);
    EXPECT_EQ(text.find("lost"), std::string::npos);
    QuobelPropertyManager back;
    back.load_file(path);
    back.disable_saving();
    EXPECT_EQ(value_of(back, "a", "v"), "say \"hi\" & <go> \xE0");
    EXPECT_EQ(value_of(back, "a/b", "w"), "1");
}

TEST_F(Files, UnopenableOutputKeepsTheFlagAndTheOldFile)
{
    WriteFileBytes(path, "<a k=\"old\"/>");
    QuobelPropertyManager m;
    m.load_file(path);
    m.find("a")->find_own("k")->set_value("new");
    // The temporary name is taken by a folder that cannot be replaced.
    ASSERT_TRUE(platform::MakeFolders(path + ".tmp"));
    WriteFileBytes(path + ".tmp/block", "x");
    // The output goes to the .tmp name first, so a failure there leaves the real file untouched.
    // The modified flag stays set, so the change still counts as unsaved.
    EXPECT_FALSE(m.save_if_modified());
    EXPECT_TRUE(m.modified());
    EXPECT_EQ(ReadFileBytes(path), "<a k=\"old\"/>");
    m.disable_saving();
}

TEST_F(Files, ManagersMapLoadsDisablesAndMovesProperties)
{
    WriteFileBytes(path, "<n shared=\"common text\" only=\"c\"/>");
    const std::string lang = dir / "xml_en/properties_en.xml";
    WriteFileBytes(lang, "<n shared=\"lang text\"/><m t=\"1\"/>");
    PropertyManagers map;
    // The static accessors common() and language() work on the published map. It is a local here,
    // so it is withdrawn again at the end of the test.
    PropertyManagers::set_instance(&map);
    map.add(common_property_manager_id, path);
    map.set_read_only();
    map.add(lang_property_manager_id, lang);
    ASSERT_NE(PropertyManagers::common(), nullptr);
    EXPECT_TRUE(PropertyManagers::common()->saving_disabled());
    EXPECT_TRUE(PropertyManagers::language()->saving_disabled()) << "added after the map became read-only";
    PropertyManager& common = *PropertyManagers::common();
    PropertyManager& language = *PropertyManagers::language();
    {
        // The flag picks the store: false opens the node in the language manager, true in the
        // common one. A language holder also looks at the node of the same name in the common
        // store.
        QuobelPropertyHolder text_holder("n", false);
        // Present in both: the language text stays and the common copy goes.
        EXPECT_EQ(text_holder.text("shared", "d"), "lang text");
        EXPECT_EQ(value_of(common, "n", "shared"), "<none>");
        // Only in the common store: moved into the language store.
        EXPECT_EQ(text_holder.text("only", "d"), "c");
        EXPECT_EQ(value_of(language, "n", "only"), "c");
        // Reading shared erased the common copy and reading only moved the other one, so the node
        // was left without properties and was removed with the last.
        EXPECT_EQ(common.find("n"), nullptr); // its last property left
    }
    PropertyManagers::set_instance(nullptr);
}

namespace {

// Empty common, language and custom managers, published for the test.
struct Stores : ::testing::Test {
    PropertyManagers map;
    Stores()
    {
        PropertyManagers::set_instance(&map);
        map.disable_saving();
        map.add(common_property_manager_id, "");
        map.add(lang_property_manager_id, "");
        map.add("custom", "");
    }
    // Runs before the member map is destroyed, so the published pointer does not outlast it.
    ~Stores() override { PropertyManagers::set_instance(nullptr); }
    PropertyManager& common() { return *PropertyManagers::common(); }
    PropertyManager& language() { return *PropertyManagers::language(); }
};

} // namespace

TEST_F(Stores, PointsAndColoursAreStoredAsIntegerTexts)
{
    QuobelPropertyHolder h("ctl", true);
    // Asking for a missing property stores the default as text, so the getter writes as well as
    // reads.
    EXPECT_EQ(h.get_point("position", {10, 20}), (vanto::math::Point2<int>(10, 20)));
    EXPECT_EQ(value_of(common(), "ctl", "position"), "10; 20");
    EXPECT_EQ(h.get_dimensions("size", {800, 600}), (vanto::math::Dimensions2<int>(800, 600)));
    EXPECT_EQ(value_of(common(), "ctl", "size"), "800; 600");
    EXPECT_EQ(h.get_vector("dir", {-5, 3}), (vanto::math::Vector2<int>(-5, 3)));
    EXPECT_EQ(h.get_color("fill", Kivo::Color(255, 128, 0)).ToInt(), Kivo::Color(255, 128, 0, 255).ToInt());
    // Three components were given; the stored text always carries alpha, here the opaque 255.
    EXPECT_EQ(value_of(common(), "ctl", "fill"), "255; 128; 0; 255");

    struct Case { const char* text; Kivo::Color color; };
    // With five numbers the first four count. With fewer than three the result is opaque black,
    // not the caller's default, and the stored text is not corrected.
    const Case cases[] = {
        {"255; 0; 0", {255, 0, 0, 255}}, {"1; 2; 3; 4; 5", {1, 2, 3, 4}}, {"1; 2", {0, 0, 0, 255}},
        {"junk", {0, 0, 0, 255}},
    };
    for (const Case& c : cases) {
        common().find("ctl")->find_own("fill")->set_value(c.text);
        EXPECT_EQ(h.get_color("fill", Kivo::Color(9, 9, 9)).ToInt(), c.color.ToInt()) << c.text;
        EXPECT_EQ(value_of(common(), "ctl", "fill"), c.text);
    }
    // Points differ from colours here: a text with too few numbers gives the caller's default.
    common().find("ctl")->find_own("position")->set_value("7");
    EXPECT_EQ(h.get_point("position", {1, 2}), (vanto::math::Point2<int>(1, 2)));
}

TEST_F(Stores, ColourUpdatersTakeTheirOwnCounts)
{
    struct Case { const char* text; bool field; bool setter; Kivo::Color color; };
    // A field accepts three or four numbers, while a setter also accepts more and uses the first
    // four. Components keep their low eight bits: 257 becomes 1 and -1 becomes 255.
    const Case cases[] = {
        {"1; 2; 3", true, true, {1, 2, 3, 255}},
        {"1; 2; 3; 4", true, true, {1, 2, 3, 4}},
        {"1; 2; 3; 4; 5", false, true, {1, 2, 3, 4}},
        {"257; -1; 3", true, true, {1, 255, 3, 255}},
        {"1; 2", false, false, {}},
    };
    for (const Case& c : cases) {
        // A start value that no case produces, so a skipped update can be told from a performed
        // one.
        Kivo::Color field(7, 7, 7, 7);
        make_value_updater(field)->update(c.text);
        EXPECT_EQ(field.ToInt(), (c.field ? c.color : Kivo::Color(7, 7, 7, 7)).ToInt()) << c.text;
        bool called = false;
        Kivo::Color got;
        make_property_value_updater<const Kivo::Color&>([&](const Kivo::Color& v) { called = true; got = v; })
            ->update(c.text);
        EXPECT_EQ(called, c.setter) << c.text;
        if (c.setter) {
            EXPECT_EQ(got.ToInt(), c.color.ToInt()) << c.text;
        }
    }
}

TEST_F(Stores, OtherManagerIdsNeverMoveProperties)
{
    add(language().create_node("n"), "p", "lang");
    add(map.find("custom")->create_node("n"), "p", "custom");
    QuobelPropertyHolder h("n", "custom");
    // Both stores have p on node n. The pairing that moves values between common and language does
    // not apply to a holder opened by another id, so each keeps its own.
    EXPECT_EQ(h.text("p", "d"), "custom");
    EXPECT_EQ(value_of(language(), "n", "p"), "lang");
    EXPECT_EQ(h.manager_id(), "custom");
}

TEST_F(Stores, BaseNodesAndLinkedHoldersShareValues)
{
    add(common().create_node("defaults"), "font", "arial");
    add(common().create_node("styles/big"), "size", "20");
    QuobelPropertyHolder h("ctl", true);
    h.set_base_node("defaults", common_property_manager_id);
    std::string font;
    // ctl has no font, so the base node answers before the default "x" is used, and the updater
    // then follows the base node's property.
    h.text("font", "x", make_value_updater(font));
    EXPECT_EQ(font, "arial");
    common().find("defaults")->find_own("font")->set_value("times");
    EXPECT_EQ(font, "times");
    // No style property exists on ctl, so the default path names the node. The new holder works in
    // the same manager as h.
    auto style = h.linked_holder("style", "styles/big");
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->manager_id(), common_property_manager_id);
    int size = 0;
    style->get_int("size", 1, make_value_updater(size));
    EXPECT_EQ(size, 20);
    common().find("styles/big")->find_own("size")->set_value("30");
    EXPECT_EQ(size, 30);
}

TEST_F(Files, AFileNestedTooDeepLeavesTheStoreEmpty)
{
    std::string text = "<root a=\"1\">";
    // Together with root this is 50001 levels. The load is all or nothing: even root, whose
    // attribute would make it a node, is not kept.
    for (int i = 0; i < 50000; ++i)
        text += "<n v=\"x\">";
    for (int i = 0; i < 50000; ++i)
        text += "</n>";
    WriteFileBytes(path, text + "</root>");
    QuobelPropertyManager m;
    m.load_file(path);
    m.disable_saving();
    EXPECT_TRUE(m.nodes().empty());
}
