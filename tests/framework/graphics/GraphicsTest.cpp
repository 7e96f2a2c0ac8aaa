/*
 * Checks how Graphics turns drawing calls into operations on its destination image. The
 * destination is a recording image that keeps each operation as a line of text, so the tests
 * compare exact strings: the operation chosen, the clipped and translated rectangles, the colour
 * and the draw mode. Translation, clip, scale and colour are state of the Graphics and carry over
 * from one call to the next, so the order of calls within a test matters. The last test covers the
 * choice of operation for an image drawn through a transform.
 */
#include <gtest/gtest.h>

#include "framework/display/Image.h"
#include "framework/graphics/Graphics.h"
#include "framework/support/RecordingImage.h"

namespace Kivo {
namespace {

using testing::NamedImage;
using testing::RecordingImage;
using Calls = std::vector<std::string>;

class GraphicsTest : public ::testing::Test {
 protected:
  // The destination is declared before the Graphics that points to it, so it is built first and
  // destroyed last.
  RecordingImage dest{200, 100};
  RecordingImage src{10, 10};
  NamedImage srcName{&src, "src"};
  Graphics g{&dest};
};

TEST_F(GraphicsTest, StartsWithDefaultsAndWholeDestinationClip) {
  EXPECT_EQ(g.clipRect, Rect(0, 0, 200, 100));
  EXPECT_EQ(g.color, Color(0, 0, 0, 255));
  EXPECT_EQ(dest.currentGraphics, &g);
  EXPECT_EQ(g.GetColorOp(), 4);
  EXPECT_EQ(g.GetSrcBlend(), 5);
  EXPECT_EQ(g.GetDestBlend(), 6);
  EXPECT_TRUE(g.linearFilter);
  EXPECT_TRUE(g.writeColoredString);
  // A null destination is replaced by the shared empty image, whose clip is empty, so drawing
  // needs no null check by the caller.
  Graphics none(nullptr);
  EXPECT_EQ(none.destImage, &EmptyImage());
  EXPECT_EQ(none.clipRect, Rect());
  none.FillRect(0, 0, 5, 5);  // draws into the empty image: nothing happens
}

TEST_F(GraphicsTest, PositionsTruncateTowardZeroAfterTranslation) {
  struct Case {
    float trans;
    int x;
    int expected;
  };
  // The sum is truncated, not floored: -0.5 + 0 gives 0 where floor would give -1, and 2.75 + 1 =
  // 3.75 gives 3.
  for (const Case c : {Case{0.5f, 3, 3}, Case{-0.5f, 0, 0}, Case{-1.5f, 0, -1}, Case{2.75f, 1, 3}}) {
    Graphics t(&dest);
    t.transX = c.trans;
    t.SetColor(Color::White);
    dest.calls.clear();
    t.FillRect(c.x, 10, 300, 1);
    ASSERT_EQ(dest.calls.size(), 1u);
    // The clip starts at column 0, so a negative start is cut to 0. The fill is 300 wide and
    // passes the right edge in every row, which leaves a width of 200 - x.
    const int x = c.expected < 0 ? 0 : c.expected;
    EXPECT_EQ(dest.calls[0], "FillRect " + testing::Str(Rect(x, 10, 200 - x, 1)) + " FFFFFFFF m0")
        << c.trans << " " << c.x;
  }
}

// Alpha 0 stops the fill before it reaches the image, but a fill that is clipped away entirely is
// still sent, as an all-zero rectangle. The second fill lands at (1 + 5, 2 + 6) = (6, 8).
TEST_F(GraphicsTest, FillRectSkipsInvisibleColourAndSendsEmptyClip) {
  g.SetColor(Color(1, 2, 3, 0));
  g.FillRect(0, 0, 10, 10);
  EXPECT_TRUE(dest.calls.empty());
  g.SetColor(Color(1, 2, 3, 4));
  g.SetDrawMode(1);
  g.Translate(5, 6);
  g.FillRect(Rect(1000, 0, 5, 5));
  g.FillRect(Rect(1, 2, 3, 4));
  EXPECT_EQ(dest.calls, (Calls{"FillRect (0,0,0,0) 04010203 m1", "FillRect (6,8,3,4) 04010203 m1"}));
  EXPECT_EQ(dest.announcedBy.back(), &g);
}

// An outline of width 20 covers 21 columns, 10 to 30, which just fits the clip. Width 21 reaches
// column 31 and falls back to four fills. The sides start at row 11 and are 19 high, leaving the
// corner pixels to the top and bottom so that none is painted twice; the right side, clipped to
// width 0, is still sent.
TEST_F(GraphicsTest, DrawRectInsideClipIsOneCallElseFourClippedFills) {
  g.ClipRect(10, 10, 21, 21);
  g.DrawRect(10, 10, 20, 20);
  EXPECT_EQ(dest.calls, (Calls{"DrawRect (10,10,20,20) FF000000 m0"}));
  dest.calls.clear();
  g.DrawRect(10, 10, 21, 20);
  EXPECT_EQ(dest.calls, (Calls{"FillRect (10,10,21,1) FF000000 m0", "FillRect (10,30,21,1) FF000000 m0",
                               "FillRect (10,11,1,19) FF000000 m0", "FillRect (31,11,0,19) FF000000 m0"}));
}

TEST_F(GraphicsTest, ClipLineTable) {
  g.ClipRect(10, 20, 30, 40);  // L=10 T=20 W=30 H=40
  struct Case {
    const char* name;
    double x1, y1, x2, y2;
    bool kept;
    double ex1, ey1, ex2, ey2;
  };
  // The clip holds columns 10 to 39 and rows 20 to 59, so x = 40 is already outside. The line from
  // (0,20) to (20,40) has slope 1 and enters at (10,30). A line running right to left comes back
  // with its ends exchanged.
  const Case cases[] = {
      {"vertical just right of the clip", 40, 25, 40, 30, false, 0, 0, 0, 0},
      {"vertical on the last column", 39, 25, 39, 30, true, 39, 25, 39, 30},
      {"left of the clip", 0, 25, 9, 30, false, 0, 0, 0, 0},
      {"crossing left edge", 0, 20, 20, 40, true, 10, 30, 20, 40},
      {"crossing right edge, swapped", 50, 30, 30, 30, true, 30, 30, 39, 30},
      {"crossing bottom", 20, 50, 20, 100, true, 20, 50, 20, 59},
      {"above", 15, 0, 25, 19, false, 0, 0, 0, 0},
  };
  for (const auto& c : cases) {
    // ClipLine changes its arguments in place, so it gets copies and the table row stays intact.
    double x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
    const bool kept = g.ClipLine(x1, y1, x2, y2);
    EXPECT_EQ(kept, c.kept) << c.name;
    if (kept && c.kept) {
      EXPECT_DOUBLE_EQ(x1, c.ex1) << c.name;
      EXPECT_DOUBLE_EQ(y1, c.ey1) << c.name;
      EXPECT_DOUBLE_EQ(x2, c.ex2) << c.name;
      EXPECT_DOUBLE_EQ(y2, c.ey2) << c.name;
    }
  }
  // Unlike fills, lines keep the fraction of the translation: 20 + 0.5 is passed on as 20.5.
  g.transX = 0.5f;
  g.DrawLine(20, 30, 25, 35);
  EXPECT_EQ(dest.calls, (Calls{"DrawLine 20.5,30 25.5,35 FF000000 m0"}));
}

// At x = -3 the first three columns on screen are cut. The plain draw therefore skips source
// columns 0 to 2, while the mirrored one loses source columns 7 to 9 and keeps (0,0,7,10). With
// the mirror flag false the last call is a plain draw: 4 columns from source x = 1, less 3, leave
// one at x = 4.
TEST_F(GraphicsTest, DrawImageClipsAndOffsetsTheSource) {
  g.Translate(-3, 0);
  g.DrawImage(&src, 0, 0);
  g.DrawImageMirror(&src, 0, 0);
  g.DrawImage(&src, 0, 0, Rect(5, 0, 6, 10));  // past the right edge: nothing
  g.DrawImageMirror(&src, 0, 0, Rect(1, 1, 4, 4), false);
  EXPECT_EQ(dest.calls, (Calls{"Blt src 0,0 (3,0,7,10) FFFFFFFF m0", "BltMirror src 0,0 (0,0,7,10) FFFFFFFF m0",
                               "Blt src 0,0 (4,1,1,4) FFFFFFFF m0"}));
}

// The second image ends exactly at row 0 and so shows no rows. Unlike fills, image draws that are
// clipped away send no call.
TEST_F(GraphicsTest, DrawImageFullyClippedDrawsNothing) {
  g.DrawImage(&src, 500, 0);
  g.DrawImage(&src, 0, -10);
  EXPECT_TRUE(dest.calls.empty());
}

// Without colourising the current colour is ignored and the tint is white. With it, Color(10, 20,
// 30, 40) arrives as 280A141E, alpha first.
TEST_F(GraphicsTest, ColourisingPassesTheColourAsTint) {
  g.SetColor(Color(10, 20, 30, 40));
  g.DrawImage(&src, 1, 2);
  g.SetColorizeImages(true);
  g.SetDrawMode(1);
  g.DrawImage(&src, 1, 2);
  EXPECT_EQ(dest.calls, (Calls{"Blt src 1,2 (0,0,10,10) FFFFFFFF m0", "Blt src 1,2 (0,0,10,10) 280A141E m1"}));
}

// The scale applies to the position and size of the first draw: (3,4) and 10 x 10 become (6,8) and
// 20 x 20. The forms with an explicit target size use it unscaled. Stretches pass the clip along
// instead of cutting the source rectangle.
TEST_F(GraphicsTest, ScaledDrawBecomesAStretch) {
  g.scaleX = g.scaleY = 2;
  g.DrawImage(&src, 3, 4);
  g.SetFastStretch(true);
  g.DrawImage(&src, 3, 4, 7, 8);
  g.DrawImage(&src, Rect(1, 1, 5, 5), Rect(2, 2, 3, 3));
  EXPECT_EQ(dest.calls,
            (Calls{"StretchBlt src (6,8,20,20) (0,0,10,10) clip(0,0,200,100) FFFFFFFF m0",
                   "StretchBlt src (3,4,7,8) (0,0,10,10) clip(0,0,200,100) FFFFFFFF m0 fast",
                   "StretchBlt src (1,1,5,5) (2,2,3,3) clip(0,0,200,100) FFFFFFFF m0 fast"}));
}

// The parent gets the source rectangle shifted by the sub-image's origin: (0,0,2,2) becomes
// (2,3,2,2), and a whole-image draw uses (2,3,4,5).
TEST_F(GraphicsTest, SubImageSourcesAreRedirectedToTheirParent) {
  Image sub;
  sub.SetParentRect(&src, Rect(2, 3, 4, 5));
  g.DrawImage(&sub, 7, 8);
  g.DrawImageF(&sub, 1.5f, 2.5f, Rect(0, 0, 2, 2));
  g.DrawImageRotated(&sub, 1, 2, 0.5, 3, 4);
  EXPECT_EQ(dest.calls, (Calls{"Blt src 7,8 (2,3,4,5) FFFFFFFF m0",
                               "BltF src 1.5,2.5 (2,3,2,2) clip(0,0,200,100) FFFFFFFF m0",
                               "BltRotated src 1,2 a0.5 c3,4 (2,3,4,5) clip(0,0,200,100) FFFFFFFF m0"}));
  sub.parent = nullptr;  // not a real link: nothing to hand back
}

// Equal source and target sizes take the plain mirrored blit, differing sizes the stretching one.
// The mirror flag false selects the unmirrored stretch.
TEST_F(GraphicsTest, MirroredRectangleForms) {
  g.DrawImageMirror(&src, Rect(5, 5, 10, 10), Rect(0, 0, 10, 10));
  g.DrawImageMirror(&src, Rect(5, 5, 20, 10), Rect(0, 0, 10, 10));
  g.DrawImageMirror(&src, Rect(5, 5, 20, 10), Rect(0, 0, 10, 10), false);
  EXPECT_EQ(dest.calls, (Calls{"BltMirror src 5,5 (0,0,10,10) FFFFFFFF m0",
                               "StretchBltMirror src (5,5,20,10) (0,0,10,10) clip(0,0,200,100) FFFFFFFF m0",
                               "StretchBlt src (5,5,20,10) (0,0,10,10) clip(0,0,200,100) FFFFFFFF m0"}));
}

// The translation travels as a separate argument, shown as t3,4, so the vertices must not be
// shifted beforehand or it would count twice.
TEST_F(GraphicsTest, MatrixAndTrianglesAreTranslatedByTheImageOperation) {
  g.Translate(3, 4);
  g.SetLinearFilter(false);
  TriVertex v[3];
  g.DrawTrianglesTex(&src, v, 1);
  // The untransformed form takes the vertex sequence with its length.
  const std::vector<TriVertex> sequence(6);
  g.DrawTrianglesTexUT(&src, sequence, 2);
  EXPECT_EQ(dest.calls, (Calls{"DrawTrianglesTex src n1 t3,4 clip(0,0,200,100) FFFFFFFF m0",
                               "DrawTrianglesTexUT src v6 n2 t3,4 clip(0,0,200,100) FFFFFFFF m0"}));
}

TEST_F(GraphicsTest, NinePartBox) {
  RecordingImage box(30, 30);
  NamedImage name(&box, "box");
  g.DrawImageBox(Rect(0, 0, 95, 45), &box);
  // The box splits into nine 10 x 10 parts. Between the corners lie 75 x 25 pixels, needing 8
  // tiles across and 3 down: 4 corners + 2 * 8 edge tiles + 2 * 3 side tiles + 24 centre tiles =
  // 50, recorded in that order.
  ASSERT_EQ(dest.calls.size(), 50u);
  const Calls corners(dest.calls.begin(), dest.calls.begin() + 4);
  EXPECT_EQ(corners, (Calls{"Blt box 0,0 (0,0,10,10) FFFFFFFF m0", "Blt box 85,0 (20,0,10,10) FFFFFFFF m0",
                            "Blt box 0,35 (0,20,10,10) FFFFFFFF m0", "Blt box 85,35 (20,20,10,10) FFFFFFFF m0"}));
  EXPECT_EQ(dest.calls[4], "Blt box 10,0 (10,0,10,10) FFFFFFFF m0");
  EXPECT_EQ(dest.calls[19], "Blt box 80,35 (10,20,5,10) FFFFFFFF m0");  // last bottom tile, cut at 85
  EXPECT_EQ(dest.calls[25], "Blt box 85,30 (20,10,10,5) FFFFFFFF m0");  // last right tile, cut at 35
  EXPECT_EQ(dest.calls[49], "Blt box 80,30 (10,10,5,5) FFFFFFFF m0");
  // Cutting the last tiles must leave neither a narrowed clip nor another current Graphics behind.
  EXPECT_EQ(g.clipRect, Rect(0, 0, 200, 100));
  EXPECT_EQ(dest.currentGraphics, &g);

  dest.calls.clear();
  // Here the inner 80 x 30 divides evenly into tiles, so every source rectangle keeps its full 10
  // x 10 size.
  g.DrawImageBox(Rect(0, 0, 100, 50), &box);
  ASSERT_EQ(dest.calls.size(), 4u + 16u + 6u + 24u);
  for (const auto& c : dest.calls) EXPECT_NE(c.find("10,10) FFFFFFFF"), std::string::npos) << c;
}

TEST_F(GraphicsTest, StateStack) {
  g.PopState();  // empty: nothing changes
  EXPECT_EQ(g.color, Color(0, 0, 0, 255));
  g.PushState();
  g.SetColor(Color(1, 2, 3));
  g.Translate(4, 5);
  g.ClipRect(0, 0, 10, 10);
  g.PopState();
  EXPECT_EQ(g.color, Color(0, 0, 0, 255));
  EXPECT_EQ(g.transX, 0);
  EXPECT_EQ(g.clipRect, Rect(0, 0, 200, 100));
  // The caller owns the copy. Creating it makes it the image's current Graphics, until begin_draw
  // on g takes that place back.
  std::unique_ptr<Graphics> copy(g.CreateCopy());
  EXPECT_EQ(dest.currentGraphics, copy.get());
  copy->PopState();  // the copy starts with an empty stack
  g.begin_draw();
  EXPECT_EQ(dest.currentGraphics, &g);
  EXPECT_EQ(dest.calls, (Calls{"begin_draw"}));
}

// Each rectangle is translated, then intersected with the clip so far: (10,10,50,50) with
// (-10,-10,40,40) leaves (10,10,20,20). Clearing restores the whole destination whatever the
// translation.
TEST_F(GraphicsTest, ClipRectIntersectsTranslatedRectangles) {
  g.Translate(10, 10);
  g.ClipRect(0, 0, 50, 50);
  g.ClipRect(-20, -20, 40, 40);
  EXPECT_EQ(g.clipRect, Rect(10, 10, 20, 20));
  g.ClearClipRect();
  EXPECT_EQ(g.clipRect, Rect(0, 0, 200, 100));
}

}  // namespace
}  // namespace Kivo

#include "framework/graphics/Transform2D.h"

namespace Kivo {
namespace {

// The given point is where the image's centre goes, so a 20 x 10 image at (50,50) starts at
// (40,45). Pure moves and flips stay blits, scaling becomes a stretch with a negative factor as a
// mirror, and rotation alone keeps its angle and centre. Scaling combined with rotation needs the
// matrix and receives the point (50,50) itself. The HW form keeps the fraction, 45.5, that the
// plain one truncates.
TEST(GraphicsTransformTest, SimpleTransformsUseBlitsAndComplexOnesTheMatrix) {
  testing::RecordingImage dest(200, 100);
  testing::RecordingImage wide(20, 10);
  testing::NamedImage name(&wide, "wide");
  Graphics g(&dest);
  Transform2D move;
  move.Translate(5, 0);
  g.DrawImageTransform(&wide, move, 50, 50);  // trunc(50 + 5 - 10 + 0.5) = 45
  g.DrawImageTransformHW(&wide, move, 50, 50);
  Transform2D mirror;
  mirror.Scale(-1, 2);
  g.DrawImageTransform(&wide, mirror, 50, 50);
  Transform2D flip;
  flip.Scale(-1, 1);
  g.DrawImageTransform(&wide, flip, 50, 50);
  Transform2D turn;
  turn.RotateRad(0.5f);
  g.DrawImageTransform(&wide, turn, 50, 50);
  Transform2D complex;
  complex.Scale(2, 3);
  complex.RotateRad(0.25f);
  g.DrawImageTransform(&wide, complex, 50, 50);
  EXPECT_EQ(dest.calls,
            (std::vector<std::string>{
                "Blt wide 45,45 (0,0,20,10) FFFFFFFF m0",
                "BltF wide 45.5,45.5 (0,0,20,10) clip(0,0,200,100) FFFFFFFF m0",
                "StretchBltMirror wide (40,40,20,20) (0,0,20,10) clip(0,0,200,100) FFFFFFFF m0",
                "BltMirror wide 40,45 (0,0,20,10) FFFFFFFF m0",
                "BltRotated wide 40,45 a0.5 c10,5 (0,0,20,10) clip(0,0,200,100) FFFFFFFF m0",
                "BltMatrix wide 50,50 (0,0,20,10) clip(0,0,200,100) FFFFFFFF m0 linear",
            }));
}

}  // namespace
}  // namespace Kivo
