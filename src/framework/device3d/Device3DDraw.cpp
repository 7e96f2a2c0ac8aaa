// Drawing of the software 3D device: vertex decoding, the transform of
// untransformed vertices, clipping in homogeneous space (near, far and a
// guard band around the viewport), culling, and the hand-over of every
// triangle and line to the rasteriser's device walks and stages.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "framework/device3d/Device3D.h"
#include "framework/raster/DeviceStages.h"
#include "framework/raster/DeviceWalk.h"

namespace Kivo::device3d {

using raster::DeviceBlend;
using raster::DeviceClip;
using raster::DeviceDest;
using raster::DevicePixelState;
using raster::DeviceSampler;
using raster::DeviceVertex;
using raster::Pack;

namespace {

// A vertex before projection: clip-space position and the attributes.
struct ClipVertex {
  // Clip-space x, y, z, w for untransformed vertices. For transformed ones it holds the screen x,
  // y, z and rhw as read, so p[3] means something else there.
  float p[4];
  // Slots 0 to 3 are alpha, red, green and blue from 0 to 255, slots 4 and 5 are u and v of stage
  // 0, and 6 and 7 those of stage 1.
  float at[raster::kDeviceAttrs];
};

using TriFn = void (*)(const DeviceVertex&, const DeviceVertex&, const DeviceVertex&, uint8_t*, int,
                       const DeviceClip&, bool, const DevicePixelState*);
using LineFn = void (*)(const DeviceVertex&, const DeviceVertex&, uint8_t*, int, const DeviceClip&,
                        const DevicePixelState*);

// Sampler, blend and destination are template arguments, so those choices are settled at compile
// time and not at each pixel. The rest of the state comes through the pointer, which must outlive
// the walk.
template <DeviceSampler S, DeviceBlend B, DeviceDest D>
void Tri(const DeviceVertex& a, const DeviceVertex& b, const DeviceVertex& c, uint8_t* bits, int pitch,
         const DeviceClip& clip, bool perspective, const DevicePixelState* s) {
  raster::WalkDeviceTriangle(a, b, c, bits, pitch, clip, perspective, raster::DeviceStage<S, B, D>{s});
}

// The line's counterpart to Tri, with the same stage, so lines and triangles are shaded and
// blended alike.
template <DeviceSampler S, DeviceBlend B, DeviceDest D>
void Line(const DeviceVertex& a, const DeviceVertex& b, uint8_t* bits, int pitch, const DeviceClip& clip,
          const DevicePixelState* s) {
  raster::WalkDeviceLine(a, b, bits, pitch, clip, raster::DeviceStage<S, B, D>{s});
}

// A triangle and a line walk for one and the same choice of sampler, blend and destination.
struct Fns {
  TriFn tri;
  LineFn line;
};

// Last step in turning run-time choices into template arguments. Pick fixes the sampler, ForBlend
// the blend and this the destination: 3 x 5 x 4 = 60 pairs of functions. A new enum value needs
// its case here, or it falls to the final return.
template <DeviceSampler S, DeviceBlend B> Fns ForDest(DeviceDest d) {
  switch (d) {
    case DeviceDest::Argb: return {&Tri<S, B, DeviceDest::Argb>, &Line<S, B, DeviceDest::Argb>};
    case DeviceDest::Xrgb: return {&Tri<S, B, DeviceDest::Xrgb>, &Line<S, B, DeviceDest::Xrgb>};
    case DeviceDest::Rgb565: return {&Tri<S, B, DeviceDest::Rgb565>, &Line<S, B, DeviceDest::Rgb565>};
    case DeviceDest::Rgb555: break;
  }
  return {&Tri<S, B, DeviceDest::Rgb555>, &Line<S, B, DeviceDest::Rgb555>};
}

template <DeviceSampler S> Fns ForBlend(DeviceBlend b, DeviceDest d) {
  switch (b) {
    case DeviceBlend::Off: return ForDest<S, DeviceBlend::Off>(d);
    case DeviceBlend::SrcAlphaInvSrcAlpha: return ForDest<S, DeviceBlend::SrcAlphaInvSrcAlpha>(d);
    case DeviceBlend::SrcAlphaOne: return ForDest<S, DeviceBlend::SrcAlphaOne>(d);
    case DeviceBlend::ZeroSrcColor: return ForDest<S, DeviceBlend::ZeroSrcColor>(d);
    case DeviceBlend::Generic: break;
  }
  return ForDest<S, DeviceBlend::Generic>(d);
}

// Called once for each draw; from then on the walks are reached through plain function pointers.
Fns Pick(DeviceSampler s, DeviceBlend b, DeviceDest d) {
  switch (s) {
    case DeviceSampler::None: return ForBlend<DeviceSampler::None>(b, d);
    case DeviceSampler::Point: return ForBlend<DeviceSampler::Point>(b, d);
    case DeviceSampler::Linear: break;
  }
  return ForBlend<DeviceSampler::Linear>(b, d);
}

using RectFn = bool (*)(const raster::DeviceRect&, uint8_t*, int, const DeviceClip&, const DevicePixelState*);

// Like Tri, but with the span stage, which also takes as a template argument whether texels are
// multiplied by a colour.
template <DeviceSampler S, DeviceBlend B, DeviceDest D, bool Tint>
void SpanTri(const DeviceVertex& a, const DeviceVertex& b, const DeviceVertex& c, uint8_t* bits, int pitch,
             const DeviceClip& clip, bool perspective, const DevicePixelState* s) {
  raster::WalkDeviceTriangle(a, b, c, bits, pitch, clip, perspective, raster::DeviceSpanStage<S, B, D, Tint>{s});
}

// Returns false when the walk does not take the rectangle; Draw then goes on to the two triangles.
template <DeviceSampler S, DeviceBlend B, DeviceDest D, bool Tint>
bool SpanRect(const raster::DeviceRect& r, uint8_t* bits, int pitch, const DeviceClip& clip,
              const DevicePixelState* s) {
  return raster::WalkDeviceRect(r, bits, pitch, clip, raster::DeviceSpanStage<S, B, D, Tint>{s});
}

// The span stage's walks: of a triangle, and of a screen-aligned quad whose
// texels map one to one onto its pixels.
struct SpanFns {
  TriFn tri = nullptr;
  RectFn rect = nullptr;
};

template <DeviceSampler S, DeviceBlend B, DeviceDest D> SpanFns SpanForTint(bool tint) {
  if (tint) return {&SpanTri<S, B, D, true>, &SpanRect<S, B, D, true>};
  return {&SpanTri<S, B, D, false>, &SpanRect<S, B, D, false>};
}

// Anything but Argb is taken as Xrgb, which holds because PickSpan lets only these two through.
template <DeviceSampler S, DeviceBlend B> SpanFns SpanForDest(DeviceDest d, bool tint) {
  return d == DeviceDest::Argb ? SpanForTint<S, B, DeviceDest::Argb>(tint) : SpanForTint<S, B, DeviceDest::Xrgb>(tint);
}

// The default stands for Off alone, as PickSpan has already turned the other blends away.
template <DeviceSampler S> SpanFns SpanForBlend(DeviceBlend b, DeviceDest d, bool tint) {
  switch (b) {
    case DeviceBlend::SrcAlphaInvSrcAlpha: return SpanForDest<S, DeviceBlend::SrcAlphaInvSrcAlpha>(d, tint);
    case DeviceBlend::SrcAlphaOne: return SpanForDest<S, DeviceBlend::SrcAlphaOne>(d, tint);
    default: break;
  }
  return SpanForDest<S, DeviceBlend::Off>(d, tint);
}

// The span stage for a draw that can take one, or none.
SpanFns PickSpan(DeviceSampler s, DeviceBlend b, DeviceDest d, const DevicePixelState& st, bool modulatesTexture) {
  // The span stage works with one colour for the whole draw and with stage 0 only.
  if (st.gouraud || st.stage1On) return {};
  if (b != DeviceBlend::Off && b != DeviceBlend::SrcAlphaInvSrcAlpha && b != DeviceBlend::SrcAlphaOne) return {};
  if (d != DeviceDest::Argb && d != DeviceDest::Xrgb) return {};
  // Without a texture the whole draw has one colour, so there is no texel to tint.
  if (s == DeviceSampler::None) return SpanForBlend<DeviceSampler::None>(b, d, false);
  if (!modulatesTexture) return {};
  // Multiplying by opaque white leaves a texel as it is, so the untinted variant gives the same
  // pixels with less work.
  const bool tint = Pack(st.flat) != 0xFFFFFFFFu;
  if (s == DeviceSampler::Point) return SpanForBlend<DeviceSampler::Point>(b, d, tint);
  return SpanForBlend<DeviceSampler::Linear>(b, d, tint);
}

// Texture coordinates along one axis of a screen-aligned quad: `near` at
// the side `low` and `far` at the side `high`, in a texture `size` texels
// long. Gives the texel offset (the pixel p takes the texel p + offset) when
// they map one texel to one pixel and the triangle walk takes the same
// texels whatever its rounding: the step is exactly one texel (both are
// exact in double), and each pixel centre lies far enough inside a texel
// for point sampling, or on a texel's centre for bilinear. Coordinates held
// to -1 .. 1, a texture of at most 2048 texels and sides within 2^14 keep
// the walk's error below a thousandth of a texel, which moves neither.
bool OneToOneAxis(float low, float high, float near, float far, int size, bool linear, int& offset) {
  // Written as negated comparisons so that a NaN is refused too.
  if (size <= 0 || size > 2048 || !(std::fabs(near) <= 1.0f) || !(std::fabs(far) <= 1.0f)) return false;
  if (!(std::fabs(low) <= 16384.0f) || !(std::fabs(high) <= 16384.0f)) return false;
  const double n = static_cast<double>(size);
  // A texture 64 long with near 0 and far 1 must span exactly 64 pixels, for instance from 9.5 to
  // 73.5. A mirrored axis gives a negative step and fails here.
  if ((static_cast<double>(far) - near) * n != static_cast<double>(high) - low) return false;
  // Pixel p's centre lies at texel position p + at.
  const double at = static_cast<double>(near) * n - low;
  // For low 9.5 and near 0, at is -9.5, so whole is -10 and part 0.5: pixel 10 takes texel 0. With
  // low 10, part would be 0 and each pixel centre would sit on the border of two texels.
  const double whole = std::floor(at), part = at - whole;
  // Bilinear sampling gives the neighbours no weight only exactly on a texel centre; point
  // sampling just needs some distance from the border.
  if (linear) {
    if (part != 0.5) return false;
  } else if (part < 1.0 / 64 || part > 63.0 / 64) {
    return false;
  }
  offset = static_cast<int>(whole);
  return true;
}

// The four vertices of a strip as a screen-aligned quad that the span stage
// can draw row by row: on the screen, in order (left, top), (right, top),
// (left, bottom), (right, bottom), at one depth, with its texels mapping one
// to one onto its pixels and lying inside the texture (where address modes
// do not apply).
bool ScreenRect(const ClipVertex* v, DeviceSampler sampler, const raster::DeviceTexture& texture,
                const DeviceClip& clip, raster::DeviceRect& r) {
  // The z in p[2] is not tested, as it plays no part in what is drawn without a depth buffer.
  for (int i = 0; i < 4; ++i)
    if (!std::isfinite(v[i].p[0]) || !std::isfinite(v[i].p[1]) || !std::isfinite(v[i].p[3])) return false;
  r.left = v[0].p[0];
  r.top = v[0].p[1];
  r.right = v[1].p[0];
  r.bottom = v[2].p[1];
  // The edges are compared exactly, so a quad that is slanted even slightly goes to the triangle
  // path.
  if (v[1].p[1] != r.top || v[2].p[0] != r.left || v[3].p[0] != r.right || v[3].p[1] != r.bottom) return false;
  if (!(r.left < r.right && r.top < r.bottom)) return false;
  // For transformed vertices p[3] is rhw; equal values mean that the texture runs evenly over the
  // quad.
  if (v[1].p[3] != v[0].p[3] || v[2].p[3] != v[0].p[3] || v[3].p[3] != v[0].p[3]) return false;
  if (sampler == DeviceSampler::None) return true;
  // u follows x alone and v follows y alone.
  if (v[2].at[4] != v[0].at[4] || v[3].at[4] != v[1].at[4] || v[1].at[5] != v[0].at[5] || v[3].at[5] != v[2].at[5])
    return false;
  // The column offset comes from u and the texture width, the row offset from v and the height.
  // Either axis failing refuses the quad.
  const bool linear = sampler == DeviceSampler::Linear;
  if (!OneToOneAxis(r.left, r.right, v[0].at[4], v[1].at[4], texture.width, linear, r.column) ||
      !OneToOneAxis(r.top, r.bottom, v[0].at[5], v[2].at[5], texture.height, linear, r.row))
    return false;
  // The texels under the drawn pixels.
  const int x0 = raster::HeldCeil(r.left, clip.left, clip.right), x1 = raster::HeldCeil(r.right, clip.left, clip.right);
  // Cut to the clip first, so a quad reaching past the texture is still taken when the pixels in
  // question are not drawn. For edges 9.5 and 73.5 the pixels are 10 to 73, and a column offset of
  // -10 gives texels 0 to 63.
  const int y0 = raster::HeldCeil(r.top, clip.top, clip.bottom), y1 = raster::HeldCeil(r.bottom, clip.top, clip.bottom);
  // No pixel is drawn, so no texel is read and the offsets do not matter.
  if (x0 >= x1 || y0 >= y1) return true;
  return x0 + r.column >= 0 && x1 - 1 + r.column < texture.width && y0 + r.row >= 0 && y1 - 1 + r.row < texture.height;
}

// Stage 0 multiplies texture and diffuse, in colour and in alpha.
bool ModulatesTexture(const raster::DeviceStageOps& o) {
  // The two arguments may stand in either order, since a product does not depend on it.
  auto pair = [](uint32_t a1, uint32_t a2) {
    a1 &= 0xF;
    a2 &= 0xF;
    return (a1 == TA_Texture && a2 == TA_Diffuse) || (a1 == TA_Diffuse && a2 == TA_Texture);
  };
  // The default stage states do not pass: their second colour argument is TA_Current and their
  // alpha operation is TOP_SelectArg1.
  return o.colorOp == TOP_Modulate && pair(o.colorArg1, o.colorArg2) && o.alphaOp == TOP_Modulate &&
         pair(o.alphaArg1, o.alphaArg2);
}

// Row-major with row vectors, so a is applied first and then b: Draw multiplies world by view and
// the result by projection.
Matrix4 Multiply(const Matrix4& a, const Matrix4& b) {
  Matrix4 m{};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a[static_cast<size_t>(r * 4 + k)] * b[static_cast<size_t>(k * 4 + c)];
      m[static_cast<size_t>(r * 4 + c)] = s;
    }
  return m;
}

// Multiplies a row vector by the matrix, so elements 12 to 14 move a point whose fourth value is
// 1. The result must not share memory with v, which is read again for every column.
void RowTimes(const float v[4], const Matrix4& m, float out[4]) {
  for (int c = 0; c < 4; ++c)
    out[c] = v[0] * m[static_cast<size_t>(c)] + v[1] * m[static_cast<size_t>(4 + c)] +
             v[2] * m[static_cast<size_t>(8 + c)] + v[3] * m[static_cast<size_t>(12 + c)];
}

// The select operations read one argument only. A texture named in the other one does not count,
// which spares the draw a sampler it has no use for.
bool UsesTexture(uint32_t op, uint32_t arg1, uint32_t arg2) {
  if (op == TOP_Disable) return false;
  if (op == TOP_SelectArg1) return (arg1 & 0xF) == TA_Texture;
  if (op == TOP_SelectArg2) return (arg2 & 0xF) == TA_Texture;
  return (arg1 & 0xF) == TA_Texture || (arg2 & 0xF) == TA_Texture;
}

// Homogeneous clip planes (a, b, c, d) with a x + b y + c z + d w >= 0 inside.
constexpr float kGuard = 32.0f;
// The guard planes let x and y reach 32 times w, far outside the viewport. For a 640 wide viewport
// that is 10240 pixels from its centre, so most triangles crossing an edge stay whole and are cut
// by the pixel clip, while coordinates stay bounded.
constexpr float kPlanes[7][4] = {
    {0, 0, 1, 0},       // near: z >= 0
    {0, 0, -1, 1},      // far: z <= w
    {0, 0, 0, 1},       // w above a small bound (see kMinW)
    {1, 0, 0, kGuard},  // guard band
    {-1, 0, 0, kGuard},
    {0, 1, 0, kGuard},
    {0, -1, 0, kGuard},
};
// Keeps the division by w in project away from zero: 1 / w reaches about 100000 at most. The near
// plane alone would let through a vertex with z and w both 0.
constexpr float kMinW = 1e-5f;

// Plane 2 is the one for w, known by its row in kPlanes, so that table must not be reordered
// without changing this test.
float Distance(const ClipVertex& v, int plane) {
  const float* k = kPlanes[plane];
  const float d = k[0] * v.p[0] + k[1] * v.p[1] + k[2] * v.p[2] + k[3] * v.p[3];
  return plane == 2 ? d - kMinW : d;
}

// Attributes are mixed in the same proportion as the position. This is right only before the
// division by w, which is why clipping comes before project.
ClipVertex Lerp(const ClipVertex& a, const ClipVertex& b, float t) {
  ClipVertex r;
  for (int i = 0; i < 4; ++i) r.p[i] = a.p[i] + (b.p[i] - a.p[i]) * t;
  for (int i = 0; i < raster::kDeviceAttrs; ++i) r.at[i] = a.at[i] + (b.at[i] - a.at[i]) * t;
  return r;
}

// Clips a polygon against every plane; the result replaces the input.
void ClipPolygon(std::vector<ClipVertex>& poly, std::vector<ClipVertex>& scratch) {
  // Each plane works on what the one before left over. Once fewer than three corners remain
  // nothing can be drawn, and the loop ends.
  for (int plane = 0; plane < 7 && poly.size() >= 3; ++plane) {
    scratch.clear();
    for (size_t i = 0; i < poly.size(); ++i) {
      // The corner before p; for i = 0 this is the last one, which closes the polygon.
      const ClipVertex& s = poly[(i + poly.size() - 1) % poly.size()];
      const ClipVertex& p = poly[i];
      const float ds = Distance(s, plane), dp = Distance(p, plane);
      const bool sIn = ds >= 0, pIn = dp >= 0;
      // The signs differ here, so the divisor is not 0. With ds = 3 and dp = -1 the crossing lies
      // at 0.75 of the way from s to p. It is added before p, which keeps the corners in order.
      if (sIn != pIn) scratch.push_back(Lerp(s, p, ds / (ds - dp)));
      if (pIn) scratch.push_back(p);
    }
    poly.swap(scratch);
  }
}

// Shortens the segment in place, plane by plane, and returns false when nothing is left. The ends
// may already be changed by then, so callers pass copies.
bool ClipSegment(ClipVertex& a, ClipVertex& b) {
  for (int plane = 0; plane < 7; ++plane) {
    const float da = Distance(a, plane), db = Distance(b, plane);
    // Written with negations so that a NaN distance counts as outside.
    if (!(da >= 0) && !(db >= 0)) return false;
    if (da >= 0 && db >= 0) continue;
    const float t = da / (da - db);
    if (da < 0)
      a = Lerp(a, b, t);
    else
      b = Lerp(a, b, t);
  }
  return true;
}

// Vertices from the caller can carry infinities or NaN, from which no pixel range can be worked
// out.
bool Finite(const DeviceVertex& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.rhw); }

}  // namespace

// Checks the call, decodes the vertices, turns the device state into a pixel state and picks the
// walks, then projects and draws each primitive. Arguments are checked before the draw is counted.
// A lost device, a missing target or a locked one gives Ok and draws nothing.
Result Device::Draw(uint32_t type, uint32_t primitiveCount, const uint8_t* data, uint32_t stride,
                    uint32_t available) {
  if (config_.strictScenes && !inScene_) return Result::InvalidCall;
  const uint32_t size = VertexSize(fvf_);
  // A stride at least as long as the vertex keeps every read below within its own vertex.
  if (size == 0 || stride < size) return Result::InvalidCall;
  // In 64 bits, because three times 0x60000000 triangles no longer fits 32 bits and would pass the
  // check against available.
  uint64_t needed = 0;
  switch (type) {
    case PT_PointList: needed = primitiveCount; break;
    case PT_LineList: needed = uint64_t{primitiveCount} * 2; break;
    case PT_LineStrip: needed = primitiveCount ? uint64_t{primitiveCount} + 1 : 0; break;
    case PT_TriangleList: needed = uint64_t{primitiveCount} * 3; break;
    // A strip or fan of n triangles takes n + 2 vertices, but none at all for n = 0.
    case PT_TriangleStrip:
    case PT_TriangleFan: needed = primitiveCount ? uint64_t{primitiveCount} + 2 : 0; break;
    default: return Result::InvalidCall;
  }
  if (needed > available) return Result::InvalidCall;
  ++drawCalls_;
  // Relies on lists, strips and fans being the highest primitive types. It counts the triangles
  // asked for, including those later culled or clipped away.
  if (type >= PT_TriangleList) trianglesDrawn_ += static_cast<int>(primitiveCount);
  if (needed == 0 || deviceState_ != DeviceState::Ok || !renderTarget_ || renderTarget_->IsLocked())
    return Result::Ok;

  // Decode.
  const bool transformed = (fvf_ & kFvfPositionMask) == kFvfXyzRhw;
  const uint32_t sets = (fvf_ & kFvfTexCountMask) >> kFvfTexCountShift;
  const uint32_t diffuseAt = transformed ? 16 : 12;
  // The order in memory is position, diffuse, specular, coordinate sets. A transformed vertex with
  // both colours has its coordinates at 16 + 4 + 4 = 24. Specular is only stepped over.
  const uint32_t texAt = diffuseAt + ((fvf_ & kFvfDiffuse) ? 4 : 0) + ((fvf_ & kFvfSpecular) ? 4 : 0);
  // Transformed vertices are already on the screen.
  const Matrix4 wvp = transformed ? Matrix4{} : Multiply(Multiply(world_, view_), projection_);
  // Kept between draws to spare an allocation each time, and one for each thread so that draws on
  // different threads do not share it.
  static thread_local std::vector<ClipVertex> verts;
  verts.resize(static_cast<size_t>(needed));
  bool flat = true;
  uint32_t firstColour = 0;
  for (size_t i = 0; i < verts.size(); ++i) {
    const uint8_t* v = data + i * stride;
    // An untransformed position has three floats, so the fourth keeps its 1 and the matrix
    // translation takes effect.
    float pos[4] = {0, 0, 0, 1};
    std::memcpy(pos, v, transformed ? 16 : 12);
    // Without a diffuse colour a vertex counts as opaque white, which also makes the draw flat.
    uint32_t colour = 0xFFFFFFFFu;
    if (fvf_ & kFvfDiffuse) std::memcpy(&colour, v + diffuseAt, 4);
    if (i == 0) firstColour = colour;
    flat = flat && colour == firstColour;
    float tc[2][2] = {};
    for (uint32_t s = 0; s < sets; ++s) std::memcpy(tc[s], v + texAt + s * 8, 8);
    ClipVertex& out = verts[i];
    if (transformed) {
      std::memcpy(out.p, pos, sizeof pos);
    } else {
      RowTimes(pos, wvp, out.p);
    }
    out.at[0] = static_cast<float>(colour >> 24);
    out.at[1] = static_cast<float>((colour >> 16) & 0xFF);
    out.at[2] = static_cast<float>((colour >> 8) & 0xFF);
    out.at[3] = static_cast<float>(colour & 0xFF);
    for (int s = 0; s < kStageCount; ++s) {
      // A stage may read another stage's coordinate set. A set the vertex does not carry gives 0,
      // 0.
      const uint32_t index = stageStates_[s][TSS_TexCoordIndex] & 0xFFFF;
      float u = 0, w = 0;
      if (index < sets) {
        u = tc[index][0];
        w = tc[index][1];
      }
      if (stageStates_[s][TSS_TextureTransformFlags] != TTFF_Disable) {
        // With 1 in the third and fourth places, both of those matrix rows shift the coordinates:
        // u = 0.25 with element 0 at 1, element 8 at 0.5 and element 12 at 0 becomes 0.75.
        const float in[4] = {u, w, 1.0f, 1.0f};
        float t[4];
        RowTimes(in, textureMatrix_[s], t);
        u = t[0];
        w = t[1];
      }
      out.at[4 + 2 * s] = u;
      out.at[5 + 2 * s] = w;
    }
  }

  // A small draw of vertices already on the screen asks for its target's
  // lines now, so that they arrive while its state is set up.
  if (transformed && type >= PT_TriangleList) {
    // Vertex 0 exists, since draws that need no vertices have already returned.
    float left = verts[0].p[0], right = left, top = verts[0].p[1], bottom = top;
    for (const ClipVertex& v : verts) {
      left = std::min(left, v.p[0]);
      right = std::max(right, v.p[0]);
      top = std::min(top, v.p[1]);
      bottom = std::max(bottom, v.p[1]);
    }
    const Texture& target = *renderTarget_;
    const DeviceClip all{0, 0, target.Width(), target.Height()};
    const int firstRow = raster::HeldCeil(top, 0, target.Height());
    const int endRow = raster::HeldCeil(bottom, 0, target.Height());
    raster::PrefetchSpan(left, right, target.Row(firstRow), target.Pitch(), endRow - firstRow, all,
                         target.GetFormat() == Format::R5G6B5 || target.GetFormat() == Format::X1R5G5B5 ? 2 : 4);
  }

  // Pixel state.
  DevicePixelState st;
  // When all vertices have one colour, the first stands for them all and nothing needs
  // interpolating.
  st.gouraud = !flat;
  st.flat = raster::Unpack(firstColour);
  const uint32_t* s0 = stageStates_[0];
  const uint32_t* s1 = stageStates_[1];
  DeviceSampler sampler = DeviceSampler::None;
  // A disabled stage 0 passes the diffuse colour through, and stage 1 is then not looked at,
  // whatever its own operation says.
  if (s0[TSS_ColorOp] == TOP_Disable) {
    st.stage0 = {TOP_SelectArg1, TA_Diffuse, TA_Diffuse, TOP_SelectArg1, TA_Diffuse, TA_Diffuse};
  } else {
    st.stage0 = {s0[TSS_ColorOp], s0[TSS_ColorArg1], s0[TSS_ColorArg2],
                 s0[TSS_AlphaOp], s0[TSS_AlphaArg1], s0[TSS_AlphaArg2]};
    // A texture is sampled only if an operation reads it and one is bound; otherwise the sampler
    // stays None and the cheaper walks are used.
    const bool reads = UsesTexture(s0[TSS_ColorOp], s0[TSS_ColorArg1], s0[TSS_ColorArg2]) ||
                       UsesTexture(s0[TSS_AlphaOp], s0[TSS_AlphaArg1], s0[TSS_AlphaArg2]);
    if (reads && textures_[0]) {
      const Texture& t = *textures_[0];
      // There is no choice between magnifying and shrinking: if either filter is linear, the whole
      // draw is sampled linearly.
      st.texture0 = {t.Argb(), t.Width(), t.Height(), s0[TSS_AddressU], s0[TSS_AddressV],
                     s0[TSS_MagFilter] == TEXF_Linear || s0[TSS_MinFilter] == TEXF_Linear};
      sampler = st.texture0.linear ? DeviceSampler::Linear : DeviceSampler::Point;
    }
    if (s1[TSS_ColorOp] != TOP_Disable) {
      st.stage1On = true;
      st.stage1 = {s1[TSS_ColorOp], s1[TSS_ColorArg1], s1[TSS_ColorArg2],
                   s1[TSS_AlphaOp], s1[TSS_AlphaArg1], s1[TSS_AlphaArg2]};
      if (textures_[1]) {
        const Texture& t = *textures_[1];
        st.texture1 = {t.Argb(), t.Width(), t.Height(), s1[TSS_AddressU], s1[TSS_AddressV],
                       s1[TSS_MagFilter] == TEXF_Linear || s1[TSS_MinFilter] == TEXF_Linear};
      }
    }
  }
  DeviceBlend blend = DeviceBlend::Off;
  // Common pairs of factors get a walk of their own and the rest go to Generic. One with Zero
  // stays Off, since it just replaces the destination.
  if (renderStates_[RS_AlphaBlendEnable]) {
    st.srcBlend = renderStates_[RS_SrcBlend];
    st.destBlend = renderStates_[RS_DestBlend];
    if (st.srcBlend == BLEND_SrcAlpha && st.destBlend == BLEND_InvSrcAlpha)
      blend = DeviceBlend::SrcAlphaInvSrcAlpha;
    else if (st.srcBlend == BLEND_SrcAlpha && st.destBlend == BLEND_One)
      blend = DeviceBlend::SrcAlphaOne;
    else if (st.srcBlend == BLEND_Zero && st.destBlend == BLEND_SrcColor)
      blend = DeviceBlend::ZeroSrcColor;
    else if (!(st.srcBlend == BLEND_One && st.destBlend == BLEND_Zero))
      blend = DeviceBlend::Generic;
  }
  Texture& target = *renderTarget_;
  DeviceDest dest = DeviceDest::Argb;
  switch (target.GetFormat()) {
    case Format::X8R8G8B8: dest = DeviceDest::Xrgb; break;
    case Format::R5G6B5: dest = DeviceDest::Rgb565; break;
    case Format::X1R5G5B5: dest = DeviceDest::Rgb555; break;
    case Format::A8R8G8B8: break;
    // Reached by a render target in a format that has no destination stage. The draw has been
    // counted by then.
    default: return Result::InvalidCall;
  }
  Fns fns = Pick(sampler, blend, dest);
  // With no texture and a flat colour, stage 0 gives every pixel the same value, so it is worked
  // out once here, before a walk can ask for it.
  if (sampler == DeviceSampler::None) st.constant = raster::Pack(raster::RunStage(st.stage0, st.flat, st.flat, {}));
  const SpanFns span = PickSpan(sampler, blend, dest, st, ModulatesTexture(st.stage0));
  // Only the triangle walk is replaced; lines, and so wireframe edges, keep the general stage.
  if (span.tri) fns.tri = span.tri;
  DeviceClip clip;
  clip.left = static_cast<int>(std::min<uint32_t>(viewport_.x, static_cast<uint32_t>(target.Width())));
  clip.top = static_cast<int>(std::min<uint32_t>(viewport_.y, static_cast<uint32_t>(target.Height())));
  // Summed in 64 bits, as x = 1 with width 0xFFFFFFFF would wrap to 0. A viewport starting beyond
  // the target gives left equal to right, hence an empty clip.
  clip.right = static_cast<int>(
      std::min<uint64_t>(uint64_t{viewport_.x} + viewport_.width, static_cast<uint64_t>(target.Width())));
  clip.bottom = static_cast<int>(
      std::min<uint64_t>(uint64_t{viewport_.y} + viewport_.height, static_cast<uint64_t>(target.Height())));
  uint8_t* bits = target.Row(0);
  const int pitch = target.Pitch();

  const float halfW = static_cast<float>(viewport_.width) * 0.5f;
  const float halfH = static_cast<float>(viewport_.height) * 0.5f;
  // Maps clip space to the viewport, with y turned over because rows count downwards. In a 640 x
  // 480 viewport at 0, 0, a vertex at (0.5, 0.5) with w = 1 lands at x = 1.5 * 320 = 480 and y =
  // 0.5 * 240 = 120. Transformed vertices pass through unchanged.
  auto project = [&](const ClipVertex& c) {
    DeviceVertex d;
    if (transformed) {
      d.x = c.p[0];
      d.y = c.p[1];
      d.z = c.p[2];
      d.rhw = c.p[3];
    } else {
      const float rw = 1.0f / c.p[3];
      d.x = static_cast<float>(viewport_.x) + (1.0f + c.p[0] * rw) * halfW;
      d.y = static_cast<float>(viewport_.y) + (1.0f - c.p[1] * rw) * halfH;
      d.z = viewport_.minZ + c.p[2] * rw * (viewport_.maxZ - viewport_.minZ);
      // Keeps 1 / w for the walk, which needs it for perspective-correct attributes.
      d.rhw = rw;
    }
    std::memcpy(d.at, c.at, sizeof d.at);
    return d;
  };

  const uint32_t cull = renderStates_[RS_CullMode];
  const bool wire = renderStates_[RS_FillMode] == FILL_Wireframe;
  auto drawLine = [&](const DeviceVertex& a, const DeviceVertex& b) {
    if (Finite(a) && Finite(b)) fns.line(a, b, bits, pitch, clip, &st);
  };
  auto drawScreenTriangle = [&](const DeviceVertex& a, const DeviceVertex& b, const DeviceVertex& c) {
    if (!Finite(a) || !Finite(b) || !Finite(c)) return;
    // Twice the signed area. As y points down, a positive value is clockwise on the screen: (0,0),
    // (10,0), (0,10) gives 100. A triangle without area gives 0 and passes both cull modes.
    const float cross = (b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y);
    if ((cull == CULL_CCW && cross < 0) || (cull == CULL_CW && cross > 0)) return;
    if (wire) {
      drawLine(a, b);
      drawLine(b, c);
      drawLine(c, a);
      return;
    }
    // With equal rhw, attributes run evenly over the screen and the perspective division can be
    // left out.
    const bool perspective = !(a.rhw == b.rhw && b.rhw == c.rhw);
    fns.tri(a, b, c, bits, pitch, clip, perspective, &st);
  };
  // A blit's or a fill's quad is drawn row by row where that draws what its
  // two triangles would.
  raster::DeviceRect rect;
  // ScreenRect reads p as screen coordinates, hence the test for transformed first. If the
  // rectangle walk returns false, the strip is drawn as two triangles further down.
  if (span.rect && transformed && type == PT_TriangleStrip && primitiveCount == 2 && !wire &&
      ScreenRect(verts.data(), sampler, st.texture0, clip, rect)) {
    // Both triangles turn the same way: clockwise on the screen.
    if (cull == CULL_CW || span.rect(rect, bits, pitch, clip, &st)) {
      target.Touched();
      return Result::Ok;
    }
  }
  static thread_local std::vector<ClipVertex> poly, scratch;
  auto drawTriangle = [&](const ClipVertex& a, const ClipVertex& b, const ClipVertex& c) {
    // The clip planes expect clip-space w, but here p[3] is rhw, so these triangles are limited by
    // the pixel clip alone.
    if (transformed) {
      drawScreenTriangle(project(a), project(b), project(c));
      return;
    }
    poly.assign({a, b, c});
    ClipPolygon(poly, scratch);
    if (poly.size() < 3) return;
    const DeviceVertex first = project(poly[0]);
    // The clipped polygon is convex, so a fan from its first corner covers it: five corners give
    // three triangles, each turning the same way as the original, so culling still works.
    for (size_t i = 2; i < poly.size(); ++i) drawScreenTriangle(first, project(poly[i - 1]), project(poly[i]));
  };
  // Takes its ends by value because ClipSegment changes them, while a strip uses the same vertex
  // again for its next segment.
  auto drawSegment = [&](ClipVertex a, ClipVertex b) {
    if (!transformed && !ClipSegment(a, b)) return;
    drawLine(project(a), project(b));
  };

  switch (type) {
    case PT_PointList:
      for (const ClipVertex& v : verts) {
        // A point is a line one pixel long; as lines leave out their last pixel, a single pixel is
        // drawn.
        DeviceVertex d = project(v), e = d;
        e.x += 1.0f;
        drawLine(d, e);
      }
      break;
    case PT_LineList:
      for (uint32_t i = 0; i < primitiveCount; ++i) drawSegment(verts[2 * i], verts[2 * i + 1]);
      break;
    case PT_LineStrip:
      // The pixel that one segment leaves out is the first of the next, so joints are not blended
      // twice.
      for (uint32_t i = 0; i < primitiveCount; ++i) drawSegment(verts[i], verts[i + 1]);
      break;
    case PT_TriangleList:
      for (uint32_t i = 0; i < primitiveCount; ++i) drawTriangle(verts[3 * i], verts[3 * i + 1], verts[3 * i + 2]);
      break;
    case PT_TriangleStrip:
      for (uint32_t i = 0; i < primitiveCount; ++i) {
        // Every other triangle of a strip turns the opposite way. Swapping its first two vertices,
        // so that the second is 2, 1, 3, gives all the same direction for culling.
        if (i % 2 == 0)
          drawTriangle(verts[i], verts[i + 1], verts[i + 2]);
        else
          drawTriangle(verts[i + 1], verts[i], verts[i + 2]);
      }
      break;
    case PT_TriangleFan:
      // Vertex 0 is shared by every triangle, and each next one reuses the last edge: 0, 1, 2 and
      // then 0, 2, 3.
      for (uint32_t i = 0; i < primitiveCount; ++i) drawTriangle(verts[0], verts[i + 1], verts[i + 2]);
      break;
    default: break;
  }
  // The walks wrote through the raw row pointer, so the texture is told of the change once, after
  // the last primitive.
  target.Touched();
  return Result::Ok;
}

}  // namespace Kivo::device3d
