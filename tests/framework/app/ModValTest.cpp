/*
 * Checks that literals written as M(...) in source text can be changed while the program runs. A
 * use site carries a location text made of path, order and line; ParseModValSource walks a file's
 * text and puts the literals it finds into the records of the sites entered for it, and
 * ReparseModVals does the same from the files on disk. ModValFiles() and ModValConstants() are
 * shared by the whole process, so the tests that change them clear or restore them at the end.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "AppTestSupport.h"
#include "framework/app/ModVal.h"
#include "platform/headless/HeadlessControl.h"
#include "platform/text/CodePage.h"

namespace Kivo::testing {
namespace {

namespace hl = platform::headless;

// Both definitions must stay on one line, so that __LINE__ gives the same number as the location
// recorded by M().
constexpr int kTunedLine = __LINE__; int TunedValue() { return M(42); }

TEST(ModValTest, UseSitesRegisterBeforeMainAndReadTheirValue) {
#ifdef NDEBUG
  GTEST_SKIP() << "release builds compile M() to its literal and register no use site";
#endif
  std::string path;
  int order = 0;
  int line = 0;
  ModValSite* site = nullptr;
  // TunedValue() holds the only real M() of this file; the others stand inside string literals and
  // register nothing.
  for (auto& [file, entry] : ModValFiles())
    for (auto& [number, where] : entry.lines)
      if (file.find("ModValTest.cpp") != std::string::npos) site = where.first;
  ASSERT_NE(site, nullptr);  // entered at static initialisation
  ASSERT_TRUE(SplitModValLocation(site->location, path, order, line));
  EXPECT_EQ(line, kTunedLine);
  EXPECT_EQ(TunedValue(), 42);
  ASSERT_NE(site->record, nullptr);
  site->record->intValue = 7;
  // A new intValue counts only together with the modified flag, so both are set before the second
  // read.
  site->record->modified = 1;
  EXPECT_EQ(TunedValue(), 7);
  // The site is static and outlives the test, so its override is switched off again.
  site->record->modified = 0;
}

TEST(ModValTest, LocationTexts) {
  std::string path;
  int order = 0;
  int line = 0;
  // The path itself holds a space and a digit, so the split cannot simply stop at the first digit:
  // order 12 is what stands between ".cpp" and the comma.
  EXPECT_TRUE(SplitModValLocation("src/a 1.cpp12,345", path, order, line));
  EXPECT_EQ(path, "src/a 1.cpp");
  EXPECT_EQ(order, 12);
  EXPECT_EQ(line, 345);
  EXPECT_FALSE(SplitModValLocation("a.cpp12345", path, order, line));
  EXPECT_FALSE(SplitModValLocation("a.cpp,5", path, order, line));
}

// Sites entered for a file text, in order, on the given lines.
class SourceSites {
 public:
  // Orders count from 1 whatever the lines are: "g.cpp" with {1, 4, 5, 5} gives "g.cpp1,1",
  // "g.cpp2,4", "g.cpp3,5" and "g.cpp4,5". The order is the key in entry.lines, which keeps two
  // sites on one line apart.
  SourceSites(const std::string& path, std::initializer_list<int> lines) {
    int order = 0;
    for (int line : lines) {
      sites_.push_back(std::make_unique<ModValSite>(path + std::to_string(++order) + "," + std::to_string(line)));
      std::string p;
      int o = 0;
      int l = 0;
      SplitModValLocation(sites_.back()->location, p, o, l);
      entry.lines[o] = {sites_.back().get(), l};
    }
  }
  ~SourceSites() {
    // A site does not free its record, so that is done here; deleting a null record does nothing.
    for (auto& site : sites_) delete site->record;
  }
  // The index counts from 0, so sites[0] is order 1. Use it only after a successful parse, as the
  // record is dereferenced unchecked.
  const ModValRecord& operator[](size_t i) const { return *sites_[i]->record; }
  ModValFileEntry entry;

 private:
  std::vector<std::unique_ptr<ModValSite>> sites_;
};

TEST(ModValTest, LiteralsOfEveryKind) {
  ModValConstants()["SPEED"] = 77;
  struct Case {
    const char* source;
    bool ok;
    int32_t integer;
    double real;
    const char* text;
  };
  const Case cases[] = {
      {"x = M(0x1F);", true, 31, 0, ""},
      {"x = M(-5);", true, -5, 0, ""},
      {"x = M(-0x10);", false, 0, 0, ""},
      {"x = M(2);", true, 2, 0, ""},
      {"x = M(2.5f);", true, 0, 2.5, ""},
      {"x = M(-0.25);", true, 0, -0.25, ""},
      {"x = M(SPEED);", true, 77, 0, ""},
      {"x = M(\"a\\\"b\\n\");", true, 0, 0, "a\"b\n"},
      {"x = M(\"a\\qb\");", false, 0, 0, ""},
      {"x = M(12 );", false, 0, 0, ""},
  };
  for (const Case& c : cases) {
    // New sites for each case: the fields that a literal's kind does not set must still hold their
    // initial zero or empty text.
    SourceSites sites("f.cpp", {1});
    std::string error;
    EXPECT_EQ(ParseModValSource("f.cpp", c.source, sites.entry, error), c.ok) << c.source;
    if (!c.ok) {
      EXPECT_EQ(error, "ERROR in f.cpp on line 1.  Parsing Error.") << c.source;
      continue;
    }
    EXPECT_EQ(sites[0].modified, 1) << c.source;
    EXPECT_EQ(sites[0].intValue, c.integer) << c.source;
    EXPECT_EQ(sites[0].doubleValue, c.real) << c.source;
    EXPECT_EQ(sites[0].stringValue, c.text) << c.source;
  }
  ModValConstants().clear();
}

TEST(ModValTest, OnlyMarkerFormsInCodeAreUseSites) {
  // Every form that is no use site holds an unreadable literal.
  const std::string source =
      "int a = M(1);\n"
      "const char* s = \"M(x) \\\" M(y)\"; // M(z)\n"
      "/* M(q)\n"
      "   M(r) */ int b = X2M(6) + XM(w);\n"
      "int c = M(8) + M1(9); // a comment \\\n"
      "  M(continued)\n"
      "M(0)\n";
  SourceSites sites("g.cpp", {1, 4, 5, 5});
  std::string error;
  ASSERT_TRUE(ParseModValSource("g.cpp", source, sites.entry, error)) << error;
  EXPECT_EQ(sites[0].intValue, 1);
  EXPECT_EQ(sites[1].intValue, 6);
  EXPECT_EQ(sites[2].intValue, 8);
  EXPECT_EQ(sites[3].intValue, 9);
}

TEST(ModValTest, UnfinishedStringsAndComments) {
  struct Case {
    const char* source;
    const char* error;
  };
  const Case cases[] = {
      {"a\nb = \"open\nc\n", "ERROR in h.cpp on line 2: Error parsing quotes"},
      {"b = \"open \\\n", "ERROR in h.cpp on line 1: Error parsing quotes"},
      {"a\n/* never closed\n\n", "ERROR in h.cpp on line 3: Error parsing c comment"},
      {"a // runs on \\\n", "ERROR in h.cpp on line 1: Error parsing c++ comment"},
  };
  for (const Case& c : cases) {
    SourceSites sites("h.cpp", {});
    std::string error;
    EXPECT_FALSE(ParseModValSource("h.cpp", c.source, sites.entry, error)) << c.source;
    EXPECT_EQ(error, c.error) << c.source;
  }
  SourceSites sites("h.cpp", {});
  std::string error;
  EXPECT_TRUE(ParseModValSource("h.cpp", "s = \"two \\\nlines\";\n", sites.entry, error)) << error;
}

TEST_F(AppTest, ReparseReadsTheSourceFilesOfUsedSites) {
  // The sites of this run stay out of it.
  const auto saved = ModValFiles();
  // A copy was taken above, so clearing leaves only the two sites added below to be parsed.
  ModValFiles().clear();
  ResetModVals();
  const std::string path = folder + "tuned.cpp";
  // The temporary stream closes at the end of the statement, so the text is on disk before it is
  // parsed.
  std::ofstream(path) << "int speed = M(3);\n";
  ModValSite site(path + "1,1");
  AddModValSite(&site);
  // Entered but never registered as used. Its file is not written, so trying to read it would show
  // up as an error box.
  ModValSite unused(folder + "other.cpp1,1");
  AddModValSite(&unused);
  RegisterModVal(&site);
  // Newer than the executable: changed.
  EXPECT_TRUE(ReparseModVals());
  EXPECT_EQ(site.record->intValue, 3);
  EXPECT_TRUE(hl::ShownMessageBoxes().empty());
  // Unchanged since: applied again, but reported.
  site.record->intValue = 0;
  EXPECT_FALSE(ReparseModVals());
  EXPECT_EQ(site.record->intValue, 3);
  auto boxes = hl::ShownMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].caption, u"MODVAL WARNING!");
  EXPECT_EQ(platform::WideToCp1251(boxes[0].text),
            "WARNING: No file changes detected.  Files parsed: \r\n  " + path);

  platform::DeleteFile(path);
  EXPECT_FALSE(ReparseModVals());
  boxes = hl::ShownMessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].caption, u"MODVAL ERROR!");
  EXPECT_EQ(platform::WideToCp1251(boxes[1].text), "ERROR: Unable to open " + path + " for reparsing.");
  delete site.record;
  // The registry still points at the two local sites, so it must be restored before they go out of
  // scope.
  ModValFiles() = saved;
  ResetModVals();
}

}  // namespace
}  // namespace Kivo::testing
