// The skin: raw values, layout readers over the property managers, language
// texts, resources with their caches, and the rectangle holders.

#include "quobel/ConfigStore.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelVisualHoldersManager.h"
#include "quobel/RectanglePropertyHolder.h"
#include "quobel/ResourceManager.h"
#include "quobel/AppPaths.h"
#include "quobel/Sound.h"
#include "quobel/animation/AnimationRender.h"
#include "quobel/gui/Skin.h"

#include "framework/app/KivoAppBase.h"
#include "framework/display/MemoryImage.h"
#include "framework/resources/ResourceTestSupport.h"
#include "framework/sound/SoundManager.h"
#include "framework/support/NullSoundManager.h"
#include "platform/Backend.h"
#include "platform/files/Folders.h"
#include "vanto/log/Fallbacks.h"
#include "vanto/properties/Properties.h"
#include "vanto/properties/Property.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <vector>

using namespace vanto::quobel;
using vanto::math::Dimensions2;
using vanto::math::Point2;
using Kivo::testing::ResourceFiles;
using platform_test::ReadFileBytes;

namespace {

// Holds the raw values for most tests: two app elements on the same path, and one v element whose
// attributes cover true and non-true words, good and bad numbers, fractions, numbers beyond the
// int range, a path, an id and an empty id.
const char* const kSkinXml = R"(<?xml version="1.0" encoding="windows-1251"?>
<root a="1">
  <app b="2">caption text</app>
  <app b="3"/>
  <v up="TRUE" yes="yes" speed="1.5" bad="x1" whole="-7.9" mixed="7.9" huge="11111111111116" tiny="-11111111111116" path="images/pic.png" id="F" noid=""/>
</root>
)";

// Contents of the common property store: a value that overrides a raw one, a text that is no
// number, and a property without a raw counterpart.
const char* const kCommonXml = R"(<?xml version="1.0" encoding="windows-1251"?>
<root>
  <over position="5; 6"/>
  <badnum speed="abc"/>
  <prop only="1"/>
</root>
)";

// Gives each test a scratch current folder with a raw value file and the two property stores. The
// stores and the skin settings are reached through global state, so SetUp() sets them anew and
// TearDown() clears what would reach later tests.
struct SkinFixture : ::testing::Test {
    ResourceFiles files;
    PropertyManagers managers;
    std::string old_folder = platform::CurrentDirectory();

    void SetUp() override
    {
        ASSERT_TRUE(platform::SetCurrentDirectory(files.dir()));
        files.Write("xml/skin.xml", kSkinXml);
        files.Write("xml/properties.xml", kCommonXml);
        files.Write("xml_en/properties_en.xml", "<root/>");
        // The readers write what they read into the stores, so saving is off to keep those changes
        // in memory.
        managers.disable_saving();
        managers.add(common_property_manager_id, "xml/properties.xml");
        managers.add(lang_property_manager_id, "xml_en/properties_en.xml");
        PropertyManagers::set_instance(&managers);
        Skin::set_language_id("en");
        Skin::set_data_folder("data");
        set_resource_delay_load(false);
    }
    void TearDown() override
    {
        // A test that turns the creation of missing texts on leaves it off
        // for the tests after it.
        ConfigStore::application().set_config_bool("debug/@create_path_in_language_xml", false);
        // The configuration value does not reach the variable by itself; sync() takes it over.
        // Both steps are needed to turn the setting off.
        create_path_in_language_xml.sync();
        // Skins are destroyed before the stores they read through are withdrawn.
        Skin::destroy_instances();
        PropertyManagers::set_instance(nullptr);
        set_resource_delay_load(false);
        platform::SetCurrentDirectory(old_folder);
    }

    std::string property(bool common, const std::string& node, const std::string& name)
    {
        vanto::properties::Properties* n = PropertyManagers::of_kind(common)->find(node);
        vanto::properties::Property* p = n ? n->find(name) : nullptr;
        return p ? p->value() : "<none>";
    }
};

} // namespace

TEST_F(SkinFixture, RawValuesAreKeyedBySectionElementAndAttribute)
{
    // The last argument chooses the store that the skin registers values in: true for the common
    // one, false for the language one. No resource manager is needed for raw values.
    Skin skin(nullptr, "xml/skin.xml", "en", "", true);
    // The root's attributes are filed under "/root" with a leading slash, while elements below it
    // use "root/app" without one.
    EXPECT_EQ(skin.raw_value("/root", "a"), "1") << "the root's own attributes";
    EXPECT_EQ(skin.raw_value("root/app", "b"), "3") << "a later record replaces";
    // An element's text is stored under its path alone. The second app element has no text, and it
    // leaves the text of the first in place although it replaced attribute b.
    const auto text = skin.raw_values().find("root/app");
    ASSERT_NE(text, skin.raw_values().end());
    EXPECT_EQ(text->second, u"caption text");
    EXPECT_EQ(skin.raw_value("root/none", "b", "dflt"), "dflt");

    // A file that is not there gives an empty map and raises nothing.
    Skin missing(nullptr, "xml/absent.xml", "en", "", true);
    EXPECT_TRUE(missing.raw_values().empty());
}

// The document opens 50000 nested elements and closes none. Reading has to stop at a depth limit
// instead of recursing to the end, and it keeps what came before, so the root's attribute is still
// found.
TEST_F(SkinFixture, RawValuesNestedTooDeepEndTheReading)
{
    std::string text = "<root a=\"1\">";
    for (int i = 0; i < 50000; ++i)
        text += "<n v=\"x\">";
    files.Write("xml/deep.xml", text);
    Skin skin(nullptr, "xml/deep.xml", "en", "", true);
    EXPECT_EQ(skin.raw_value("/root", "a"), "1");
    EXPECT_LT(skin.raw_values().size(), 300u);
}

TEST_F(SkinFixture, PairsAndColoursReadRawTextsAndRegisterThem)
{
    struct Case {
        const char* name;
        const char* raw; // nullptr: no raw value
        Point2<int> expected;
    };
    // A semicolon, a comma or an x separates the two numbers. A blank does not, so "10 20" gives
    // 10 and 0. One part or three parts give (0,0), as does a missing value.
    const Case pairs[] = {
        {"semi", "10;20", {10, 20}}, {"blank", "10; 20", {10, 20}}, {"comma", "10,20", {10, 20}},
        {"cross", "10x20", {10, 20}}, {"space", "10 20", {10, 0}},  {"three", "1;2;3", {0, 0}},
        {"one", "7", {0, 0}},         {"absent", nullptr, {0, 0}},
    };
    struct ColourCase {
        const char* name;
        const char* raw;
        Kivo::Color expected;
    };
    // Three numbers get alpha 255, a fourth sets the alpha, and a fifth is ignored. With fewer
    // than three, or no value, the result is opaque black.
    const ColourCase colours[] = {
        {"red", "255;0;0", {255, 0, 0, 255}}, {"alpha", "255;0;0;128;7", {255, 0, 0, 128}},
        {"short", "255;0", {0, 0, 0, 255}},   {"four", "1;2;3;4", {1, 2, 3, 4}},
        {"absent", nullptr, {0, 0, 0, 255}},
    };
    // The document is built from the tables so that input and expectation stay side by side. A
    // case without a raw text gets no element at all.
    std::string xml = "<root>\n<pos>\n";
    for (const Case& c : pairs)
        xml += c.raw ? std::string("<") + c.name + " position=\"" + c.raw + "\"/>\n" : "";
    xml += "</pos>\n<col>\n";
    for (const ColourCase& c : colours)
        xml += c.raw ? std::string("<") + c.name + " color=\"" + c.raw + "\"/>\n" : "";
    xml += "</col>\n<over position=\"1;1\"/>\n</root>\n";
    files.Write("xml/cases.xml", xml);

    Skin skin(nullptr, "xml/cases.xml", "en", "", true);
    for (const Case& c : pairs) {
        const std::string node = std::string("root/pos/") + c.name;
        EXPECT_EQ(skin.position(node), c.expected) << c.name;
        // Registration happens for fallbacks too: the absent pair is stored as "0; 0". The text is
        // written anew from the parsed numbers, so "10x20" is stored as "10; 20".
        EXPECT_EQ(property(true, node, "position"),
                  std::to_string(c.expected.x) + "; " + std::to_string(c.expected.y))
            << c.name << ": the value read is registered";
    }
    for (const ColourCase& c : colours) {
        const Kivo::Color got = skin.color(std::string("root/col/") + c.name);
        EXPECT_TRUE(got.red == c.expected.red && got.green == c.expected.green && got.blue == c.expected.blue &&
                    got.alpha == c.expected.alpha)
            << c.name << ": " << got.red << " " << got.green << " " << got.blue << " " << got.alpha;
    }

    // The raw value is 1;1 and the property is "5; 6", so the result shows which source is asked
    // first.
    EXPECT_EQ(skin.position("root/over"), Point2<int>(5, 6)) << "the property wins over the raw value";
    // The node has a position but no size or offset. The readers must not take one for the other,
    // and they return zeros.
    EXPECT_EQ(skin.dimensions("root/pos/semi"), Dimensions2<int>(0, 0));
    EXPECT_EQ(skin.offset("root/pos/semi"), (vanto::math::Vector2<int>(0, 0)));
}

// This skin is built with false, so the values it reads are registered in the language store.
TEST_F(SkinFixture, TypedReadersFallBackToDefaultsAndRaiseOnBadNumbers)
{
    Skin skin(nullptr, "xml/skin.xml", "en", "", false);
    EXPECT_TRUE(skin.bool_value("root/v", "up", false));
    // "TRUE" counts as true whatever its case, but "yes" is a value that is not true. It gives
    // false even though the default is true, since the default is for missing values.
    EXPECT_FALSE(skin.bool_value("root/v", "yes", true));
    EXPECT_TRUE(skin.bool_value("root/v", "missing", true));
    EXPECT_EQ(property(false, "root/v", "missing"), "true") << "the default is registered";

    EXPECT_EQ(skin.string_value("root/v", "path"), "images/pic.png");
    EXPECT_EQ(skin.string_value("root/v", "nothing", "dflt"), "dflt");

    EXPECT_FLOAT_EQ(skin.float_value("root/v", "speed"), 1.5f);
    // The fraction is cut off and not rounded, for both signs: -7.9 gives -7 and 7.9 gives 7.
    EXPECT_EQ(skin.int_value("root/v", "whole"), -7) << "truncated toward zero";
    EXPECT_EQ(skin.int_value("root/v", "mixed"), 7);
    // 11111111111116 does not fit an int, so the result stops at the largest value instead of
    // wrapping; the negative one stops at the smallest.
    EXPECT_EQ(skin.int_value("root/v", "huge"), INT_MAX) << "numbers past the int range saturate";
    EXPECT_EQ(skin.int_value("root/v", "tiny", 0), INT_MIN);
    // "x1" is present but cannot be read as a number, and a raw value of that kind counts as
    // missing, so the default is used.
    EXPECT_FLOAT_EQ(skin.float_value("root/v", "bad", 2.5f), 2.5f) << "a raw text that is no number";
    EXPECT_FLOAT_EQ(skin.float_value("root/v", "gone", 2.5f), 2.5f);
    EXPECT_NE(property(false, "root/v", "gone"), "<none>");
    try {
        // Neither a value nor a default is given, so the reader has nothing to return and raises
        // with both the name and the path.
        skin.float_value("root/x", "speed");
        FAIL() << "no error raised";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Attempt to read incorrect value of parameter 'speed' on a path 'root/x'");
    }
    // A property that is no number raises even with a default; it sits in
    // the common store and is moved into the language one first.
    EXPECT_THROW(skin.float_value("root/badnum", "speed", 1.0f), std::runtime_error);
    // The property was moved and not copied: it is in the language store now, and its node, left
    // without properties, is gone from the common one.
    EXPECT_EQ(property(false, "root/badnum", "speed"), "abc");
    EXPECT_EQ(PropertyManagers::common()->find("root/badnum"), nullptr);
}

TEST_F(SkinFixture, ValueExistenceSplitsTheKeyAndRegistersRawValues)
{
    Skin skin(nullptr, "xml/skin.xml", "en", "", true);
    // value_exist() takes one key and splits it at "/@", while value_exists() takes the two parts.
    // A positive answer from a raw value also registers that value in the store.
    EXPECT_TRUE(skin.value_exist("root/v/@speed"));
    EXPECT_EQ(property(true, "root/v", "speed"), "1.5");
    EXPECT_TRUE(skin.value_exists("root/prop", "only")) << "a property without raw value";
    EXPECT_FALSE(skin.value_exists("root/v", "none"));
    // Checked before and after the failed test, so the second check shows that the call itself
    // added no node.
    EXPECT_EQ(PropertyManagers::common()->find("root/q"), nullptr);
    EXPECT_FALSE(skin.value_exist("root/q/@x"));
    EXPECT_EQ(PropertyManagers::common()->find("root/q"), nullptr) << "a failed test creates nothing";
    // Without "/@" the key names no attribute, and the call raises instead of answering false.
    EXPECT_THROW(skin.value_exist("root/v/speed"), std::runtime_error);

    // On failure the output keeps its old content, so a caller can put a default there first.
    std::string out = "kept";
    EXPECT_FALSE(skin.string_value_if_exists("root/v", "none", out));
    EXPECT_EQ(out, "kept");
    EXPECT_TRUE(skin.string_value_if_exists("root/v", "path", out));
    EXPECT_EQ(out, "images/pic.png");
}

namespace {

// The greeting holds the same placeholder twice in a row, which tests both repeated replacement
// and replacements without text between them.
const char* const kEnXml = R"(<?xml version="1.0" encoding="windows-1251"?>
<root>
  <app title="Vorlane"/>
  <menu>
    <greet>%a%%a%</greet>
  </menu>
</root>)";

// The title exists in both documents with different texts, while extra and only exist here alone.
// This shows which document wins and what is taken over.
const char* const kFallbackXml = R"(<?xml version="1.0" encoding="windows-1251"?>
<root>
  <app title="Other" extra="From fallback"/>
  <only>Fallback text</only>
</root>)";

} // namespace

TEST_F(SkinFixture, TextsComeFromTheDocumentOrAreThePathItself)
{
    files.Write("xml_en/en.xml", kEnXml);
    Skin skin(nullptr, "", "en", "xml_en/en.xml", false);
    EXPECT_EQ(skin.text("root/app/@title"), u"Vorlane");
    // A missing text comes back as its full path, so the gap is visible on screen. The look-up
    // does not add a node for it, as the next check shows.
    EXPECT_EQ(skin.text("root/menu/@caption"), u"root/menu/@caption");
    EXPECT_FALSE(xml::find_node(skin.language_document(), "root/menu/caption"));
    // The replacement contains the placeholder itself. Each of the two placeholders becomes "x%a%"
    // once and the result is not searched again; otherwise replacing would not end.
    EXPECT_EQ(skin.format_text("root/menu/greet", {{u"%a%", u"x%a%"}}), u"x%a%x%a%");
    // The key is split at the last "/@", so an earlier one stays part of the element path.
    EXPECT_EQ(Skin::element_part("a/@b/@c"), "a/@b");
    EXPECT_EQ(Skin::attribute_part("a/@b/@c"), "c");

    skin.set_text("root/app/@title", u"New");
    EXPECT_EQ(skin.text("root/app/@title"), u"New");
    skin.set_text("root/new/@label", u"");
    EXPECT_EQ(skin.text("root/new/@label"), u"label") << "an empty text gives the attribute its name";
    skin.set_text("root/new/node", u"line");
    EXPECT_EQ(skin.text("root/new/node"), u"line");
}

// A text that shows its own key is noted as a fallback; one the document
// has is not.
TEST_F(SkinFixture, AMissingTextIsNotedAsAFallbackOnce)
{
    files.Write("xml_en/en.xml", kEnXml);
    Skin skin(nullptr, "", "en", "xml_en/en.xml", false);
    // Fallback notes are shared by the whole process, so notes from earlier tests are dropped
    // before counting here.
    vanto::forget_fallbacks();
    skin.text("root/app/@title");
    skin.text("root/menu/@caption");
    skin.text("root/menu/missing_node");
    EXPECT_EQ(skin.text(""), u"");
    // note_fallback() returns true when a kind and name are noted for the first time. True here
    // means that the skin had not noted them, and false below means that it had. Asking makes the
    // note itself, so each name is asked about once.
    EXPECT_TRUE(vanto::note_fallback("text key", "root/app/@title")) << "a text of the document falls back to nothing";
    EXPECT_TRUE(vanto::note_fallback("text key", "")) << "no key asks for no text";
    EXPECT_FALSE(vanto::note_fallback("text key", "root/menu/@caption"));
    EXPECT_FALSE(vanto::note_fallback("text key", "root/menu/missing_node"));
    vanto::forget_fallbacks();
}

TEST_F(SkinFixture, MissingTextsAreCreatedWhenTheSettingIsOn)
{
    files.Write("xml_en/en.xml", kEnXml);
    Skin skin(nullptr, "", "en", "xml_en/en.xml", false);
    // Setting the value and then syncing is what makes the running code see it; the fixture's
    // TearDown() turns it off the same way.
    ConfigStore::application().set_config_bool("debug/@create_path_in_language_xml", true);
    create_path_in_language_xml.sync();
    // With the setting on, the new attribute gets its own name as text, "caption", instead of the
    // full path. A missing node is created with an empty text.
    EXPECT_EQ(skin.text("root/menu/@caption"), u"caption");
    std::u16string value;
    EXPECT_TRUE(xml::get_attribute(skin.language_document(), "root/menu", "caption", value));
    EXPECT_EQ(skin.text("root/menu/empty"), u"");
    EXPECT_TRUE(xml::find_node(skin.language_document(), "root/menu/empty"));
}

TEST_F(SkinFixture, AFallbackDocumentSuppliesMissingTextsThatAreThenSaved)
{
    files.Write("xml_en/en.xml", kEnXml);
    files.Write("xml_en/fallback.xml", kFallbackXml);
    Skin skin(nullptr, "", "en", "xml_en/en.xml", false);
    // Loading the file that is already the current document leaves the fallback empty, since it
    // could not supply anything new.
    skin.load_language("xml_en/en.xml");
    EXPECT_EQ(skin.fallback_document(), nullptr) << "the current file is no fallback";
    skin.load_language("xml_en/fallback.xml");
    ASSERT_NE(skin.fallback_document(), nullptr);

    EXPECT_TRUE(skin.text_exists("root/only"));
    // text_exists() also counts texts of the fallback, but set_text() does not write one that the
    // current document lacks. The later look-up still gives "From fallback".
    skin.set_text("root/app/@extra", u"written?");
    std::u16string value;
    EXPECT_FALSE(xml::get_attribute(skin.language_document(), "root/app", "extra", value))
        << "a text only the fallback has is not written";

    EXPECT_EQ(skin.text("root/app/@title"), u"Vorlane") << "the current document wins";
    // Reading a text from the fallback also copies it into the current document. That is why
    // save_language() writes extra and only to en.xml although the test did not set them there.
    EXPECT_EQ(skin.text("root/app/@extra"), u"From fallback");
    EXPECT_EQ(skin.text("root/only"), u"Fallback text");
    ASSERT_TRUE(skin.save_language());
    const std::string saved = ReadFileBytes("xml_en/en.xml");
    EXPECT_NE(saved.find("extra=\"From fallback\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("Fallback text"), std::string::npos) << saved;
}

// Texts are remembered once found: after every change of the document
// (a text set, one created, one adopted from a fallback, another fallback
// loaded) each text is what the document itself holds, a replacement
// never reaches what is remembered, and a missing text is still noted.
TEST_F(SkinFixture, RememberedTextsFollowEveryChangeOfTheDocument)
{
    files.Write("xml_en/en.xml", kEnXml);
    files.Write("xml_en/fallback.xml", kFallbackXml);
    files.Write("xml_en/other.xml", R"(<root><app extra="Other extra" late="Late"/><only>Other only</only></root>)");
    ConfigStore::application().set_config_bool("debug/@create_path_in_language_xml", false);
    create_path_in_language_xml.sync();
    Skin skin(nullptr, "", "en", "xml_en/en.xml", false);
    // Every path is asked for after every step, so a change to one text that leaves another one
    // stale is caught as well.
    const std::vector<std::string> paths{"root/app/@title", "root/app/@extra", "root/app/@late",
                                         "root/menu/greet", "root/only",       "root/new/@label",
                                         "root/new/node",   "root/menu/@caption"};
    // What the document holds now, read without the skin, as text() gives it.
    const auto in_document = [&](const std::string& path) {
        std::u16string value;
        if (path.find("/@") != std::string::npos) {
            if (xml::get_attribute(skin.language_document(), Skin::element_part(path), Skin::attribute_part(path),
                                   value))
                return value;
        } else if (const xml::NodePtr node = xml::find_node(skin.language_document(), path)) {
            return node->text();
        }
        // A missing text is expected to be its own path. Copying character by character is enough
        // because these paths are plain ASCII.
        return std::u16string(path.begin(), path.end());
    };
    // One change to the document and the texts that must hold after it. The steps build on each
    // other, so their order is part of the test.
    struct Step {
        const char* what;
        std::function<void()> change;
        std::vector<std::pair<std::string, std::u16string>> expected;
    };
    // Texts read from the first fallback are adopted into the document. The second fallback
    // therefore adds late, but cannot replace extra or only with its own versions. The title set
    // in the second step also stays "New" through both loads.
    const std::vector<Step> steps{
        {"the first look-ups", [] {}, {{"root/app/@title", u"Vorlane"}, {"root/only", u"root/only"}}},
        {"a text set", [&] { skin.set_text("root/app/@title", u"New"); }, {{"root/app/@title", u"New"}}},
        {"a node's text set", [&] { skin.set_text("root/menu/greet", u"Hi %a%"); }, {{"root/menu/greet", u"Hi %a%"}}},
        {"an attribute created", [&] { skin.set_text("root/new/@label", u"Label"); }, {{"root/new/@label", u"Label"}}},
        {"a node created", [&] { skin.set_text("root/new/node", u"line"); }, {{"root/new/node", u"line"}}},
        {"a fallback loaded",
         [&] { skin.load_language("xml_en/fallback.xml"); },
         {{"root/app/@extra", u"From fallback"}, {"root/only", u"Fallback text"}, {"root/app/@title", u"New"}}},
        {"another fallback loaded",
         [&] { skin.load_language("xml_en/other.xml"); },
         {{"root/app/@extra", u"From fallback"}, {"root/app/@late", u"Late"}, {"root/only", u"Fallback text"}}},
        {"an adopted text set", [&] { skin.set_text("root/only", u"Set"); }, {{"root/only", u"Set"}}},
        {"the same text set again", [&] { skin.set_text("root/only", u"Set"); }, {{"root/only", u"Set"}}},
    };
    for (const Step& step : steps) {
        step.change();
        // The first pass may have to look a text up, and the second can be answered from what was
        // remembered. Both must agree with the document.
        for (int pass = 0; pass < 2; ++pass) {
            for (const std::string& path : paths) {
                const std::u16string text = skin.text(path);
                EXPECT_EQ(text, in_document(path)) << step.what << ", " << path << ", pass " << pass;
            }
            for (const auto& [path, text] : step.expected)
                EXPECT_EQ(skin.text(path), text) << step.what << ", " << path;
            // The greeting is "%a%%a%" until the third step sets it to "Hi %a%", so two results
            // are possible. If the replaced text were remembered in place of the original, the
            // following step would show brackets in text().
            EXPECT_EQ(skin.format_text("root/menu/greet", {{u"%a%", u"[%a%]"}}),
                      skin.text("root/menu/greet") == u"Hi %a%" ? u"Hi [%a%]" : u"[%a%][%a%]")
                << step.what;
        }
    }
    // The notes are cleared although the paths were already asked for many times. A missing text
    // has to be noted again, so what is remembered must not keep it from being noted.
    vanto::forget_fallbacks();
    EXPECT_EQ(skin.text("root/menu/@caption"), u"root/menu/@caption");
    EXPECT_EQ(skin.text("root/menu/@caption"), u"root/menu/@caption");
    EXPECT_FALSE(vanto::note_fallback("text key", "root/menu/@caption")) << "a missing text is noted as before";
    EXPECT_TRUE(vanto::note_fallback("text key", "root/app/@title")) << "a remembered text is no fallback";
    vanto::forget_fallbacks();
}

namespace {

// Adds a backend and an application for the tests that load pictures or sounds. Teardown runs the
// other way round: skins first, then the application and the backend, and the base fixture's
// cleanup last.
struct SkinResources : SkinFixture {
    std::unique_ptr<Kivo::KivoAppBase> app;
    void SetUp() override
    {
        SkinFixture::SetUp();
        ASSERT_TRUE(platform::StartBackend("headless"));
        app = std::make_unique<Kivo::KivoAppBase>();
    }
    void TearDown() override
    {
        Skin::destroy_instances();
        app.reset();
        platform::StopBackend();
        SkinFixture::TearDown();
    }
};

} // namespace

TEST_F(SkinResources, ImageFilesPreferTheLocalizedCopyAndFailuresAreRemembered)
{
    // The plain copy is 4 wide and the localized one 2, so the width tells which was loaded.
    files.Png("data/images/pic.png", 4, 4);
    files.Png("data/en/images/pic.png", 2, 2);
    Skin skin(nullptr, "xml/skin.xml", "en", "", true);
    const auto pic = skin.get_image("data/images/pic.png");
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->GetWidth(), 2);
    EXPECT_EQ(skin.get_image("data/images/pic.png"), pic) << "from the cache";

    // The second argument asks for no caching, so this failure is not kept. The call for later.png
    // without it is remembered as failed, and the file created afterwards is not seen until the
    // cache is cleared.
    EXPECT_FALSE(skin.get_image("data/images/late.png", true));
    EXPECT_FALSE(skin.get_image("data/images/later.png"));
    files.Png("data/images/late.png", 3, 3);
    files.Png("data/images/later.png", 3, 3);
    EXPECT_TRUE(skin.get_image("data/images/late.png")) << "no_cache remembered nothing";
    EXPECT_FALSE(skin.get_image("data/images/later.png")) << "the failure is remembered";
    skin.clear_image_cache();
    EXPECT_TRUE(skin.get_image("data/images/later.png"));

    std::set<std::string> paths;
    // The returned path has the data folder in front, while the set collects the raw value
    // "images/pic.png" without it. Reading the same key again adds no second entry.
    EXPECT_EQ(skin.image_path("root/v", &paths), "data/images/pic.png");
    const auto by_key = skin.image_by_key("root/v", false, &paths);
    ASSERT_TRUE(by_key);
    EXPECT_EQ(by_key->GetWidth(), 2);
    EXPECT_EQ(skin.image_by_key("root/v"), by_key);
    EXPECT_EQ(paths, std::set<std::string>{"images/pic.png"});
    EXPECT_FALSE(skin.image_by_key("root/none"));
}

namespace {

// A sound manager with no sound of its own: only the silent stand-in loads.
class SilentOnlySounds : public Kivo::testing::NullSoundManager {
public:
    int LoadSound(const std::string& name) override
    {
        // The length is tested first, because size() - 6 would wrap around for a shorter name and
        // compare() would then throw. 7 stands for a loaded sound, and -1 says that loading
        // failed.
        return name.size() >= 6 && name.compare(name.size() - 6, 6, "silent") == 0 ? 7 : -1;
    }
};

} // namespace

// Where a text key, a layout's picture or animation, or a sound falls back
// (the key shown as itself, nothing drawn, an empty player, nothing or the
// silent stand-in played), the kind and name are noted once; what is there
// is not.
TEST_F(SkinResources, EachKindIsNotedWhereItFallsBackAndNothingElseIs)
{
    files.Write("xml_en/en.xml", kEnXml);
    files.Write("xml/layout.xml", R"(<root><pic path="images/pic.png"/><gone path="images/gone.png"/>
<walk path="anims/gone.a3d"/><unset path=""/></root>)");
    files.Png("data/images/pic.png", 2, 2);
    // The silent stand-in is made under the user data folder: the scratch one.
    const char* old_data = std::getenv("XDG_DATA_HOME");
    // Copied before setenv(), which may invalidate the pointer that getenv() returned. After that,
    // old_data is tested for null but not read.
    const std::string kept_data = old_data ? old_data : "";
    setenv("XDG_DATA_HOME", (files.dir() + "/share").c_str(), 1);
    // Resets the path state after the variable has changed, so that the user data folder is worked
    // out from the scratch folder.
    reset_paths();
    set_path_postfix("Tarvik/Vorlane");
    reset_sound_state();
    app->soundManager = std::make_unique<SilentOnlySounds>();
    Skin skin(nullptr, "xml/layout.xml", "en", "xml_en/en.xml", true);
    // A missing text is not made in the document instead.
    ConfigStore::application().set_config_bool("debug/@create_path_in_language_xml", false);
    create_path_in_language_xml.sync();
    vanto::forget_fallbacks();

    // Each row has the kind and name under which a note would be made, the call that asks for the
    // thing, and whether it falls back. Sound names are noted with a backslash even though they
    // were asked for with a slash. An empty path gives the bare name "data/" and must not be
    // noted.
    const struct {
        const char* kind;
        std::string name;
        std::function<void()> ask;
        bool falls_back;
    } cases[] = {
        {"text key", "root/menu/@missing", [&] { skin.text("root/menu/@missing"); }, true},
        {"text key", "root/app/@title", [&] { skin.text("root/app/@title"); }, false},
        {"image", "data/images/gone.png", [&] { EXPECT_FALSE(skin.image_by_key("root/gone")); }, true},
        {"image", "data/images/pic.png", [&] { EXPECT_TRUE(skin.image_by_key("root/pic")); }, false},
        {"image", "data/", [&] { EXPECT_FALSE(skin.image_by_key("root/unset")); }, false},
        {"animation", "data/anims/gone.a3d",
         [&] { EXPECT_FALSE(skin.animation_by_key("root/walk")->get_animation()); }, true},
        {"animation", "data/", [&] { EXPECT_FALSE(skin.animation_by_key("root/unset")->get_animation()); }, false},
        {"sound", "sounds\\gone.wav", [] { EXPECT_EQ(play_sound("sounds/gone.wav", false, false), invalid_play_id); },
         true},
        {"sound", "sounds\\stand_in.wav", [] { EXPECT_NE(load_sound("sounds/stand_in.wav", true), invalid_sound_id); },
         true},
    };
    for (const auto& c : cases) {
        // Asked for twice, so that the second request, which may be answered from a cache, is
        // covered too.
        c.ask();
        c.ask();
        EXPECT_EQ(vanto::note_fallback(c.kind, c.name), !c.falls_back) << c.kind << " " << c.name;
    }
    vanto::forget_fallbacks();
    reset_sound_state();
    app->soundManager.reset();
    // A variable that was unset must be unset again, because an empty value is not the same as
    // none. The paths are reset afterwards so that later tests do not use the scratch folder.
    if (old_data)
        setenv("XDG_DATA_HOME", kept_data.c_str(), 1);
    else
        unsetenv("XDG_DATA_HOME");
    reset_paths();
}

TEST_F(SkinResources, GroupsLoadThroughTheSkinOrOnDemand)
{
    files.Png("data/images/common.png", 3, 3);
    files.Manifest("xml/resources.xml", R"(<Resources id="Common">
  <SetDefaults path="data/images" idprefix="IMAGE_"/>
  <Image id="COMMON" path="common"/>
</Resources>
<Resources id="Broken">
  <Image id="GONE" path="data/images/gone"/>
</Resources>)");
    Skin::set_resources_file("xml/resources.xml");
    // The same calls run in both loading modes. With delayed loading a picture is read when it is
    // first asked for; otherwise it is there after load_resources() and not before.
    for (const bool delayed : {false, true}) {
        // Declared before the skin, which holds a pointer to it, so it is destroyed after the
        // skin.
        ResourceManager resources(nullptr);
        Skin skin(&resources, "xml/skin.xml", "en", "", false);
        set_resource_delay_load(delayed);
        EXPECT_EQ(skin.find_image("IMAGE_COMMON").GetImage() != nullptr, delayed) << "before the group loads";
        skin.load_resources("Common");
        EXPECT_EQ(resources.IsGroupLoaded("Common"), !delayed);
        ASSERT_NE(skin.image("IMAGE_COMMON").GetImage(), nullptr) << delayed;
        EXPECT_EQ(skin.image("IMAGE_COMMON").GetImage()->GetWidth(), 3);
        try {
            // image() raises for an unknown id. find_image(), used above before the group was
            // loaded, returns a reference that may hold no picture.
            skin.image("IMAGE_NONE");
            FAIL();
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Image resource not found: IMAGE_NONE");
        }
        // root/app has no font id, which means no font and gives null. An id that names nothing,
        // as in root/v, is an error instead.
        EXPECT_EQ(skin.font_by_key("root/app"), nullptr) << "an empty id";
        EXPECT_THROW(skin.font_by_key("root/v"), std::runtime_error) << "the id F names no font";
        if (!delayed) {
            // The picture file does not exist. Asked in immediate mode, where loading the group
            // opens the file and so meets the failure.
            EXPECT_THROW(skin.load_resources("Broken"), std::runtime_error);
        }
    }
}

TEST_F(SkinResources, InstancesFollowTheSettings)
{
    files.Write("xml_en/en.xml", kEnXml);
    // The settings are static, and the instances read them when they are created, so the paths
    // have to be set first.
    Skin::set_language_properties_path("xml/skin.xml");
    Skin::set_language_document_path("xml_en/en.xml");
    Skin::set_common_properties_path("xml/skin.xml");
    EXPECT_EQ(Skin::instance(), nullptr);
    Skin::create_instance(nullptr);
    Skin::create_common_instance(nullptr);
    ASSERT_NE(Skin::instance(), nullptr);
    ASSERT_NE(Skin::common_instance(), nullptr);
    EXPECT_EQ(Skin::instance()->text("root/app/@title"), u"Vorlane");
    EXPECT_STREQ(Skin::instance()->manager_id(), lang_property_manager_id);
    EXPECT_STREQ(Skin::common_instance()->manager_id(), common_property_manager_id);
    // The document path belongs to the language skin; the common one is created without texts.
    EXPECT_TRUE(Skin::common_instance()->language_document().nodes().empty());
    // The fixture set "data", and a closing slash was added. A folder that already ends in a
    // backslash is kept as it is.
    EXPECT_EQ(Skin::data_folder(), "data/");
    Skin::set_data_folder("media\\");
    EXPECT_EQ(Skin::data_folder(), "media\\");
}

TEST_F(SkinFixture, RectangleHoldersCreateTheirPropertiesAndRegisterInOrder)
{
    QuobelVisualHoldersManager visual;
    // Holders register with the current instance in their constructors, so it has to be set before
    // the first one is made.
    QuobelVisualHoldersManager::set_instance(&visual);
    {
        // A width of 0 is replaced by the default of 50 while the given height is kept, so the
        // stored size is "50; 30".
        RectanglePropertyHolder first("screen/a", true, {3, 4}, {0, 30});
        EXPECT_EQ(property(true, "screen/a", "dimensions"), "50; 30");
        EXPECT_EQ(first.position(), Point2<int>(3, 4));
        // Given no size, the holder takes the one that the node already has. Two holders may share
        // a node, and both are registered.
        RectanglePropertyHolder second("screen/a", common_property_manager_id);
        EXPECT_EQ(second.dimensions(), Dimensions2<int>(50, 30)) << "the node's stored size";
        // Neither an argument nor a stored value exists here, so both sides get the default of 50.
        RectanglePropertyHolder third("screen/c", false);
        EXPECT_EQ(third.dimensions(), Dimensions2<int>(50, 50));
        EXPECT_EQ(visual.holders(), (std::vector<RectanglePropertyHolderBase*>{&first, &second, &third}));
        // Adding a holder that is already registered moves it to the end and makes no second
        // entry.
        visual.add_holder(&first);
        EXPECT_EQ(visual.holders(), (std::vector<RectanglePropertyHolderBase*>{&second, &third, &first}));
        visual.add_listener(&first, std::make_shared<QuobelVisualHoldersEventListener>());
        ASSERT_NE(visual.listeners(&first), nullptr);

        // The new position is written to the store at once and marks the store as modified.
        first.set_position({7, 8});
        EXPECT_EQ(property(true, "screen/a", "position"), "7; 8");
        EXPECT_EQ(first.origin(), Point2<int>(7, 8));
        EXPECT_TRUE(PropertyManagers::common()->modified());
    }
    EXPECT_TRUE(visual.holders().empty()) << "destroyed holders leave";
    // Asking for the listeners of a null holder is allowed and gives null.
    EXPECT_EQ(visual.listeners(nullptr), nullptr);
    // Cleared before the manager goes out of scope. A holder made afterwards works without a
    // manager and registers nowhere.
    QuobelVisualHoldersManager::set_instance(nullptr);
    RectanglePropertyHolder unregistered("screen/b", true);
    EXPECT_TRUE(visual.holders().empty());
}
