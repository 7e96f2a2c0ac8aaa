// The XML pull reader: elements, its quirks, its error texts and encodings.

#include "framework/pak/PakInterface.h"
#include "framework/pak/PakWriter.h"
#include "framework/xml/XMLParser.h"

#include "platform/text/CodePage.h"
#include "platform/ScratchFolder.h"

#include <gtest/gtest.h>

using namespace Kivo;
using platform_test::ScratchFolder;
using platform_test::WriteFileBytes;

namespace {

std::string utf8(const std::u16string& s)
{
    return platform::WideToUtf8(s);
}

// One line per element: kind, value, attributes, section.
std::string describe(const XMLElement& e)
{
    // Indexed by e.type, so the order must follow the numeric values of XMLElement's types: a
    // start tag has to be 1, an end tag 2.
    static const char* kinds[] = {"none", "start", "end", "text", "pi", "comment"};
    std::string out = std::string(kinds[e.type]) + " '" + utf8(e.value) + "'";
    // Attributes come out sorted by name, not by their place in the tag: k, flag, n in a document
    // is printed as flag, k, n, and expected strings must be written that way.
    for (const auto& a : e.attributes)
        out += " " + utf8(a.first) + "='" + utf8(a.second) + "'";
    if (e.type == XMLElement::TYPE_INSTRUCTION)
        out += " [" + utf8(e.instruction) + "]";
    // For a start tag or a text this is the path of the elements around it; for an end tag it
    // still includes the element being closed. With b inside a: "start 'b' in a", then "end 'b' in
    // a/b".
    if (!e.section.empty())
        out += " in " + utf8(e.section);
    return out;
}

struct Parsed {
    std::vector<std::string> elements;
    bool failed = false;
    std::string error;
    int line = 0;
};

Parsed parse_file(const std::string& path)
{
    Parsed p;
    XMLParser parser;
    if (!parser.OpenFile(path)) {
        p.failed = true;
        p.error = utf8(parser.GetErrorText());
        p.line = parser.GetCurrentLineNum();
        return p;
    }
    XMLElement e;
    // NextElement returns false at the end of the file and on an error alike; only HasFailed tells
    // them apart. The element object is reused, so it is turned into text before the next call.
    while (parser.NextElement(&e))
        p.elements.push_back(describe(e));
    p.failed = parser.HasFailed();
    p.error = utf8(parser.GetErrorText());
    p.line = parser.GetCurrentLineNum();
    return p;
}

Parsed parse(const std::string& bytes)
{
    ScratchFolder scratch;
    const std::string path = scratch / "doc.xml";
    EXPECT_TRUE(WriteFileBytes(path, bytes));
    return parse_file(path);
}

// The same bytes as the only entry of an archive.
Parsed parse_entry(const std::string& bytes)
{
    ScratchFolder scratch;
    PakWriter writer;
    writer.Add("doc.xml", bytes);
    EXPECT_TRUE(WriteFileBytes(scratch / "doc.pak", writer.Build()));
    // The archive is not handed to the parser. The entry is found by its bare name while pak is
    // loaded, so pak has to stay in scope until parse_file has returned.
    PakInterface pak;
    EXPECT_TRUE(pak.LoadPakFile(scratch / "doc.pak"));
    return parse_file("doc.xml");
}

using Lines = std::vector<std::string>;

} // namespace

TEST(XMLParser, Elements)
{
    struct Case {
        const char* name;
        const char* text;
        Lines elements;
    };
    // Only one slash is given up to close a tag, so a quoted x/ followed by another slash keeps
    // its own. An attribute without = gets an empty value. An element still open at the end of the
    // file is no failure: '!--note--' has a start and no end, yet the case expects success.
    const Case cases[] = {
        {"self-closing tag with attributes",
         "<Image id=\"a\" path=\"b.png\"/>",
         {"start 'Image' id='a' path='b.png'", "end 'Image' in Image"}},
        {"nesting and sections",
         "<a><b x='1'></b></a>",
         {"start 'a'", "start 'b' x=''1'' in a" /* single quotes are plain characters */, "end 'b' in a/b",
          "end 'a' in a"}},
        {"text runs collapse their blanks",
         "<a>  Hello   world  </a>",
         {"start 'a'", "text 'Hello world' in a", "end 'a' in a"}},
        {"spaces around = and inside quotes",
         "<a k = \"v  w\" flag n=2/>",
         {"start 'a' flag='' k='v  w' n='2'", "end 'a' in a"}},
        {"a slash ending the last value closes the tag, quoted or not",
         "<a v=x/><b v=\"y/\">",
         {"start 'a' v='x'", "end 'a' in a", "start 'b' v='y'", "end 'b' in b"}},
        {"a quoted value ending in / before the closing / keeps it",
         "<a v=\"x/\"/>",
         {"start 'a' v='x/'", "end 'a' in a"}},
        {"a lone slash attribute closes the tag",
         "<a src=x />",
         {"start 'a' src='x'", "end 'a' in a"}},
        {"the declaration is an instruction",
         "<?xml version=1.0?><r/>",
         {"pi 'xml' [ version=1.0]", "start 'r'", "end 'r' in r"}},
        {"comments with a blank are skipped",
         "<!-- note --><r/>",
         {"start 'r'", "end 'r' in r"}},
        {"a comment without a blank is a start tag",
         "<!--note-->",
         {"start '!--note--'"}},
        {"entities in values and text",
         "<a t=\"&lt;&amp;&quot;\">x &gt; y&cr;z&nbsp;</a>",
         {"start 'a' t='<&\"'", "text 'x > y\nz ' in a", "end 'a' in a"}},
        {"an odd quote in text swallows the tags up to the next quote",
         "<a>say \"hi</a><b>\" there</a>",
         {"start 'a'", "text 'say \"hi</a><b>\" there' in a", "end 'a' in a"}},
        {"a later attribute of the same name wins",
         "<a k=1 k=2/>",
         {"start 'a' k='2'", "end 'a' in a"}},
    };
    for (const Case& c : cases) {
        const Parsed p = parse(c.text);
        EXPECT_FALSE(p.failed) << c.name << ": " << p.error;
        EXPECT_EQ(p.elements, c.elements) << c.name;
    }
}

TEST(XMLParser, ErrorTextsAndLines)
{
    struct Case {
        const char* name;
        const char* text;
        const char* error;
        int line;
    };
    const Case cases[] = {
        {"mismatched end tag", "<a>\n<c>\n</b>", "End 'b' Doesn't Match Start 'c'", 3},
        {"end tag with nothing open", "\n\n</x>", "Unexpected End", 3},
        {"'>' in text", "<a>\n1 > 0</a>", "Unexpected '>'", 2},
        {"'<' inside a tag", "<a <b>", "Unexpected '<'", 1},
        {"end inside a text run", "<a>\ntext", "Unexpected End of File", 2},
        {"end inside a tag", "<a\n\nb='1'", "Unexpected End of File", 3},
        {"a control character", "<a>\x01</a>", "Illegal Character", 1},
    };
    for (const Case& c : cases) {
        const Parsed p = parse(c.text);
        EXPECT_TRUE(p.failed) << c.name;
        EXPECT_EQ(p.error, c.error) << c.name;
        EXPECT_EQ(p.line, c.line) << c.name;
    }
    // Between elements the end of the file is no error.
    const Parsed clean = parse("<a/>\n\n");
    EXPECT_FALSE(clean.failed);
    EXPECT_EQ(clean.line, 3);

    const Parsed missing = parse_file("/nonexistent/file.xml");
    EXPECT_TRUE(missing.failed);
    EXPECT_EQ(missing.error, "Unable to open file /nonexistent/file.xml");
    EXPECT_EQ(missing.line, 0);
}

TEST(XMLParser, AfterAnErrorReadingGoesOn)
{
    ScratchFolder scratch;
    ASSERT_TRUE(WriteFileBytes(scratch / "e.xml", "<a>1 > 0</a>"));
    XMLParser parser;
    ASSERT_TRUE(parser.OpenFile(scratch / "e.xml"));
    XMLElement e;
    EXPECT_TRUE(parser.NextElement(&e));
    // The '>' ends this call with an error, and the "1" read before it is dropped. The next call
    // starts after the '>', so its text is only "0", with the blank in front trimmed.
    EXPECT_FALSE(parser.NextElement(&e));
    EXPECT_TRUE(parser.HasFailed());
    EXPECT_TRUE(parser.NextElement(&e)); // " 0" as text
    EXPECT_EQ(e.value, u"0");
    EXPECT_TRUE(parser.HasFailed()); // only an open clears it
}

TEST(XMLParser, TheThreeEncodingsGiveTheSameElements)
{
    const std::u16string doc = u"<?xml version=\"1.0\"?>\r\n<root a=\"Ёж\">\r\n  Привет, мир\r\n</root>\r\n";
    // The marks tell the byte order: FF FE for low byte first, FE FF for high byte first. The loop
    // splits each unit both ways; П, U+041F, becomes 1F 04 in the first string and 04 1F in the
    // second.
    std::string utf16le = "\xFF\xFE", utf16be = "\xFE\xFF";
    for (char16_t c : doc) {
        utf16le += static_cast<char>(c & 0xFF);
        utf16le += static_cast<char>(c >> 8);
        utf16be += static_cast<char>(c >> 8);
        utf16be += static_cast<char>(c & 0xFF);
    }
    const Lines expected = {"pi 'xml' [ version=\"1.0\"]", "start 'root' a='Ёж'", "text 'Привет, мир' in root",
                            "end 'root' in root"};
    const std::string encodings[] = {
        platform::WideToCp1251(doc),               // no mark: windows-1251
        "\xEF\xBB\xBF" + platform::WideToUtf8(doc), // UTF-8 with its mark
        utf16le,
        utf16be,
    };
    for (const std::string& bytes : encodings) {
        const Parsed p = parse(bytes);
        EXPECT_FALSE(p.failed) << p.error;
        EXPECT_EQ(p.elements, expected);
    }
}

TEST(XMLParser, CharactersBeyondSixteenBitsArriveAsPairs)
{
    // F0 9F 98 80 is U+1F600. Less 0x10000 that is 0xF600, whose upper ten bits give D83D and
    // lower ten DE00. The four bytes come back from describe only if both halves arrived in order.
    const Parsed utf8_doc = parse("\xEF\xBB\xBF<a>\xF0\x9F\x98\x80</a>");
    ASSERT_FALSE(utf8_doc.failed) << utf8_doc.error;
    ASSERT_EQ(utf8_doc.elements.size(), 3u) << ::testing::PrintToString(utf8_doc.elements);
    EXPECT_EQ(utf8_doc.elements[1], "text '\xF0\x9F\x98\x80' in a");
    // The lengths are spelled out because the literals hold zero bytes, and a std::string built
    // from a plain pointer would end at the first one. The middle four bytes are D83D DE00, low
    // byte first.
    const std::string pair = std::string("\xFF\xFE<\0a\0>\0", 8) + std::string("\x3D\xD8\x00\xDE", 4) + std::string("<\0/\0a\0>\0", 8);
    const Parsed utf16_doc = parse(pair);
    ASSERT_FALSE(utf16_doc.failed) << utf16_doc.error;
    ASSERT_EQ(utf16_doc.elements.size(), 3u) << ::testing::PrintToString(utf16_doc.elements);
    EXPECT_EQ(utf16_doc.elements[1], "text '\xF0\x9F\x98\x80' in a");
}

TEST(XMLParser, IllegalUtf8)
{
    struct Case {
        const char* name;
        std::string body;
        const char* error;
    };
    // C0 AF would decode to 2F and C1 81 to 41, which both fit in one byte; ED A0 80 would be
    // D800, half a pair. The error depends on the place: E2 28 A1 right after a tag is an illegal
    // character, but once a text has begun with x the same bytes give the end-of-file error.
    const Case cases[] = {
        {"overlong two bytes between elements", "\xC0\xAF", "Illegal Character"},
        {"a lone continuation byte", "\x80", "Illegal Character"},
        {"a surrogate value", "\xED\xA0\x80", "Illegal Character"},
        {"inside an element the end-of-file text wins", "<a>x\xC1\x81", "Unexpected End of File"},
        {"a bad continuation in text", "<a>x\xE2\x28\xA1", "Unexpected End of File"},
        {"a bad continuation after a tag", "<a>\xE2\x28\xA1", "Illegal Character"},
    };
    for (const Case& c : cases) {
        // The mark makes the parser read the body as UTF-8; without one the bytes would be taken
        // as windows-1251.
        const Parsed p = parse("\xEF\xBB\xBF" + c.body);
        EXPECT_TRUE(p.failed) << c.name;
        EXPECT_EQ(p.error, c.error) << c.name;
    }
}

TEST(XMLParser, ReadsEntriesOfArchives)
{
    ScratchFolder scratch;
    PakWriter writer;
    writer.Add("xml\\doc.xml", "<a>\r\n<b/>\r\n</a>");
    ASSERT_TRUE(WriteFileBytes(scratch / "x.pak", writer.Build()));
    PakInterface pak;
    ASSERT_TRUE(pak.LoadPakFile(scratch / "x.pak"));
    XMLParser parser;
    // Stored with a backslash and in lower case, asked for with a slash and capitals: the lookup
    // disregards both. GetFileName still returns the name as it was asked for.
    ASSERT_TRUE(parser.OpenFile("XML/Doc.xml"));
    XMLElement e;
    std::vector<std::string> seen;
    while (parser.NextElement(&e))
        seen.push_back(describe(e));
    EXPECT_FALSE(parser.HasFailed());
    EXPECT_EQ(seen, (Lines{"start 'a'", "start 'b' in a", "end 'b' in a/b", "end 'a' in a"}));
    EXPECT_EQ(parser.GetCurrentLineNum(), 3);
    EXPECT_EQ(parser.GetFileName(), "XML/Doc.xml");
}

TEST(XMLParser, AnArchiveEntryReadsLikeTheLooseFile)
{
    struct Case {
        const char* name;
        const char* text;
        Lines elements;
        const char* error;
        int line;
    };
    const Case cases[] = {
        {"a line end inside the first tag", "<a\r\n/>", {"start 'a'", "end 'a' in a"}, "", 2},
        {"blank lines first", "\r\n\r\n<a>\r\n</a>", {"start 'a'", "end 'a' in a"}, "", 4},
        {"blank lines first, then an error", "\r\n\r\n<a>\r\n</b>", {"start 'a'"},
         "End 'b' Doesn't Match Start 'a'", 4},
        {"a declaration after a blank line", "\r\n<?xml v=1?>\r\n<r/>",
         {"pi 'xml' [ v=1]", "start 'r'", "end 'r' in r"}, "", 3},
        {"a UTF-8 mark and a line end", "\xEF\xBB\xBF\r\n<a/>", {"start 'a'", "end 'a' in a"}, "", 2},
        {"three bytes ending in a line end", "\r\n>", {}, "Unexpected '>'", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const Parsed& p : {parse(c.text), parse_entry(c.text)}) {
            EXPECT_EQ(p.elements, c.elements);
            // The table has no flag for failure: an empty error text stands for a read that
            // succeeds.
            EXPECT_EQ(p.failed, *c.error != '\0');
            EXPECT_EQ(p.error, c.error);
            EXPECT_EQ(p.line, c.line);
        }
    }
}

TEST(XMLParser, LongDocumentsReadAlikeFromDiskAndArchives)
{
    // Long enough that its reads are refilled many times, with runs of
    // text, quoted values and names of every length cut anywhere.
    std::string doc = "<list>\r\n";
    Lines expected = {"start 'list'"};
    for (int i = 0; i < 1500; ++i) {
        const std::string n = std::to_string(i);
        // 0 to 36 letters, so the item names run from 4 to 40 characters and the item length keeps
        // shifting. Whatever size the reads have, they end at different places of the markup.
        const std::string pad(static_cast<std::size_t>(i % 37), 'p');
        // Three line feeds per item: after the self-closing tag, inside the text and after the
        // closing t. The one in the text collapses with the blank behind it, so the text arrives
        // as "& two".
        doc += "  <item" + pad + " id=\"" + n + pad + "\" v=" + n + "/>\r\n  <t>one " + n + " &amp;\r\n two</t>\r\n";
        const std::string name = "item" + pad;
        expected.push_back("start '" + name + "' id='" + n + pad + "' v='" + n + "' in list");
        expected.push_back("end '" + name + "' in list/" + name);
        expected.push_back("start 't' in list");
        expected.push_back("text 'one " + n + " & two' in list/t");
        expected.push_back("end 't' in list/t");
    }
    doc += "</list>";
    expected.push_back("end 'list' in list");
    for (const Parsed& p : {parse(doc), parse_entry(doc), parse("\xEF\xBB\xBF" + doc)}) {
        EXPECT_FALSE(p.failed) << p.error;
        EXPECT_EQ(p.elements, expected);
        EXPECT_EQ(p.line, 2 + 1500 * 3); // one line feed after "<list>", three per item
    }
}
