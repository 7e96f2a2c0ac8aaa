/*
 * Feeds descriptor scripts to subclasses of DescParserW and compares what comes back: the
 * commands, the errors with their lines, and the values that names resolve to. RecordingParser
 * logs what the base parser hands it, and BindingParser adds name binding on top, so the resolving
 * tests first load a script of bindings and then query the parser. Scripts mostly arrive as bytes
 * through LoadBytes; one test goes through a file on disk. The line counter matters only during a
 * load, so errors are stamped with it the moment they are raised.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "FontScratch.h"
#include "framework/fonts/DescParserW.h"
#include "platform/text/CodePage.h"

namespace Kivo {
namespace {

// Records every command as text, and every error with its line.
class RecordingParser : public DescParserW {
 public:
  // One entry per command, its elements joined with "|" and the command name first: "A 1 2"
  // becomes "A|1|2".
  std::vector<std::string> commands;
  std::vector<std::string> errors;
  // The return value steers the load: false ends it and makes LoadBytes fail, which the "Stop 1; B
  // 2" case relies on to show that B is not reached.
  bool HandleCommand(ListDataElement& params) override {
    std::string text;
    for (size_t i = 0; i < params.elements.size(); ++i) {
      if (i) text += "|";
      text += platform::WideToUtf8(ElementToText(params.elements[i]));
    }
    commands.push_back(text);
    if (text.rfind("Stop", 0) == 0) return false;
    return true;
  }
  // The line has to be taken here, because the counter is back at 0 once LoadBytes returns. The
  // base method still runs, so its own handling and result are kept.
  bool Error(const std::u16string& text) override {
    errors.push_back(platform::WideToUtf8(text) + "@" + std::to_string(GetCurrentLine()));
    return DescParserW::Error(text);
  }
};

// One script with the expected result of LoadBytes and the exact commands and errors in order.
struct ScriptCase {
  const char* script;
  bool ok;
  std::vector<std::string> commands;
  std::vector<std::string> errors;
};

TEST(DescParserTest, SplitsFilesIntoCommands) {
  // Points that are easy to miss in the table: "#" opens a comment only where a command could
  // start, so inside "B 2 # not" it is an ordinary word; quotes stay in the element text; a word
  // touching a closing parenthesis becomes an element of its own; a backslash keeps the next space
  // or quote in the word. Commands before a failing one have already been delivered.
  const ScriptCase cases[] = {
      {"", true, {}, {}},
      {"# only a comment\n\n   \n\t# another\n", true, {}, {}},
      {"A 1 2", true, {"A|1|2"}, {}},
      {"A 1; B 2 # not a comment\n", true, {"A|1", "B|2|#|not|a|comment"}, {}},
      {"A 1;# a comment\nB 2;", true, {"A|1", "B|2"}, {}},
      {"A 1; B 2", true, {"A|1", "B|2"}, {}},
      {"A\r\n 1\r\n 2;", true, {"A|1|2"}, {}},
      {"A 'x;y' \"p;q\";", true, {"A|'x;y'|\"p;q\""}, {}},
      {"A 'a, b(c)'", true, {"A|'a, b(c)'"}, {}},
      {"A (1 2)x", true, {"A|(1, 2)|x"}, {}},
      {"A ((1) (2 3)) 4", true, {"A|((1), (2, 3))|4"}, {}},
      {"A b\\ c", true, {"A|b c"}, {}},
      {"A 'it\\'s'", true, {"A|'it's'"}, {}},
      {"Stop 1; B 2", false, {"Stop|1"}, {}},
      {"A 1;\n\nB x(1)", false, {"A|1"}, {"Unexpected List Start@3"}},
      {"A 1)", false, {}, {"Unexpected List End@1"}},
      {"\n\nA (1 2", false, {}, {"Unterminated List@3"}},
      {"A 'abc", false, {}, {"Unterminated Single Quotes@1"}},
      {"A \"abc", false, {}, {"Unterminated Double Quotes@1"}},
      {"(1) A", false, {}, {"Missing Command@1"}},
  };
  for (const ScriptCase& c : cases) {
    SCOPED_TRACE(c.script);
    RecordingParser parser;
    EXPECT_EQ(parser.LoadBytes(c.script), c.ok);
    EXPECT_EQ(parser.commands, c.commands);
    EXPECT_EQ(parser.errors, c.errors);
    // Holds after failed loads as well as good ones.
    EXPECT_EQ(parser.GetCurrentLine(), 0);
  }
}

TEST(DescParserTest, DeepNestingIsAScriptErrorWithItsLine) {
  std::string deep = "\n\nA " + std::string(100000, '(') + std::string(100000, ')');
  RecordingParser parser;
  EXPECT_FALSE(parser.LoadBytes(deep));
  // Asserted rather than expected, because the next line indexes the first error.
  ASSERT_EQ(parser.errors.size(), 1u);
  EXPECT_EQ(parser.errors[0], "List Nesting Too Deep@3");
  EXPECT_TRUE(parser.commands.empty());

  // The deepest allowed nesting still reads.
  int depth = DescParserW::MaxListDepth;
  RecordingParser ok;
  // The limit is inclusive: exactly MaxListDepth lists around the "1" are accepted.
  EXPECT_TRUE(ok.LoadBytes("A " + std::string(depth, '(') + "1" + std::string(depth, ')')));
  EXPECT_TRUE(ok.errors.empty());
  EXPECT_EQ(ok.commands.size(), 1u);
}

TEST(DescParserTest, ReadsUtf16InBothByteOrders) {
  // Encodes text as a byte order mark followed by two bytes per unit. For U+0416 the big-endian
  // order is 04 16 and the little-endian order 16 04.
  auto utf16 = [](bool big, const std::u16string& text) {
    std::string bytes = big ? std::string("\xFE\xFF", 2) : std::string("\xFF\xFE", 2);
    for (char16_t c : text) {
      char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
      bytes += big ? hi : lo;
      bytes += big ? lo : hi;
    }
    return bytes;
  };
  for (bool big : {false, true}) {
    RecordingParser parser;
    EXPECT_TRUE(parser.LoadBytes(utf16(big, u"A '\u0416'; B 1")));
    // U+0416 is D0 96 in UTF-8, so both byte orders must end in the same recorded text.
    EXPECT_EQ(parser.commands, (std::vector<std::string>{"A|'\xD0\x96'", "B|1"}));
  }
  RecordingParser empty;
  // A byte order mark with nothing after it counts as an empty script, which succeeds.
  EXPECT_TRUE(empty.LoadBytes(std::string("\xFF\xFE", 2)));
  EXPECT_TRUE(empty.commands.empty());
  // Other first bytes are characters; bytes above 127 are codes 128 to 255.
  RecordingParser bytes;
  EXPECT_TRUE(bytes.LoadBytes("AB \xC0"));
  // Without a byte order mark the byte C0 is read as U+00C0, and the recorder writes that as the
  // UTF-8 pair C3 80.
  EXPECT_EQ(bytes.commands, (std::vector<std::string>{"AB|\xC3\x80"}));
}

TEST(DescParserTest, LoadFileReadsTheDiskAndFailsQuietlyWhenMissing) {
  RecordingParser parser;
  EXPECT_FALSE(parser.LoadFile("/nonexistent/font.txt"));
  // The only sign of a missing file is the false result; Error is not called.
  EXPECT_TRUE(parser.errors.empty());
  std::string path = ::testing::FontScratchDir() + "desc_parser_file.txt";
  {
    // The inner scope closes the stream, so the text is on disk before LoadFile opens it.
    std::ofstream out(path, std::ios::binary);
    out << "A 1;\nB 2";
  }
  // The same parser is used again, so a failed load must not spoil the next one.
  EXPECT_TRUE(parser.LoadFile(path));
  EXPECT_EQ(parser.commands, (std::vector<std::string>{"A|1", "B|2"}));
  std::remove(path.c_str());
}

TEST(DescParserTest, StripsQuotes) {
  // The outer quotes go and a doubled quote inside becomes a single one, while a lone quote of the
  // other kind stays. Two quotes with nothing between them give one quote, not an empty string.
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"abc", u"abc"},         {u"'abc'", u"abc"},     {u"''", u"'"},
      {u"'a''b'", u"a'b"},      {u"\"a\"\"b\"", u"a\"b"}, {u"\"it's\"", u"it's"},
      {u"", u""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(DescParserW::StripQuotes(in), out);
  EXPECT_TRUE(DescParserW::IsLiteral(u"-1"));
  // A missing closing quote does not matter here, nor do missing digits after the sign below.
  EXPECT_TRUE(DescParserW::IsLiteral(u"'x"));
  EXPECT_TRUE(DescParserW::IsLiteral(u"+"));
  EXPECT_FALSE(DescParserW::IsLiteral(u""));
  EXPECT_FALSE(DescParserW::IsLiteral(u"abc"));
}

// A parser whose commands bind names as "Define" does, and resolve the rest.
class BindingParser : public RecordingParser {
 public:
  bool HandleCommand(ListDataElement& params) override {
    auto& p = params.elements;
    // The command word itself is not checked, so the scripts write "D". Commands of another shape
    // fall through to the recorder.
    if (p.size() == 3 && !p[1]->isList) {
      // A list is stored with its names already replaced by their values, while a single value is
      // stored as written.
      auto* value = p[2]->isList ? new ListDataElement() : nullptr;
      if (value && !ExpandList(*static_cast<ListDataElement*>(p[2]), *value)) {
        // The new list has not been handed to SetDefine yet, so it must be freed here. Returning
        // false then fails the load.
        delete value;
        return false;
      }
      // The script's element belongs to the command's parameters, so the binding gets a duplicate.
      SetDefine(static_cast<SingleDataElementW*>(p[1])->text, value ? value : p[2]->Duplicate());
      return true;
    }
    return RecordingParser::HandleCommand(params);
  }
};

TEST(DescParserTest, ResolvesNamesStringsAndNumbers) {
  BindingParser parser;
  ASSERT_TRUE(parser.LoadBytes("D nums (1 -2 0x10);\nD words ('a' \"b c\");\nD one 'x';\nD nested ((1) 2);"
                               "D reals (1 0.5 -2.25);D ref (nums 3)"));
  ListDataElement scratch;
  auto single = [](const char16_t* t) { return SingleDataElementW(t); };

  std::vector<int> ints;
  auto numsName = single(u"NuMs");
  // Names are found whatever their case, and 0x10 is read as hexadecimal 16.
  EXPECT_TRUE(parser.ResolveIntList(&numsName, ints));
  EXPECT_EQ(ints, (std::vector<int>{1, -2, 16}));
  std::vector<double> reals;
  auto realsName = single(u"reals");
  EXPECT_TRUE(parser.ResolveDoubleList(&realsName, reals));
  EXPECT_EQ(reals, (std::vector<double>{1, 0.5, -2.25}));
  std::vector<std::u16string> strings;
  auto wordsName = single(u"words");
  EXPECT_TRUE(parser.ResolveStringList(&wordsName, strings));
  EXPECT_EQ(strings, (std::vector<std::u16string>{u"a", u"b c"}));
  auto nestedName = single(u"nested");
  EXPECT_FALSE(parser.ResolveStringList(&nestedName, strings));
  // The strings of the previous successful call are gone: a failing call empties its output.
  EXPECT_TRUE(strings.empty());
  auto oneName = single(u"one");
  EXPECT_FALSE(parser.ResolveStringList(&oneName, strings));  // a single value is no list
  // A value of the wrong shape gives false without an error text, unlike the unbound name further
  // down.
  EXPECT_EQ(parser.DescParserW::GetErrorText(), u"");

  std::u16string s;
  EXPECT_TRUE(parser.ResolveString(&oneName, s));
  EXPECT_EQ(s, u"x");
  auto bare = single(u"bare");
  // Where a single string is wanted, an unbound name stands for its own text. A name bound to a
  // list still fails.
  EXPECT_TRUE(parser.ResolveString(&bare, s));
  EXPECT_EQ(s, u"bare");
  EXPECT_FALSE(parser.ResolveString(&numsName, s));

  auto refName = single(u"ref");
  // The name nums was expanded when ref was bound, and the numbers keep their spelling.
  EXPECT_EQ(DescParserW::ElementToText(parser.GetDefine(u"ref")), u"((1, -2, 0x10), 3)");
  EXPECT_TRUE(parser.ResolveList(&refName, scratch));
  EXPECT_EQ(scratch.elements.size(), 2u);

  auto unbound = single(u"MiSsing");
  EXPECT_FALSE(parser.ResolveStringList(&unbound, strings));
  // The message keeps the name's case, and the line is 0 because no load is running.
  EXPECT_EQ(parser.errors.back(), "Unable to Dereference \"MiSsing\"@0");

  // Bad numbers fail the whole list.
  BindingParser bad;
  ASSERT_TRUE(bad.LoadBytes("D a (1 2x);D b (1 --2);D c (1.2.3);D w (1 99999999999)"));
  for (const char16_t* name : {u"a", u"b"}) {
    auto e = single(name);
    EXPECT_FALSE(bad.ResolveIntList(&e, ints));
  }
  auto c = single(u"c");
  EXPECT_FALSE(bad.ResolveDoubleList(&c, reals));
  // Integers are not checked for overflow: they wrap.
  auto w = single(u"w");
  EXPECT_TRUE(bad.ResolveIntList(&w, ints));
  // 99999999999 less 23 times 2^32 leaves 1215752191.
  EXPECT_EQ(ints, (std::vector<int>{1, 1215752191}));
}

TEST(DescParserTest, RebindingReplacesTheValueAndUnboundNamesFailInLists) {
  BindingParser parser;
  // Both spellings are the same name, so the second binding replaces the first and one entry
  // remains.
  EXPECT_TRUE(parser.LoadBytes("D x 1; D X 2"));
  EXPECT_EQ(DescParserW::ElementToText(parser.GetDefine(u"x")), u"2");
  EXPECT_EQ(parser.Defines().size(), 1u);
  BindingParser failing;
  EXPECT_FALSE(failing.LoadBytes("D a 1;\nD b (1 Nope)"));
  EXPECT_EQ(failing.errors, (std::vector<std::string>{"Unable to Dereference \"Nope\"@2"}));
  // The binding fails while its list is being expanded, before SetDefine, so nothing is stored
  // under b.
  EXPECT_EQ(failing.GetDefine(u"b"), nullptr);
}

}  // namespace
}  // namespace Kivo
