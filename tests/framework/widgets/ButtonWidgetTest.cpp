/*
 * Checks a ButtonWidget from two sides: the listener calls that mouse input causes, and what it
 * draws in each state. ButtonTest sends mouse events and updates through a WidgetManager and
 * compares the recorded listener calls. ButtonDrawTest leaves the manager out, sets the button's
 * state fields directly and compares the fills, texts and blits that reach a recording screen and
 * font. Both compare logs in order, so the sequence of calls matters as much as their content.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/widgets/ButtonListener.h"
#include "framework/widgets/ButtonWidget.h"
#include "framework/widgets/WidgetManager.h"
#include "framework/widgets/WidgetTestSupport.h"

namespace Kivo::test {
namespace {

using Log = std::vector<std::string>;

class RecordingButtonListener : public ButtonListener {
 public:
  // Forwards to the base class after recording, because that is what leads to OnPress; without it
  // the "press" lines would be missing.
  void OnPressClicks(int id, int clicks) override {
    calls.push_back("pressclicks " + std::to_string(id) + " " + std::to_string(clicks));
    ButtonListener::OnPressClicks(id, clicks);
  }
  void OnPress(int id) override { calls.push_back("press " + std::to_string(id)); }
  void OnRelease(int id) override { calls.push_back("release " + std::to_string(id)); }
  void OnDownTick(int id) override { calls.push_back("tick " + std::to_string(id)); }
  void OnMouseEnter(int id) override { calls.push_back("enter " + std::to_string(id)); }
  void OnMouseLeave(int id) override { calls.push_back("leave " + std::to_string(id)); }
  void OnMouseMove(int id, int x, int y) override {
    calls.push_back("move " + std::to_string(id) + " " + std::to_string(x) + "," +
                    std::to_string(y));
  }
  // Hands over the calls so far and leaves the log empty, so each check sees only what happened
  // since the last one.
  Log Take() {
    Log out;
    out.swap(calls);
    return out;
  }
  Log calls;
};

class ButtonTest : public ::testing::Test {
 protected:
  ButtonTest() {
    // The button covers x 10 to 49 and y 10 to 29. The tests use 15,15 as a point on it, which is
    // 5,5 in its own coordinates, and 100,100 as a point off it.
    button.Resize(10, 10, 40, 20);
    manager.AddWidget(&button);
  }
  // The button is declared after the manager and so is destroyed first. Taking it out here keeps
  // the manager from holding a pointer to a dead widget.
  void TearDown() override { manager.RemoveAllWidgets(); }

  FakeWidgetApp app;
  WidgetManager manager{&app};
  RecordingButtonListener listener;
  ButtonWidget button{7, &listener};
};

TEST_F(ButtonTest, ClickSendsPressThenRelease) {
  manager.MouseMove(15, 15);
  manager.MouseDown(15, 15, 1);
  manager.MouseUp(15, 15, 1);
  EXPECT_EQ(listener.Take(),
            (Log{"enter 7", "move 7 5,5", "pressclicks 7 1", "press 7", "release 7"}));
}

TEST_F(ButtonTest, DragOffBeforeReleaseSendsNoRelease) {
  manager.MouseDown(15, 15, 1);
  manager.MouseMove(100, 100);
  // Being held is not enough: with the mouse dragged off, the button no longer counts as pressed
  // even before the mouse button goes up.
  EXPECT_FALSE(button.IsPressed());
  manager.MouseUp(100, 100, 1);
  const Log calls = listener.Take();
  // The press came with no earlier move, yet enter and move are still sent ahead of it.
  EXPECT_EQ(calls, (Log{"enter 7", "move 7 5,5", "pressclicks 7 1", "press 7", "leave 7"}));
  EXPECT_FALSE(button.mIsDown);
}

TEST_F(ButtonTest, ReleaseWhileWindowInactiveSendsNoRelease) {
  manager.MouseDown(15, 15, 1);
  // Focus is lost between press and release, so the mouse going up over the button must not count
  // as a click.
  manager.mHasFocus = false;
  manager.MouseUp(15, 15, 1);
  const Log calls = listener.Take();
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "release 7"), 0);
}

TEST_F(ButtonTest, DoubleClickSendsTwoClicksAfterTheSinglePress) {
  manager.MouseDown(15, 15, 1);
  manager.MouseUp(15, 15, 1);
  manager.MouseDown(15, 15, 2);
  manager.MouseUp(15, 15, 2);
  Log calls = listener.Take();
  // Keeps the lines that start with "press", which covers both "press" and "pressclicks", and
  // drops enter, move and release.
  calls.erase(std::remove_if(calls.begin(), calls.end(),
                             [](const std::string& s) { return s.rfind("press", 0) != 0; }),
              calls.end());
  EXPECT_EQ(calls, (Log{"pressclicks 7 1", "press 7", "pressclicks 7 2", "press 7"}));
}

TEST_F(ButtonTest, HeldButtonTicksOncePerUpdateWhileOver) {
  manager.MouseDown(15, 15, 1);
  // Throws away the enter and press calls so that only ticks are left to compare.
  listener.Take();
  manager.UpdateFrame();
  manager.UpdateFrame();
  EXPECT_EQ(listener.Take(), (Log{"tick 7", "tick 7"}));
  manager.MouseMove(100, 100);
  listener.Take();
  manager.UpdateFrame();
  EXPECT_EQ(listener.Take(), Log{}) << "no ticks while the mouse is off the button";
  manager.MouseUp(100, 100, 1);
}

TEST_F(ButtonTest, HoverFadeSteps) {
  button.mOverAlphaFadeInSpeed = 0.1;
  button.mOverAlphaSpeed = 0.25;
  manager.MouseMove(15, 15);
  for (int i = 0; i < 9; ++i) manager.UpdateFrame();
  EXPECT_LT(button.mOverAlpha, 1.0);
  manager.UpdateFrame();
  // The comparison is exact. Ten bare additions of 0.1 in double end just below 1, so the fade has
  // to land on full strength itself.
  EXPECT_EQ(button.mOverAlpha, 1.0) << "full strength after ten updates";

  manager.MouseMove(100, 100);
  // Leaving does not change the strength at once; the fall begins with the next update.
  EXPECT_EQ(button.mOverAlpha, 1.0);
  // Steps of 0.25 are exact in binary, so the fade reaches 0 without a remainder.
  const double expected[] = {0.75, 0.5, 0.25, 0.0};
  for (double value : expected) {
    manager.UpdateFrame();
    EXPECT_DOUBLE_EQ(button.mOverAlpha, value);
  }

  // Leaving with a fade-out step from no strength starts from full.
  button.mOverAlphaFadeInSpeed = 0;
  manager.MouseMove(15, 15);
  manager.MouseMove(100, 100);
  EXPECT_EQ(button.mOverAlpha, 1.0);
  // Without a fade-out step the hover look goes at once.
  button.mOverAlphaSpeed = 0;
  manager.UpdateFrame();
  EXPECT_EQ(button.mOverAlpha, 0.0);
}

TEST_F(ButtonTest, EnterAndLeaveRedrawOnlyWhenTheLookChanges) {
  // Setting up the button may have marked both as dirty, so they are cleared to let the moves
  // alone decide the result.
  button.mDirty = false;
  manager.mDirty = false;
  manager.MouseMove(15, 15);
  EXPECT_FALSE(button.mDirty) << "same label colours, no over image";
  manager.MouseMove(100, 100);
  EXPECT_FALSE(button.mDirty);

  button.SetColor(ButtonWidget::COLOR_LABEL_HILITE, Color(255, 0, 0));
  // Cleared again after the colour change, so that a set flag can only come from the mouse move.
  button.mDirty = false;
  manager.MouseMove(15, 15);
  EXPECT_TRUE(button.mDirty);
  button.mDirty = false;
  manager.MouseMove(100, 100);
  EXPECT_TRUE(button.mDirty);
}

TEST_F(ButtonTest, DisabledButtonGetsNoMouse) {
  button.SetDisabled(true);
  manager.MouseDown(15, 15, 1);
  manager.MouseUp(15, 15, 1);
  // An empty log also rules out enter and move, not just the press.
  EXPECT_EQ(listener.Take(), Log{});
}

// Looks, read from the first fill of the bevel and the label position.
class ButtonDrawTest : public ::testing::Test {
 protected:
  ButtonDrawTest() {
    button.mWidth = 40;
    button.mHeight = 20;
    button.mLabel = u"ok";
    button.SetFont(&font);
  }
  Log Draw() {
    log.clear();
    Graphics g(&screen);
    button.Draw(&g);
    return log;
  }

  FakeWidgetApp app;
  // Shared by the screen and the font, so fills and text appear in the order they were drawn. It
  // is declared before both because they take its address.
  Log log;
  RecordingImage screen{200, 200, &log, "screen"};
  FakeFont font{10, &log};
  RecordingButtonListener listener;
  ButtonWidget button{1, &listener};
};

TEST_F(ButtonDrawTest, ColourLooks) {
  struct Case {
    const char* name;
    bool down, over, inverted;
    const char* bevel;  // the second fill: the top edge
    const char* label;
  };
  // The pressed look shows when the button is down with the mouse over it, and mInverted flips
  // that result. Held gives a black top edge and a label moved by 1,1, from 10,13 to 11,14; held
  // and inverted comes back to the idle look.
  const Case cases[] = {
      {"idle", false, false, false, "fill 0,0,39,1 255/255/255/255",
       "text 'ok' at 10,13 0/0/0/255"},
      {"held", true, true, false, "fill 0,0,39,1 0/0/0/255", "text 'ok' at 11,14 0/0/0/255"},
      {"held off", true, false, false, "fill 0,0,39,1 255/255/255/255",
       "text 'ok' at 10,13 0/0/0/255"},
      {"inverted idle", false, false, true, "fill 0,0,39,1 0/0/0/255",
       "text 'ok' at 11,14 0/0/0/255"},
      {"inverted held", true, true, true, "fill 0,0,39,1 255/255/255/255",
       "text 'ok' at 10,13 0/0/0/255"},
  };
  for (const Case& c : cases) {
    button.mIsDown = c.down;
    button.mIsOver = c.over;
    button.mInverted = c.inverted;
    const Log got = Draw();
    // Stops the test on a wrong count, since the checks below index up to entry 7: the face first,
    // the bevel next and the label last.
    ASSERT_EQ(got.size(), 8u) << c.name;
    EXPECT_EQ(got[0], "fill 0,0,40,20 212/212/212/255") << c.name;
    EXPECT_EQ(got[1], c.bevel) << c.name;
    EXPECT_EQ(got[7], c.label) << c.name;
  }
}

TEST_F(ButtonDrawTest, NoFrameDrawsOnlyTheLabelAndHiddenNothing) {
  button.mFrameNoDraw = true;
  EXPECT_EQ(Draw(), Log{"text 'ok' at 10,13 0/0/0/255"});
  // mFrameNoDraw is still set here, and hiding the button removes the label that it had left.
  button.mBtnNoDraw = true;
  EXPECT_EQ(Draw(), Log{});
}

TEST_F(ButtonDrawTest, ImageLooks) {
  // These images are only drawn from, so they have no log; the blits are recorded by the screen.
  RecordingImage normal(40, 20, nullptr, "normal");
  RecordingImage over(40, 20, nullptr, "over");
  RecordingImage down(40, 20, nullptr, "down");
  RecordingImage disabled(40, 20, nullptr, "disabled");
  button.mButtonImage = &normal;
  button.mOverImage = &over;
  button.mDownImage = &down;
  // Without a label the log holds nothing but the image blits.
  button.mLabel.clear();

  EXPECT_EQ(Draw(), Log{"blt normal at 0,0 from 0,0,40,20"});
  button.mIsOver = true;
  EXPECT_EQ(Draw(), Log{"blt over at 0,0 from 0,0,40,20"});
  button.mIsDown = true;
  EXPECT_EQ(Draw(), Log{"blt down at 0,0 from 0,0,40,20"});
  button.mDownImage = nullptr;
  // mIsOver is still set, so the over image is used, moved by 1,1 to show the press.
  EXPECT_EQ(Draw(), Log{"blt over at 1,1 from 0,0,40,20"}) << "pressed without a down image";
  button.mIsDown = false;
  button.mIsOver = false;

  // Half strength becomes a tint alpha of 127, as 0.5 * 255 = 127.5 loses its fraction. The normal
  // image is drawn first at full strength beneath it.
  button.mOverAlpha = 0.5;
  EXPECT_EQ(Draw(), (Log{"blt normal at 0,0 from 0,0,40,20",
                         "blt over at 0,0 from 0,0,40,20 tint 255/255/255/127"}))
      << "fading hover image over the normal one";
  button.mOverAlpha = 0;

  button.mDisabled = true;
  EXPECT_EQ(Draw(), Log{"blt normal at 0,0 from 0,0,40,20"}) << "no disabled image: normal look";
  button.mDisabledImage = &disabled;
  EXPECT_EQ(Draw(), Log{"blt disabled at 0,0 from 0,0,40,20"});

  // A state rect draws that part of the button image instead.
  button.mDisabled = false;
  // The rect selects the second 20-pixel row of the sheet, so the source starts at y = 20 while
  // the button is still drawn at 0,0.
  button.mNormalRect = Rect(0, 20, 40, 20);
  RecordingImage sheet(40, 80, nullptr, "sheet");
  button.mButtonImage = &sheet;
  EXPECT_EQ(Draw(), Log{"blt sheet at 0,0 from 0,20,40,20"});
}

TEST_F(ButtonDrawTest, DefaultFontComesFromTheApplication) {
  // This button gets no SetFont call, so its first draw has to ask the application for a font.
  ButtonWidget plain(2, &listener);
  plain.mLabel = u"x";
  app.fontFactory = [this] { return new FakeFont(10, &log); };
  Graphics g(&screen);
  plain.Draw(&g);
  EXPECT_EQ(app.fontRequests, Log{"Arial Unicode MS 10 0"});
  plain.Draw(&g);
  EXPECT_EQ(app.fontRequests.size(), 1u) << "made once and kept";
}

}  // namespace
}  // namespace Kivo::test
