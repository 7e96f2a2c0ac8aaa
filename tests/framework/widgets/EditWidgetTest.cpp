/*
 * Types, selects, edits, pastes, clicks and scrolls in an EditWidget, then compares its text,
 * caret and selection anchor with the expected ones. Input enters at the WidgetManager and travels
 * through focus and modifier keys to the widget, which consults its listener before accepting a
 * change. Most editing rules sit in one table of short scripts, run on a fresh harness per row;
 * clipboard, mouse, scrolling, blinking and drawing have their own tests. Fixed-width fake fonts
 * make pixel positions easy to work out by hand.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/widgets/EditListener.h"
#include "framework/widgets/EditWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "framework/widgets/WidgetTestSupport.h"

namespace Kivo::test {
namespace {

using Log = std::vector<std::string>;

// Stands in for the owner of the field: it records what was entered and can veto a single
// character or a whole text. With the defaults it refuses nothing the tests type.
class RecordingEditListener : public EditListener {
 public:
  void OnEditText(int id, const std::u16string& text) override {
    entered.push_back(text);
    (void)id;
  }
  // Accepting each key lets it go on to the widget, so recording does not disturb the editing
  // under test.
  bool AcceptKey(int, int key) override {
    keys.push_back(key);
    return true;
  }
  bool AcceptChar(int, char16_t c) override { return c != refusedChar; }
  // Receives the complete text as it would be after the edit, not just the added part; a negative
  // maxLength means no limit.
  bool AcceptText(int, const std::u16string& text) override {
    return maxLength < 0 || static_cast<int>(text.size()) <= maxLength;
  }

  std::vector<std::u16string> entered;
  std::vector<int> keys;
  char16_t refusedChar = 0xFFFF;
  int maxLength = -1;
};

// An edit field 200 x 20 at (10, 10), focused, with a font of 10-pixel
// characters; input goes through the widget manager as the window sends it.
class EditHarness {
 public:
  EditHarness() {
    edit.SetFont(&font);
    edit.Resize(10, 10, 200, 20);
    manager.AddWidget(&edit);
    // Keys and characters go to the focused widget, so without this the scripts would have no
    // effect.
    manager.SetFocus(&edit);
  }
  // The manager holds a plain pointer to edit, which is the first member to be destroyed, so it is
  // released beforehand.
  ~EditHarness() { manager.RemoveAllWidgets(); }

  // Sends characters without key presses, so typed text does not show up in the listener's keys.
  void Type(const std::u16string& text) {
    for (char16_t c : text) manager.KeyChar(c);
  }
  void Key(int key) {
    manager.KeyDown(key);
    manager.KeyUp(key);
  }
  // Shift stays down across the repeats, so they extend one selection from a single anchor.
  void Shift(int key, int times = 1) {
    manager.KeyDown(KEYCODE_SHIFT);
    for (int i = 0; i < times; ++i) Key(key);
    manager.KeyUp(KEYCODE_SHIFT);
  }
  void Ctrl(int key) {
    manager.KeyDown(KEYCODE_CONTROL);
    Key(key);
    manager.KeyUp(KEYCODE_CONTROL);
  }
  // Shift is the outer key: it is already down when Ctrl and the key arrive, and is released last.
  void CtrlShift(int key) {
    manager.KeyDown(KEYCODE_SHIFT);
    Ctrl(key);
    manager.KeyUp(KEYCODE_SHIFT);
  }
  // Ctrl+letter arrives as a control character.
  void CtrlChar(char letter) {
    manager.KeyDown(KEYCODE_CONTROL);
    // Maps 'A' to 1, 'B' to 2 and so on: 'C' gives 3, 'V' 22, 'X' 24 and 'Z' 26.
    manager.KeyChar(static_cast<char16_t>(letter - 'A' + 1));
    manager.KeyUp(KEYCODE_CONTROL);
  }
  void Undo() { CtrlChar('Z'); }
  void Copy() { CtrlChar('C'); }
  void Cut() { CtrlChar('X'); }
  void Paste() { CtrlChar('V'); }

  FakeWidgetApp app;
  WidgetManager manager{&app};
  FakeFont font{10};
  RecordingEditListener listener;
  // Declared after the font and the listener it points to, so it is destroyed before them.
  EditWidget edit{3, &listener};
};

// The expected state after a script. The caret is one end of the selection and the anchor the
// other, so the anchor may be the larger number; -1 means nothing is selected.
struct EditCase {
  const char* name;
  std::function<void(EditHarness&)> script;
  std::u16string text;
  int cursor;
  int anchor;
};

TEST(EditWidgetKeys, Sequences) {
  const EditCase cases[] = {
      {"typing", [](EditHarness& h) { h.Type(u"abc"); }, u"abc", 3, -1},
      {"undo removes a typed run",
       [](EditHarness& h) {
         h.Type(u"abc");
         h.Undo();
       },
       u"", 0, -1},
      {"a second undo brings it back",
       [](EditHarness& h) {
         h.Type(u"abc");
         h.Undo();
         // Undo swaps the current state with the saved one, so a second undo acts as a redo.
         h.Undo();
       },
       u"abc", 3, -1},
      {"undo after a move removes only what followed",
       [](EditHarness& h) {
         h.Type(u"ab");
         // Moving the caret closes the typing run. The "c" makes "acb" as a step of its own, and
         // undoing it gives "ab" with the caret back at 1.
         h.Key(KEYCODE_LEFT);
         h.Type(u"c");
         h.Undo();
       },
       u"ab", 1, -1},
      {"backspacing right after typing joins the typing's undo step",
       [](EditHarness& h) {
         h.Type(u"abcd");
         // Had the backspace opened its own step, undo would bring back "abcd"; since it joins the
         // typing, undo goes back to the empty field.
         h.Key(KEYCODE_BACK);
         h.Undo();
       },
       u"", 0, -1},
      {"backspace at the start changes nothing",
       [](EditHarness& h) {
         h.Type(u"ab");
         h.Key(KEYCODE_HOME);
         h.Key(KEYCODE_BACK);
       },
       u"ab", 0, -1},
      {"a run of backspaces is one undo step",
       [](EditHarness& h) {
         h.edit.SetText(u"abcd");
         // SetText leaves everything selected, and a backspace would then delete the whole text.
         // End drops the selection first, so that letters go one by one.
         h.Key(KEYCODE_END);
         h.Key(KEYCODE_BACK);
         h.Key(KEYCODE_BACK);
         h.Undo();
       },
       u"abcd", 4, -1},
      {"backspace character is ignored",
       [](EditHarness& h) {
         h.Type(u"ab");
         // Deleting is the work of the KEYCODE_BACK key. The matching control character must
         // neither delete a second time nor be inserted.
         h.Type(u"\b");
       },
       u"ab", 2, -1},
      {"delete removes at the caret",
       [](EditHarness& h) {
         h.Type(u"abcd");
         h.Key(KEYCODE_HOME);
         h.Key(KEYCODE_DELETE);
         h.Key(KEYCODE_DELETE);
       },
       u"cd", 0, -1},
      {"delete at the end changes nothing",
       [](EditHarness& h) {
         h.Type(u"ab");
         h.Key(KEYCODE_DELETE);
       },
       u"ab", 2, -1},
      {"shift+left twice selects the last two letters",
       [](EditHarness& h) {
         h.Type(u"hello");
         // The anchor stays at 5, where the caret was when Shift went down, and the caret walks to
         // 3.
         h.Shift(KEYCODE_LEFT, 2);
       },
       u"hello", 3, 5},
      {"typing replaces the selection",
       [](EditHarness& h) {
         h.Type(u"hello");
         h.Shift(KEYCODE_LEFT, 2);
         h.Type(u"x");
       },
       u"helx", 4, -1},
      {"left collapses a selection to its lower end",
       [](EditHarness& h) {
         h.Type(u"hello");
         h.Shift(KEYCODE_LEFT, 2);
         // The selection runs from 3 to 5. Left lands on 3 and not on 2: collapsing uses up the
         // key press.
         h.Key(KEYCODE_LEFT);
       },
       u"hello", 3, -1},
      {"right collapses a selection to its higher end",
       [](EditHarness& h) {
         h.Type(u"hello");
         h.Key(KEYCODE_HOME);
         h.Shift(KEYCODE_RIGHT, 2);
         // Likewise the caret stays at 2, the end of the selection, instead of going on to 3.
         h.Key(KEYCODE_RIGHT);
       },
       u"hello", 2, -1},
      {"backspace deletes the selection",
       [](EditHarness& h) {
         h.Type(u"hello");
         h.Shift(KEYCODE_LEFT, 3);
         h.Key(KEYCODE_BACK);
       },
       u"he", 2, -1},
      {"max characters",
       [](EditHarness& h) {
         h.edit.mMaxChars = 5;
         h.Type(u"abcdef");
       },
       u"abcde", 5, -1},
      {"pixel limit",
       [](EditHarness& h) {
         // Three characters take 30 pixels and fit; a fourth would make 40, over the limit of 35.
         h.edit.mMaxPixels = 35;
         h.Type(u"abcd");
       },
       u"abc", 3, -1},
      {"pixel limit measured in the width-limit font",
       [](EditHarness& h) {
         FakeFont wide(20);
         // The second font is used for the limit: two characters measure 40, a third would reach
         // 60 and exceed 50. In the 10 pixel display font all four would have fitted.
         h.edit.SetFont(&h.font, &wide);
         h.edit.mMaxPixels = 50;
         h.Type(u"abcd");
       },
       u"ab", 2, -1},
      {"SetText selects the whole text",
       [](EditHarness& h) { h.edit.SetText(u"hello"); }, u"hello", 5, 0},
      {"the next character replaces a set text",
       [](EditHarness& h) {
         h.edit.SetText(u"hello");
         h.Type(u"z");
       },
       u"z", 1, -1},
      {"ctrl+right from inside a word lands at the next word",
       [](EditHarness& h) {
         h.Type(u"hello world");
         h.Key(KEYCODE_HOME);
         h.Key(KEYCODE_RIGHT);
         h.Key(KEYCODE_RIGHT);
         // Starts at 2, passes the rest of "hello" and the space, and stops at the "w".
         h.Ctrl(KEYCODE_RIGHT);
       },
       u"hello world", 6, -1},
      {"ctrl+left goes to the word's start",
       [](EditHarness& h) {
         h.Type(u"hello world");
         h.Ctrl(KEYCODE_LEFT);
       },
       u"hello world", 6, -1},
      {"ctrl+shift+left selects the last word",
       [](EditHarness& h) {
         h.Type(u"hello world");
         h.CtrlShift(KEYCODE_LEFT);
       },
       u"hello world", 6, 11},
      {"cut removes the selection",
       [](EditHarness& h) {
         h.Type(u"hello world");
         h.CtrlShift(KEYCODE_LEFT);
         h.Cut();
       },
       u"hello ", 6, -1},
      {"copy keeps the selection",
       [](EditHarness& h) {
         h.Type(u"hello world");
         h.CtrlShift(KEYCODE_LEFT);
         h.Copy();
       },
       u"hello world", 6, 11},
      {"paste inserts at the caret",
       [](EditHarness& h) {
         h.app.clipboardUnicode = u"XY";
         h.Type(u"ab");
         h.Key(KEYCODE_LEFT);
         h.Paste();
       },
       u"aXYb", 3, -1},
      {"paste stops at a line break",
       [](EditHarness& h) {
         // The field holds one line, so the text from the first break on is dropped, not joined to
         // the part before it.
         h.app.clipboardUnicode = u"ab\r\ncd";
         h.Paste();
       },
       u"ab", 2, -1},
      {"paste keeps Cyrillic",
       [](EditHarness& h) {
         h.app.clipboardUnicode = u"Привет";
         h.Paste();
       },
       u"Привет", 6, -1},
      {"paste drops characters without width and refused ones",
       [](EditHarness& h) {
         h.listener.refusedChar = u'x';
         // The tab goes because the font gives it no width, the "x" because the listener refuses
         // it; the rest is still inserted.
         h.app.clipboardUnicode = u"a\tbxc";
         h.Paste();
       },
       u"abc", 3, -1},
      {"paste replaces the selection",
       [](EditHarness& h) {
         h.edit.SetText(u"hello");
         h.app.clipboardUnicode = u"Ё";
         h.Paste();
       },
       u"Ё", 1, -1},
      {"paste of an empty clipboard changes nothing",
       [](EditHarness& h) {
         h.Type(u"ab");
         h.Paste();
       },
       u"ab", 2, -1},
      {"paste is undone in one step",
       [](EditHarness& h) {
         h.Type(u"ab");
         h.app.clipboardUnicode = u"XYZ";
         h.Paste();
         // Typing and pasting are separate steps, so "ab" survives the undo.
         h.Undo();
       },
       u"ab", 2, -1},
      {"refused characters are dropped",
       [](EditHarness& h) {
         h.listener.refusedChar = u'b';
         h.Type(u"abc");
       },
       u"ac", 2, -1},
      {"a refused text keeps the old state",
       [](EditHarness& h) {
         h.listener.maxLength = 3;
         h.Type(u"abc");
         h.Key(KEYCODE_LEFT);
         // The candidate "abdc" has four characters against a limit of 3. Refusing it must also
         // restore the caret, which stays at 2.
         h.Type(u"d");
       },
       u"abc", 2, -1},
      {"home and end",
       [](EditHarness& h) {
         h.Type(u"abc");
         h.Key(KEYCODE_HOME);
         h.Key(KEYCODE_END);
         // Right at the end of the text has nowhere to go, so the caret remains at 3.
         h.Key(KEYCODE_RIGHT);
       },
       u"abc", 3, -1},
  };
  for (const EditCase& c : cases) {
    // A new harness per row keeps undo history, clipboard and listener settings from leaking into
    // the next one.
    EditHarness h;
    c.script(h);
    EXPECT_EQ(h.edit.mString, c.text) << c.name;
    EXPECT_EQ(h.edit.mCursorPos, c.cursor) << c.name;
    EXPECT_EQ(h.edit.mHilitePos, c.anchor) << c.name;
  }
}

TEST(EditWidgetClipboard, CopyAndCutPutTheSelectionWhole) {
  EditHarness h;
  h.Type(u"hello world");
  h.CtrlShift(KEYCODE_LEFT);
  h.Copy();
  EXPECT_EQ(h.app.clipboardCopied, u"world");

  // SetText selects everything it sets, so the following Copy or Cut takes the full text without
  // any selecting.
  h.edit.SetText(u"Мир");
  h.Copy();
  EXPECT_EQ(h.app.clipboardCopied, u"Мир");

  // Letters windows-1251 has no form for are copied and cut like any other.
  h.edit.SetText(u"Jörg");
  h.Copy();
  EXPECT_EQ(h.app.clipboardCopied, u"Jörg");
  h.edit.SetText(u"日本");
  h.Cut();
  EXPECT_EQ(h.app.clipboardCopied, u"日本");
  EXPECT_EQ(h.edit.mString, u"");
  EXPECT_TRUE(h.app.clipboardNarrow.empty()) << "nothing goes through the 8-bit clipboard";
}

// Copying takes its characters from the displayed text, so the clipboard gets mask characters,
// while deletion works on the real string at the same positions: the selection from 3 to 6 removes
// "ret" and leaves "sec".
TEST(EditWidgetClipboard, MaskedTextCopiesMaskCharacters) {
  EditHarness h;
  h.edit.mPasswordChar = u'*';
  h.Type(u"secret");
  EXPECT_EQ(h.edit.GetDisplayString(), u"******");
  h.Shift(KEYCODE_LEFT, 3);
  h.Copy();
  EXPECT_EQ(h.app.clipboardCopied, u"***");
  h.Key(KEYCODE_BACK);
  EXPECT_EQ(h.edit.mString, u"sec");
  EXPECT_EQ(h.edit.GetDisplayString(), u"***");
}

TEST(EditWidgetKeys, ListenerHearsKeysAndEnter) {
  EditHarness h;
  h.Key('A');
  h.Key('Y');
  h.Key('Z');
  h.Key(KEYCODE_LEFT);
  // "Z" falls outside the range of letters held back, so it is reported like the arrow key.
  EXPECT_EQ(h.listener.keys, (std::vector<int>{'Z', KEYCODE_LEFT}))
      << "the letter keys A to Y are left to the characters";
  h.Type(u"go");
  // Enter hands the current text to OnEditText.
  h.Key(KEYCODE_RETURN);
  EXPECT_EQ(h.listener.entered, std::vector<std::u16string>{u"go"});
}

TEST(EditWidgetWords, WordCharacters) {
  FakeWidgetApp app;
  EditWidget edit(1, nullptr);
  struct Case {
    char16_t c;
    bool word;
  };
  // The Cyrillic range counted as word characters runs from U+0410 to U+044F. Ё (U+0401) and ё
  // (U+0451) are encoded outside it and therefore separate words, as does U+0450 just past the
  // upper end.
  const Case cases[] = {{u'a', true},   {u'Z', true},   {u'0', true},   {u'_', true},
                        {u' ', false},  {u'-', false},  {u'А', true},   {u'я', true},
                        {u'Ё', false},  {u'ё', false},  {0x0409, false}, {0x0450, false}};
  for (const Case& c : cases) EXPECT_EQ(edit.IsWordChar(c.c), c.word) << int(c.c);
}

TEST(EditWidgetMouse, ClickDragAndDoubleClick) {
  EditHarness h;
  h.Type(u"hello world");
  // Local x 15 lies past the middle of the first character (plus 5).
  h.manager.MouseDown(25, 15, 1);
  EXPECT_EQ(h.edit.mCursorPos, 1);
  // Screen x 55 is local 45, and the text begins 4 pixels in, so the mouse is 41 pixels into the
  // text, nearest to the boundary after four characters. The anchor stays where the press put the
  // caret.
  h.manager.MouseMove(55, 15);
  EXPECT_EQ(h.edit.mHilitePos, 1);
  EXPECT_EQ(h.edit.mCursorPos, 4);
  h.manager.MouseUp(55, 15, 1);
  EXPECT_EQ(h.edit.mHilitePos, 1);

  // A click without a drag leaves no selection.
  h.manager.MouseDown(25, 15, 1);
  h.manager.MouseUp(25, 15, 1);
  EXPECT_EQ(h.edit.mHilitePos, -1);

  // A double click on "world" selects the word.
  h.manager.MouseDown(83, 15, 1);
  h.manager.MouseUp(83, 15, 1);
  // A code of 2 marks the second press of a double click, which follows an ordinary click here.
  // The point is 69 pixels into the text, on the "w", so the selection covers 6 to 11.
  h.manager.MouseDown(83, 15, 2);
  h.manager.MouseUp(83, 15, 2);
  EXPECT_EQ(h.edit.mHilitePos, 6);
  EXPECT_EQ(h.edit.mCursorPos, 11);

  EXPECT_EQ(h.app.cursors.front(), CURSOR_TEXT);
  h.manager.MouseMove(500, 500);
  EXPECT_EQ(h.app.LastCursor(), CURSOR_POINTER);
}

TEST(EditWidgetMouse, PressGivesFocus) {
  EditHarness h;
  // The harness starts out focused, so focus is taken away first; otherwise the press would prove
  // nothing.
  h.manager.SetFocus(nullptr);
  EXPECT_FALSE(h.edit.mHasFocus);
  h.manager.MouseDown(20, 15, 1);
  EXPECT_TRUE(h.edit.mHasFocus);
  h.manager.MouseUp(20, 15, 1);
}

TEST(EditWidgetScroll, EndAndHomeJumpInStepsOfTen) {
  EditHarness h;
  h.edit.Resize(10, 10, 50, 20);  // 42 pixels for text
  h.edit.SetText(std::u16string(34, u'a'));
  EXPECT_EQ(h.edit.mLeftPos, 0);
  // With 42 pixels, four characters are visible. The left edge goes 0, 10, 20, 30, where the last
  // four characters fit. End also drops the selection SetText made, so the "b" below is appended
  // rather than replacing the text.
  h.Key(KEYCODE_END);
  EXPECT_EQ(h.edit.mLeftPos, 30);
  // The caret is now at 35. From 30 the text would need 50 pixels, from 31 it needs 40, so one
  // step is enough.
  h.Type(u"b");
  EXPECT_EQ(h.edit.mLeftPos, 31) << "typing scrolls one character at a time";
  h.Key(KEYCODE_HOME);
  EXPECT_EQ(h.edit.mLeftPos, 0);
}

TEST(EditWidgetScroll, CharacterWiderThanTheFieldDoesNotHang) {
  EditHarness h;
  FakeFont wide(15);
  h.edit.SetFont(&wide);
  // Leaves 12 pixels for text while a character is 15 wide, so scrolling until the caret fits
  // could not succeed. It has to stop with one character left between the left edge and the caret.
  h.edit.Resize(10, 10, 20, 20);
  h.Type(u"a");
  EXPECT_EQ(h.edit.mString, u"a");
  EXPECT_EQ(h.edit.mLeftPos, 0);
  h.Type(u"b");
  EXPECT_EQ(h.edit.mLeftPos, 1);
}

TEST(EditWidgetCaret, BlinksWhileFocused) {
  EditHarness h;
  EXPECT_TRUE(h.edit.mShowingCursor);
  // After 40 updates the first phase is still running; the next update flips it.
  for (int i = 0; i < 40; ++i) h.manager.UpdateFrame();
  EXPECT_TRUE(h.edit.mShowingCursor);
  h.manager.UpdateFrame();
  EXPECT_FALSE(h.edit.mShowingCursor) << "one phase lasts 41 updates";
  h.Type(u"a");
  EXPECT_TRUE(h.edit.mShowingCursor) << "moving the caret shows it";
  h.manager.SetFocus(nullptr);
  EXPECT_FALSE(h.edit.mShowingCursor);
  // Without focus the blinking stands still, so more than two phases' worth of updates do not
  // bring the caret back.
  for (int i = 0; i < 100; ++i) h.manager.UpdateFrame();
  EXPECT_FALSE(h.edit.mShowingCursor);
}

TEST(EditWidgetDraw, CaretAndSelection) {
  EditHarness h;
  Log log;
  // The font writes to the same log as the screen, which puts text and fills in the order they
  // were drawn.
  FakeFont font(10, &log);
  h.edit.SetFont(&font);
  h.Type(u"abc");
  RecordingImage screen(400, 300, &log);
  Graphics g(&screen);
  // The widget draws in its own coordinates, so the Graphics is moved to the field's corner at
  // (10, 10) by hand.
  g.Translate(10, 10);

  log.clear();
  h.edit.Draw(&g);
  // Text starts 4 pixels in, at 14; three characters end at 44, where the caret goes. Caret and
  // selection are the same black block with the text repeated in white, which is why "abc" is
  // logged twice.
  const Log caret = {
      "fill 10,10,200,20 255/255/255/255",
      "text 'abc' at 14,22 0/0/0/255",
      "fill 44,14,2,12 0/0/0/255",  // the caret, 2 pixels wide after the text
      "text 'abc' at 14,22 255/255/255/255",
      "rect 10,10,199,19 0/0/0/255",
  };
  EXPECT_EQ(log, caret);

  h.edit.mShowingCursor = false;
  log.clear();
  h.edit.Draw(&g);
  // Index 2 is the black block. In the hidden phase it is still logged, but with zero width.
  EXPECT_EQ(log[2], "fill 46,14,0,12 0/0/0/255") << "the hidden phase shows no caret";

  h.Shift(KEYCODE_LEFT, 2);
  log.clear();
  h.edit.Draw(&g);
  // The selection covers characters 1 to 3: it starts at 14 + 10 = 24 and is 20 wide.
  EXPECT_EQ(log[2], "fill 24,14,20,12 0/0/0/255") << "the selection";
}

}  // namespace
}  // namespace Kivo::test
