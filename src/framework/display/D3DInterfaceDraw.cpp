// The drawing entry points of the Direct3D road: blits (plain, mirrored,
// float, stretched, rotated) reduce to the matrix blit over the source's
// texture pieces; lines, rectangles and polygons are drawn untextured;
// triangle lists go through the pieces, pre-transformed or through the
// drawing context's world, view and projection matrices.
#include <cmath>

#include "framework/display/D3DInterface.h"
#include "framework/display/D3DVertex.h"
#include "framework/display/MemoryImage.h"
#include "framework/display/TextureData.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Matrix3.h"

namespace Kivo {

using namespace device3d;

namespace {

// Packs to 0xAARRGGBB, so alpha 255, red 16, green 32, blue 48 become 0xFF102030. No colour gives
// opaque white, which leaves a texture's own colours unchanged when multiplied in. Components are
// not masked, so each must fit in 0 to 255.
uint32_t PackColour(const Color* c) {
  if (c == nullptr) return 0xFFFFFFFFu;
  return static_cast<uint32_t>(c->alpha) << 24 | static_cast<uint32_t>(c->red) << 16 |
         static_cast<uint32_t>(c->green) << 8 | static_cast<uint32_t>(c->blue);
}

// The position is already in screen pixels: rhw 1 means no perspective divide. Specular and both
// texture pairs keep their zero defaults.
_D3DTLVERTEX Plain(float x, float y, uint32_t colour) {
  _D3DTLVERTEX v;
  v.x = x;
  v.y = y;
  v.z = 0;
  v.rhw = 1;
  v.diffuse = colour;
  return v;
}

// Null comes back both for a null image and for an image of another class. The blits draw nothing
// in either case; the triangle methods test the original pointer as well to tell the two apart.
MemoryImage* AsMemory(Image* image) { return dynamic_cast<MemoryImage*>(image); }

// The source rectangle of a blit; none given stands for the whole source,
// and without a source there is nothing to draw.
const Rect* SourceRect(const Image* src, const Rect* given, Rect& whole) {
  // The result may point into whole, which the caller must therefore keep alive for as long as it
  // uses the rectangle. Null comes back only when both the rectangle and the source are missing.
  if (given != nullptr || src == nullptr) return given;
  whole = Rect(0, 0, src->width, src->height);
  return &whole;
}

// Copies the elements in their stored order, without transposing.
Matrix4 ToMatrix4(const GraphicsMatrix& m) {
  Matrix4 out;
  for (size_t i = 0; i < 16; ++i) out[i] = m[i];
  return out;
}

}  // namespace

void D3DInterface::Blt(Image* src, float x, float y, const Rect* srcRect, const Color* color, int drawMode,
                       Graphics* g, bool linearFilter) {
  if (!device) return;
  MemoryImage* image = AsMemory(src);
  Rect whole;
  srcRect = SourceRect(src, srcRect, whole);
  // The tests run in this order so that an unusable image leaves the draw state untouched, and
  // textureData is reached only after its pieces were made.
  if (image == nullptr || !SetupDrawState(g) || !CreateImageTexture(image)) return;
  SetBlendMode(drawMode, color, src, g);
  SetLinearFilter(device.get(), linearFilter);
  image->textureData->Blt(device.get(), x, y, srcRect, color, g);
}

void D3DInterface::BltMatrix(Image* src, const Rect* clipRect, const Color* color, int drawMode, const Rect* srcRect,
                             const Matrix3* matrix, bool linearFilter, Graphics* g, float x, float y, bool center) {
  if (!device || matrix == nullptr) return;
  MemoryImage* image = AsMemory(src);
  Rect whole;
  srcRect = SourceRect(src, srcRect, whole);
  if (image == nullptr || !SetupDrawState(g) || !CreateImageTexture(image)) return;
  SetBlendMode(drawMode, color, src, g);
  // Clamping keeps linear filtering at the border of a piece from blending in texels from the
  // opposite border, which would show as seams between pieces.
  device->SetTextureStageState(0, TSS_AddressU, TADDRESS_Clamp);
  device->SetTextureStageState(0, TSS_AddressV, TADDRESS_Clamp);
  SetLinearFilter(device.get(), linearFilter);
  image->textureData->BltMatrix(device.get(), matrix, srcRect, color, g, clipRect, x, y, center);
}

// Mirrors by moving the source left by its width and then flipping it about x = 0, which brings it
// back to the positive side. With width 32 and x 100, the left edge goes 0, -32, 32, 132 and the
// right edge 32, 0, 0, 100, so the picture still covers 100 to 132.
void D3DInterface::BltMirror(Image* src, float x, float y, const Rect* srcRect, const Color* color, int drawMode,
                             Graphics* g, bool linearFilter) {
  Rect whole;
  // The rectangle is resolved here and not left to BltMatrix, because the matrix needs its width.
  if ((srcRect = SourceRect(src, srcRect, whole)) == nullptr) return;
  Matrix3 m;
  m.Translate(-static_cast<float>(srcRect->width), 0);
  m.Scale(-1, 1);
  m.Translate(x, y);
  BltMatrix(src, nullptr, color, drawMode, srcRect, &m, linearFilter, g, 0, 0, false);
}

// The position goes into the matrix and linear filtering is always on, so a fractional position
// blends neighbouring texels. A null srcRect may be passed on, since BltMatrix resolves it.
void D3DInterface::BltF(Image* src, float x, float y, const Rect* srcRect, const Rect* clipRect, const Color* color,
                        int drawMode, Graphics* g) {
  Matrix3 m;
  m.Translate(x, y);
  BltMatrix(src, clipRect, color, drawMode, srcRect, &m, true, g, 0, 0, false);
}

void D3DInterface::StretchBlt(Image* src, const Rect* destRect, const Rect* srcRect, const Rect* clipRect,
                              const Color* color, int drawMode, bool fastStretch, Graphics* g, bool mirror) {
  Rect whole;
  if (destRect == nullptr || (srcRect = SourceRect(src, srcRect, whole)) == nullptr) return;
  // An empty source would make the scale factors below divide by zero.
  if (srcRect->width == 0 || srcRect->height == 0) return;
  const float sx = static_cast<float>(static_cast<double>(destRect->width) / static_cast<double>(srcRect->width));
  const float sy = static_cast<float>(static_cast<double>(destRect->height) / static_cast<double>(srcRect->height));
  Matrix3 m;
  // The mirrored case shifts by the unscaled source width, because the scaling comes after it. A
  // source 64 wide stretched to 160 at x 10 has sx 2.5: its left edge goes 0, -64, 160, 170 and
  // its right edge 64, 0, 0, 10.
  if (mirror) {
    m.Translate(-static_cast<float>(srcRect->width), 0);
    m.Scale(-sx, sy);
  } else {
    m.Scale(sx, sy);
  }
  m.Translate(static_cast<float>(destRect->x), static_cast<float>(destRect->y));
  // A fast stretch is one without linear filtering.
  BltMatrix(src, clipRect, color, drawMode, srcRect, &m, !fastStretch, g, 0, 0, false);
}

// The angle is in radians and the centre is relative to the image's top left corner. The centre is
// moved to the origin, the image turned, and the centre put back at its place on screen, so it
// stays fixed at every angle: with x 100 and centerX 16 it remains at 116.
void D3DInterface::BltRotated(Image* src, float x, float y, const Rect* clipRect, const Color* color, int drawMode,
                              double angle, float centerX, float centerY, const Rect* srcRect, Graphics* g) {
  Matrix3 m;
  m.Translate(-centerX, -centerY);
  m.RotateRad(static_cast<float>(angle));
  m.Translate(x + centerX, y + centerY);
  BltMatrix(src, clipRect, color, drawMode, srcRect, &m, true, g, 0, 0, false);
}

void D3DInterface::DrawLine(double x1, double y1, double x2, double y2, const Color* color, int drawMode,
                            Graphics* g) {
  if (!SetupDrawState(g)) return;
  SetBlendMode(drawMode, color, nullptr, g);
  const uint32_t c = PackColour(color);
  const _D3DTLVERTEX v[2] = {Plain(static_cast<float>(x1), static_cast<float>(y1), c),
                             Plain(static_cast<float>(x2), static_cast<float>(y2), c)};
  // Unbinds what an earlier blit may have left on stage 0, so that the line takes its colour from
  // its vertices alone.
  CheckD3DError(device->SetTexture(0, nullptr), "SetTexture NULL");
  device->SetVertexShader(kFvfTLVertex);
  CheckD3DError(device->DrawPrimitiveUP(PT_LineStrip, 1, v, sizeof(_D3DTLVERTEX)), "DrawPrimitive (Line)");
}

void D3DInterface::FillRect(const Rect* rect, const Color* color, int drawMode, Graphics* g) {
  if (rect == nullptr || !SetupDrawState(g)) return;
  SetBlendMode(drawMode, color, nullptr, g);
  const uint32_t c = PackColour(color);
  // Direct3D of this style puts pixel centres at whole coordinates, so edges are moved back by
  // half a pixel to fall between pixels. A rectangle at x 10 of width 4 runs from 9.5 to 13.5 and
  // covers exactly pixels 10, 11, 12 and 13.
  const float x0 = static_cast<float>(rect->x) - 0.5f, y0 = static_cast<float>(rect->y) - 0.5f;
  const float w = static_cast<float>(rect->width), h = static_cast<float>(rect->height);
  // The corners go top left, top right, bottom left, bottom right, as a strip needs: its two
  // triangles share the middle pair.
  const _D3DTLVERTEX v[4] = {Plain(x0, y0, c), Plain(x0 + w, y0, c), Plain(x0, y0 + h, c), Plain(x0 + w, y0 + h, c)};
  CheckD3DError(device->SetTexture(0, nullptr), "SetTexture NULL");
  device->SetVertexShader(kFvfTLVertex);
  CheckD3DError(device->DrawPrimitiveUP(PT_TriangleStrip, 2, v, sizeof(_D3DTLVERTEX)), "DrawPrimitive (Rect)");
}

// Draws the points as a fan around the first one, so the shape is filled correctly only if every
// part of it can be seen from that corner, as in a convex polygon.
void D3DInterface::FillPolygon(const IntPoint* points, int count, const Rect* clipRect, const Color* color,
                               int drawMode, int tx, int ty, Graphics* g) {
  if (count < 3 || points == nullptr) return;
  if (!SetupDrawState(g)) return;
  SetBlendMode(drawMode, color, nullptr, g);
  CheckD3DError(device->SetTexture(0, nullptr), "SetTexture NULL");
  const uint32_t c = PackColour(color);
  VertexList<_D3DTLVERTEX> list;
  for (int i = 0; i < count; ++i)
    list.Append(Plain(static_cast<float>(points[i].x + tx), static_cast<float>(points[i].y + ty), c));
  // The points already carry the tx, ty offset, so the clip rectangle is in the same shifted
  // coordinates. Clipping can change the number of corners, which is why the list is handed over
  // and count is not used on this path.
  if (clipRect != nullptr) {
    DrawPolygonClipped(device.get(), clipRect, list);
    return;
  }
  device->SetVertexShader(kFvfTLVertex);
  // A fan of n corners has n - 2 triangles, so five points give three.
  CheckD3DError(device->DrawPrimitiveUP(PT_TriangleFan, static_cast<uint32_t>(count - 2), list.Data(),
                                        sizeof(_D3DTLVERTEX)),
                "DrawPrimitive (Tri) 1");
}

void D3DInterface::DrawTrianglesTex(const TriVertex* vertices, int count, const Color* tint, int drawMode,
                                    Image* texture, Graphics* g, float tx, float ty, bool linearFilter, float uo,
                                    float vo, float us, float vs, float muo, float mvo, float mus, float mvs) {
  if (count < 0 || (vertices == nullptr && count > 0) || !SetupDrawState(g)) return;
  MemoryImage* image = AsMemory(texture);
  // A null texture means an untextured draw, but a texture that is of another class or gets no
  // pieces draws nothing at all.
  if (texture != nullptr && (image == nullptr || !CreateImageTexture(image))) return;
  SetBlendMode(drawMode, tint, texture, g);
  SetLinearFilter(device.get(), linearFilter);
  const uint32_t packed = PackColour(tint);
  if (image == nullptr) {
    // Without a texture the triangles are drawn in their vertex colours
    // over a one-piece grid of nothing.
    TextureData none;
    none.columnSpan = none.rowSpan = 1.0f;
    CheckD3DError(device->SetTexture(0, nullptr), "SetTexture NULL");
    none.DrawTriangles(this, device.get(), vertices, count, packed, g, tx, ty, uo, vo, us, vs, muo, mvo, mus, mvs);
    return;
  }
  image->textureData->DrawTriangles(this, device.get(), vertices, count, packed, g, tx, ty, uo, vo, us, vs, muo, mvo,
                                    mus, mvs);
}

void D3DInterface::DrawTrianglesTexUT(const TriVertex* vertices, int count, const Color* tint, int drawMode,
                                      Image* texture, Graphics* g, float tx, float ty, bool linearFilter, float uo,
                                      float vo, float us, float vs, float muo, float mvo, float mus, float mvs) {
  if (count < 0 || (vertices == nullptr && count > 0) || !SetupDrawState(g)) return;
  MemoryImage* image = AsMemory(texture);
  if (texture != nullptr && (image == nullptr || !CreateImageTexture(image))) return;
  SetBlendMode(drawMode, tint, texture, g);
  SetLinearFilter(device.get(), linearFilter);
  // Without a drawing context the device keeps the matrices it was last given.
  if (g != nullptr) {
    device->SetTransform(TS_World, ToMatrix4(g->GetWorldMatrix()));
    device->SetTransform(TS_Projection, ToMatrix4(g->GetProjectionMatrix()));
    device->SetTransform(TS_View, ToMatrix4(g->GetViewMatrix()));
    device->SetTransform(TS_Texture0, ToMatrix4(g->GetTexture0Matrix()));
    device->SetTransform(TS_Texture1, ToMatrix4(g->GetTexture1Matrix()));
  }
  // Both stages pass their coordinates through the texture matrices for this draw only. There is
  // no return between here and the lines that disable it again; keep it so, or the setting would
  // outlive the draw.
  device->SetTextureStageState(0, TSS_TextureTransformFlags, TTFF_Count4);
  device->SetTextureStageState(1, TSS_TextureTransformFlags, TTFF_Count4);
  const uint32_t packed = PackColour(tint);
  if (image == nullptr) {
    TextureData none;
    none.columnSpan = none.rowSpan = 1.0f;
    none.DrawTrianglesUT(device.get(), vertices, count, packed, g, tx, ty, uo, vo, us, vs, muo, mvo, mus, mvs);
  } else {
    image->textureData->DrawTrianglesUT(device.get(), vertices, count, packed, g, tx, ty, uo, vo, us, vs, muo, mvo,
                                        mus, mvs);
  }
  device->SetTextureStageState(0, TSS_TextureTransformFlags, TTFF_Disable);
  device->SetTextureStageState(1, TSS_TextureTransformFlags, TTFF_Disable);
}

}  // namespace Kivo
