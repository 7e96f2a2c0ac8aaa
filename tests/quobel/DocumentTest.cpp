// The XML document: reading, paths, escaping and the two encodings.

#include "quobel/xml/Document.h"

#include "platform/ScratchFolder.h"

#include "QuobelTestSupport.h"

#include <gtest/gtest.h>

using namespace vanto::quobel::xml;
using platform_test::ReadFileBytes;
using platform_test::ScratchFolder;
using platform_test::WriteFileBytes;

namespace {
// Elements nested `depth` deep, the innermost with an attribute.
std::string nested(std::size_t depth)
{
    // The innermost element counts as a level, so a depth of 3 gives two opening tags, the element
    // with the attribute, and two closing tags. Both loops start at 1 for that reason.
    std::string text;
    for (std::size_t i = 1; i < depth; ++i)
        text += "<e>";
    text += "<e v=\"deep\"/>";
    for (std::size_t i = 1; i < depth; ++i)
        text += "</e>";
    return text;
}

struct DocumentFiles : ::testing::Test {
    ScratchFolder dir;
    std::string path = dir / "doc/texts.xml";
};
} // namespace

TEST_F(DocumentFiles, Utf8WithMarkIsWrittenBackAsUtf8)
{
    // The first three bytes are the UTF-8 byte order mark, and D0 9F is the UTF-8 form of U+041F,
    // checked below.
    WriteFileBytes(path, "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<t v=\"\xD0\x9F\"/>");
    Document doc(path);
    ASSERT_EQ(doc.encoding(), Document::utf_8);
    std::u16string v;
    ASSERT_TRUE(get_attribute(doc, "t", "v", v));
    EXPECT_EQ(v, u"\u041F");
    ASSERT_TRUE(doc.save(path));
    // The mark and the encoding survive, but the layout is the writer's own: the single line feed
    // of the input becomes CRLF, a blank line follows the declaration, and each attribute gets its
    // own line.
    EXPECT_EQ(ReadFileBytes(path),
              "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n\r\n<t\r\n  v=\"\xD0\x9F\"\r\n/>");
}

TEST_F(DocumentFiles, OtherFilesAreWrittenAsWindows1251)
{
    // With neither mark nor declaration the file is taken as windows-1251. The byte CF must come
    // back unchanged, now under a declaration that names the encoding.
    WriteFileBytes(path, "<t v=\"\xCF\"/>");
    Document doc(path);
    ASSERT_EQ(doc.encoding(), Document::windows_1251);
    ASSERT_TRUE(doc.save(path));
    EXPECT_EQ(ReadFileBytes(path), "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n\r\n<t\r\n  v=\"\xCF\"\r\n/>");
}

TEST_F(DocumentFiles, WrittenDocumentReadsBackAsWritten)
{
    Document doc;
    // A backslash separates path steps just as a slash does. The next call names the same
    // attribute and leaves it alone, so set_attribute_path adds but does not replace, unlike the
    // setters of ConfigStore.
    set_attribute_path(doc, "a\\b", "v", u"x & y \"q\" <t> 'a'\nline");
    set_attribute_path(doc, "a/b", "v", u"ignored");
    // Returns the b that already exists instead of adding a second one. In the next call the empty
    // step between the two slashes is skipped, so c lands under the same b.
    create_node_path(doc, "a/b")->set_text(u"body & more");
    create_node_path(doc, "a//b/c");
    ASSERT_TRUE(doc.save(path));
    const std::string text = ReadFileBytes(path);
    // The line feed is written as &cr;, which is not among the five entities XML predefines, so
    // reading it back depends on Document knowing it.
    EXPECT_NE(text.find("x &amp; y &quot;q&quot; &lt;t&gt; &apos;a&apos;&cr;line"), std::string::npos);
    // Children come first, then the text on its own line.
    EXPECT_NE(text.find("    <c/>\r\n    body &amp; more\r\n  </b>"), std::string::npos);
    Document back(path);
    std::u16string v;
    ASSERT_TRUE(get_attribute(back, "a/b", "v", v));
    EXPECT_EQ(v, u"x & y \"q\" <t> 'a'\nline");
    ASSERT_NE(find_node(back, "a\\b"), nullptr);
    EXPECT_EQ(find_node(back, "a/b")->text(), u"body & more");
    EXPECT_NE(find_node(back, "a/b/c"), nullptr);
}

// The layouts name places by number ("1_place"): names that begin with a
// digit read, and the written file reads back with them.
TEST_F(DocumentFiles, AttributeNamesBeginningWithADigitReadAndWriteBack)
{
    // Standard XML does not allow a name to begin with a digit, so a strict parser would reject
    // this file.
    WriteFileBytes(path, "<race 1_place=\"120; 18\" 2_place=\"66; 52\" 10_place=\"1; 2\"/>");
    Document doc(path);
    std::u16string v;
    ASSERT_TRUE(get_attribute(doc, "race", "1_place", v));
    EXPECT_EQ(v, u"120; 18");
    // Added after the load, so the saved file mixes names that were read with one that was set by
    // code.
    set_attribute_path(doc, "race", "3_place", u"174; 70");
    ASSERT_TRUE(doc.save(path));
    Document back(path);
    // std::pair deduces plain pointers from the literals, which gives all four entries the one
    // type a braced list in a loop needs.
    for (const auto& [name, value] : {std::pair{"1_place", u"120; 18"}, std::pair{"2_place", u"66; 52"},
                                      std::pair{"10_place", u"1; 2"}, std::pair{"3_place", u"174; 70"}}) {
        ASSERT_TRUE(get_attribute(back, "race", name, v)) << name;
        EXPECT_EQ(v, value) << name;
    }
}

TEST_F(DocumentFiles, PathsReachTheFirstOfSameNamedSiblings)
{
    WriteFileBytes(path, "<r><s n=\"1\"/><s n=\"2\"/></r>");
    Document doc(path);
    std::u16string n;
    ASSERT_TRUE(get_attribute(doc, "r/s", "n", n));
    EXPECT_EQ(n, u"1");
    // A missing node and a missing attribute both answer false.
    EXPECT_FALSE(get_attribute(doc, "r/missing", "n", n));
    EXPECT_FALSE(get_attribute(doc, "r/s", "missing", n));
    // Counts the top level only: r is one node, whatever it holds.
    EXPECT_EQ(doc.nodes().size(), 1u);
}

TEST_F(DocumentFiles, MissingFileAnswersFalseAndLeavesItEmpty)
{
    // One document takes both failed loads, a missing file and an empty path, and must still be
    // empty after them.
    Document doc;
    EXPECT_FALSE(doc.load(dir / "none.xml"));
    EXPECT_FALSE(doc.load(""));
    EXPECT_TRUE(doc.nodes().empty());
}

TEST_F(DocumentFiles, DeepNestingIsRefusedWithALogLine)
{
    // The limit is inclusive: exactly max_depth levels still load, and the innermost attribute is
    // reached by a path of as many steps.
    WriteFileBytes(path, nested(Document::max_depth));
    Document deepest(path);
    std::string inner = "e";
    for (std::size_t i = 1; i < Document::max_depth; ++i)
        inner += "/e";
    std::u16string v;
    EXPECT_TRUE(get_attribute(deepest, inner, "v", v));
    EXPECT_EQ(v, u"deep");

    // One level past the limit marks the exact border, and 50000 shows that far deeper input is
    // refused in the same way.
    for (std::size_t depth : {Document::max_depth + 1, std::size_t(50000)}) {
        WriteFileBytes(path, nested(depth));
        // Made anew for each depth, so both refusals have to log their own line.
        quobel_test::LogCapture log;
        Document doc;
        EXPECT_FALSE(doc.load(path)) << depth;
        EXPECT_TRUE(doc.nodes().empty());
        EXPECT_NE(log.text().find("elements nested deeper than 256 levels"), std::string::npos) << log.text();
    }
}
