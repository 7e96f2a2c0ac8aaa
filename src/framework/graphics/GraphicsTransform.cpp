// Transform draws of the drawing context: a transform that is still simple
// (translations with at most one rotation or one scale) is drawn with a
// plain, mirrored, stretched or rotated blit; any other through its matrix,
// and so is every one drawn onto the display's screen image in 3D mode where
// the caller allows the matrix (the device then places it to the sub-pixel).
#include <cmath>

#include "framework/display/DDImage.h"
#include "framework/display/Image.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/IntConvert.h"
#include "framework/graphics/Transform2D.h"

namespace Kivo {

void Graphics::DrawImageTransform(Image* image, const Transform2D& transform, float x, float y) {
  if (image == nullptr) return;
  DrawImageTransformImpl(image, Rect(0, 0, image->GetWidth(), image->GetHeight()), transform, x, y, false);
}

void Graphics::DrawImageTransformHW(Image* image, const Transform2D& transform, float x, float y) {
  if (image == nullptr) return;
  DrawImageTransformImpl(image, Rect(0, 0, image->GetWidth(), image->GetHeight()), transform, x, y, true);
}

void Graphics::DrawImageTransformHW(Image* image, const Rect& srcRect, const Transform2D& transform, float x,
                                    float y) {
  if (image == nullptr) return;
  DrawImageTransformImpl(image, srcRect, transform, x, y, true);
}

void Graphics::DrawImageTransformImpl(Image* image, const Rect& s, const Transform2D& t, float x, float y,
                                      bool allowMatrix) {
  const float hw = static_cast<float>(s.width) / 2, hh = static_cast<float>(s.height) / 2;
  Announce();
  const bool matrixRoad = allowMatrix && IsScreenImageIn3D(destImage);
  if (!t.mComplex && !matrixRoad) {
    if (t.mHaveRot) {
      const float rx = hw - t.mTransX1, ry = hh - t.mTransY1;
      const float px = x + t.mTransX2 - rx + 0.5f, py = y + t.mTransY2 - ry + 0.5f;
      if (!allowMatrix)
        DrawImageRotated(image, TruncToInt(px), TruncToInt(py), t.mRot, TruncToInt(rx), TruncToInt(ry), &s);
      else
        DrawImageRotatedF(image, px, py, t.mRot, rx, ry, &s);
    } else if (t.mHaveScale) {
      if (t.mScaleX == -1 && t.mScaleY == 1) {
        DrawImageMirror(image, TruncToInt(x + t.mTransX1 + t.mTransX2 - hw + 0.5f),
                        TruncToInt(y + t.mTransY1 + t.mTransY2 - hh + 0.5f), s, true);
      } else {
        const bool mirror = t.mScaleX == -1;
        const float w2 = hw * std::fabs(t.mScaleX), h2 = hh * t.mScaleY;
        const Rect dest(TruncToInt(x + t.mTransX2 - w2), TruncToInt(y + t.mTransY2 - h2), TruncToInt(2 * w2),
                        TruncToInt(2 * h2));
        DrawImageMirror(image, dest, s, mirror);
      }
    } else {
      const float px = x + t.mTransX1 + t.mTransX2 - hw + 0.5f, py = y + t.mTransY1 + t.mTransY2 - hh + 0.5f;
      if (!allowMatrix) DrawImage(image, TruncToInt(px), TruncToInt(py), s);
      else DrawImageF(image, px, py, s);
    }
    return;
  }
  DrawImageMatrix(image, t.GetMatrix(), s, x, y);
}

}  // namespace Kivo
