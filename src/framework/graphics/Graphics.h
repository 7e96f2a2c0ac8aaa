/*
 * Declares the drawing context and the state it works from. The state is a plain base class of its
 * own, so saving, restoring and copying a context come down to copying that part. Setters merely
 * store values; the drawing methods read them at the time of the call, so a change affects later
 * drawing only. Images and fonts are held by bare pointer and must outlive their use here,
 * including by saved states and copied contexts.
 */
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/graphics/Color.h"
#include "framework/graphics/Rect.h"
#include "framework/graphics/TriVertex.h"

namespace Kivo {

class Font;
class Image;
class Matrix3;
class Transform2D;

// A 4 x 4 matrix of floats, row after row (the Direct3D transforms).
using GraphicsMatrix = std::array<float, 16>;

// The drawing state of a Graphics.
class GraphicsState {
 public:
  Image* destImage = nullptr;  // not owned
  Image* maskImage = nullptr;  // not owned
  // Added to the positions of drawing calls. Integer calls truncate the sum to a whole pixel,
  // while lines and the calls with float positions keep the fraction.
  float transX = 0;
  float transY = 0;
  // Applied by DrawImage when it is given a position without a destination size; the overloads
  // that take a size or destination rectangle ignore it.
  float scaleX = 1;
  float scaleY = 1;
  // The point that stays in place under scaling, in destination coordinates after translation.
  // With origin 100 and scale 2, position 110 moves to 120.
  float scaleOrigX = 0;
  float scaleOrigY = 0;
  // Held in destination coordinates, already translated, so a later Translate does not move it.
  Rect clipRect;
  Color color{0, 0, 0, 255};
  Font* font = nullptr;  // not owned
  // Handed on unchanged to the destination's operations.
  int drawMode = 0;
  bool colorizeImages = false;
  // Handed to the destination's stretching operations, plain and mirrored.
  bool fastStretch = false;
  bool writeColoredString = true;
  // Handed to the destination's matrix and triangle operations.
  bool linearFilter = true;
  int colorOp = 4;    // modulate
  int srcBlend = 5;   // source alpha
  int destBlend = 6;  // inverse source alpha
  bool cullNone = true;
  // The empty braces set all elements of these matrices to 0, so they are not identity matrices
  // until a caller sets them.
  GraphicsMatrix viewMatrix{};
  GraphicsMatrix projectionMatrix{};
  GraphicsMatrix worldMatrix{};
  GraphicsMatrix texture0Matrix{};
  GraphicsMatrix texture1Matrix{};
};

// The drawing context: turns each drawing call into (as a rule) one call of
// the destination image's operations, with translated and clipped arguments,
// and keeps a stack of saved states.
class Graphics : public GraphicsState {
 public:
  // A null destination draws into the process-wide empty image.
  explicit Graphics(Image* dest = nullptr);
  Graphics(const Graphics& other);
  Graphics& operator=(const Graphics&) = delete;
  virtual ~Graphics();

  // The caller owns the returned context. It draws into the same destination, and creating it
  // makes it that image's current context.
  Graphics* CreateCopy() const;
  // Saves the whole GraphicsState, including the destination, font and clip, but not the objects
  // its pointers refer to. States come back last in, first out, so each push needs its own pop.
  void PushState();
  void PopState();

  void SetColor(const Color& c) { color = c; }
  const Color& GetColor() const { return color; }
  // The pointer is stored without taking ownership; the font must live as long as this context, a
  // copy or a saved state may use it.
  void SetFont(Font* f) { font = f; }
  Font* GetFont() const { return font; }
  void SetDrawMode(int mode) { drawMode = mode; }
  int GetDrawMode() const { return drawMode; }
  void SetColorizeImages(bool on) { colorizeImages = on; }
  bool GetColorizeImages() const { return colorizeImages; }
  void SetFastStretch(bool on) { fastStretch = on; }
  bool GetFastStretch() const { return fastStretch; }
  void SetLinearFilter(bool on) { linearFilter = on; }
  bool GetLinearFilter() const { return linearFilter; }
  void SetCullNone(bool on) { cullNone = on; }
  bool GetCullNone() const { return cullNone; }
  void SetMaskImage(Image* image) { maskImage = image; }
  Image* GetMaskImage() const { return maskImage; }
  int GetColorOp() const { return colorOp; }
  int GetSrcBlend() const { return srcBlend; }
  int GetDestBlend() const { return destBlend; }
  void SetViewMatrix(const GraphicsMatrix& m) { viewMatrix = m; }
  void SetProjectionMatrix(const GraphicsMatrix& m) { projectionMatrix = m; }
  void SetWorldMatrix(const GraphicsMatrix& m) { worldMatrix = m; }
  void SetTexture0Matrix(const GraphicsMatrix& m) { texture0Matrix = m; }
  void SetTexture1Matrix(const GraphicsMatrix& m) { texture1Matrix = m; }
  const GraphicsMatrix& GetViewMatrix() const { return viewMatrix; }
  const GraphicsMatrix& GetProjectionMatrix() const { return projectionMatrix; }
  const GraphicsMatrix& GetWorldMatrix() const { return worldMatrix; }
  const GraphicsMatrix& GetTexture0Matrix() const { return texture0Matrix; }
  const GraphicsMatrix& GetTexture1Matrix() const { return texture1Matrix; }

  // Adds to the current translation instead of replacing it: moves of 5 and then 3 give 8. It is
  // undone by the opposite move or by PopState.
  void Translate(int dx, int dy);
  // clipRect = clipRect intersected with the translated rectangle.
  void ClipRect(int x, int y, int w, int h);
  void ClipRect(const Rect& r) { ClipRect(r.x, r.y, r.width, r.height); }
  void ClearClipRect();
  void begin_draw();
  void end_draw();

  // The tint passed to image operations: color when colourising, else white.
  Color Tint() const;

  void FillRect(int x, int y, int w, int h);
  void FillRect(const Rect& r) { FillRect(r.x, r.y, r.width, r.height); }
  // An outline w + 1 wide and h + 1 high.
  void DrawRect(int x, int y, int w, int h);
  void DrawRect(const Rect& r) { DrawRect(r.x, r.y, r.width, r.height); }
  // Both ends are translated and then clipped; a line wholly outside the clip does not reach the
  // destination.
  void DrawLine(int x1, int y1, int x2, int y2);
  // Clips a line against clipRect; false when nothing remains.
  bool ClipLine(double& x1, double& y1, double& x2, double& y2) const;

  // The image drawing calls do nothing for a null image. In this overload and the next, x and y
  // place the top left corner, and the current scale applies.
  void DrawImage(Image* image, int x, int y);
  void DrawImage(Image* image, int x, int y, const Rect& srcRect);
  // Stretches the whole image to w by h.
  void DrawImage(Image* image, int x, int y, int w, int h);
  void DrawImage(Image* image, const Rect& destRect, const Rect& srcRect);
  void DrawImageMirror(Image* image, int x, int y, bool mirror = true);
  // With mirror false, these overloads pass the work to the matching DrawImage, so a caller can
  // hand over a facing flag without branching.
  void DrawImageMirror(Image* image, int x, int y, const Rect& srcRect, bool mirror = true);
  void DrawImageMirror(Image* image, const Rect& destRect, const Rect& srcRect, bool mirror = true);
  // Keeps the fraction of the position, where the integer overloads settle on a whole pixel.
  void DrawImageF(Image* image, float x, float y, const Rect& srcRect);
  // A null srcRect stands for the whole image. This form converts its integers to float and calls
  // DrawImageRotatedF.
  void DrawImageRotated(Image* image, int x, int y, double angle, int centerX, int centerY,
                        const Rect* srcRect = nullptr);
  void DrawImageRotatedF(Image* image, float x, float y, double angle, float centerX,
                         float centerY, const Rect* srcRect = nullptr);
  void DrawImageMatrix(Image* image, const Matrix3& matrix, const Rect& srcRect, float x, float y);
  void DrawImageTransform(Image* image, const Transform2D& transform, float x, float y);
  void DrawImageTransformHW(Image* image, const Transform2D& transform, float x, float y);
  void DrawImageTransformHW(Image* image, const Rect& srcRect, const Transform2D& transform,
                            float x, float y);
  // Nine-part box: corners once, edges and centre as repeated tiles.
  void DrawImageBox(const Rect& destRect, Image* image);
  // Each source side is cut in three, with the remainder in the middle part. An empty source
  // rectangle draws nothing.
  void DrawImageBox(const Rect& srcRect, const Rect& destRect, Image* image);
  void DrawTrianglesTex(Image* texture, const TriVertex* vertices, int triangleCount);
  void DrawTrianglesTexUT(Image* texture, const TriVertex* vertices, int vertexCount,
                          int triangleCount);
  // The vertex count comes from the vector, but triangleCount is passed on as given and has to
  // agree with the data.
  void DrawTrianglesTexUT(Image* texture, const std::vector<TriVertex>& vertices, int triangleCount) {
    DrawTrianglesTexUT(texture, vertices.data(), static_cast<int>(vertices.size()), triangleCount);
  }

  // Text (Graphics text operations; justification 0 centred, 1 right, other left).
  void DrawString(const std::u16string& text, int x, int y);
  int DrawTextLine(const std::u16string& text, int x, int y, int width, int justification,
                   bool draw = true, int offset = 0, int length = -1,
                   uint32_t oldColor = 0xFFFFFFFF);
  int DrawTextLineUpTo(const std::u16string& text, int x, int y, int width, int justification,
                       bool draw, int offset, int length, uint32_t oldColor, int limit);
  int DrawTextWrapped(const Rect& rect, const std::u16string& text, int lineSpacing = -1,
                      int justification = -1, int* widestLine = nullptr, int limit = -1,
                      int* lastLineWidth = nullptr);
  int GetWrappedTextHeight(int width, const std::u16string& text, int lineSpacing = -1,
                           int* widestLine = nullptr);

 private:
  // Makes this context the destination's current one. It has to come before each operation on
  // destImage, because another context may have drawn there since.
  void Announce();
  // Integer position plus the float translation, truncated toward zero.
  int TX(int x) const;
  int TY(int y) const;
  void DrawImageTransformImpl(Image* image, const Rect& srcRect, const Transform2D& transform,
                              float x, float y, bool allowMatrix);

  // Belongs to this context alone: copying a Graphics does not copy it.
  std::vector<GraphicsState> stateStack_;
};

}  // namespace Kivo
