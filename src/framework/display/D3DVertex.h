// The two vertex records the Direct3D road hands to the 3D device, a vertex
// list that keeps 100 records in place, and the clip of such a list against
// one axis-aligned plane.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>

namespace Kivo {

// Transformed vertex, layout 0x2C4: screen position, 1/w, diffuse,
// specular, two texture-coordinate pairs (the second for the mask image).
struct _D3DTLVERTEX {
  float x = 0;
  float y = 0;
  float z = 0;
  float rhw = 1;
  uint32_t diffuse = 0;
  uint32_t specular = 0;
  float tu = 0;
  float tv = 0;
  float tu2 = 0;
  float tv2 = 0;
};
static_assert(sizeof(_D3DTLVERTEX) == 40);

// Untransformed vertex, layout 0x2C2.
struct UntransformedVertex {
  float x = 0;
  float y = 0;
  float z = 0;
  uint32_t diffuse = 0;
  uint32_t specular = 0;
  float tu = 0;
  float tv = 0;
  float tu2 = 0;
  float tv2 = 0;
};
static_assert(sizeof(UntransformedVertex) == 36);

inline constexpr uint32_t kFvfTLVertex = 0x2C4;
inline constexpr uint32_t kFvfUntransformedVertex = 0x2C2;

// A list of vertices with room for 100 in place, growing by doubling.
template <class V> class VertexList {
 public:
  VertexList() = default;
  VertexList(const VertexList& other) { *this = other; }
  VertexList& operator=(const VertexList& other) {
    if (this == &other) return *this;
    Reserve(other.count_);
    std::memcpy(static_cast<void*>(data_), other.data_, sizeof(V) * static_cast<size_t>(other.count_));
    count_ = other.count_;
    return *this;
  }
  ~VertexList() = default;

  void Reserve(int capacity) {
    if (capacity <= capacity_) return;
    auto grown = std::make_unique<V[]>(static_cast<size_t>(capacity));
    std::memcpy(static_cast<void*>(grown.get()), data_, sizeof(V) * static_cast<size_t>(count_));
    heap_ = std::move(grown);
    data_ = heap_.get();
    capacity_ = capacity;
  }
  void Append(const V& v) {
    if (count_ == capacity_) Reserve(capacity_ * 2);
    data_[count_++] = v;
  }
  void Clear() { count_ = 0; }
  int Count() const { return count_; }
  int Capacity() const { return capacity_; }
  bool IsGrown() const { return heap_ != nullptr; }
  V* Data() { return data_; }
  const V* Data() const { return data_; }
  V& operator[](int i) { return data_[i]; }
  const V& operator[](int i) const { return data_[i]; }

 private:
  V inner_[100];
  V* data_ = inner_;
  int count_ = 0;
  int capacity_ = 100;
  std::unique_ptr<V[]> heap_;
};

namespace d3dclip {

inline float Axis(const _D3DTLVERTEX& v, int axis) {
  switch (axis) {
    case 0: return v.x;
    case 1: return v.y;
    case 2: return v.z;
    case 3: return v.tu;
    default: return v.tv;
  }
}
inline float Axis(const UntransformedVertex& v, int axis) {
  switch (axis) {
    case 0: return v.x;
    case 1: return v.y;
    case 2: return v.z;
    case 3: return v.tu;
    default: return v.tv;
  }
}

inline uint32_t LerpColour(uint32_t s, uint32_t p, float t) {
  if (s == p) return s;
  uint32_t out = 0;
  for (int shift = 24; shift >= 0; shift -= 8) {
    const float a = static_cast<float>((s >> shift) & 0xFF);
    const float b = static_cast<float>((p >> shift) & 0xFF);
    const float v = a + t * (b - a);
    const uint32_t c = v > 0.0f ? (v < 255.0f ? static_cast<uint32_t>(v) : 255u) : 0u;
    out |= c << shift;
  }
  return out;
}

inline _D3DTLVERTEX Intersect(const _D3DTLVERTEX& s, const _D3DTLVERTEX& p, float t) {
  _D3DTLVERTEX i = s;  // specular and the second pair from the edge's start
  i.x = s.x + (p.x - s.x) * t;
  i.y = s.y + (p.y - s.y) * t;
  i.z = s.z + (p.z - s.z) * t;
  i.rhw = s.rhw + (p.rhw - s.rhw) * t;
  i.tu = s.tu + (p.tu - s.tu) * t;
  i.tv = s.tv + (p.tv - s.tv) * t;
  i.diffuse = LerpColour(s.diffuse, p.diffuse, t);
  return i;
}
inline UntransformedVertex Intersect(const UntransformedVertex& s, const UntransformedVertex& p, float t) {
  UntransformedVertex i = s;
  i.x = s.x + (p.x - s.x) * t;
  i.y = s.y + (p.y - s.y) * t;
  i.z = s.z + (p.z - s.z) * t;
  i.tu = s.tu + (p.tu - s.tu) * t;
  i.tv = s.tv + (p.tv - s.tv) * t;
  i.diffuse = LerpColour(s.diffuse, p.diffuse, t);
  return i;
}

}  // namespace d3dclip

// Appends to out the polygon in clipped against one plane of an axis (0 x,
// 1 y, 2 z, 3 tu, 4 tv). upper false keeps value >= plane, upper true keeps
// value < plane (a vertex on an upper plane is outside).
template <class V>
void ClipPolygonToPlane(int axis, float plane, bool upper, const VertexList<V>& in, VertexList<V>& out) {
  const int n = in.Count();
  if (n < 2) return;
  auto inside = [&](const V& v) {
    const float a = d3dclip::Axis(v, axis);
    return upper ? a < plane : a >= plane;
  };
  for (int i = 0; i < n; ++i) {
    const V& s = in[(i + n - 1) % n];
    const V& p = in[i];
    const bool sIn = inside(s), pIn = inside(p);
    if (sIn != pIn) {
      const float sa = d3dclip::Axis(s, axis), pa = d3dclip::Axis(p, axis);
      out.Append(d3dclip::Intersect(s, p, (plane - sa) / (pa - sa)));
    }
    if (pIn) out.Append(p);
  }
}

// Clips the list to a rectangle's four sides in the order x >= left, y >=
// top, x < right, y < bottom (or to the unit square on tu and tv).
template <class V>
void ClipPolygonToBox(VertexList<V>& list, int axisX, int axisY, float left, float top, float right, float bottom) {
  VertexList<V> work;
  const struct {
    int axis;
    float plane;
    bool upper;
  } planes[4] = {{axisX, left, false}, {axisY, top, false}, {axisX, right, true}, {axisY, bottom, true}};
  for (const auto& p : planes) {
    work.Clear();
    ClipPolygonToPlane(p.axis, p.plane, p.upper, list, work);
    list = work;
  }
}

// Clips the list in place to the unit square of its stage-0 texture
// coordinates: tu >= 0, tv >= 0, tu < 1, tv < 1. Every field follows, so the
// position ends on the piece's edges.
template <class V>
void ClipToPieceSquare(VertexList<V>& list) {
  ClipPolygonToBox(list, 3, 4, 0.0f, 0.0f, 1.0f, 1.0f);
}

}  // namespace Kivo
