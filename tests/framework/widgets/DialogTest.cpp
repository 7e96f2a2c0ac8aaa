/*
 * Drives Dialog through a real WidgetManager and a fake application, checking where its buttons
 * land, how tall it asks to be, how it drags, which answer it records and what it paints.
 * Synthetic mouse events go in through the manager, and results are read from the dialog's own
 * fields, from a listener that turns callbacks into strings, and from a draw log shared by the
 * fonts and the screen image. Since both write to one log, the order of painting is checked along
 * with the coordinates. A dialog needs a Resize before its buttons have a position to click on,
 * and the tests that use the mouse also add it to the manager first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/widgets/ButtonListener.h"
#include "framework/widgets/Dialog.h"
#include "framework/widgets/DialogButton.h"
#include "framework/widgets/DialogListener.h"
#include "framework/widgets/WidgetManager.h"
#include "framework/widgets/WidgetTestSupport.h"

namespace Kivo::test {
namespace {

using Log = std::vector<std::string>;

// Writes presses and releases into one list, so a comparison checks their order and their number
// as well as the ids.
class RecordingDialogListener : public DialogListener {
 public:
  void OnDialogButtonPress(int dialog, int button) override {
    calls.push_back("press " + std::to_string(dialog) + " " + std::to_string(button));
  }
  void OnDialogButtonRelease(int dialog, int button) override {
    calls.push_back("release " + std::to_string(dialog) + " " + std::to_string(button));
  }
  Log calls;
};

// Member order matters here: the manager takes the address of app, so app is declared first, and
// dialogs comes last so that it is destroyed before what the dialogs refer to.
class DialogTest : public ::testing::Test {
 protected:
  DialogTest() {
    app.dialogListener = &listener;
    // Fonts the dialog obtains from the application report to drawLog, which is how text lines end
    // up between the screen's fill lines in DrawnLook.
    app.fontFactory = [this] { return new FakeFont(10, &drawLog); };
    // Both rectangles are the same, so a mouse position is also a screen position; 800 by 600 is
    // the screen the drag limits are worked out from.
    manager.SetMouseRects(Rect(0, 0, 800, 600), Rect(0, 0, 800, 600));
  }
  // Runs before the members are destroyed, so the manager drops its raw pointers while the dialogs
  // still exist.
  void TearDown() override { manager.RemoveAllWidgets(); }

  // Kept until the end of the test, after the manager has let go of it.
  Dialog* Make(int mode, const std::u16string& title = u"Title",
               const std::u16string& body = u"Body", const std::u16string& footer = u"Footer") {
    // The 5 is the dialog id that comes back in the listener's "press 5 ..." lines and in
    // killedDialogs. Growing the vector moves the unique_ptrs but not the dialogs, so pointers
    // returned earlier stay valid.
    dialogs.push_back(
        std::make_unique<Dialog>(nullptr, nullptr, 5, true, title, body, footer, mode));
    return dialogs.back().get();
  }
  // Press and release at one point. A code of 1 is the left button; other tests pass -1 for the
  // right button and 2 for a double click.
  void Click(int x, int y, int code = 1) {
    manager.MouseDown(x, y, code);
    manager.MouseUp(x, y, code);
  }

  FakeWidgetApp app;
  RecordingDialogListener listener;
  WidgetManager manager{&app};
  Log drawLog;
  std::vector<std::unique_ptr<Dialog>> dialogs;
};

TEST_F(DialogTest, TwoButtonsLaidOutUnderTheContent) {
  Dialog* dialog = Make(Dialog::BUTTONS_OK_CANCEL);
  manager.AddWidget(dialog);
  dialog->Resize(100, 50, 300, 200);
  ASSERT_NE(dialog->mYesButton, nullptr);
  ASSERT_NE(dialog->mNoButton, nullptr);
  EXPECT_EQ(dialog->mYesButton->mLabel, u"OK");
  EXPECT_EQ(dialog->mNoButton->mLabel, u"CANCEL");
  // Content starts 24 in from the edges, so its width is 300 - 48 = 252. Less the gap of 8, that
  // leaves 244, or 122 for each button: the first at 100 + 24 = 124, the second at 124 + 122 + 8 =
  // 254. The top is 50 + 200 - 24 - 24 = 202.
  EXPECT_EQ(dialog->mYesButton->GetRect(), Rect(124, 202, 122, 24));
  EXPECT_EQ(dialog->mNoButton->GetRect(), Rect(254, 202, 122, 24));

  // The buttons live beside the dialog, in front of it.
  const auto& top = manager.GetChildren();
  EXPECT_EQ(std::vector<Widget*>(top.begin(), top.end()),
            (std::vector<Widget*>{dialog, dialog->mYesButton, dialog->mNoButton}));

  dialog->mButtonSidePadding = 10;
  dialog->mButtonHorzSpacing = 20;
  // Insets shrink the content on top of the 24 pixel margin. Width: 300 - 48 - (2 + 4) - 2 * 10
  // side padding - 20 spacing = 206, so 103 per button. The first x is 2 + 24 + 10 = 36, the
  // second 36 + 103 + 20 = 159, and y is 200 - 6 - 24 - 24 = 146.
  dialog->mBackgroundInsets = Insets{2, 0, 4, 6};
  // The new paddings and insets are checked after another Resize, because that is where the button
  // rectangles are worked out.
  dialog->Resize(0, 0, 300, 200);
  EXPECT_EQ(dialog->mYesButton->GetRect(), Rect(36, 146, 103, 24));
  EXPECT_EQ(dialog->mNoButton->GetRect(), Rect(159, 146, 103, 24));

  manager.RemoveWidget(dialog);
  EXPECT_TRUE(manager.GetChildren().empty()) << "the buttons leave with the dialog";
}

TEST_F(DialogTest, ButtonModes) {
  Dialog* yesNo = Make(Dialog::BUTTONS_YES_NO);
  EXPECT_EQ(yesNo->mYesButton->mLabel, u"YES");
  EXPECT_EQ(yesNo->mNoButton->mLabel, u"NO");
  EXPECT_EQ(yesNo->mYesButton->mId, Dialog::ID_YES);
  EXPECT_EQ(yesNo->mNoButton->mId, Dialog::ID_NO);

  // Without buttons both pointers stay null, so code that touches them has to check the mode or
  // the pointer first.
  Dialog* none = Make(Dialog::BUTTONS_NONE);
  EXPECT_EQ(none->mYesButton, nullptr);
  EXPECT_EQ(none->mNoButton, nullptr);

  // The footer text becomes the label of a single button, which takes the "yes" slot and leaves
  // the "no" slot null.
  Dialog* footer = Make(Dialog::BUTTONS_FOOTER, u"T", u"B", u"Continue");
  ASSERT_NE(footer->mYesButton, nullptr);
  EXPECT_EQ(footer->mNoButton, nullptr);
  EXPECT_EQ(footer->mYesButton->mLabel, u"Continue");
  footer->Resize(100, 50, 300, 200);
  EXPECT_EQ(footer->mYesButton->GetRect(), Rect(124, 202, 252, 24)) << "spans the content";
}

// Margins take 24 above and 24 below, hence the 48 in each row. The gap of 10 belongs between
// title and body and is missing when either is empty. A footer line adds 8 + 14. Buttons add 24 +
// 8, plus a further 8 when there is text above them, so "buttons" comes to 120 but "button alone"
// to 80.
TEST_F(DialogTest, HeightForWidth) {
  // Fake fonts: height 12, ascent padding 1, line spacing 14; one body line
  // is descent 4 + ascent 8 - padding 1 = 11 high.
  struct Case {
    const char* name;
    int mode;
    std::u16string title, body, footer;
    int height;
  };
  const Case cases[] = {
      {"nothing", Dialog::BUTTONS_NONE, u"", u"", u"", 48},
      {"title", Dialog::BUTTONS_NONE, u"T", u"", u"", 48 + 11},
      {"title and body", Dialog::BUTTONS_NONE, u"T", u"Body", u"", 48 + 11 + 10 + 11},
      {"body only", Dialog::BUTTONS_NONE, u"", u"Body", u"", 48 + 11},
      {"with footer", Dialog::BUTTONS_NONE, u"T", u"Body", u"F", 48 + 11 + 10 + 11 + 8 + 14},
      {"buttons", Dialog::BUTTONS_YES_NO, u"T", u"Body", u"", 48 + 11 + 10 + 11 + 8 + 24 + 8},
      {"footer button", Dialog::BUTTONS_FOOTER, u"T", u"Body", u"F", 48 + 11 + 10 + 11 + 8 + 32},
      {"button alone", Dialog::BUTTONS_FOOTER, u"", u"", u"F", 48 + 32},
  };
  for (const Case& c : cases) {
    Dialog* dialog = Make(c.mode, c.title, c.body, c.footer);
    // Height is computed from the texts, fonts and mode alone; these dialogs have been neither
    // resized nor added to the manager.
    EXPECT_EQ(dialog->HeightForWidth(300), c.height) << c.name;
  }
  // A body that wraps into two lines adds one line spacing.
  Dialog* wrapped = Make(Dialog::BUTTONS_NONE, u"", u"aaaa bbbb", u"");
  // At 10 pixels a character the nine characters need 90, more than the width leaves, while each
  // word of 40 fits, so the break falls at the space. The result is 48 + 11 + 14 = 73.
  EXPECT_EQ(wrapped->HeightForWidth(48 + 4 + 60), 48 + 11 + 14);
}

TEST_F(DialogTest, DragIsClampedEightPixelsPastTheScreen) {
  Dialog* dialog = Make(Dialog::BUTTONS_NONE);
  manager.AddWidget(dialog);
  dialog->Resize(100, 100, 200, 150);
  // The dialog is at (100, 100), so this press fixes the grip at (10, 10) inside it.
  manager.MouseDown(110, 110, 1);
  EXPECT_TRUE(dialog->mDragging);
  EXPECT_EQ(app.LastCursor(), CURSOR_DRAGGING);

  // Unclamped, x would be -50 - 10 = -60. It stops at -8, and the grip is measured again from the
  // mouse held at the screen edge: 0 - (-8) = 8.
  manager.MouseMove(-50, 110);
  EXPECT_EQ(dialog->mX, -8);
  EXPECT_EQ(dialog->mY, 100);
  EXPECT_EQ(dialog->mDragMouseX, 8) << "the grip stays 8 pixels inside";
  EXPECT_EQ(dialog->mDragMouseY, 10);

  // Again both the position and the grip are clamped: x stops at 608 and the grip becomes 799 -
  // 608 = 191, y stops at 458 with a grip of 599 - 458 = 141.
  manager.MouseMove(900, 700);
  EXPECT_EQ(dialog->mX, 800 - 200 + 8);
  EXPECT_EQ(dialog->mY, 600 - 150 + 8);
  EXPECT_EQ(dialog->mDragMouseX, 200 - 9);
  EXPECT_EQ(dialog->mDragMouseY, 150 - 9);

  // Back on the screen the dialog follows from the adjusted grip, not from the original (10, 10),
  // so it moves with the mouse at once instead of waiting for the overshoot to be made up.
  manager.MouseMove(400, 300);
  EXPECT_EQ(dialog->mX, 400 - 191);
  EXPECT_EQ(dialog->mY, 300 - 141);

  manager.MouseUp(400, 300, 1);
  EXPECT_FALSE(dialog->mDragging);
  EXPECT_EQ(app.LastCursor(), CURSOR_POINTER);
}

TEST_F(DialogTest, RightClickDragsDoubleClickDoesNot) {
  Dialog* dialog = Make(Dialog::BUTTONS_NONE);
  manager.AddWidget(dialog);
  dialog->Resize(100, 100, 200, 150);
  manager.MouseDown(110, 110, -1);
  EXPECT_TRUE(dialog->mDragging);
  // Ends the first drag; were mDragging still set, the check after the double click could not tell
  // the two presses apart.
  manager.MouseUp(110, 110, -1);
  manager.MouseDown(110, 110, 2);
  EXPECT_FALSE(dialog->mDragging);
  manager.MouseUp(110, 110, 2);
}

TEST_F(DialogTest, ReleasingAButtonRecordsTheResult) {
  Dialog* dialog = Make(Dialog::BUTTONS_YES_NO);
  manager.AddWidget(dialog);
  dialog->Resize(100, 50, 300, 200);
  EXPECT_EQ(dialog->mResult, Dialog::kNoResult);

  // Press on "no", slide off and release: nothing is decided.
  manager.MouseDown(260, 210, 1);
  // The press is reported straight away, but the answer depends on the release happening over the
  // button, so sliding off leaves mResult at kNoResult and adds no "release" line.
  manager.MouseMove(50, 10);
  manager.MouseUp(50, 10, 1);
  EXPECT_EQ(dialog->mResult, Dialog::kNoResult);
  EXPECT_EQ(listener.calls, Log{"press 5 1001"});

  // The point (260, 210) lies in the "no" button, which this layout puts at 254 to 376 across and
  // 202 to 226 down.
  Click(260, 210);
  EXPECT_EQ(dialog->mResult, Dialog::ID_NO);
  EXPECT_EQ(listener.calls, (Log{"press 5 1001", "press 5 1001", "release 5 1001"}));

  // Other ids reaching the dialog's listener part are ignored.
  dialog->OnRelease(4);
  EXPECT_EQ(dialog->mResult, Dialog::ID_NO);
}

TEST_F(DialogTest, RaisingTheDialogKeepsItsButtonsInFront) {
  Dialog* dialog = Make(Dialog::BUTTONS_YES_NO);
  Widget other;
  manager.AddWidget(dialog);
  manager.AddWidget(&other);
  // The buttons are siblings of the dialog in the manager, so raising the dialog alone would cover
  // them. They are raised after it, and come out as "no" then "yes", the reverse of the order they
  // were added in.
  manager.BringToFront(dialog);
  const auto& top = manager.GetChildren();
  EXPECT_EQ(std::vector<Widget*>(top.begin(), top.end()),
            (std::vector<Widget*>{&other, dialog, dialog->mNoButton, dialog->mYesButton}));
  // `other` is a local that dies before TearDown runs, so the manager has to let go of it here.
  manager.RemoveWidget(&other);
}

// RunUntilAnswered runs the application's update steps itself, and onUpdateStep is the hook for
// acting from inside that loop. Three ways out are covered: an answer, removal of the dialog, and
// an application that no longer runs.
TEST_F(DialogTest, RunUntilAnswered) {
  Dialog* dialog = Make(Dialog::BUTTONS_YES_NO);
  manager.AddWidget(dialog);
  dialog->Resize(100, 50, 300, 200);

  // Answered during the third step.
  app.onUpdateStep = [&] {
    // The point (130, 210) is inside the "yes" button. The count already includes the current
    // step, so the loop ends with updateSteps still at 3.
    if (app.updateSteps == 3) Click(130, 210);
  };
  // Passing true makes the loop kill the dialog through the application once answered; the later
  // calls pass false, and killedDialogs keeps its single entry.
  EXPECT_EQ(dialog->RunUntilAnswered(true), Dialog::ID_YES);
  EXPECT_EQ(app.updateSteps, 3);
  EXPECT_EQ(app.killedDialogs, std::vector<int>{5});

  // Removed without an answer.
  dialog->mResult = Dialog::kNoResult;
  app.updateSteps = 0;
  app.onUpdateStep = [&] {
    if (app.updateSteps == 2) manager.RemoveWidget(dialog);
  };
  EXPECT_EQ(dialog->RunUntilAnswered(false), Dialog::kNoResult);
  EXPECT_EQ(app.updateSteps, 2);
  EXPECT_EQ(app.killedDialogs.size(), 1u);

  // The application stops running.
  manager.AddWidget(dialog);
  app.onUpdateStep = nullptr;
  app.running = false;
  app.updateSteps = 0;
  // Even with running already false one step is taken, so the condition is tested after a step
  // rather than before it.
  EXPECT_EQ(dialog->RunUntilAnswered(false), Dialog::kNoResult);
  EXPECT_EQ(app.updateSteps, 1);
}

// With no button image the labels start out black and take on whatever is set on the dialog, on
// both buttons. With an image the default label colour is white.
TEST_F(DialogTest, ButtonLabelColoursFollowTheDialog) {
  Dialog* plain = Make(Dialog::BUTTONS_YES_NO);
  EXPECT_EQ(plain->mYesButton->GetColorOrBlack(ButtonWidget::COLOR_LABEL), Color(0, 0, 0));
  EXPECT_EQ(plain->mNoButton->GetColorOrBlack(ButtonWidget::COLOR_LABEL_HILITE), Color(0, 0, 0));
  plain->SetColor(Dialog::COLOR_BUTTON_TEXT, Color(255, 0, 0));
  plain->SetColor(Dialog::COLOR_BUTTON_TEXT_HILITE, Color(0, 255, 0));
  EXPECT_EQ(plain->mNoButton->GetColorOrBlack(ButtonWidget::COLOR_LABEL), Color(255, 0, 0));
  EXPECT_EQ(plain->mYesButton->GetColorOrBlack(ButtonWidget::COLOR_LABEL_HILITE),
            Color(0, 255, 0));

  RecordingImage buttonSheet(30, 30, nullptr, "sheet");
  // The second argument is the button image. Its height of 30 replaces the 24 used for plain
  // buttons.
  Dialog skinned(nullptr, &buttonSheet, 6, false, u"", u"", u"", Dialog::BUTTONS_OK_CANCEL);
  EXPECT_EQ(skinned.mYesButton->GetColorOrBlack(ButtonWidget::COLOR_LABEL),
            Color(255, 255, 255));
  EXPECT_EQ(skinned.mButtonHeight, 30) << "the button image's height";
  EXPECT_TRUE(skinned.mYesButton->mDoFinger);
}

TEST_F(DialogTest, DrawnLook) {
  RecordingImage screen(800, 600, &drawLog, "screen");
  Dialog* dialog = Make(Dialog::BUTTONS_NONE, u"Hi", u"Body", u"End");
  dialog->Resize(0, 0, 200, 100);
  Graphics g(&screen);
  drawLog.clear();
  // Centring uses the content width 200 - 48 = 152: "Hi" is 20 wide and starts at 24 + 66 = 90,
  // "End" is 30 wide and starts at 24 + 61 = 85. The two half-transparent shadow strips meet at y
  // 88 without overlapping, so the corner is not darkened twice.
  dialog->Draw(&g);
  // Title baseline 24 + ascent 8 - padding 1; the body starts 12 - 8 + 10
  // lower and is centred in 148 pixels; the footer follows the body's 11
  // pixels, 8 more and the title font's line spacing 14.
  const Log want = {
      "rect 12,12,175,75 255/255/255/255", "fill 13,13,174,74 80/80/80/255",
      "fill 188,24,12,64 0/0/0/128",       "fill 24,88,176,12 0/0/0/128",
      "text 'Hi' at 90,31 255/255/255/255", "text 'Body' at 80,52 255/255/0/255",
      "text 'End' at 85,78 255/255/255/255",
  };
  EXPECT_EQ(drawLog, want);

  // With the footer on the button, no footer line is drawn.
  Dialog* footer = Make(Dialog::BUTTONS_FOOTER, u"Hi", u"Body", u"End");
  footer->Resize(0, 0, 200, 100);
  drawLog.clear();
  footer->Draw(&g);
  // Compares by prefix, so a footer line at whatever position would be counted. The button's own
  // label does not appear either, since the button is a separate widget that the dialog's Draw
  // leaves alone.
  EXPECT_EQ(std::count_if(drawLog.begin(), drawLog.end(),
                          [](const std::string& s) { return s.rfind("text 'End'", 0) == 0; }),
            0);
}

TEST_F(DialogTest, SkinnedButtonMovesItsLabelWhenPressed) {
  RecordingImage screen(800, 600, &drawLog, "screen");
  RecordingImage sheet(30, 30, nullptr, "sheet");
  ButtonListener stub;
  DialogButton button(&sheet, 1000, &stub);
  button.mLabel = u"OK";
  FakeFont font(10, &drawLog);
  button.SetFont(&font);
  button.mWidth = 60;
  button.mHeight = 24;
  Graphics g(&screen);
  drawLog.clear();
  button.Draw(&g);
  // The label is centred: (60 - 20) / 2 = 20.
  EXPECT_EQ(drawLog.back(), "text 'OK' at 20,14 255/255/255/255");
  // The pressed look is set up with both flags, down and over; the label then moves one pixel
  // right and one down.
  button.mIsDown = true;
  button.mIsOver = true;
  drawLog.clear();
  button.Draw(&g);
  EXPECT_EQ(drawLog.back(), "text 'OK' at 21,15 255/255/255/255");
  // The offset is applied by translating the Graphics, so a leftover would shift whatever is
  // painted next.
  EXPECT_EQ(g.transX, 0) << "the press offset is undone";
}

}  // namespace
}  // namespace Kivo::test
