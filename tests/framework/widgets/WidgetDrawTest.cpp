#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/graphics/Graphics.h"
#include "framework/widgets/Widget.h"
#include "framework/widgets/WidgetManager.h"
#include "framework/widgets/WidgetTestSupport.h"

namespace Kivo::test {
namespace {

using Log = std::vector<std::string>;

// Fills its own rectangle with its colour 0; logs overlays.
class PaintWidget : public Widget {
 public:
  PaintWidget(int x, int y, int w, int h, Color c, Log* log) : mLog(log) {
    mX = x;
    mY = y;
    mWidth = w;
    mHeight = h;
    mColors.push_back(c);
  }
  void Draw(Graphics* g) override {
    g->SetColor(mColors[0]);
    g->FillRect(0, 0, mWidth, mHeight);
  }
  void DrawOverlay(Graphics* g) override {
    mLog->push_back("overlay " + std::to_string(mColors[0].red) + " at " +
                    std::to_string(static_cast<int>(g->transX)) + "," +
                    std::to_string(static_cast<int>(g->transY)));
  }
  Log* mLog;
};

class CoverWidget : public PaintWidget {
 public:
  using PaintWidget::PaintWidget;
  bool DrawsOpaque(Rect& area) override {
    area = Rect(0, 0, mWidth, mHeight);
    return true;
  }
};

class DrawTest : public ::testing::Test {
 protected:
  DrawTest() { manager.mImage = &screen; }
  void TearDown() override { manager.RemoveAllWidgets(false, true); }
  PaintWidget* Add(int x, int y, int w, int h, int red) {
    widgets.push_back(std::make_unique<PaintWidget>(x, y, w, h, Color(red, 0, 0), &log));
    manager.AddWidget(widgets.back().get());
    return widgets.back().get();
  }
  void ClearDirty() {
    for (auto& w : widgets) w->mDirty = false;
    manager.mDirty = false;
  }

  FakeWidgetApp app;
  WidgetManager manager{&app};
  Log log;
  RecordingImage screen{800, 600, &log, "screen"};
  std::vector<std::unique_ptr<PaintWidget>> widgets;
};

TEST_F(DrawTest, OnlyDirtyVisibleTopLevelWidgetsAreDrawn) {
  PaintWidget* a = Add(0, 0, 10, 10, 1);
  PaintWidget* b = Add(100, 100, 20, 20, 2);
  ClearDirty();
  EXPECT_FALSE(manager.DrawDirtyWidgets());
  EXPECT_TRUE(log.empty());

  b->MarkDirty();
  EXPECT_TRUE(manager.DrawDirtyWidgets());
  EXPECT_EQ(log, Log{"fill 100,100,20,20 2/0/0/255"});
  EXPECT_FALSE(b->mDirty);
  log.clear();

  a->MarkDirty();
  a->mVisible = false;
  EXPECT_FALSE(manager.DrawDirtyWidgets());
  EXPECT_TRUE(a->mDirty) << "a dirty hidden widget stays dirty";
  EXPECT_TRUE(log.empty());
}

TEST_F(DrawTest, ChildrenAreTranslatedAndClippedToTheirParent) {
  PaintWidget* parent = Add(50, 40, 30, 30, 1);
  auto child = std::make_unique<PaintWidget>(20, 25, 20, 20, Color(2, 0, 0), &log);
  parent->AddWidget(child.get());
  manager.DrawDirtyWidgets();
  EXPECT_EQ(log, (Log{"fill 50,40,30,30 1/0/0/255", "fill 70,65,10,5 2/0/0/255"}));

  // Without the clip switch the child draws whole.
  log.clear();
  parent->mClip = false;
  parent->MarkDirty();
  manager.DrawDirtyWidgets();
  EXPECT_EQ(log[1], "fill 70,65,20,20 2/0/0/255");
  parent->RemoveWidget(child.get());
}

// A list's rows scrolled out of its clipping parent draw nothing, whatever
// they hold; a row that does not clip still draws what of it lies in view;
// and the rows passed by still count, so a later whole-screen cover leaves
// out exactly the widgets before it.
TEST_F(DrawTest, ChildrenClippedAwayDrawNothingAndStayCounted) {
  PaintWidget* list = Add(0, 0, 100, 100, 1);
  auto shown = std::make_unique<PaintWidget>(0, 90, 100, 20, Color(2, 0, 0), &log);
  auto away = std::make_unique<PaintWidget>(0, 150, 100, 20, Color(3, 0, 0), &log);
  auto inner = std::make_unique<PaintWidget>(0, 0, 10, 10, Color(4, 0, 0), &log);
  auto loose = std::make_unique<PaintWidget>(0, 200, 10, 10, Color(5, 0, 0), &log);
  auto reaching = std::make_unique<PaintWidget>(0, -150, 10, 10, Color(6, 0, 0), &log);
  list->AddWidget(shown.get());
  list->AddWidget(away.get());
  away->AddWidget(inner.get());
  list->AddWidget(loose.get());
  loose->mClip = false;
  loose->AddWidget(reaching.get());
  manager.MarkAllDirty();
  manager.DrawDirtyWidgets();
  // The row that does not clip draws itself (clipped to nothing) and its
  // child; the clipping row scrolled away draws nothing at all.
  EXPECT_EQ(log, (Log{"fill 0,0,100,100 1/0/0/255", "fill 0,90,100,10 2/0/0/255", "fill 0,0,0,0 5/0/0/255",
                      "fill 0,50,10,10 6/0/0/255"}));
  EXPECT_FALSE(away->mDirty);
  EXPECT_FALSE(inner->mDirty);

  // The same tree under a whole-screen cover: nothing before the cover.
  log.clear();
  auto cover = std::make_unique<CoverWidget>(0, 0, 800, 600, Color(7, 0, 0), &log);
  manager.AddWidget(cover.get());
  Add(10, 10, 5, 5, 8);
  manager.MarkAllDirty();
  manager.DrawDirtyWidgets();
  EXPECT_EQ(log, (Log{"fill 0,0,800,600 7/0/0/255", "fill 10,10,5,5 8/0/0/255"}));
  manager.RemoveWidget(cover.get());
  loose->RemoveWidget(reaching.get());
  away->RemoveWidget(inner.get());
  list->RemoveAllWidgets(false, false);
}

TEST_F(DrawTest, MouseDestinationOffsetsTheScreen) {
  Add(100, 100, 10, 10, 1);
  manager.SetMouseRects(Rect(80, 60, 640, 480), Rect(0, 0, 800, 600));
  manager.DrawDirtyWidgets();
  EXPECT_EQ(log, Log{"fill 20,40,10,10 1/0/0/255"});
}

TEST_F(DrawTest, DrawFlagMaskSkipsDrawButNotChildren) {
  PaintWidget* parent = Add(0, 0, 50, 50, 1);
  auto child = std::make_unique<PaintWidget>(5, 5, 5, 5, Color(2, 0, 0), &log);
  child->mWidgetFlagsMod.addFlags = WIDGETFLAGS_DRAW;
  parent->AddWidget(child.get());
  parent->mWidgetFlagsMod.removeFlags = WIDGETFLAGS_DRAW;
  manager.DrawDirtyWidgets();
  EXPECT_EQ(log, Log{"fill 5,5,5,5 2/0/0/255"});
  parent->RemoveWidget(child.get());
}

TEST_F(DrawTest, ModalMasksReachWhatIsDrawnBelowTheModalWidget) {
  Add(0, 0, 10, 10, 1);
  PaintWidget* modal = Add(20, 0, 10, 10, 2);
  Add(40, 0, 10, 10, 3);
  manager.PushModal(modal, FlagMasks{0, WIDGETFLAGS_DRAW});
  manager.MarkAllDirty();
  manager.DrawDirtyWidgets();
  EXPECT_EQ(log, (Log{"fill 20,0,10,10 2/0/0/255", "fill 40,0,10,10 3/0/0/255"}));
  log.clear();
  Graphics g(&screen);
  manager.DrawWidgetsTo(&g);
  EXPECT_EQ(log, (Log{"fill 20,0,10,10 2/0/0/255", "fill 40,0,10,10 3/0/0/255"}));
  manager.PopModal(modal);
}

TEST_F(DrawTest, DrawWidgetsToIgnoresDirtyFlags) {
  PaintWidget* a = Add(0, 0, 10, 10, 1);
  PaintWidget* b = Add(5, 5, 10, 10, 2);
  ClearDirty();
  b->mDirty = true;
  Graphics g(&screen);
  manager.DrawWidgetsTo(&g);
  EXPECT_EQ(log, (Log{"fill 0,0,10,10 1/0/0/255", "fill 5,5,10,10 2/0/0/255"}));
  EXPECT_FALSE(a->mDirty);
  EXPECT_TRUE(b->mDirty);
}

TEST_F(DrawTest, OverlaysDrawInPriorityOrderBeforeHigherWidgets) {
  PaintWidget* low = Add(0, 0, 10, 10, 1);
  PaintWidget* high = Add(20, 0, 10, 10, 2);
  PaintWidget* other = Add(40, 0, 10, 10, 3);
  high->mPriority = 5;
  Graphics g(&screen);
  manager.mCurG = &g;
  manager.AddOverlay(other, 9);
  manager.AddOverlay(low, 1);
  manager.AddOverlay(other, 1);
  // Drawing the priority-5 widget first draws the overlays below 5.
  WidgetFlagsState state;
  manager.InitFlagsState(state);
  Graphics highG(g);
  high->DrawAll(state, &highG);
  EXPECT_EQ(log, (Log{"overlay 1 at 0,0", "overlay 3 at 40,0", "fill 0,0,10,10 2/0/0/255"}));
  log.clear();
  manager.DrawOverlays(INT_MAX);
  EXPECT_EQ(log, Log{"overlay 3 at 40,0"});
  EXPECT_TRUE(manager.mDeferredOverlayWidgets.empty());
  EXPECT_EQ(manager.mMinDeferredOverlayPriority, INT_MAX);
  manager.mCurG = nullptr;
}

TEST_F(DrawTest, DigitStripDrawsEachDigitFromItsCell) {
  RecordingImage strip(100, 12, &log, "strip");
  Widget w;
  Graphics g(&screen);
  EXPECT_EQ(w.DrawDigitStripNumber(&g, 305, 5, 7, &strip, 2), 3);
  EXPECT_EQ(log, (Log{"blt strip at 5,7 from 30,0,10,12", "blt strip at 17,7 from 0,0,10,12",
                      "blt strip at 29,7 from 50,0,10,12"}));
  log.clear();
  EXPECT_EQ(w.DrawDigitStripNumber(&g, 0, 0, 0, &strip, 0), 1);
  EXPECT_EQ(log, Log{"blt strip at 0,0 from 0,0,10,12"});
}

TEST_F(DrawTest, CenteredLines) {
  FakeFont font(10, &log);
  Widget w;
  w.mWidth = 100;
  Graphics g(&screen);
  g.SetFont(&font);
  const Rect plain = w.DrawCenteredLinePlain(&g, 30, u"abcd");
  EXPECT_EQ(plain, Rect(30, 22, 40, 12));
  log.clear();
  const Rect shadowed =
      w.DrawCenteredLine(&g, 30, u"abcd", Color(1, 2, 3), Color(4, 5, 6), -2, 3);
  EXPECT_EQ(log, (Log{"text 'abcd' at 28,33 4/5/6/255", "text 'abcd' at 30,30 1/2/3/255"}));
  EXPECT_EQ(shadowed, Rect(28, 22, 42, 15));
}

// A widget that says its drawing covers its whole rectangle opaquely.
// The widgets drawn before the last one that covers the whole screen
// opaquely are left out, its own parent among them; a cover that leaves any pixel of the screen open
// (a pixel short, clipped by its parent, hidden, not drawn, off by the
// mouse offset) leaves them in. Each widget's fill names it by its red.
TEST_F(DrawTest, WidgetsBeforeAWholeScreenCoverAreNotDrawn) {
  struct Case {
    const char* name;
    Rect cover;           // where the cover stands, inside a parent at 0,0 of 800 x 600
    int parentWidth;      // the cover's parent, clipping unless noted
    bool parentClips;
    bool coverVisible;
    bool coverDraws;
    Rect mouseDest;
    std::vector<int> drawn;  // reds, in order
  };
  const Rect whole(0, 0, 800, 600);
  const Case cases[] = {
      {"the whole screen", whole, 800, true, true, true, whole, {4, 5}},
      {"more than the screen", Rect(-5, -5, 900, 700), 800, true, true, true, whole, {4, 5}},
      {"a pixel short", Rect(1, 0, 800, 600), 800, true, true, true, whole, {1, 2, 3, 4, 5}},
      {"clipped by its parent", whole, 799, true, true, true, whole, {1, 2, 3, 4, 5}},
      {"past a parent that does not clip", whole, 799, false, true, true, whole, {4, 5}},
      {"hidden", whole, 800, true, false, true, whole, {1, 2, 3, 5}},
      {"not drawn", whole, 800, true, true, false, whole, {1, 2, 3, 5}},
      {"moved by the mouse offset", whole, 800, true, true, true, Rect(10, 0, 790, 600), {1, 2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    manager.SetMouseRects(c.mouseDest, whole);
    Add(0, 0, 800, 600, 1);
    Add(100, 100, 20, 20, 2);
    PaintWidget* parent = Add(0, 0, c.parentWidth, 600, 3);
    parent->mClip = c.parentClips;
    auto cover = std::make_unique<CoverWidget>(c.cover.x, c.cover.y, c.cover.width, c.cover.height, Color(4, 0, 0),
                                               &log);
    cover->mVisible = c.coverVisible;
    if (!c.coverDraws) cover->mWidgetFlagsMod.removeFlags = WIDGETFLAGS_DRAW;
    parent->AddWidget(cover.get());
    Add(200, 200, 10, 10, 5);
    manager.MarkAllDirty();
    manager.DrawDirtyWidgets();
    std::vector<int> drawn;
    for (const std::string& line : log) drawn.push_back(std::stoi(line.substr(line.rfind(' ') + 1)));
    EXPECT_EQ(drawn, c.drawn);
    parent->RemoveWidget(cover.get());
    manager.RemoveAllWidgets(false, true);
    widgets.clear();
  }
}

}  // namespace
}  // namespace Kivo::test
