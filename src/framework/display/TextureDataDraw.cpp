// Drawing through texture pieces: blits at a position and through a matrix
// (one strip per piece, clipped only where a matrix blit leaves its clip
// rectangle), and lists of textured triangles, over one piece directly or
// cut to each piece's square and sorted into one bucket per piece.
#include <cmath>
#include <memory>
#include <vector>

#include "framework/display/D3DInterface.h"
#include "framework/display/D3DResource.h"
#include "framework/display/D3DVertex.h"
#include "framework/display/TextureData.h"
#include "framework/graphics/Matrix3.h"

namespace Kivo {

using namespace device3d;

namespace {

// Alpha goes into the top byte, then red, green and blue: alpha 255 with red 128 alone gives
// 0xFF800000. Nothing masks the channels, so each must stay within 0 to 255.
uint32_t Pack(const Color* c) {
  if (c == nullptr) return 0xFFFFFFFFu;
  return static_cast<uint32_t>(c->alpha) << 24 | static_cast<uint32_t>(c->red) << 16 |
         static_cast<uint32_t>(c->green) << 8 | static_cast<uint32_t>(c->blue);
}

_D3DTLVERTEX TL(float x, float y, uint32_t colour, float tu, float tv) {
  _D3DTLVERTEX v;
  v.x = x;
  v.y = y;
  v.z = 0;
  v.rhw = 1;
  v.diffuse = colour;
  v.specular = 0;
  v.tu = v.tu2 = tu;
  v.tv = v.tv2 = tv;
  return v;
}

// The strip forms triangles 0-1-2 and 1-2-3, so corners 1 and 2 must lie on the shared diagonal.
// The caller binds the texture first.
void DrawStrip(Device* device, const _D3DTLVERTEX* v) {
  device->SetVertexShader(kFvfTLVertex);
  CheckD3DError(device->DrawPrimitiveUP(PT_TriangleStrip, 2, v, sizeof(_D3DTLVERTEX)), "DrawPrimitive (Tri) 1");
}

// The conversion of one input vertex; transformed records keep rhw.
template <class V> struct Convert;
// Sets the position only; colours and texture coordinates stay uninitialised until ConvertVertex
// fills them.
template <> struct Convert<_D3DTLVERTEX> {
  static _D3DTLVERTEX Do(const TriVertex& p, float tx, float ty) {
    _D3DTLVERTEX v;
    v.x = p.x + tx;
    v.y = p.y + ty;
    v.z = p.z;
    v.rhw = p.rhw;
    return v;
  }
};
template <> struct Convert<UntransformedVertex> {
  static UntransformedVertex Do(const TriVertex& p, float tx, float ty) {
    UntransformedVertex v;
    v.x = p.x + tx;
    v.y = p.y + ty;
    v.z = p.z;
    return v;
  }
};

// A vertex colour tinted by the call's colour, channel by channel (rounded
// x * y / 255), as the software rasteriser combines them; a vertex colour of
// 0 stands for the tint alone.
uint32_t TintVertex(uint32_t colour, uint32_t tint) {
  if (colour == 0) return tint;
  if (tint == 0xFFFFFFFFu) return colour;
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    // Divides by 255 with rounding but no division: 128 by 128 gives 16512, plus its high byte 64
    // is 16576, and the shift leaves 64 where the exact value is 64.25.
    const uint32_t t = ((colour >> shift) & 0xFFu) * ((tint >> shift) & 0xFFu) + 128;
    out |= ((t + (t >> 8)) >> 8) << shift;
  }
  return out;
}

// Offsets and scales for the two texture coordinate sets, the m fields serving the second. Callers
// fill it by position, so the field order matters.
struct Window8 {
  float uo, vo, us, vs, muo, mvo, mus, mvs;
};

template <class V>
V ConvertVertex(const TriVertex& p, uint32_t tint, float tx, float ty, const Window8& w, float colSpan,
                float rowSpan, bool onePiece) {
  V v = Convert<V>::Do(p, tx, ty);
  v.diffuse = TintVertex(p.color, tint);
  v.specular = 0;
  // The span turns a fraction of the whole texture into piece units: with a column span of 2.5, u
  // 0.5 becomes 1.25, a quarter of the way across column 1.
  v.tu = (w.uo + w.us * p.u) * colSpan;
  v.tv = (w.vo + w.vs * p.v) * rowSpan;
  // The second set is carried only when one piece holds the texture; triangles cut to pieces get
  // zeros.
  v.tu2 = onePiece ? w.muo + w.mus * p.u2 : 0.0f;
  v.tv2 = onePiece ? w.mvo + w.mvs * p.v2 : 0.0f;
  return v;
}

// Sorts the triangles into one bucket per piece, each cut to the piece's
// square and fanned.
template <class V>
void FillBuckets(TextureData& td, const TriVertex* vertices, int count, uint32_t tint, float tx, float ty,
                 const Window8& w, std::vector<std::unique_ptr<VertexList<V>>>& buckets) {
  // Callers keep the vector in a static, so the last call's triangles must go first. Empty buckets
  // are made too, so that a bucket's index is its piece's index.
  buckets.clear();
  for (size_t i = 0; i < td.pieces.size(); ++i) buckets.push_back(std::make_unique<VertexList<V>>());
  VertexList<V> work;
  for (int t = 0; t < count; ++t) {
    V tri[3];
    // The minimum starts at the far edge and the maximum at zero, so a triangle wholly left of or
    // above the texture ends with a maximum of 0 and visits no piece.
    float minU = td.columnSpan, minV = td.rowSpan, maxU = 0, maxV = 0;
    for (int k = 0; k < 3; ++k) {
      tri[k] = ConvertVertex<V>(vertices[3 * t + k], tint, tx, ty, w, td.columnSpan, td.rowSpan, false);
      minU = std::min(minU, tri[k].tu);
      minV = std::min(minV, tri[k].tv);
      maxU = std::max(maxU, tri[k].tu);
      maxV = std::max(maxV, tri[k].tv);
    }
    if (!(minU == minU) || !(minV == minV) || !(maxU == maxU) || !(maxV == maxV)) continue;  // NaN
    // The end of each range is exclusive: tu from 0.4 to 2.1 covers columns 0, 1 and 2 if the
    // texture has them. Limits are applied while the values are still floats, because converting
    // one too large for an int is undefined.
    const int c0 = std::max(0, static_cast<int>(std::max(-1.0f, std::floor(minU))));
    const int r0 = std::max(0, static_cast<int>(std::max(-1.0f, std::floor(minV))));
    const int c1 = std::min(td.columns, static_cast<int>(std::min(static_cast<float>(td.columns), std::ceil(maxU))));
    const int r1 = std::min(td.rows, static_cast<int>(std::min(static_cast<float>(td.rows), std::ceil(maxV))));
    for (int r = r0; r < r1; ++r)
      for (int c = c0; c < c1; ++c) {
        const size_t piece = static_cast<size_t>(r * td.columns + c);
        work.Clear();
        for (const V& v : tri) {
          V u = v;
          u.tu -= static_cast<float>(c);
          u.tv -= static_cast<float>(r);
          // Piece 0 is the unit of size, but pieces in the last row or column may be smaller. With
          // piece 0 256 high and this one 64, a local 0.125 is 32 texels down and becomes 0.5.
          if (r == td.rows - 1)
            u.tv *= static_cast<float>(td.pieces[0].height) / static_cast<float>(td.pieces[piece].height);
          if (c == td.columns - 1)
            u.tu *= static_cast<float>(td.pieces[0].width) / static_cast<float>(td.pieces[piece].width);
          work.Append(u);
        }
        ClipToPieceSquare(work);
        // Fans the cut polygon from corner 0: five corners give 0-1-2, 0-2-3 and 0-3-4. Fewer than
        // three add nothing, so a bucket's count always divides by 3.
        for (int i = 2; i < work.Count(); ++i) {
          buckets[piece]->Append(work[0]);
          buckets[piece]->Append(work[i - 1]);
          buckets[piece]->Append(work[i]);
        }
      }
  }
}

void Wireframe(Device* device) {
  if (gD3DFrame.wireframe) device->SetRenderState(RS_FillMode, FILL_Wireframe);
}

// Walks the texture pieces that cover `src`, row by row, handing each piece
// with its place (counted on from `x0`, `y0` by the pieces' sizes), its size
// and its texture coordinates to `draw`.
template <typename Draw>
void ForEachPiece(TextureData& data, const Rect& src, float x0, float y0, Draw draw) {
  const int left = src.x, top = src.y, right = src.x + src.width, bottom = src.y + src.height;
  if (left >= right || top >= bottom) return;
  float dy = y0;
  for (int sy = top; sy < bottom;) {
    float dx = x0;
    // Declared outside the inner loop because the height of the row's last piece moves sy to the
    // next row; pieces in one row are expected to report the same height.
    int h = bottom - sy;
    for (int sx = left; sx < right;) {
      int w = right - sx;
      // GetTexture takes the remaining width and height and cuts them down to the piece, so both
      // are set again each time. With pieces 256 wide, a source 300 wide from x 200 is drawn as 56
      // and then 244.
      h = bottom - sy;
      float tu1, tv1, tu2, tv2;
      const TexturePtr texture = data.GetTexture(sx, sy, w, h, tu1, tv1, tu2, tv2);
      // A piece without size would leave sx or sy where it is and the loops would never end, so
      // the walk stops.
      if (w <= 0 || h <= 0) return;
      const float fw = static_cast<float>(w), fh = static_cast<float>(h);
      draw(texture, dx, dy, fw, fh, tu1, tv1, tu2, tv2);
      sx += w;
      dx += fw;
    }
    sy += h;
    dy += static_cast<float>(h);
  }
}

}  // namespace

void TextureData::Blt(Device* device, float x, float y, const Rect* src, const Color* color, Graphics*) {
  const uint32_t colour = Pack(color);
  ForEachPiece(*this, *src, x, y, [&](const TexturePtr& texture, float dx, float dy, float fw, float fh, float tu1,
                                      float tv1, float tu2, float tv2) {
    // For transformed vertices, Direct3D up to version 9 puts pixel centres at whole coordinates,
    // so the half pixel shift lines texels up with pixels.
    const float x0 = dx - 0.5f, y0 = dy - 0.5f;
    const _D3DTLVERTEX v[4] = {TL(x0, y0, colour, tu1, tv1), TL(x0 + fw, y0, colour, tu2, tv1),
                               TL(x0, y0 + fh, colour, tu1, tv2), TL(x0 + fw, y0 + fh, colour, tu2, tv2)};
    CheckD3DError(device->SetTexture(0, texture), "SetTexture gTexture");
    DrawStrip(device, v);
  });
}

void TextureData::BltMatrix(Device* device, const Matrix3* m, const Rect* src, const Color* color, Graphics*,
                            const Rect* clip, float tx, float ty, bool center) {
  // ox and oy place the source's top left before the matrix acts. Centring puts its middle on the
  // origin, so a rotation turns it about its middle: a 100 by 40 source starts at -50, -20.
  float ox = 0, oy = 0, s = 0.5f;
  if (center) {
    ox = -static_cast<float>(src->width) / 2;
    oy = -static_cast<float>(src->height) / 2;
    s = 0;
  }
  const uint32_t colour = Pack(color);
  auto map = [&](float px, float py) {
    const FVector2 p = m->TransformPoint(FVector2{px, py});
    return FVector2{p.x + tx - s, p.y + ty - s};
  };
  ForEachPiece(*this, *src, ox, oy, [&](const TexturePtr& texture, float px, float py, float fw, float fh, float tu1,
                                        float tv1, float tu2, float tv2) {
      const FVector2 c[4] = {map(px, py), map(px, py + fh), map(px + fw, py), map(px + fw, py + fh)};
      bool clipped = false;
      // One corner outside sends the piece to the clipper. The right and bottom edges count as
      // outside, and so does a NaN coordinate, because the test is negated.
      if (clip != nullptr)
        for (const FVector2& p : c)
          if (!(p.x >= static_cast<float>(clip->x) && p.x < static_cast<float>(clip->x + clip->width) &&
                p.y >= static_cast<float>(clip->y) && p.y < static_cast<float>(clip->y + clip->height)))
            clipped = true;
      const _D3DTLVERTEX v[4] = {TL(c[0].x, c[0].y, colour, tu1, tv1), TL(c[1].x, c[1].y, colour, tu1, tv2),
                                 TL(c[2].x, c[2].y, colour, tu2, tv1), TL(c[3].x, c[3].y, colour, tu2, tv2)};
      CheckD3DError(device->SetTexture(0, texture), "SetTexture gTexture");
      if (clipped) {
        VertexList<_D3DTLVERTEX> list;
        // A fan needs the corners in order round the outline, so the last two strip corners swap
        // places; 0-1-2-3 would fold the shape over itself.
        list.Append(v[0]);
        list.Append(v[1]);
        list.Append(v[3]);
        list.Append(v[2]);
        DrawPolygonClipped(device, clip, list);
      } else {
        DrawStrip(device, v);
      }
  });
}

void DrawPolygonClipped(Device* device, const Rect* clip, const VertexList<_D3DTLVERTEX>& list) {
  VertexList<_D3DTLVERTEX> work(list);
  ClipPolygonToBox(work, 0, 1, static_cast<float>(clip->x), static_cast<float>(clip->y),
                   static_cast<float>(clip->x + clip->width), static_cast<float>(clip->y + clip->height));
  // Below three corners nothing is left to draw, and Count() - 2 could turn into a huge unsigned
  // number.
  if (work.Count() < 3) return;
  device->SetVertexShader(kFvfTLVertex);
  CheckD3DError(device->DrawPrimitiveUP(PT_TriangleFan, static_cast<uint32_t>(work.Count() - 2), work.Data(),
                                        sizeof(_D3DTLVERTEX)),
                "DrawPrimitive (Tri) 1");
}

void TextureData::DrawTrianglesUT(Device* device, const TriVertex* vertices, int count, uint32_t tint, Graphics*,
                                  float tx, float ty, float uo, float vo, float us, float vs, float muo, float mvo,
                                  float mus, float mvs) {
  Wireframe(device);
  const Window8 w{uo, vo, us, vs, muo, mvo, mus, mvs};
  // A span of at most 1 in both directions means one piece holds the texture; wrapping then lets
  // coordinates beyond 0 to 1 repeat it.
  if (columnSpan <= 1.0f && rowSpan <= 1.0f) {
    device->SetTextureStageState(0, TSS_AddressU, TADDRESS_Wrap);
    device->SetTextureStageState(0, TSS_AddressV, TADDRESS_Wrap);
    CheckD3DError(device->SetTexture(0, pieces.empty() ? nullptr : pieces[0].texture), "SetTexture gTexture");
    // Holds 100 triangles and is shared by all calls. It is drawn whenever full, so 250 triangles
    // go out as 100, 100 and 50.
    static UntransformedVertex buffer[300];
    int buffered = 0;
    auto drawBuffer = [&]() {
      device->SetVertexShader(kFvfUntransformedVertex);
      CheckD3DError(device->DrawPrimitiveUP(PT_TriangleList, static_cast<uint32_t>(buffered), buffer,
                                            sizeof(UntransformedVertex)),
                    "DrawPrimitive (Tri) 1");
      gD3DFrame.triangles += buffered;
      gD3DFrame.drawCalls += 1;
      buffered = 0;
    };
    for (int t = 0; t < count; ++t) {
      for (int k = 0; k < 3; ++k)
        buffer[3 * buffered + k] =
            ConvertVertex<UntransformedVertex>(vertices[3 * t + k], tint, tx, ty, w, columnSpan, rowSpan, true);
      if (++buffered == 100) drawBuffer();
    }
    if (buffered > 0) drawBuffer();
    return;
  }
  // Clamping keeps filtering at a piece's edge from picking up texels of its opposite edge, which
  // would show as seams between pieces.
  device->SetTextureStageState(0, TSS_AddressU, TADDRESS_Clamp);
  device->SetTextureStageState(0, TSS_AddressV, TADDRESS_Clamp);
  static std::vector<std::unique_ptr<VertexList<UntransformedVertex>>> buckets;
  FillBuckets(*this, vertices, count, tint, tx, ty, w, buckets);
  for (size_t p = 0; p < buckets.size(); ++p) {
    const VertexList<UntransformedVertex>& b = *buckets[p];
    if (b.Count() == 0) continue;
    CheckD3DError(device->SetTexture(0, pieces[p].texture), "SetTexture gTexture");
    device->SetVertexShader(kFvfUntransformedVertex);
    gD3DFrame.triangles += b.Count() / 3;
    CheckD3DError(device->DrawPrimitiveUP(PT_TriangleList, static_cast<uint32_t>(b.Count() / 3), b.Data(),
                                          sizeof(UntransformedVertex)),
                  "DrawPrimitive (Tri) 1");
    gD3DFrame.drawCalls += 1;
  }
}

void TextureData::DrawTriangles(D3DInterface* d3d, Device* device, const TriVertex* vertices, int count,
                                uint32_t tint, Graphics*, float tx, float ty, float uo, float vo, float us, float vs,
                                float muo, float mvo, float mus, float mvs) {
  // Kept so that the caller's vertex stream and shader can be put back once the batch has ended.
  VertexBufferPtr keptStream;
  uint32_t keptStride = 0;
  device->GetStreamSource(0, keptStream, keptStride);
  const uint32_t keptShader = device->GetVertexShader();
  {
    BatchRenderer<_D3DTLVERTEX> batch(PT_TriangleList);
    Wireframe(device);
    const Window8 w{uo, vo, us, vs, muo, mvo, mus, mvs};
    if (columnSpan <= 1.0f && rowSpan <= 1.0f) {
      batch.Begin(d3d, count <= 100 ? 3 * count : 100);
      device->SetTextureStageState(0, TSS_AddressU, TADDRESS_Wrap);
      device->SetTextureStageState(0, TSS_AddressV, TADDRESS_Wrap);
      CheckD3DError(device->SetTexture(0, pieces.empty() ? nullptr : pieces[0].texture), "SetTexture gTexture");
      for (int t = 0; t < count; ++t) {
        // Space for three vertices is claimed at once so that a triangle stays in one batch; a
        // true result counts as one more draw call.
        if (batch.Reserve(3)) gD3DFrame.drawCalls += 1;
        for (int k = 0; k < 3; ++k)
          *batch.AddVertex() =
              ConvertVertex<_D3DTLVERTEX>(vertices[3 * t + k], tint, tx, ty, w, columnSpan, rowSpan, true);
      }
      gD3DFrame.triangles += count;
      batch.Flush();
      gD3DFrame.drawCalls += 1;
    } else {
      batch.Begin(d3d, 100);
      device->SetTextureStageState(0, TSS_AddressU, TADDRESS_Clamp);
      device->SetTextureStageState(0, TSS_AddressV, TADDRESS_Clamp);
      static std::vector<std::unique_ptr<VertexList<_D3DTLVERTEX>>> buckets;
      FillBuckets(*this, vertices, count, tint, tx, ty, w, buckets);
      for (size_t p = 0; p < buckets.size(); ++p) {
        const VertexList<_D3DTLVERTEX>& b = *buckets[p];
        if (b.Count() == 0) continue;
        CheckD3DError(device->SetTexture(0, pieces[p].texture), "SetTexture gTexture");
        // A bucket larger than a batch goes out in batches of whole triangles.
        for (int i = 0; i + 2 < b.Count(); i += 3) {
          if (batch.Reserve(3)) gD3DFrame.drawCalls += 1;
          for (int k = 0; k < 3; ++k) *batch.AddVertex() = b[i + k];
        }
        // Must run before the next piece's texture is bound, or the waiting vertices would be
        // drawn with it.
        batch.Flush();
        gD3DFrame.triangles += b.Count() / 3;
        gD3DFrame.drawCalls += 1;
      }
    }
    batch.End();
  }
  device->SetStreamSource(0, keptStream, keptStride);
  device->SetVertexShader(keptShader);
}

}  // namespace Kivo
