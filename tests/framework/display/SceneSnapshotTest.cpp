// A scripted scene drawn through the drawing context into a memory image and
// saved as "kivo_scene.png" for a person to look at.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "framework/display/MemoryImage.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "framework/imagelib/ImageLib.h"
#include "framework/support/FakeApp.h"
#include "framework/support/Snapshot.h"

namespace Kivo {
namespace {

// A block font: every character is a filled box with a gap, so text shows
// its position, colour codes and wrapping.
class BoxFont : public Font {
 public:
  BoxFont() {
    ascent = 9;
    height = 12;
    lineSpacingOffset = 2;
  }
  int StringWidth(const std::u16string& s) override { return static_cast<int>(s.size()) * 7; }
  void DrawString(Graphics* g, int x, int y, const std::u16string& s, const Color& c, const Rect&) override {
    g->PushState();
    g->SetColor(c);
    for (std::size_t i = 0; i < s.size(); ++i)
      if (s[i] != u' ') g->FillRect(x + static_cast<int>(i) * 7, y - ascent, 6, ascent);
    g->PopState();
  }
  Font* Duplicate() override { return new BoxFont(*this); }
};

TEST(SceneSnapshotTest, DrawsAScriptedSceneAndSavesIt) {
  testing::ScopedFakeApp fake;
  MemoryImage canvas;
  canvas.Create(256, 192);
  Graphics g(&canvas);
  g.SetColor(Color(30, 40, 60));
  g.FillRect(0, 0, 256, 192);
  canvas.CommitBits();  // now opaque: blits take the run-length road

  // A sprite: a disc with a soft edge over transparency.
  MemoryImage sprite;
  sprite.Create(32, 32);
  uint32_t* sp = sprite.GetBits();
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const double d = std::hypot(x - 15.5, y - 15.5);
      const int a = d < 12 ? 255 : (d < 16 ? static_cast<int>((16 - d) * 63) : 0);
      sp[y * 32 + x] = Color(255, 180 - y * 4, x * 8, a).ToInt();
    }
  sprite.BitsChanged();
  sprite.CommitBits();

  g.SetColor(Color(255, 255, 255));
  g.DrawRect(8, 8, 239, 175);
  for (int i = 0; i < 8; ++i) {
    g.SetColor(Color(255, 255 - i * 30, i * 30));
    g.DrawLine(16, 20 + i * 6, 120, 30 + i * 10);
    canvas.DrawLineAA(130, 20.0 + i * 6, 240, 30.0 + i * 10.5, Color(i * 30, 255, 200), 0);
  }
  g.DrawImage(&sprite, 20, 110);
  g.DrawImageMirror(&sprite, 60, 110);
  g.SetDrawMode(1);
  g.DrawImage(&sprite, 100, 110);
  g.SetDrawMode(0);
  g.SetColorizeImages(true);
  g.SetColor(Color(80, 160, 255, 200));
  g.DrawImage(&sprite, 140, 110);
  g.SetColorizeImages(false);

  BoxFont font;
  g.SetFont(&font);
  g.SetColor(Color(230, 230, 230));
  g.DrawTextWrapped(Rect(180, 100, 60, 80), u"ab ^FF4040^cde^oldclr^ fg hij klm");

  // Half-transparent fill over everything.
  g.SetColor(Color(0, 0, 0, 96));
  g.FillRect(8, 150, 240, 30);

  EXPECT_EQ(canvas.GetBits()[canvas.PixelCount()], MemoryImage::GuardWord);
  const std::string path = testing::SaveSnapshot(canvas, "kivo_scene");
  ASSERT_FALSE(path.empty());
  std::unique_ptr<ImageLib::Image> back(ImageLib::ReadPNGImage(path));
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->GetWidth(), 256);
  ASSERT_EQ(back->GetHeight(), 192);
  for (int i = 0; i < 256 * 192; i += 97) EXPECT_EQ(back->GetBits()[i], canvas.GetBits()[i]) << i;
}

}  // namespace
}  // namespace Kivo
