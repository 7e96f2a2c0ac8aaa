// Property-bound text spots: defaults created in the property files, the
// look following the files, texts from the language document by key, the
// typing effect and the default font loader.

#include "quobel/gui/TextSpotProp.h"

#include "quobel/ConfigStore.h"
#include "quobel/QuobelTestSupport.h"
#include "quobel/gui/Control.h"
#include "quobel/gui/RecordingFont.h"
#include "quobel/gui/ScreenTestSupport.h"
#include "quobel/gui/TextSpot.h"

#include "framework/graphics/Graphics.h"
#include "vanto/properties/Properties.h"
#include "vanto/properties/Property.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace vanto::quobel;
using quobel_test::RecordingFont;

namespace {

// Fonts by id; every id asked for is recorded.
struct MapFontLoader : TextSpotProp::FontLoader {
    // The id is recorded before the lookup, so a name that resolves to nothing still shows up in
    // asked. An unknown id gives null, which is how the tests stand in for a font that cannot be
    // loaded.
    Kivo::Font* load(const std::string& id) override
    {
        asked.push_back(id);
        const auto it = fonts.find(id);
        return it == fonts.end() ? nullptr : it->second;
    }
    // The pointers are not owned: a font put in here has to live as long as a spot may still hold
    // it.
    std::map<std::string, Kivo::Font*> fonts;
    std::vector<std::string> asked;
};

// The control, the font and the loader are members, so they outlive the TextSpotProp objects,
// which the tests keep as locals and which are given the control's address.
struct TextSpotPropTest : screen_test::ScreenFixture {
    Control control;
    RecordingFont main_font;
    // Shared with the prop rather than handed over, so a test can add fonts later and read asked
    // after the prop has used the loader.
    std::shared_ptr<MapFontLoader> loader = std::make_shared<MapFontLoader>();

    void SetUp() override
    {
        ScreenFixture::SetUp();
        loader->fonts["MAIN"] = &main_font;
    }

    std::unique_ptr<TextSpotProp> make(const std::string& key = "root/scr/title")
    {
        // The node name is the one that set() and value() look up, so those helpers reach this
        // prop's properties by manager and property name alone.
        return std::make_unique<TextSpotProp>(&control, "scr_title", loader, key, common_property_manager_id,
                                              lang_property_manager_id);
    }
    // Sets a property of the node "scr_title", creating it when missing.
    void set(const char* manager, const std::string& name, const std::string& value)
    {
        // The manager is used without a null check, so the id has to be one that the fixture has
        // published.
        vanto::properties::PropertyManager* m = managers.find(manager);
        vanto::properties::Properties* n = m->find("scr_title") ? m->find("scr_title") : m->create_node("scr_title");
        // An existing property is changed in place, not replaced, so that a prop already built on
        // it sees the new value. Called before make(), the same helper prepares the values the
        // constructor will find.
        if (vanto::properties::Property* p = n->find_own(name))
            p->set_value(value);
        else
            n->add_property(std::make_shared<vanto::properties::Property>(name, value));
    }
    std::string value(const char* manager, const std::string& name)
    {
        vanto::properties::Properties* n = managers.find(manager)->find("scr_title");
        vanto::properties::Property* p = n ? n->find_own(name) : nullptr;
        return p ? p->value() : "<none>";
    }
    // What the spot draws, in RecordingFont's brief form.
    static std::vector<std::string> drawn(TextSpotProp& prop, RecordingFont& font)
    {
        // Earlier draws are dropped first, so the result holds this draw alone and the helper can
        // be called again on the same font.
        font.drawn.clear();
        Kivo::Graphics g;
        prop.spot()->draw(&g);
        return font.briefs();
    }
};

TEST_F(TextSpotPropTest, AnEmptyNodeGetsEveryPropertyWithItsDefault)
{
    // The text has to be in the skin before make(), because the prop loads it while it is
    // constructed.
    Skin::instance()->set_text("root/scr/title", u"Hi");
    const auto prop = make();
    struct Expected {
        const char* manager;
        const char* name;
        const char* value;
    };
    const Expected expected[] = {
        {lang_property_manager_id, "font", ""},
        {lang_property_manager_id, "color", "0; 0; 0; 255"},
        {lang_property_manager_id, "align", "left"},
        {lang_property_manager_id, "chars_per_time", "0"},
        {lang_property_manager_id, "time_appear", "0"},
        {common_property_manager_id, "rect_alignment_hor", "left"},
        {common_property_manager_id, "rect_alignment_ver", "top"},
        {common_property_manager_id, "position", "0; 0"},
        {common_property_manager_id, "dimensions", "50; 50"},
    };
    // value() looks only at the node's own properties, so a default counts here only if it was
    // really written to "scr_title" in the right manager.
    for (const Expected& e : expected)
        EXPECT_EQ(value(e.manager, e.name), e.value) << e.name;
    EXPECT_EQ(prop->spot()->color(), Kivo::Color(0, 0, 0, 255));
    EXPECT_EQ(prop->spot()->text(), u"Hi");

    // Without an interval no typing runs: the whole text stays shown.
    prop->spot()->set_font(&main_font);
    // A full second passes with time_appear at 0. visible_chars() stays 0 although the whole text
    // is drawn, so a count of 0 does not by itself mean that nothing is shown.
    prop->advance_typing(1.0f);
    EXPECT_EQ(prop->visible_chars(), 0);
    EXPECT_EQ(drawn(*prop, main_font), std::vector<std::string>{"Hi@0,8 a255"});
}

TEST_F(TextSpotPropTest, TheLookFollowsThePropertyFiles)
{
    Skin::instance()->set_text("root/scr/title", u"ab");
    set(lang_property_manager_id, "font", "MAIN");
    set(lang_property_manager_id, "color", "10; 20; 30");
    set(lang_property_manager_id, "align", "right");
    set(common_property_manager_id, "position", "5; 6");
    set(common_property_manager_id, "dimensions", "100; 40");
    const auto prop = make();
    EXPECT_EQ(prop->spot()->font(), &main_font);
    EXPECT_EQ(prop->spot()->rect(), Kivo::Rect(5, 6, 100, 40));
    // A character is 10 wide, so "ab" takes 20 and right alignment puts it at 5 + 100 - 20 = 85.
    // The baseline lies 8 below the top, at 6 + 8 = 14. The colour was given without a fourth
    // number and is opaque.
    EXPECT_EQ(drawn(*prop, main_font), std::vector<std::string>{"ab@85,14 a255"});

    // One change to a property and the drawing expected right after it. The expectation depends on
    // the earlier steps too, so the order of the table matters.
    struct Step {
        const char* name;
        const char* manager;
        const char* property;
        const char* value;
        std::vector<std::string> drawn;
    };
    // Each step keeps the ones before it.
    const Step steps[] = {
        {"an unknown alignment changes nothing", lang_property_manager_id, "align", "middle", {"ab@85,14 a255"}},
        {"lines centred", lang_property_manager_id, "align", "center", {"ab@45,14 a255"}},
        {"centred lines ignore the block alignment", common_property_manager_id, "rect_alignment_hor", "right",
         {"ab@45,14 a255"}},
        {"lines left, the block right", lang_property_manager_id, "align", "left", {"ab@85,14 a255"}},
        {"an unknown block alignment changes nothing", common_property_manager_id, "rect_alignment_hor", "top",
         {"ab@85,14 a255"}},
        {"the block at the bottom", common_property_manager_id, "rect_alignment_ver", "bottom", {"ab@85,42 a255"}},
        {"the block at its vertical centre", common_property_manager_id, "rect_alignment_ver", "center",
         {"ab@85,28 a255"}},
        {"moved", common_property_manager_id, "position", "15; 6", {"ab@95,28 a255"}},
        {"a translucent colour", lang_property_manager_id, "color", "1; 2; 3; 77", {"ab@95,28 a77"}},
    };
    // For "ab", 20 wide and 12 high, in the 100 x 40 spot: centred lines start at 5 + (100 - 20) /
    // 2 = 45. At the bottom the baseline is 6 + 40 - 12 + 8 = 42, and at the vertical centre 6 +
    // (40 - 12) / 2 + 8 = 28. Moving the spot from x 5 to 15 takes the right-aligned block from 85
    // to 95.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        set(s.manager, s.property, s.value);
        // The same prop is drawn throughout, so a changed look can only come from the prop
        // following the property, not from a new construction.
        EXPECT_EQ(drawn(*prop, main_font), s.drawn);
    }
}

TEST_F(TextSpotPropTest, AnUnresolvedFontLeavesTheFontAsItWas)
{
    // Declared before the prop, so it is destroyed after it and the spot never holds a dead font.
    RecordingFont other;
    loader->fonts["OTHER"] = &other;
    set(lang_property_manager_id, "font", "MAIN");
    const auto prop = make();
    set(lang_property_manager_id, "font", "NO_SUCH_FONT");
    // The loader gave null for the new name; the spot keeps the font it had instead of being left
    // without one.
    EXPECT_EQ(prop->spot()->font(), &main_font);
    set(lang_property_manager_id, "font", "OTHER");
    EXPECT_EQ(prop->spot()->font(), &other);
    // Shows that the failed name did reach the loader, and that one change of the property leads
    // to one request.
    EXPECT_EQ(loader->asked, (std::vector<std::string>{"MAIN", "NO_SUCH_FONT", "OTHER"}));
}

TEST_F(TextSpotPropTest, TypingRevealsCharactersStepByStep)
{
    struct Case {
        const char* name;
        const char* chars_per_time;
        const char* time_appear;
        std::vector<float> steps;
        // Counts the characters of the intervals passed, without a cap at the text length: three
        // intervals of 3 give 9 for a text of 8.
        int visible;
        // How far the current interval has run, from 0 to 1. It becomes the opacity of the next
        // chars_per_time characters.
        float fraction;
        bool finished;
        std::vector<std::string> drawn;
    };
    // The text is "abcdefgh"; the colour's alpha is 255.
    const Case cases[] = {
        {"two characters every 0.1 s, after 0.25 s", "2", "0.1", {0.25f}, 4, 0.5f, false,
         {"abcd@0,8 a255", "ef@40,8 a127"}},
        {"the same in small steps", "2", "0.1", {0.05f, 0.05f, 0.05f, 0.1f}, 4, 0.5f, false,
         {"abcd@0,8 a255", "ef@40,8 a127"}},
        {"nothing yet: the first step fades in from nothing", "3", "0.5", {}, 0, 0.0f, false, {"abc@0,8 a0"}},
        {"a whole interval is not yet passed", "3", "0.5", {0.5f}, 0, 1.0f, false, {"abc@0,8 a255"}},
        {"the whole text", "3", "0.5", {1.75f}, 9, 0.5f, true, {"abcdefgh@0,8 a255"}},
        // A negative interval would never be used up.
        {"a negative interval leaves typing off", "2", "-0.1", {0.25f}, 0, 0.0f, false, {"abcdefgh@0,8 a255"}},
    };
    // With 2 characters every 0.1 s, 0.25 s passes two intervals: 4 characters are visible and
    // half an interval is left. The next two, "ef", start at x 40 with alpha 255 * 0.5, cut to
    // 127. An interval counts only once it is exceeded, so exactly 0.5 s of 0.5 leaves 0 visible
    // with the fraction at 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The stores live on from case to case, so each round sets the text and the properties it
        // depends on again.
        Skin::instance()->set_text("root/scr/title", u"abcdefgh");
        set(lang_property_manager_id, "font", "MAIN");
        set(lang_property_manager_id, "color", "0; 0; 0");
        set(lang_property_manager_id, "chars_per_time", c.chars_per_time);
        set(lang_property_manager_id, "time_appear", c.time_appear);
        set(common_property_manager_id, "dimensions", "200; 50");
        // The spot is 200 wide by now, so the 80 wide text stays on one line and each expected
        // string is a run of that line.
        const auto prop = make();
        // Setting the key it already has would reload nothing, so the way to a fresh text leads
        // over another key.
        prop->set_text_key("root/scr/other");
        prop->set_text_key("root/scr/title"); // a new text, typing restarted
        for (float dt : c.steps)
            prop->advance_typing(dt);
        EXPECT_EQ(prop->visible_chars(), c.visible);
        // Compared with a tolerance because the small steps add up in floating point: 0.05 three
        // times and 0.1 need not give exactly 0.25.
        EXPECT_NEAR(prop->fraction(), c.fraction, 1e-5);
        EXPECT_EQ(prop->typing_finished(), c.finished);
        EXPECT_EQ(drawn(*prop, main_font), c.drawn);
    }
}

TEST_F(TextSpotPropTest, ChangedTypingPropertiesRestartTyping)
{
    Skin::instance()->set_text("root/scr/title", u"abcdefgh");
    set(lang_property_manager_id, "chars_per_time", "2");
    set(lang_property_manager_id, "time_appear", "0.1");
    const auto prop = make();
    // 0.35 s passes three intervals of 0.1 s, at 2 characters each.
    prop->advance_typing(0.35f);
    EXPECT_EQ(prop->visible_chars(), 6);
    set(lang_property_manager_id, "chars_per_time", "1");
    // The count drops at once, before time advances again. From there 0.25 s gives two intervals
    // of one character.
    EXPECT_EQ(prop->visible_chars(), 0);
    prop->advance_typing(0.25f);
    EXPECT_EQ(prop->visible_chars(), 2);
    set(lang_property_manager_id, "time_appear", "0.05");
    prop->advance_typing(0.12f);
    // 0.12 s passes two intervals of 0.05 s. Had the new time_appear not restarted typing, the 2
    // characters from before would make this 4.
    EXPECT_EQ(prop->visible_chars(), 2);
    EXPECT_EQ(prop->chars_per_time(), 1);
    EXPECT_FLOAT_EQ(prop->time_appear(), 0.05f);
}

TEST_F(TextSpotPropTest, TextsComeFromTheLanguageDocumentByKey)
{
    Skin& skin = *Skin::instance();
    skin.set_text("root/scr/title", u"Title");
    skin.set_text("root/scr/other", u"Other");
    int changes = 0;
    const auto prop = make();
    // Registered after construction, so the first loading of the text is not counted.
    prop->set_text_changed_callback([&changes] { ++changes; });
    EXPECT_EQ(prop->spot()->text(), u"Title");

    prop->set_text_key("root/scr/other");
    EXPECT_EQ(prop->spot()->text(), u"Other");
    EXPECT_EQ(prop->text_key(), "root/scr/other");
    EXPECT_EQ(changes, 1);

    // The same key reloads nothing, even after the document changed.
    skin.set_text("root/scr/other", u"Changed");
    prop->set_text_key("root/scr/other");
    EXPECT_EQ(prop->spot()->text(), u"Other");
    // The way to pick up a changed document while the key stays the same.
    prop->reload_text();
    EXPECT_EQ(prop->spot()->text(), u"Changed");

    // A missing key is created in the document; its text is empty.
    prop->set_text_key("root/scr/missing");
    EXPECT_TRUE(skin.text_exists("root/scr/missing"));
    EXPECT_EQ(prop->spot()->text(), u"");

    // An empty key shows nothing new and creates nothing.
    prop->set_text_key("");
    EXPECT_EQ(prop->spot()->text(), u"");
    // The temporary prop lives until the end of the full expression, so the text can still be read
    // through it here.
    EXPECT_TRUE(make("")->spot()->text().empty());
}

TEST_F(TextSpotPropTest, AShownCaretIsTakenOutOfTheStoredText)
{
    Skin& skin = *Skin::instance();
    struct Case {
        const char* name;
        // Decides whether a key change takes the caret out of the old text; destruction takes it
        // out in either case.
        bool can_edit;
        // True leaves the title by changing the key, false by destroying the prop while the title
        // is still its text.
        bool by_key_change;
        std::u16string stored;
    };
    const Case cases[] = {
        {"a new key, with in-place editing", true, true, u"abcd"},
        {"a new key, without in-place editing the caret stays", false, true, u"ab_cd"},
        {"destruction, with in-place editing", true, false, u"abcd"},
        {"destruction, without in-place editing", false, false, u"abcd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConfigStore::application().set_config_bool("debug/@can_edit_text", c.can_edit);
        // The flag is a global object beside the store, so it is synced after the value is written
        // and before the prop relies on it.
        can_edit_text.sync();
        // The caret is the underscore, stored here as part of the text. A case may have removed
        // it, so it is put back for the next one.
        skin.set_text("root/scr/title", u"ab_cd");
        skin.set_text("root/scr/other", u"Other");
        auto prop = make();
        // The index of the underscore in "ab_cd"; the caret position and the stored text have to
        // agree.
        prop->set_caret(2);
        prop->set_caret_shown(true);
        if (c.by_key_change) {
            prop->set_text_key("root/scr/other");
            EXPECT_EQ(prop->spot()->text(), u"Other");
            EXPECT_EQ(prop->caret_shown(), !c.can_edit);
            // With no caret shown any more, the destruction below has none to take out, so the
            // stored title shows the effect of the key change alone.
            prop->set_caret_shown(false);
        }
        // Destroyed before the check, because in the destruction cases this is the step that
        // cleans the stored text.
        prop.reset();
        EXPECT_EQ(skin.text("root/scr/title"), c.stored);
    }
    // The flag and the store are global, so they are switched off again for the tests that run
    // later in this process.
    ConfigStore::application().set_config_bool("debug/@can_edit_text", false);
    can_edit_text.sync();
}

TEST_F(TextSpotPropTest, TheDefaultLoaderKeepsItsImageFontUntilAnotherLoads)
{
    // Two glyphs of 10 x 10 side by side, matching the two image rectangles in the descriptor. The
    // descriptor names the image without the folder, as both lie in "fonts".
    files.Png("fonts/glyphs.png", 20, 10, 0xFFFFFFFF);
    const char* descriptor =
        "CreateLayer Main; LayerSetImage Main 'glyphs.png'; LayerSetImageMap Main ('A' 'B') "
        "((0 0 10 10) (10 0 10 10)); LayerSetCharWidths Main ('A' 'B') (%d %d); LayerSetAscent Main 8;";
    char text[256];
    // The finished text has to fit in the 256 characters, since snprintf would cut a longer one
    // without failing. The two fonts differ only in their character widths, which lets the tests
    // tell them apart by measuring.
    std::snprintf(text, sizeof text, descriptor, 10, 10);
    files.Write("fonts/narrow.txt", text);
    std::snprintf(text, sizeof text, descriptor, 14, 14);
    files.Write("fonts/wide.txt", text);

    set(lang_property_manager_id, "font", "fonts/narrow.txt");
    Skin::instance()->set_text("root/scr/title", u"AB");
    // This constructor takes no loader, so the font name goes to the default one and is resolved
    // as a descriptor file.
    const auto prop = std::make_unique<TextSpotProp>(&control, "scr_title", "root/scr/title",
                                                     common_property_manager_id, lang_property_manager_id);
    ASSERT_NE(prop->spot()->font(), nullptr);
    EXPECT_EQ(prop->spot()->font()->StringWidth(u"AB"), 20);

    // The shown font stays alive when a name resolves to nothing.
    set(lang_property_manager_id, "font", "fonts/missing.txt");
    ASSERT_NE(prop->spot()->font(), nullptr);
    // Measuring uses the font itself, so this needs a live object and not just a pointer that was
    // left unchanged.
    EXPECT_EQ(prop->spot()->font()->StringWidth(u"AB"), 20);

    set(lang_property_manager_id, "font", "fonts/wide.txt");
    ASSERT_NE(prop->spot()->font(), nullptr);
    // Two characters of 14 give 28, so the wide font has really taken the place of the narrow one.
    EXPECT_EQ(prop->spot()->font()->StringWidth(u"AB"), 28);
}

} // namespace
