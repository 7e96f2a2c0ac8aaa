// Configuration files: reading, typed values, defaults and writing back.

#include "quobel/ConfigStore.h"

#include "platform/files/FileSystem.h"
#include "platform/ScratchFolder.h"
#include "vanto/util/Paths.h"

#include "quobel/QuobelTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using namespace vanto::quobel;
using platform_test::ReadFileBytes;
using platform_test::ScratchFolder;
using platform_test::WriteFileBytes;

namespace {

// Ends in CRLF because the byte-exact save test compares against it. The same text opens most of
// the inputs below, so reading is tried on the declaration that save() writes.
const char* const kHeader = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n";

// Googletest builds a new fixture for each test. The dir member must stay above path, whose
// initializer uses it.
struct Config : ::testing::Test {
    ScratchFolder dir;
    std::string path = dir / "config/config.cfg.xml";

    // Returns the store by value after loading it from the fixture's path. The check is
    // EXPECT_TRUE because the ASSERT macros need a function returning void, so after a failed load
    // the caller still gets a store and its own checks run too.
    ConfigStore loaded(const std::string& xml)
    {
        WriteFileBytes(path, xml);
        ConfigStore store;
        EXPECT_TRUE(store.load(path));
        return store;
    }
};

} // namespace

TEST(ConfigAttributeText, ConvertsWholeTextsOnlyAndWritesNineDigits)
{
    // Each row carries its conversion as a function that gives a string, so int, unsigned, float
    // and bool cases share one table and one comparison.
    struct Case {
        const char* text;
        std::function<std::string(const ConfigAttribute&)> read;
        const char* expected; // nullptr: the conversion raises
    };
    auto as_int = [](const ConfigAttribute& a) { return std::to_string(static_cast<int>(a)); };
    auto as_uint = [](const ConfigAttribute& a) { return std::to_string(static_cast<unsigned>(a)); };
    // std::to_string prints a float with six decimals, which is why "0.25" is expected as
    // "0.250000".
    auto as_float = [](const ConfigAttribute& a) { return std::to_string(static_cast<float>(a)); };
    auto as_bool = [](const ConfigAttribute& a) { return std::string(static_cast<bool>(a) ? "T" : "F"); };
    // A number must fill the whole text: a blank before or after it, an empty text or a fraction
    // read as int raises. A bool does not raise here: "true" and "1" are set, while "yes" and
    // "TRUE" are simply false, so the match depends on case.
    const Case cases[] = {
        {"42", as_int, "42"},         {"-3", as_int, "-3"},           {" 5", as_int, nullptr},
        {"5 ", as_int, nullptr},      {"", as_int, nullptr},          {"1.5", as_int, nullptr},
        {"7", as_uint, "7"},          {"-1", as_uint, nullptr},       {"0.25", as_float, "0.250000"},
        {"abc", as_float, nullptr},   {"true", as_bool, "T"},         {"1", as_bool, "T"},
        {"yes", as_bool, "F"},        {"TRUE", as_bool, "F"},
    };
    for (const Case& c : cases) {
        const ConfigAttribute a(c.text);
        // std::logic_error is the base of both std::invalid_argument and std::out_of_range, so
        // either one satisfies the raising rows.
        if (c.expected)
            EXPECT_EQ(c.read(a), c.expected) << c.text;
        else
            EXPECT_THROW(c.read(a), std::logic_error) << c.text;
    }

    // Nine significant digits are enough to get the same float back. They also show its stored
    // value: 0.032f is written as 0.0320000015, not as 0.032.
    EXPECT_EQ(ConfigAttribute(0.032f).text(), "0.0320000015");
    EXPECT_EQ(ConfigAttribute(0.01f).text(), "0.00999999978");
    EXPECT_EQ(ConfigAttribute(-7).text(), "-7");
    // Above the largest 32-bit int, 2147483647, so this value would come out negative if it passed
    // through int.
    EXPECT_EQ(ConfigAttribute(4000000000u).text(), "4000000000");
    EXPECT_EQ(ConfigAttribute(false).text(), "false");
}

TEST_F(Config, ReadsPathsBelowTheOutermostElementWhateverItsName)
{
    // Two different outer names with the same paths below show that the outermost element is not
    // part of a path.
    for (const char* outer : {"root", "settings"}) {
        const std::string xml = std::string(kHeader) + "<" + outer +
                                ">\r\n"
                                "  <app dt=\"0.02\"/>\r\n"
                                "  <bare>\r\n"
                                "    <inner b=\"2\" a=\"1\"/>\r\n"
                                "  </bare>\r\n"
                                "  <app dt=\"9\" extra=\"x\"/>\r\n"
                                "</" + outer + ">\r\n";
        const ConfigStore store = loaded(xml);
        EXPECT_FLOAT_EQ(store.get_float("app/@dt", 0.0f), 0.02f) << "the first entry of a name wins";
        // The attribute a stands after b in the file, so the value must be found by name and not
        // by position.
        EXPECT_EQ(store.get_int("bare/inner/@a", 0), 1);
        EXPECT_FALSE(store.exists("bare/@b")) << "an element without attributes has no path";
        // Stops the test when the key is absent, since at() in the next check would throw.
        ASSERT_EQ(store.elements().count("app"), 1u);
        // The three are dt="0.02", dt="9" and extra="x". The second dt is kept as an entry of its
        // own although getters return the first.
        EXPECT_EQ(store.elements().at("app").size(), 3u) << "a repeated element collects its entries";
        // One key is app and the other comes from the nested inner element; bare has no attributes
        // and adds none.
        EXPECT_EQ(store.elements().size(), 2u);
    }
}

TEST_F(Config, MissingPathsGiveTheCallersDefaultAndBadTextRaises)
{
    // The blank before the 5 makes the text unreadable as an int, while the entry itself exists.
    ConfigStore store = loaded(std::string(kHeader) + "<root><app count=\" 5\"/></root>");
    EXPECT_FLOAT_EQ(store.get_float("app/@dt", 2.5f), 2.5f);
    EXPECT_FALSE(store.exists("app/@dt")) << "a getter adds nothing";
    // The default covers a missing path only. Text that is present but unreadable raises here,
    // unlike ConfigValueReadOnly, which falls back to its default and logs.
    EXPECT_THROW(store.get_int("app/@count", 0), std::logic_error);

    // Setting works over the unreadable text, so the old value need not convert first.
    store.set_int("app/@count", 6);
    EXPECT_EQ(store.get_int("app/@count", 0), 6);
    EXPECT_EQ(store.elements().at("app").size(), 1u) << "a setter replaces the found entry";

    ConfigStore missing;
    EXPECT_FALSE(missing.load(dir / "absent.cfg.xml"));
    EXPECT_TRUE(missing.elements().empty());
}

// A switch written to a missing path is added as "true", one written over
// an existing entry becomes "1"; both read back as set.
TEST_F(Config, SwitchesWriteTrueWhenNewAndOneOverAnEntry)
{
    ConfigStore store = loaded(std::string(kHeader) + "<root><app shown=\"0\" word=\"yes\"/></root>");
    store.set_config_bool("app/@added", true);
    store.set_config_bool("app/@shown", true);
    // A null result must stop the test here, because the next check dereferences what find()
    // returns.
    ASSERT_NE(store.find("app/@added"), nullptr);
    EXPECT_EQ(store.find("app/@added")->text(), "true");
    EXPECT_EQ(store.find("app/@shown")->text(), "1");
    EXPECT_TRUE(store.get_config_bool("app/@added", false));
    EXPECT_TRUE(store.get_config_bool("app/@shown", false));
    // The default passed is true, so a false answer can only come from the text and not from a
    // missing path.
    EXPECT_FALSE(store.get_config_bool("app/@word", true)) << "\"yes\" is no true";
    store.set_config_bool("app/@shown", false);
    EXPECT_EQ(store.find("app/@shown")->text(), "0");

    // Numbers behave differently: in the fill_defaults test an int value shows its default 7
    // before anything is loaded, while this switch reads false despite its default of true.
    ConfigValueReadOnly<bool> early("test/@early", true);
    EXPECT_FALSE(early.value()) << "a switch is off until its store is loaded and synced";
}

TEST_F(Config, WritesTheExampleByteExact)
{
    ConfigStore store;
    // The options element is set before debug but expected after it in the file, so elements are
    // written in name order and not in the order of the calls.
    store.set_float("app/@dt", 0.032f);
    store.set_config_bool("app/@dt_fixed", true);
    store.set_int("options/@sfx_volume", 80);
    store.set_uint("debug/@level", 3u);
    ASSERT_TRUE(store.save(path)) << "the folder is created";
    // Pins the layout: CRLF line ends, one attribute per line indented two blanks deeper than its
    // element, and the closing mark right after the last attribute.
    EXPECT_EQ(ReadFileBytes(path), std::string(kHeader) +
                                       "<root>\r\n"
                                       "  <app\r\n"
                                       "    dt=\"0.0320000015\"\r\n"
                                       "    dt_fixed=\"true\"/>\r\n"
                                       "  <debug\r\n"
                                       "    level=\"3\"/>\r\n"
                                       "  <options\r\n"
                                       "    sfx_volume=\"80\"/>\r\n"
                                       "</root>\r\n");
    // The temporary name must be gone after a successful save. The failed-save test below blocks
    // this same name.
    EXPECT_FALSE(vanto::file_exists(path + ".tmp"));
}

TEST_F(Config, EscapedValuesAndNestedPathsReadBack)
{
    ConfigStore store;
    // Holds the characters that matter inside a quoted attribute: the quote, the opening bracket
    // and the ampersand are escaped, while the closing bracket stays as it is. Document, by
    // contrast, writes that one as &gt;.
    const std::string tricky = "a \"quoted\" <tag> & more";
    store.set("app/@title", ConfigAttribute(tricky));
    store.set("app/window/@left", ConfigAttribute(12));
    ASSERT_TRUE(store.save(path));
    const std::string bytes = ReadFileBytes(path);
    EXPECT_NE(bytes.find("title=\"a &quot;quoted&quot; &lt;tag> &amp; more\""), std::string::npos) << bytes;

    ConfigStore back;
    ASSERT_TRUE(back.load(path));
    ASSERT_TRUE(back.find("app/@title"));
    EXPECT_EQ(back.find("app/@title")->text(), tricky);
    EXPECT_EQ(back.get_int("app/window/@left", 0), 12);
}

TEST_F(Config, ElementsNestedTooDeepEndTheReadingAndTheRestStays)
{
    // Must exist before load(), as it has to catch the line logged during the reading.
    quobel_test::LogCapture log;
    std::string text = std::string(kHeader) + "<root><app dt=\"0.02\"/>";
    for (int i = 0; i < 50000; ++i)
        text += "<n v=\"x\">";
    for (int i = 0; i < 50000; ++i)
        text += "</n>";
    WriteFileBytes(path, text + "</root>");
    ConfigStore store;
    // Nesting past the limit is no failure for ConfigStore: load() answers true and keeps what it
    // read up to there. Document::load refuses such a file and stays empty.
    ASSERT_TRUE(store.load(path));
    EXPECT_EQ(store.get_float("app/@dt", 0), 0.02f);
    EXPECT_TRUE(store.exists("n/@v"));
    // Each level kept gives its own path, so 256 levels and app stay below 300, against 50000
    // elements in the file.
    EXPECT_LT(store.elements().size(), 300u);
    EXPECT_NE(log.text().find("elements nested deeper than 256 levels"), std::string::npos) << log.text();
    // What was kept must be loadable again: a saved file nested past the limit would lose entries
    // on the second reading and the sizes would differ.
    ASSERT_TRUE(store.save(path));
    ConfigStore back;
    ASSERT_TRUE(back.load(path));
    EXPECT_EQ(back.elements().size(), store.elements().size());
}

TEST_F(Config, AFailedSaveAnswersFalseLogsAndKeepsTheOldFile)
{
    quobel_test::LogCapture log;
    // Known old bytes let the last check tell an untouched file from a truncated or half-written
    // one.
    WriteFileBytes(path, "old");
    // A folder where the temporary file would go.
    ASSERT_TRUE(platform::MakeFolders(path + ".tmp/x"));
    // The blocking folder holds x, so it can neither be opened as a file nor removed as an empty
    // folder.
    ConfigStore store;
    store.set_int("app/@x", 1);
    EXPECT_FALSE(store.save(path));
    EXPECT_EQ(ReadFileBytes(path), "old");
    EXPECT_NE(log.text().find(path), std::string::npos) << log.text();
}

TEST_F(Config, FillDefaultsAddsWhatTheFileLacksAndBadNumbersFallBack)
{
    quobel_test::LogCapture log;
    // The values are built before the load and are given no store, only a path and a default.
    ConfigValueReadOnly<int> count("test/@count", 7);
    ConfigValueReadOnly<float> speed("test/@speed", 1.5f);
    ConfigValueReadOnly<bool> shown("test/@shown", true);
    EXPECT_EQ(count.value(), 7) << "the default until the configuration is loaded";

    // Taken by reference, because the values follow the application's store and loading into a
    // copy would not reach them.
    ConfigStore& store = ConfigStore::application();
    // Three cases in one element: count is unreadable, shown overrides its default of true, and
    // speed is absent.
    WriteFileBytes(path, std::string(kHeader) + "<root><app dt=\"0.02\"/><test count=\"x5\" shown=\"false\"/></root>");
    ASSERT_TRUE(store.load(path));
    // True means that something was added, here speed and dt_fixed among others. The values are
    // read only after this call.
    EXPECT_TRUE(store.fill_defaults());
    EXPECT_FLOAT_EQ(app_dt.value(), 0.02f);
    EXPECT_TRUE(app_dt_fixed.value());
    EXPECT_EQ(mouse_hover_time.value(), -1);
    EXPECT_EQ(count.value(), 7);
    EXPECT_FLOAT_EQ(speed.value(), 1.5f);
    EXPECT_FALSE(shown.value());
    EXPECT_NE(log.text().find("'test/@count'"), std::string::npos) << log.text();
    EXPECT_NE(log.text().find("'x5'"), std::string::npos) << log.text();
    EXPECT_EQ(store.find("test/@count")->text(), "x5") << "the file's text is kept";

    const auto& app = store.elements().at("app");
    // At least two, as further app settings may follow. The entry from the file stays first and
    // the added default comes after it.
    ASSERT_GE(app.size(), 2u);
    EXPECT_EQ(app[0].first, "dt");
    EXPECT_EQ(app[1].first, "dt_fixed");
    // The unreadable "x5" is still there, so presence alone decides what gets filled in.
    EXPECT_FALSE(store.fill_defaults()) << "every setting is present now";
}

TEST_F(Config, ASyntaxErrorEndsTheReadingAndWhatCameBeforeStays)
{
    // The first text breaks inside a tag, where a bracket stands in place of an attribute. The
    // second closes an element that was not opened.
    const char* const broken[] = {
        "<root><app dt=\"0.02\"/><options volume=\"7\" <bad/></root>",
        "<root><app dt=\"0.02\"/><options volume=\"7\"/></wrong><debug level=\"3\"/></root>",
    };
    for (const char* xml : broken) {
        SCOPED_TRACE(xml);
        // loaded() expects load() to answer true, so a syntax error does not count as a failed
        // load.
        const ConfigStore store = loaded(std::string(kHeader) + xml);
        EXPECT_FLOAT_EQ(store.get_float("app/@dt", 0), 0.02f);
        // In the second text debug stands after the wrong closing tag, so finding it would mean
        // that reading had gone on past the error.
        EXPECT_FALSE(store.exists("debug/@level"));
    }
}
