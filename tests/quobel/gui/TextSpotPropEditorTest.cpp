// In-place editing of a text spot's language text through the layout
// editor: the caret, typing, the editing keys, clipboard paste, undo and
// redo, and the value pickers design mode registers for the spot.

#include "quobel/gui/TextSpotPropEditor.h"

#include "quobel/ConfigStore.h"
#include "quobel/FakePropertyWindow.h"
#include "quobel/QuobelVisualHoldersManager.h"
#include "quobel/gui/Control.h"
#include "quobel/gui/ScreenTestSupport.h"
#include "quobel/gui/TextSpot.h"

#include "platform/headless/HeadlessControl.h"
#include "platform/window/VirtualKeys.h"
#include "platform/window/Window.h"
#include "vanto/properties/PropertyValueSelecter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace vanto::quobel;
namespace hl = platform::headless;
namespace vk = platform::vk;

namespace {

constexpr const char* kKey = "root/scr/title";

void set_can_edit_text(bool on)
{
    // The setting is written before the sync, so that can_edit_text takes up the new value.
    ConfigStore::application().set_config_bool("debug/@can_edit_text", on);
    can_edit_text.sync();
}

// A text spot on a sample screen, its layout holder selected in the
// property window while the layout editor edits.
struct TextEditing : screen_test::ScreenFixture {
    platform::Window window;
    Control control;
    QuobelVisualHoldersManager editor;
    quobel_test::FakePropertyWindow property_window;
    std::unique_ptr<quobel_test::InstalledPropertyWindow> installed;
    // Comes after the control and the editor it works with, so that it would be destroyed before
    // them even without TearDown.
    std::unique_ptr<TextSpotProp> prop;

    void SetUp() override
    {
        ScreenFixture::SetUp();
        platform::WindowConfig config;
        config.visible = true;
        ASSERT_TRUE(window.Create(config));
        installed = std::make_unique<quobel_test::InstalledPropertyWindow>(property_window);
        // The manager and the setting must be in place before a spot is made, because a spot
        // starts listening to the editor when it is constructed. That is why the spot is made
        // later, in edit().
        QuobelVisualHoldersManager::set_instance(&editor);
        set_can_edit_text(true);
    }
    void TearDown() override
    {
        // The injected key state lives outside the fixture, so a modifier left down by a test that
        // stopped early would change the next one.
        for (platform::VirtualKey key : {vk::Control, vk::Shift})
            hl::InjectKey(key, false);
        // Editing stops and the spot goes while the manager is still installed, so the caret is
        // taken out of the text before anything the spot relies on is removed.
        editor.stop_editing();
        prop.reset();
        QuobelVisualHoldersManager::set_instance(nullptr);
        installed.reset();
        set_can_edit_text(false);
        window.Destroy();
        ScreenFixture::TearDown();
    }

    // Makes the spot over the stored text and selects it for editing.
    void edit(const std::u16string& stored)
    {
        // The old spot has to go before the new text is stored. Stopping or destroying it writes
        // its text back without the caret, which would otherwise overwrite the new text.
        editor.stop_editing();
        prop.reset();
        Skin::instance()->set_text(kKey, stored);
        prop = std::make_unique<TextSpotProp>(&control, "scr_title", kKey, common_property_manager_id,
                                              lang_property_manager_id);
        // The selection must be set before editing starts, because the caret appears at that
        // moment and only for a selected spot.
        property_window.selection = vanto::prop_wnd::NodeList{prop->layout().properties()};
        editor.start_editing();
    }
    // While the caret is shown, the stored text itself contains it as an underscore, so the
    // expected strings below show both the text and the caret's place.
    std::u16string stored() { return Skin::instance()->text(kKey); }

    // Keys as the host delivers them: the key state, the key message and,
    // for a key that types one, the character.
    void hold(platform::VirtualKey key, bool down)
    {
        // The state changes before the message is sent, so a handler that asks whether Ctrl or
        // Shift is held gets the new answer.
        hl::InjectKey(key, down);
        if (down)
            widgets().KeyDown(static_cast<int>(key));
        else
            widgets().KeyUp(static_cast<int>(key));
    }
    // A typed value of 0 means that the key makes no character. Otherwise the character arrives
    // between the key going down and coming up.
    void press(platform::VirtualKey key, char16_t typed = 0)
    {
        hold(key, true);
        if (typed)
            widgets().KeyChar(typed);
        hold(key, false);
    }
    void ctrl_press(platform::VirtualKey key, bool shift = false)
    {
        hold(vk::Control, true);
        if (shift)
            hold(vk::Shift, true);
        // With Ctrl held, a letter key delivers a control character: 'V' gives 22 and 'Z' gives
        // 26. This works for the capitals A to Z only.
        press(key, static_cast<char16_t>(key - 'A' + 1));
        if (shift)
            hold(vk::Shift, false);
        hold(vk::Control, false);
    }
    // Sends characters without any key messages, which is enough for plain typing.
    void type(const std::u16string& text)
    {
        for (char16_t c : text)
            widgets().KeyChar(c);
    }
    void undo() { ctrl_press('Z'); }
    void redo() { ctrl_press('Z', true); }
};

TEST_F(TextEditing, TheCaretShowsWhileTheSpotIsSelected)
{
    edit(u"Hello");
    EXPECT_EQ(stored(), u"Hello_");
    EXPECT_EQ(prop->spot()->text(), u"Hello_");
    // The caret is an index into the text without the mark: 5 is after the last letter of "Hello".
    EXPECT_EQ(prop->caret(), 5);

    // The caret is moved away from the end first, so that its return to the end later is a new
    // start and not a remembered place.
    press(vk::Left);
    press(vk::Left);
    editor.stop_editing();
    EXPECT_EQ(stored(), u"Hello");
    EXPECT_EQ(prop->spot()->text(), u"Hello");
    EXPECT_EQ(prop->caret(), -1);
    EXPECT_FALSE(prop->caret_shown());

    // Keys reach nothing while the caret is away.
    widgets().KeyChar(u'x');
    EXPECT_EQ(stored(), u"Hello");

    // Selected again, the caret starts at the end anew.
    editor.start_editing();
    EXPECT_EQ(stored(), u"Hello_");

    // A spot going away leaves its text without the caret.
    prop.reset();
    EXPECT_EQ(stored(), u"Hello");
}

TEST_F(TextEditing, KeysEditAndMoveTheCaretOverEscapedLineBreaksAsOneCharacter)
{
    // The literal holds a backslash and an n as two characters, the escaped form of a line break,
    // and not a real one.
    edit(u"ab\\ncd");
    struct Step {
        const char* name;
        platform::VirtualKey key;
        char16_t typed;
        std::u16string stored;
    };
    // The steps build on each other. Right over the pair takes the caret from 2 to 4 at once.
    // Backspace sends both a key and the character 8, yet removes one character. Return stores a
    // real line-break character, not the escaped pair, and both kinds are crossed in one move. A
    // backslash and an n typed one after the other become a pair too, so a single Backspace takes
    // both.
    const Step steps[] = {
        {"Home", vk::Home, 0, u"_ab\\ncd"},
        {"Left at the start", vk::Left, 0, u"_ab\\ncd"},
        {"Backspace at the start", vk::Back, 8, u"_ab\\ncd"},
        {"Right", vk::Right, 0, u"a_b\\ncd"},
        {"Right", vk::Right, 0, u"ab_\\ncd"},
        {"Right over the pair", vk::Right, 0, u"ab\\n_cd"},
        {"Left over the pair", vk::Left, 0, u"ab_\\ncd"},
        {"Delete of the pair", vk::Delete, 0, u"ab_cd"},
        {"a typed character", 'X', u'x', u"abx_cd"},
        {"Return: a line break, no carriage return", vk::Return, 13, u"abx\n_cd"},
        {"Left over a line-break character", vk::Left, 0, u"abx_\ncd"},
        {"Delete", vk::Delete, 0, u"abx_cd"},
        {"Backspace", vk::Back, 8, u"ab_cd"},
        {"End", vk::End, 0, u"abcd_"},
        {"Right at the end", vk::Right, 0, u"abcd_"},
        {"Delete at the end", vk::Delete, 0, u"abcd_"},
        {"a typed backslash", vk::Oem5, u'\\', u"abcd\\_"},
        {"a typed n", 'N', u'n', u"abcd\\n_"},
        {"Backspace of the pair", vk::Back, 8, u"abcd_"},
        {"Tab and Escape type nothing", vk::Tab, 9, u"abcd_"},
        {"Escape", vk::Escape, 27, u"abcd_"},
        {"Cyrillic typed", 'D', u'Ж', u"abcdЖ_"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        press(s.key, s.typed);
        EXPECT_EQ(stored(), s.stored);
        // The spot shows an escaped pair as a line break.
        std::u16string shown = s.stored;
        // Replacing the first pair is enough, since no step has two. In "abcd\_" the backslash is
        // followed by the caret, so it is no pair and is shown as it is.
        if (const auto pair = shown.find(u"\\n"); pair != std::u16string::npos)
            shown.replace(pair, 2, u"\n");
        EXPECT_EQ(prop->spot()->text(), shown);
    }

    // A lone backslash before the caret goes alone.
    edit(u"");
    // Here the backslash comes after the n, so the two are no pair and Backspace must leave the n.
    type(u"n\\");
    press(vk::Back, 8);
    EXPECT_EQ(stored(), u"n_");

    // With Ctrl held, characters type nothing; with Shift held, the arrows
    // (which nudge holders) leave the caret.
    hold(vk::Control, true);
    // Only the character is sent, so it is the Ctrl held from the line before that stops it.
    type(u"q");
    hold(vk::Control, false);
    hold(vk::Shift, true);
    press(vk::Left);
    hold(vk::Shift, false);
    EXPECT_EQ(stored(), u"n_");
}

TEST_F(TextEditing, UndoAndRedoAreStacks)
{
    edit(u"T");
    type(u"1");
    type(u"2");
    press(vk::Home);
    press(vk::Delete);
    // Three edits have been made by now, two typed characters and the Delete, and each is an undo
    // step of its own.
    EXPECT_EQ(stored(), u"_12");

    struct Step {
        const char* name;
        bool redoing;
        std::u16string stored;
    };
    // The caret comes back at the end of every restored text.
    const Step steps[] = {
        {"the Delete undone", false, u"T12_"},
        {"the 2 undone", false, u"T1_"},
        {"the 1 undone", false, u"T_"},
        {"nothing older", false, u"T_"},
        {"the 1 redone", true, u"T1_"},
        {"the 2 redone", true, u"T12_"},
        {"the Delete redone", true, u"12_"},
        {"nothing newer", true, u"12_"},
        {"the Delete undone again", false, u"T12_"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        if (s.redoing)
            redo();
        else
            undo();
        EXPECT_EQ(stored(), s.stored);
    }

    // A new edit forgets what could be redone; undo goes back before it.
    type(u"x");
    redo();
    EXPECT_EQ(stored(), u"T12x_");
    EXPECT_FALSE(prop->undo_redo()->can_redo());
    // From "T12x" the steps back are "T12" and "T1". The text "12" left by the undone Delete was
    // dropped when x was typed and is in neither direction any more.
    undo();
    EXPECT_EQ(stored(), u"T12_");
    undo();
    EXPECT_EQ(stored(), u"T1_");

    // Moving the caret is no edit.
    press(vk::Left);
    press(vk::End);
    // If the two moves had been recorded, this undo would leave "T1" as it is.
    undo();
    EXPECT_EQ(stored(), u"T_");
}

TEST_F(TextEditing, CtrlVPastesTheClipboardsUnicodeText)
{
    edit(u"ab");
    press(vk::Left);
    // The text is given as UTF-8 but counted in characters: 11 of them pasted after the a put the
    // caret at 12. The whole paste is one undo step.
    hl::SetClipboardFromOtherProgram("Привет, мир");
    ctrl_press('V');
    EXPECT_EQ(stored(), u"aПривет, мир_b");
    EXPECT_EQ(prop->caret(), 12);
    undo();
    EXPECT_EQ(stored(), u"ab_");

    struct Case {
        const char* name;
        bool available;
        const char* clipboard;
    };
    const Case cases[] = {
        {"an empty clipboard text", true, ""},
        {"a clipboard that does not open", false, "zz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hl::SetClipboardFromOtherProgram(c.clipboard);
        // The text is set before the clipboard is closed off, so "zz" is there and would show if
        // the failure to open were ignored.
        hl::SetClipboardAvailable(c.available);
        ctrl_press('V');
        EXPECT_EQ(stored(), u"ab_");
        // Opened again inside the loop, as the setting would otherwise stay for whatever runs
        // next.
        hl::SetClipboardAvailable(true);
    }
    // Neither made an undo step: the one left is the paste's.
    EXPECT_TRUE(prop->undo_redo()->can_redo());
    // An edit forgets what could be redone, so the paste coming back shows that the two attempts
    // were not recorded as edits. It was the only edit, so after the last undo nothing is left to
    // undo.
    redo();
    EXPECT_EQ(stored(), u"aПривет, мирb_");
    undo();
    EXPECT_EQ(stored(), u"ab_");
    EXPECT_FALSE(prop->undo_redo()->can_undo());
}

TEST_F(TextEditing, ANewTextKeyTakesTheCaretAndTheHistoryAlong)
{
    Skin::instance()->set_text("root/scr/other", u"Other");
    edit(u"ab");
    type(u"c");
    // The caret must leave the old key's text before the key changes, or "abc_" would stay stored
    // there. The spot then shows the text of the new key.
    prop->set_text_key("root/scr/other");
    EXPECT_EQ(stored(), u"abc");
    EXPECT_EQ(prop->spot()->text(), u"Other");

    // The old key's texts are not written over the new key's.
    undo();
    redo();
    EXPECT_EQ(Skin::instance()->text("root/scr/other"), u"Other");
    EXPECT_EQ(stored(), u"abc");
}

TEST_F(TextEditing, TheEditorListensOnlyWithTheLayoutEditorAndTextEditingOn)
{
    struct Case {
        const char* name;
        bool manager;
        bool can_edit;
        bool listens;
    };
    const Case cases[] = {
        {"both", true, true, true},
        {"text editing off", true, false, false},
        {"no layout editor", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both conditions are set before the spot is made, because they decide at its construction
        // whether it listens.
        QuobelVisualHoldersManager::set_instance(c.manager ? &editor : nullptr);
        set_can_edit_text(c.can_edit);
        Skin::instance()->set_text(kKey, u"ab");
        TextSpotProp spot(&control, "scr_title", kKey, common_property_manager_id, lang_property_manager_id);
        const auto* listeners = editor.listeners(&spot.layout());
        // The editor may return null when nobody listens, so null and an empty list count as the
        // same answer.
        EXPECT_EQ(listeners != nullptr && !listeners->empty(), c.listens);
        property_window.selection = vanto::prop_wnd::NodeList{spot.layout().properties()};
        // The same editor starts editing in all three cases, even when it is not the installed
        // manager. What keeps the caret out of the text is the missing listener.
        editor.start_editing();
        EXPECT_EQ(Skin::instance()->text(kKey), c.listens ? u"ab_" : u"ab");
        editor.stop_editing();
    }
}

// Value pickers of the spot's properties, registered in design mode only.
struct AlignmentPickers : screen_test::ScreenFixture {
    Control control;

    void TearDown() override
    {
        // The font picker and the registry are shared by the whole program and outlive the
        // fixture, so they are cleared here or other tests would see them.
        TextSpotProp::set_font_selecter(nullptr);
        vanto::properties::clear_property_value_selecters();
        ScreenFixture::TearDown();
    }
    static std::vector<std::string> items(const std::shared_ptr<vanto::properties::PropertyValueSelecter>& picker)
    {
        // A picker that is null or of another type ends as null here and gives an empty list, so a
        // missing registration fails the comparison and does not crash.
        auto* list = dynamic_cast<vanto::properties::StringListPropertyValueSelecter*>(picker.get());
        std::vector<std::string> texts;
        if (list)
            for (std::size_t i = 0; i < list->count(); ++i)
                texts.push_back(list->item(i));
        return texts;
    }
};

TEST_F(AlignmentPickers, DesignModeOffersTheAlignmentsAndTheFontPicker)
{
    const auto fonts = vanto::properties::make_selecter_from_strings({"MAIN", "SMALL"}, false, false, false);
    // The font picker is set before any spot exists, because a spot hands it to the registry while
    // it is being made.
    TextSpotProp::set_font_selecter(fonts);
    // Outside design mode there is no registry: nothing is registered.
    { TextSpotProp outside(&control, "scr_title", kKey, common_property_manager_id, lang_property_manager_id); }

    // From here on there is a registry, so the next spot registers its pickers. It must come
    // before the dereference below.
    vanto::properties::make_property_value_selecters();
    const TextSpotProp prop(&control, "scr_title", kKey, common_property_manager_id, lang_property_manager_id);
    vanto::properties::PropertyValueSelecters& registry = *vanto::properties::property_value_selecters();
    const std::vector<std::string> horizontal{"left", "center", "right"};
    EXPECT_EQ(items(registry.find("scr_title", "rect_alignment_hor")), horizontal);
    EXPECT_EQ(items(registry.find("scr_title", "align")), horizontal);
    EXPECT_EQ(items(registry.find("scr_title", "rect_alignment_ver")),
              (std::vector<std::string>{"top", "center", "bottom"}));
    // The very same picker object is expected, not one with equal entries.
    EXPECT_EQ(registry.find("scr_title", "font"), fonts);

    RectHorAligmentPropertyValueSelecter picker;
    EXPECT_FALSE(picker.option1() || picker.option2() || picker.option3());
    EXPECT_TRUE(picker.is_string_list());
}

} // namespace
