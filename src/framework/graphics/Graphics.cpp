/*
 * Turns drawing calls into operations of the destination image. A call adds the translation to its
 * position, redirects a sub-image to its parent where needed, announces this context to the
 * destination and then hands over the work with the tint and draw mode. Plain blits and fills are
 * clipped here, while stretched, rotated and textured drawing passes clipRect on for the
 * destination to apply. Since several contexts can share one destination, the announcement is
 * repeated before each operation and not made just once.
 */
#include "framework/graphics/Graphics.h"

#include <cmath>

#include "framework/display/Image.h"
#include "framework/display/RecordedScreenImage.h"
#include "framework/graphics/IntConvert.h"

namespace Kivo {

namespace {

// One level of sub-image redirection for an image used as a source.
Image* Redirect(Image* image, Rect& srcRect) {
  // A sub-image has its pixels in the parent, so the source rectangle moves by the sub-image's
  // place there: x 3 in a sub-image that starts at 10 becomes x 13. The caller must then use the
  // returned image together with the changed rectangle.
  if (image != nullptr && image->parent != nullptr) {
    srcRect.x += image->parentRect.x;
    srcRect.y += image->parentRect.y;
    return image->parent;
  }
  return image;
}

}  // namespace

Graphics::Graphics(Image* dest) {
  destImage = dest ? dest : &EmptyImage();
  Announce();
  clipRect = Rect(0, 0, destImage->GetWidth(), destImage->GetHeight());
}

// Only the current state is copied; the copy starts with an empty stack, so it cannot pop what the
// original pushed.
Graphics::Graphics(const Graphics& other) : GraphicsState(other) { Announce(); }

Graphics::~Graphics() = default;

Graphics* Graphics::CreateCopy() const { return new Graphics(*this); }

void Graphics::PushState() { stateStack_.push_back(static_cast<const GraphicsState&>(*this)); }

void Graphics::PopState() {
  // A pop without a matching push leaves the state as it is.
  if (stateStack_.empty()) return;
  // This brings back the destination pointer too. No announcement is needed here, as the next
  // drawing call makes one.
  static_cast<GraphicsState&>(*this) = stateStack_.back();
  stateStack_.pop_back();
}

void Graphics::Announce() {
  BeforeImageChanges(destImage);
  destImage->SetCurrentGraphics(this);
}

// The sum is taken in double because a float holds integers exactly only up to 2^24; 16777217
// would already be rounded.
int Graphics::TX(int x) const { return TruncToInt(static_cast<double>(x) + static_cast<double>(transX)); }
int Graphics::TY(int y) const { return TruncToInt(static_cast<double>(y) + static_cast<double>(transY)); }

Color Graphics::Tint() const { return colorizeImages ? color : Color::White; }

void Graphics::Translate(int dx, int dy) {
  transX += static_cast<float>(dx);
  transY += static_cast<float>(dy);
}

void Graphics::ClipRect(int x, int y, int w, int h) {
  // The new rectangle is intersected with the old, so repeated calls can only narrow the clip.
  // Widening it takes PopState or ClearClipRect.
  clipRect = clipRect.Intersection(Rect(TX(x), TY(y), w, h));
}

void Graphics::ClearClipRect() {
  Announce();
  // The clip returns to the whole destination, not to an earlier clip, and the translation plays
  // no part in it.
  clipRect = Rect(0, 0, destImage->GetWidth(), destImage->GetHeight());
}

void Graphics::begin_draw() {
  Announce();
  destImage->begin_draw();
}

void Graphics::end_draw() {
  Announce();
  destImage->end_draw();
}

void Graphics::FillRect(int x, int y, int w, int h) {
  if (color.alpha == 0) return;
  const Rect r = Rect(TX(x), TY(y), w, h).Intersection(clipRect);
  Announce();
  destImage->FillRect(r, color, drawMode);
}

void Graphics::DrawRect(int x, int y, int w, int h) {
  if (color.alpha == 0) return;
  const int X = TX(x), Y = TY(y);
  // The outline covers one more column and row than w and h. The additions run in 64 bits and are
  // clamped, so the largest int does not wrap round.
  const Rect outline(X, Y, ClampToInt(static_cast<long long>(w) + 1),
                     ClampToInt(static_cast<long long>(h) + 1));
  if (outline.Intersection(clipRect) == outline) {
    Announce();
    destImage->DrawRect(Rect(X, Y, w, h), color, drawMode);
    return;
  }
  // An outline that crosses the clip is drawn as four clipped fills. They take the untranslated x
  // and y, since FillRect translates by itself. The side strips leave out the top and bottom rows,
  // so that no corner is blended twice: w 4 and h 3 give two rows of 5 pixels and two sides of 2,
  // 14 pixels in all.
  FillRect(x, y, w + 1, 1);
  FillRect(x, y + h, w + 1, 1);
  FillRect(x, y + 1, 1, h - 1);
  FillRect(x + w, y + 1, 1, h - 1);
}

bool Graphics::ClipLine(double& x1, double& y1, double& x2, double& y2) const {
  const double L = clipRect.x, T = clipRect.y;
  const double R = static_cast<double>(clipRect.x) + clipRect.width;
  const double B = static_cast<double>(clipRect.y) + clipRect.height;
  // Ordering the ends by x lets each side be tested against one end only. The ends may therefore
  // come back exchanged, and the later ordering by y leaves the upper one first.
  if (x2 < x1) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  if (L > x1) {
    if (L > x2) return false;
    // The tests above give x1 < L <= x2, so the divisor is not zero. With L = 0, a line from (-10,
    // 0) to (10, 20) has slope 1 and now starts at (0, 10).
    y1 += (L - x1) * ((y2 - y1) / (x2 - x1));
    x1 = L;
  }
  if (x2 >= R) {
    if (R <= x1) return false;
    y2 += (R - 1 - x2) * ((y2 - y1) / (x2 - x1));
    // R is the first column outside the clip, so the line ends on R - 1, the last one inside. The
    // bottom edge is handled in the same way.
    x2 = R - 1;
  }
  if (y2 < y1) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  if (T > y1) {
    if (T > y2) return false;
    x1 += (T - y1) * ((x2 - x1) / (y2 - y1));
    y1 = T;
  }
  if (y2 >= B) {
    if (B <= y1) return false;
    x2 += (B - 1 - y2) * ((x2 - x1) / (y2 - y1));
    y2 = B - 1;
  }
  return true;
}

void Graphics::DrawLine(int x1, int y1, int x2, int y2) {
  // The fraction of the translation is kept here, unlike in TX and TY, so the slope is clipped and
  // drawn from the exact ends.
  double ax = x1 + static_cast<double>(transX), ay = y1 + static_cast<double>(transY);
  double bx = x2 + static_cast<double>(transX), by = y2 + static_cast<double>(transY);
  if (!ClipLine(ax, ay, bx, by)) return;
  Announce();
  destImage->DrawLine(ax, ay, bx, by, color, drawMode);
}

void Graphics::DrawImage(Image* image, int x, int y) {
  if (image == nullptr) return;
  // Scaling is done in the overload with a source rectangle, so a scaled image goes there as a
  // whole.
  if (scaleX != 1 || scaleY != 1) {
    DrawImage(image, x, y, Rect(0, 0, image->GetWidth(), image->GetHeight()));
    return;
  }
  const int X = TX(x), Y = TY(y);
  const Rect d = Rect(X, Y, image->GetWidth(), image->GetHeight()).Intersection(clipRect);
  // What the clip cuts off the left or top is skipped in the source as well. An image 10 wide at X
  // = -3 with the clip starting at 0 is drawn at 0, from source column 3, 7 columns wide.
  Rect s(d.x - X, d.y - Y, d.width, d.height);
  Image* src = Redirect(image, s);
  if (s.width < 1 || s.height < 1) return;
  Announce();
  destImage->Blt(src, d.x, d.y, s, Tint(), drawMode);
}

void Graphics::DrawImage(Image* image, int x, int y, const Rect& s) {
  if (image == nullptr) return;
  // A source rectangle that reaches past the right or bottom edge draws nothing at all, rather
  // than a cut part. The sums are 64-bit so that they cannot overflow.
  if (image->GetWidth() < static_cast<long long>(s.x) + s.width ||
      image->GetHeight() < static_cast<long long>(s.y) + s.height)
    return;
  Rect sp = s;
  Image* src = Redirect(image, sp);
  const int X = TX(x), Y = TY(y);
  if (scaleX == 1 && scaleY == 1) {
    const Rect d = Rect(X, Y, s.width, s.height).Intersection(clipRect);
    const Rect source(sp.x + d.x - X, sp.y + d.y - Y, d.width, d.height);
    if (source.width < 1 || source.height < 1) return;
    Announce();
    destImage->Blt(src, d.x, d.y, source, Tint(), drawMode);
    return;
  }
  // Sizes round up and positions round down about the scale origin. With scale 1.5 and origin 100,
  // X = 103 gives floor(4.5) + 100 = 104, and a width of 5 becomes 8.
  const int dh = CeilToInt(static_cast<double>(scaleY * static_cast<float>(s.height)));
  const int dw = CeilToInt(static_cast<double>(scaleX * static_cast<float>(s.width)));
  const int dy = TruncToInt(std::floor(static_cast<double>(scaleY * (static_cast<float>(Y) - scaleOrigY))) +
                            static_cast<double>(scaleOrigY));
  const int dx = TruncToInt(std::floor(static_cast<double>(scaleX * (static_cast<float>(X) - scaleOrigX))) +
                            static_cast<double>(scaleOrigX));
  Announce();
  destImage->StretchBlt(src, Rect(dx, dy, dw, dh), sp, clipRect, Tint(), drawMode, fastStretch);
}

void Graphics::DrawImage(Image* image, int x, int y, int w, int h) {
  if (image == nullptr) return;
  Rect s(0, 0, image->GetWidth(), image->GetHeight());
  Image* src = Redirect(image, s);
  Announce();
  // The given size is final: scaleX and scaleY are not applied to it.
  destImage->StretchBlt(src, Rect(TX(x), TY(y), w, h), s, clipRect, Tint(), drawMode, fastStretch);
}

void Graphics::DrawImage(Image* image, const Rect& D, const Rect& srcRect) {
  if (image == nullptr) return;
  Rect s = srcRect;
  Image* src = Redirect(image, s);
  Announce();
  destImage->StretchBlt(src, Rect(TX(D.x), TY(D.y), D.width, D.height), s, clipRect, Tint(),
                        drawMode, fastStretch);
}

void Graphics::DrawImageMirror(Image* image, int x, int y, bool mirror) {
  if (image == nullptr) return;
  DrawImageMirror(image, x, y, Rect(0, 0, image->GetWidth(), image->GetHeight()), mirror);
}

void Graphics::DrawImageMirror(Image* image, int x, int y, const Rect& s, bool mirror) {
  if (image == nullptr) return;
  Rect sp = s;
  Image* src = Redirect(image, sp);
  if (!mirror) {
    // The rectangle is already in the parent's coordinates, so it goes with src; passing image
    // would add the offset a second time.
    DrawImage(src, x, y, sp);
    return;
  }
  if (src->GetWidth() < static_cast<long long>(sp.x) + sp.width ||
      src->GetHeight() < static_cast<long long>(sp.y) + sp.height)
    return;
  const int X = TX(x), Y = TY(y);
  const Rect d = Rect(X, Y, s.width, s.height).Intersection(clipRect);
  // Mirroring swaps the ends, so columns clipped on the left of the destination are dropped from
  // the right of the source. For a width of 10 with 3 columns clipped on the left, the offset is
  // 10 - 7 - 3 = 0; with 3 clipped on the right it is 10 - 7 - 0 = 3.
  const Rect source(sp.x + (s.width - d.width - (d.x - X)), sp.y + d.y - Y, d.width, d.height);
  if (source.width < 1 || source.height < 1) return;
  Announce();
  destImage->BltMirror(src, d.x, d.y, source, Tint(), drawMode);
}

void Graphics::DrawImageMirror(Image* image, const Rect& D, const Rect& s, bool mirror) {
  if (image == nullptr) return;
  Rect sp = s;
  Image* src = Redirect(image, sp);
  if (!mirror) {
    DrawImage(src, D, sp);
    return;
  }
  // Equal sizes need no stretching and take the plain mirrored blit.
  if (D.width == s.width && D.height == s.height) {
    DrawImageMirror(src, D.x, D.y, sp, true);
    return;
  }
  Announce();
  destImage->StretchBltMirror(src, Rect(TX(D.x), TY(D.y), D.width, D.height), sp, clipRect, Tint(),
                              drawMode, fastStretch);
}

void Graphics::DrawImageF(Image* image, float x, float y, const Rect& s) {
  if (image == nullptr) return;
  Rect sp = s;
  Image* src = Redirect(image, sp);
  Announce();
  destImage->BltF(src, x + transX, y + transY, sp, clipRect, Tint(), drawMode);
}

void Graphics::DrawImageRotated(Image* image, int x, int y, double angle, int cx, int cy,
                                const Rect* s) {
  DrawImageRotatedF(image, static_cast<float>(x), static_cast<float>(y), angle,
                    static_cast<float>(cx), static_cast<float>(cy), s);
}

void Graphics::DrawImageRotatedF(Image* image, float x, float y, double angle, float cx, float cy,
                                 const Rect* s) {
  if (image == nullptr) return;
  x += transX;
  y += transY;
  Rect sp = s ? *s : Rect(0, 0, image->GetWidth(), image->GetHeight());
  Image* src = Redirect(image, sp);
  Announce();
  destImage->BltRotated(src, x, y, sp, clipRect, Tint(), drawMode, angle, cx, cy);
}

void Graphics::DrawImageMatrix(Image* image, const Matrix3& matrix, const Rect& s, float x, float y) {
  if (image == nullptr) return;
  Announce();
  destImage->BltMatrix(image, x + transX, y + transY, matrix, clipRect, Tint(), drawMode, s,
                       linearFilter);
}

void Graphics::DrawImageBox(const Rect& D, Image* image) {
  if (image == nullptr) return;
  DrawImageBox(Rect(0, 0, image->GetWidth(), image->GetHeight()), D, image);
}

void Graphics::DrawImageBox(const Rect& s, const Rect& D, Image* image) {
  if (image == nullptr || s.width <= 0 || s.height <= 0) return;
  // The middle part takes the remainder of the division by three, so it is at least 1 for any
  // positive size and can serve as a divisor below. A width of 10 splits into 3, 4 and 3.
  const int cw = s.width / 3, ch = s.height / 3;
  const int mw = s.width - 2 * cw, mh = s.height - 2 * ch;
  DrawImage(image, D.x, D.y, Rect(s.x, s.y, cw, ch));
  DrawImage(image, D.x + D.width - cw, D.y, Rect(s.x + cw + mw, s.y, cw, ch));
  DrawImage(image, D.x, D.y + D.height - ch, Rect(s.x, s.y + ch + mh, cw, ch));
  DrawImage(image, D.x + D.width - cw, D.y + D.height - ch, Rect(s.x + cw + mw, s.y + ch + mh, cw, ch));
  // The tile count is rounded up, and the clip cuts the last tile. With mw = 4, a gap of 24 takes
  // 6 tiles and a gap of 25 takes 7.
  const int cols = (D.width - 2 * cw + mw - 1) / mw;
  const int rowsCount = (D.height - 2 * ch + mh - 1) / mh;
  {
    // Each group of tiles draws through a copy, so its narrower clip ends with the block and this
    // context keeps its own.
    Graphics g(*this);
    g.ClipRect(D.x + cw, D.y, D.width - 2 * cw, D.height);
    for (int j = 0; j < cols; ++j) {
      g.DrawImage(image, D.x + cw + j * mw, D.y, Rect(s.x + cw, s.y, mw, ch));
      g.DrawImage(image, D.x + cw + j * mw, D.y + D.height - ch, Rect(s.x + cw, s.y + ch + mh, mw, ch));
    }
  }
  {
    Graphics g(*this);
    g.ClipRect(D.x, D.y + ch, D.width, D.height - 2 * ch);
    for (int i = 0; i < rowsCount; ++i) {
      g.DrawImage(image, D.x, D.y + ch + i * mh, Rect(s.x, s.y + ch, cw, mh));
      g.DrawImage(image, D.x + D.width - cw, D.y + ch + i * mh, Rect(s.x + cw + mw, s.y + ch, cw, mh));
    }
  }
  {
    Graphics g(*this);
    g.ClipRect(D.x + cw, D.y + ch, D.width - 2 * cw, D.height - 2 * ch);
    for (int j = 0; j < cols; ++j)
      for (int i = 0; i < rowsCount; ++i)
        g.DrawImage(image, D.x + cw + j * mw, D.y + ch + i * mh, Rect(s.x + cw, s.y + ch, mw, mh));
  }
  // The copies announced themselves; the destination's link is this context again.
  Announce();
}

void Graphics::DrawTrianglesTex(Image* texture, const TriVertex* vertices, int triangleCount) {
  Announce();
  destImage->DrawTrianglesTex(texture, vertices, triangleCount, clipRect, Tint(), drawMode, transX,
                              transY, linearFilter);
}

void Graphics::DrawTrianglesTexUT(Image* texture, const TriVertex* vertices, int vertexCount,
                                  int triangleCount) {
  Announce();
  destImage->DrawTrianglesTexUT(texture, vertices, vertexCount, triangleCount, clipRect, Tint(),
                                drawMode, transX, transY, linearFilter);
}

}  // namespace Kivo
