#include "framework/display/RecordedScreenImage.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#include "framework/display/DDInterface.h"
#include "framework/graphics/Matrix3.h"
#include "framework/raster/TriangleRasteriser.h"
#include "platform/display/Surface.h"

namespace Kivo {

enum class RecordedScreenImage::Op : uint8_t {
  FillRect,
  ClearRect,
  DrawLine,
  DrawLineAA,
  FillCoverage,
  Blt,
  BltMirror,
  BltF,
  BltRotated,
  StretchBlt,
  StretchBltMirror,
  BltMatrix,
  Triangles,
  TrianglesUT,
};

namespace {

RecordedScreenImage* gRecording = nullptr;

// A changed area wider than this share of the screen is drawn whole: the
// clipped drawing would cost as much.
constexpr long long kWholeShareNumerator = 1;
constexpr long long kWholeShareDenominator = 2;
// The least alpha of the colour a filtered opaque texture is drawn with
// that keeps its inside samples (alpha 251 and more) at the alpha the
// fillers store without blending (240): 251 * 245 / 256 is 240.
constexpr uint32_t kOpaqueFilteredTint = 245;
// At most this many separate rectangles; past it, the pairs whose bounds
// add least are joined.
constexpr std::size_t kMaxRectangles = 32;

uint64_t Mix(uint64_t h, uint64_t v) {
  h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
  return h;
}

// A picture's own kinds, kept by its serial: a frame asks for the same
// pictures op after op, and a serial is never given twice, so an entry
// whose picture and serial match is the living picture it was made for.
struct Kinds {
  const Image* image = nullptr;
  uint64_t serial = 0;
  MemoryImage* memory = nullptr;
  DDImage* surfaceImage = nullptr;
};

const Kinds& KindsOf(Image* image) {
  thread_local Kinds kept[256];
  Kinds& k = kept[(image->serial * 0x9E3779B97F4A7C15ull) >> 56];
  if (k.image != image || k.serial != image->serial)
    k = Kinds{image, image->serial, dynamic_cast<MemoryImage*>(image), dynamic_cast<DDImage*>(image)};
  return k;
}

MemoryImage* MemoryOf(Image* image) { return image != nullptr ? KindsOf(image).memory : nullptr; }

// The picture's identity and content version, its parents' included.
uint64_t ContentKey(Image* image) {
  static uint64_t unknown = 0;
  uint64_t h = 0xCBF29CE484222325ull;
  for (Image* i = image; i != nullptr; i = i->parent) {
    h = Mix(h, i->serial);
    const Kinds& kinds = KindsOf(i);
    MemoryImage* m = kinds.memory;
    if (m == nullptr) return Mix(h, ++unknown);  // nothing tells its changes: never the same
    h = Mix(h, static_cast<uint64_t>(m->bitsChangedCount));
    h = Mix(h, (m->hasTrans ? 1u : 0u) | (m->hasAlpha ? 2u : 0u));
    if (DDImage* d = kinds.surfaceImage; d != nullptr && d->surface) {
      h = Mix(h, reinterpret_cast<uintptr_t>(d->surface.get()));
      h = Mix(h, d->surface->WriteCount());
    }
  }
  return h;
}

bool Empty(const Rect& r) { return r.width <= 0 || r.height <= 0; }

bool Overlap(const Rect& a, const Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

Rect Bounding(const Rect& a, const Rect& b) {
  const int left = std::min(a.x, b.x), top = std::min(a.y, b.y);
  const int right = std::max(a.x + a.width, b.x + b.width);
  const int bottom = std::max(a.y + a.height, b.y + b.height);
  return Rect(left, top, right - left, bottom - top);
}

int FloorToInt(double v) {
  if (!(v > -1e9)) return -1000000000;
  if (!(v < 1e9)) return 1000000000;
  return static_cast<int>(std::floor(v));
}

// The box around points, widened by a margin for filtering and rounding.
Rect BoxOf(double minX, double minY, double maxX, double maxY, int margin) {
  const int left = FloorToInt(minX) - margin, top = FloorToInt(minY) - margin;
  const int right = FloorToInt(maxX) + 1 + margin, bottom = FloorToInt(maxY) + 1 + margin;
  return Rect(left, top, std::max(0, right - left), std::max(0, bottom - top));
}

Rect VerticesBox(const TriVertex* v, int count, float tx, float ty) {
  if (count <= 0) return Rect();
  double minX = v[0].x, maxX = v[0].x, minY = v[0].y, maxY = v[0].y;
  for (int i = 1; i < count; ++i) {
    minX = std::min(minX, static_cast<double>(v[i].x));
    maxX = std::max(maxX, static_cast<double>(v[i].x));
    minY = std::min(minY, static_cast<double>(v[i].y));
    maxY = std::max(maxY, static_cast<double>(v[i].y));
  }
  return BoxOf(minX + tx, minY + ty, maxX + tx, maxY + ty, 2);
}

// Reads the arguments back in the order they were put.
class ArgReader {
 public:
  explicit ArgReader(const uint8_t* at) : start_(at), at_(at) {}
  template <typename T>
  T Get() {
    T value;
    std::memcpy(&value, at_, sizeof(T));
    at_ += sizeof(T);
    return value;
  }
  // The elements of an array whose count was just read.
  template <typename T>
  const T* Array(int count) {
    at_ = start_ + ((static_cast<std::size_t>(at_ - start_) + 7) & ~std::size_t{7});
    const auto* p = reinterpret_cast<const T*>(at_);
    at_ += sizeof(T) * static_cast<std::size_t>(std::max(count, 0));
    return p;
  }

 private:
  const uint8_t* start_;
  const uint8_t* at_;
};

// Arrays are put as a count and their elements.
template <typename T>
struct ArrayArg {
  const T* data;
  int count;
};

}  // namespace

RecordedScreenImage* RecordingScreen() { return gRecording; }


namespace {

std::size_t SlotOf(uint64_t serial, std::size_t mask) {
  return static_cast<std::size_t>((serial * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}

}  // namespace

void RecordedScreenImage::Serials::Insert(uint64_t serial) {
  if ((count_ + 1) * 2 > slots_.size()) {
    // Half full at most: grown to twice the size, the serials put anew.
    std::vector<uint64_t> old(std::max<std::size_t>(64, slots_.size() * 2), 0);
    old.swap(slots_);
    count_ = 0;
    for (const uint64_t kept : old)
      if (kept != 0) Insert(kept);
  }
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = SlotOf(serial, mask);; at = (at + 1) & mask) {
    if (slots_[at] == serial) return;
    if (slots_[at] == 0) {
      slots_[at] = serial;
      ++count_;
      return;
    }
  }
}

bool RecordedScreenImage::Serials::Contains(uint64_t serial) const {
  if (count_ == 0) return false;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = SlotOf(serial, mask);; at = (at + 1) & mask) {
    if (slots_[at] == serial) return true;
    if (slots_[at] == 0) return false;
  }
}

void RecordedScreenImage::Serials::Clear() {
  if (count_ == 0) return;
  std::fill(slots_.begin(), slots_.end(), 0);
  count_ = 0;
}

RecordedScreenImage::RecordedScreenImage(DDInterface* owner) : DDImage(owner) {}

RecordedScreenImage::~RecordedScreenImage() {
  if (gRecording == this) gRecording = nullptr;
}

uint64_t RecordedScreenImage::BackBufferWrites() const { return surface ? surface->WriteCount() : 0; }

bool RecordedScreenImage::BackBufferUntouched() const {
  return previousValid_ && BackBufferWrites() == writesAfterFrame_;
}

void RecordedScreenImage::AcceptBackBufferWrites() {
  if (!previousValid_) return;
  if (accountedWrites_ == writesAfterFrame_) accountedWrites_ = BackBufferWrites();
  writesAfterFrame_ = BackBufferWrites();
}

void RecordedScreenImage::NoteWrittenOutside(uint64_t writesBefore, const Rect& bounds) {
  // Only a run of writes each of whose areas is known tells where the
  // back buffer differs from the last frame.
  if (writesBefore != accountedWrites_) return;
  if (writtenOutside_.size() >= 64) {
    // Past a few dozen, not known.
    writtenOutside_.clear();
    accountedWrites_ = ~uint64_t{0};
    return;
  }
  accountedWrites_ = BackBufferWrites();
  const Rect r = bounds.Intersection(Rect(0, 0, width, height));
  if (!Empty(r)) writtenOutside_.push_back(r);
}

void RecordedScreenImage::AddDrawn(const Rect& rect) {
  const Rect r = rect.Intersection(Rect(0, 0, width, height));
  if (Empty(r) || drawnAll_) return;
  // Past a few dozen, their bounds.
  if (drawn_.size() >= 64) {
    Rect all = r;
    for (const Rect& d : drawn_) all = Bounding(all, d);
    drawn_.assign(1, all);
    return;
  }
  drawn_.push_back(r);
}

bool RecordedScreenImage::TakeDrawnRects(std::vector<Rect>& rects) {
  rects.clear();
  const bool known = !drawnAll_ && BackBufferUntouched();
  // What was written outside the frames is shown now: the next frame
  // that draws over it draws what the window does not show.
  if (!BackBufferUntouched()) outsideShown_ = true;
  if (known) rects.swap(drawn_);
  drawn_.clear();
  drawnAll_ = false;
  return known;
}

void RecordedScreenImage::BeginFrame() {
  current_.Clear();
  sources_.Clear();
  report_ = FrameReport{};
  // A screen that holds its pixels as bits besides the surface, or none,
  // is drawn at once.
  recording_ = enabled_ && surface && bits == nullptr && !IsScreenIn3D() && lockCount == 0;
  if (recording_) gRecording = this;
}

void RecordedScreenImage::PutBytes(const void* data, std::size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  current_.args.insert(current_.args.end(), p, p + size);
}

template <typename... T>
void RecordedScreenImage::Record(Op op, Image* src, const Rect& bounds, bool clippable, const T&... values) {
  Recorded r;
  r.op = op;
  r.clippable = clippable;
  r.src = src;
  // Each operation's arguments, and each array in them, start on an
  // 8-byte boundary, so that they are read in place.
  current_.args.resize((current_.args.size() + 7) & ~std::size_t{7}, 0);
  r.argsAt = static_cast<uint32_t>(current_.args.size());
  auto put = [this](const auto& value) {
    using V = std::decay_t<decltype(value)>;
    if constexpr (requires { value.data; value.count; }) {
      const int count = std::max(value.count, 0);
      PutBytes(&count, sizeof count);
      current_.args.resize((current_.args.size() + 7) & ~std::size_t{7}, 0);
      PutBytes(value.data, sizeof(*value.data) * static_cast<std::size_t>(count));
    } else {
      static_assert(std::is_trivially_copyable_v<V>);
      PutBytes(&value, sizeof value);
    }
  };
  (put(values), ...);
  r.argsSize = static_cast<uint32_t>(current_.args.size()) - r.argsAt;
  if (src != nullptr) {
    r.srcKey = ContentKey(src);
    for (Image* i = src; i != nullptr; i = i->parent) sources_.Insert(i->serial);
    // What a blit marks on its source is marked now.
    Rect unused;
    ResolveSource(src, unused);
  }
  r.bounds = bounds.Intersection(Rect(0, 0, width, height));
  current_.ops.push_back(r);
}

void RecordedScreenImage::BeforeDrawInto(const Image* image) {
  if (!recording_ || image == this) return;
  for (const Image* i = image; i != nullptr; i = i->parent)
    if (sources_.Contains(i->serial)) {
      Flush();
      return;
    }
}

void RecordedScreenImage::Flush() {
  if (!recording_) return;
  recording_ = false;
  if (gRecording == this) gRecording = nullptr;
  previousValid_ = false;
  for (const Recorded& op : current_.ops) DrawOp(current_, op, nullptr);
  AddDrawnAll();
  report_.whole = true;
  report_.operations = static_cast<int>(current_.ops.size());
  current_.Clear();
  sources_.Clear();
}

bool RecordedScreenImage::SameOp(const Recorded& a, const Frame& fa, const Recorded& b, const Frame& fb) const {
  return a.op == b.op && a.src == b.src && a.srcKey == b.srcKey && a.argsSize == b.argsSize &&
         std::memcmp(fa.args.data() + a.argsAt, fb.args.data() + b.argsAt, a.argsSize) == 0;
}

bool RecordedScreenImage::SourcesUnchanged(const Frame& frame) const {
  for (const Recorded& op : frame.ops)
    if (op.src != nullptr && ContentKey(op.src) != op.srcKey) return false;
  return true;
}

namespace {

// The arguments of a written-down triangle list.
struct TrianglesArgs {
  int vertexCount = 0;
  const TriVertex* vertices = nullptr;
  int triangles = 0;
  Rect clip;
  Color color;
  int mode = 0;
  float tx = 0, ty = 0;
  bool linear = false;
};

TrianglesArgs ReadTriangles(const uint8_t* at) {
  ArgReader in(at);
  TrianglesArgs t;
  t.vertexCount = in.Get<int>();
  t.vertices = in.Array<TriVertex>(t.vertexCount);
  t.triangles = in.Get<int>();
  t.clip = in.Get<Rect>();
  t.color = in.Get<Color>();
  t.mode = in.Get<int>();
  t.tx = in.Get<float>();
  t.ty = in.Get<float>();
  t.linear = in.Get<bool>();
  return t;
}

// The walk of one texture coordinate along a span, in whole texels: one
// that stays on one texel (kind 1) or moves one texel a pixel (kind 2) is
// told by its first texel alone; any other (kind 3) by its exact values,
// or when point-sampled by the texels it takes (kind 4, TexelsOf).
struct Walk {
  int kind = 3;
  int64_t from = 0;
  uint32_t first = 0;
  int32_t step = 0;
};

Walk WalkOf(uint32_t first, int32_t step, int64_t count, bool exact) {
  Walk w{3, 0, first, step};
  if (exact || count <= 0) return w;
  const int64_t last = int64_t{first} + int64_t{step} * (count - 1);
  if (last < 0 || last > int64_t{0xFFFFFFFF}) return w;
  const int64_t from = first >> 16, to = last >> 16;
  if (from == to) return Walk{1, from, 0, 0};
  // Each step moves it by at least 0 and at most 2 texels, so count - 1
  // texels over count - 1 steps is one texel each.
  if (step > 0 && step < 0x20000 && to - from == count - 1) return Walk{2, from, 0, 0};
  return w;
}

// Each row's runs of pixels from the spans of a walk, handed over in any
// order: spans that meet or overlap make one run. A clipped triangle is
// walked as a fan, so a row's spans need not come left to right, nor each
// beside the run so far; those that do not touch it are kept aside and
// the row is joined whole once the walk is over.
class RowRuns {
 public:
  RowRuns(int top, int rows) : top_(top), first_(static_cast<std::size_t>(std::max(rows, 0)), {0, 0}) {}

  void Add(int64_t y, int64_t x0, int64_t x1) {
    if (y < top_ || y >= top_ + static_cast<int64_t>(first_.size()) || x1 <= x0) return;
    std::pair<int, int>& r = first_[static_cast<std::size_t>(y - top_)];
    const int from = static_cast<int>(x0), to = static_cast<int>(x1);
    if (r.first >= r.second)
      r = {from, to};
    else if (from <= r.second && to >= r.first)
      r = {std::min(r.first, from), std::max(r.second, to)};
    else
      aside_.push_back({static_cast<int>(y - top_), from, to});
  }

  // Joins what was kept aside; from then on each row holds its longest
  // run, and Several tells the rows of more than one.
  void Finish() {
    several_.assign(first_.size(), false);
    if (aside_.empty()) return;
    std::sort(aside_.begin(), aside_.end());
    for (std::size_t i = 0; i < aside_.size();) {
      const int row = aside_[i].row;
      std::pair<int, int>& longest = first_[static_cast<std::size_t>(row)];
      // The row's runs left to right: the first run and those set aside
      // merged in order of their left ends.
      std::pair<int, int> run{0, 0};
      bool open = false;
      int runs = 0;
      std::pair<int, int> best{0, 0};
      auto close = [&]() {
        if (!open) return;
        ++runs;
        if (run.second - run.first > best.second - best.first) best = run;
      };
      auto take = [&](int from, int to) {
        if (open && from <= run.second) {
          run.second = std::max(run.second, to);
          return;
        }
        close();
        run = {from, to};
        open = true;
      };
      bool firstTaken = false;
      for (; i < aside_.size() && aside_[i].row == row; ++i) {
        if (!firstTaken && longest.first <= aside_[i].from) {
          take(longest.first, longest.second);
          firstTaken = true;
        }
        take(aside_[i].from, aside_[i].to);
      }
      if (!firstTaken) take(longest.first, longest.second);
      close();
      longest = best;
      several_[static_cast<std::size_t>(row)] = runs > 1;
    }
    aside_.clear();
  }

  const std::vector<std::pair<int, int>>& Longest() const { return first_; }
  bool Several(std::size_t row) const { return several_[row]; }

 private:
  struct Aside {
    int row, from, to;
    bool operator<(const Aside& o) const { return row != o.row ? row < o.row : from < o.from; }
  };
  int top_;
  std::vector<std::pair<int, int>> first_;
  std::vector<Aside> aside_;
  std::vector<bool> several_;
};

// The longest run of rows filled as one run each (first <= x < second;
// none when second <= first), and the columns all of them fill.
Rect RunsBox(const std::vector<std::pair<int, int>>& rows) {
  Rect best;
  int top = -1, left = 0, right = 0;
  auto close = [&](int bottom) {
    if (top >= 0 && right > left && bottom > top &&
        static_cast<long long>(right - left) * (bottom - top) > static_cast<long long>(best.width) * best.height)
      best = Rect(left, top, right - left, bottom - top);
    top = -1;
  };
  const int count = static_cast<int>(rows.size());
  for (int y = 0; y < count; ++y) {
    const std::pair<int, int>& r = rows[static_cast<std::size_t>(y)];
    if (r.first >= r.second) {
      close(y);
      continue;
    }
    if (top >= 0 && std::min(right, r.second) > std::max(left, r.first)) {
      left = std::max(left, r.first);
      right = std::min(right, r.second);
      continue;
    }
    close(y);
    top = y;
    left = r.first;
    right = r.second;
  }
  close(count);
  return best;
}

// A box of texels whose alpha is all 255: the rows' runs of such texels
// through the middle column, as RunsBox takes them.
Rect OpaqueTexelBox(const TextureInfo& texture) {
  if (texture.bits == nullptr || texture.width == 0 || texture.height == 0) return Rect();
  const uint32_t w = texture.width, middle = w / 2;
  std::vector<std::pair<int, int>> rows(texture.height, {0, 0});
  for (uint32_t y = 0; y < texture.height; ++y) {
    const uint32_t* row = texture.bits + static_cast<std::size_t>(y) * w;
    if ((row[middle] >> 24) != 0xFF) continue;
    uint32_t left = middle, right = middle + 1;
    while (left > 0 && (row[left - 1] >> 24) == 0xFF) --left;
    while (right < w && (row[right] >> 24) == 0xFF) ++right;
    rows[y] = {static_cast<int>(left), static_cast<int>(right)};
  }
  return RunsBox(rows);
}

// The same through the middle row: the columns' runs of opaque texels, the
// longest run of columns each filled so and the rows all of them fill.
Rect OpaqueTexelBoxAcross(const TextureInfo& texture) {
  if (texture.bits == nullptr || texture.width == 0 || texture.height == 0) return Rect();
  const std::size_t w = texture.width;
  const uint32_t h = texture.height, middle = h / 2;
  auto opaque = [&](uint32_t x, uint32_t y) { return (texture.bits[y * w + x] >> 24) == 0xFF; };
  std::vector<std::pair<int, int>> columns(w, {0, 0});
  for (uint32_t x = 0; x < texture.width; ++x) {
    if (!opaque(x, middle)) continue;
    uint32_t top = middle, bottom = middle + 1;
    while (top > 0 && opaque(x, top - 1)) --top;
    while (bottom < h && opaque(x, bottom)) ++bottom;
    columns[x] = {static_cast<int>(top), static_cast<int>(bottom)};
  }
  const Rect across = RunsBox(columns);
  return Rect(across.y, across.x, across.height, across.width);
}

// The largest boxes of a picture's pixels for which opaque(index) holds,
// each the largest among the pixels the boxes before it leave, while they
// hold more than a few rows of pixels: a frame's four sides, a panel's
// inside.
constexpr long long kLeastBox = 128;

template <typename Opaque>
RecordedScreenImage::Boxes LargestBoxes(int width, int height, Opaque opaque) {
  const std::size_t w = static_cast<std::size_t>(width);
  std::vector<uint8_t> usable(w * static_cast<std::size_t>(height));
  for (std::size_t i = 0; i < usable.size(); ++i) usable[i] = opaque(i) ? 1 : 0;
  RecordedScreenImage::Boxes boxes;
  std::vector<int> heights(w + 1), stack;
  stack.reserve(w + 1);
  while (boxes.count < RecordedScreenImage::Boxes::kMost) {
    // Row by row, the largest box ending on the row: the columns' heights
    // of usable pixels, and the widest run over each height.
    Rect best;
    long long bestArea = 0;
    std::fill(heights.begin(), heights.end(), 0);
    for (int y = 0; y < height; ++y) {
      const uint8_t* row = usable.data() + static_cast<std::size_t>(y) * w;
      for (std::size_t x = 0; x < w; ++x) heights[x] = row[x] != 0 ? heights[x] + 1 : 0;
      stack.clear();
      for (std::size_t x = 0; x <= w; ++x) {
        const int h = heights[x];  // the last column's is 0
        while (!stack.empty() && heights[static_cast<std::size_t>(stack.back())] >= h) {
          const int top = heights[static_cast<std::size_t>(stack.back())];
          stack.pop_back();
          const int left = stack.empty() ? 0 : stack.back() + 1;
          const long long area = static_cast<long long>(top) * (static_cast<int>(x) - left);
          if (area > bestArea) {
            bestArea = area;
            best = Rect(left, y - top + 1, static_cast<int>(x) - left, top);
          }
        }
        stack.push_back(static_cast<int>(x));
      }
    }
    if (bestArea < kLeastBox) break;
    boxes.box[boxes.count++] = best;
    for (int y = best.y; y < best.y + best.height; ++y)
      std::fill_n(usable.data() + static_cast<std::size_t>(y) * w + static_cast<std::size_t>(best.x),
                  static_cast<std::size_t>(best.width), uint8_t{0});
  }
  return boxes;
}

// The pixels n (lo <= n < hi) of count along which first + n step lies
// in 0 .. limit.
void RunWithin(int64_t first, int64_t step, int64_t count, int64_t limit, int64_t& lo, int64_t& hi) {
  lo = 0;
  hi = count;
  if (step == 0) {
    if (first < 0 || first > limit) hi = 0;
    return;
  }
  const int64_t s = step > 0 ? step : -step;
  if (step > 0) {
    if (first > limit) hi = 0;
    if (first < 0) lo = (-first + s - 1) / s;
    hi = std::min(hi, first > limit ? 0 : (limit - first) / s + 1);
  } else {
    if (first < 0) hi = 0;
    if (first > limit) lo = (first - limit + s - 1) / s;
    hi = std::min(hi, first < 0 ? 0 : first / s + 1);
  }
}

// The pixels lo <= n < hi of a filtered span whose four texels all lie
// in the box of opaque texels: the sample points, half a texel up and
// left, at the box's columns but its last and at its rows but its last.
// Such a sample's alpha is at least 251 of 255.
void FilteredOpaqueRun(const RasterSpan& span, const Rect& texels, int64_t& lo, int64_t& hi) {
  lo = hi = 0;
  if (texels.width < 2 || texels.height < 2 || span.count <= 0) return;
  int64_t from[2] = {0, 0}, to[2] = {0, 0};
  for (int k = 0; k < 2; ++k) {
    const int64_t first = static_cast<int32_t>(span.values[4 + k] - 0x8000u);
    const int64_t step = span.steps[4 + k];
    const int64_t last = first + step * (span.count - 1);
    // A walk that wraps the 32-bit coordinate is left out.
    if (last < std::numeric_limits<int32_t>::min() || last > std::numeric_limits<int32_t>::max()) return;
    const int64_t start = k == 0 ? texels.x : texels.y;
    const int64_t size = k == 0 ? texels.width : texels.height;
    RunWithin(first - start * 65536, step, span.count, (size - 1) * 65536 - 1, from[k], to[k]);
  }
  lo = std::max(from[0], from[1]);
  hi = std::min(to[0], to[1]);
}

// Any other point-sampled walk (kind 4) by the texels it takes, column and
// row pixel after pixel as the sampler steps them: a scaled picture that
// moved by less than its pixels' share of a texel takes the same ones.
Walk TexelsOf(const RasterSpan& span) {
  uint32_t u = span.values[4], v = span.values[5];
  const uint32_t du = static_cast<uint32_t>(span.steps[4]), dv = static_cast<uint32_t>(span.steps[5]);
  uint64_t h = 0x9E3779B97F4A7C15ull, texel = ~uint64_t{0};
  int64_t repeats = 0;
  for (int64_t n = 0; n < span.count; ++n, u += du, v += dv) {
    const uint64_t at = (uint64_t{v >> 16} << 16) | (u >> 16);
    if (at == texel) {
      ++repeats;
      continue;
    }
    h = Mix(Mix(h, texel), static_cast<uint64_t>(repeats));
    texel = at;
    repeats = 1;
  }
  h = Mix(Mix(h, texel), static_cast<uint64_t>(repeats));
  return Walk{4, static_cast<int64_t>(h), 0, 0};
}

// A span as the hash takes it.
struct SpanRun {
  int64_t y, x, count;
  Walk u, v;
  bool shaded;
  uint32_t colours[8];  // a, r, g, b and their steps, when shaded
};

}  // namespace

uint64_t RecordedScreenImage::SpansOf(const Frame& frame, const Recorded& op) const {
  if (op.spansKnown) return op.spans;
  static uint64_t unknown = 0;
  const TrianglesArgs t = ReadTriangles(frame.args.data() + op.argsAt);
  uint64_t h = 0x84222325CBF29CE4ull;
  // The colours of the vertices tint what the spans take (a flat one
  // tints the whole polygon).
  for (int i = 0; i < t.vertexCount; ++i) h = Mix(h, t.vertices[i].color);
  // Kept from one call to the next: a frame hashes the spans of every
  // list that moved.
  thread_local std::vector<SpanRun> runs;
  thread_local std::vector<std::pair<uint64_t, uint32_t>> order;  // (row, column) and index
  runs.clear();
  auto* self = const_cast<RecordedScreenImage*>(this);
  int64_t left = std::numeric_limits<int64_t>::max(), top = left, right = std::numeric_limits<int64_t>::min(),
          bottom = right;
  bool known = self->DDImage::TriangleSpans(
      op.src, t.vertices, t.triangles, t.clip, t.color, t.mode, t.tx, t.ty, t.linear, [&](const RasterSpan& span) {
        if (span.count > 0) {
          left = std::min<int64_t>(left, span.x);
          right = std::max<int64_t>(right, span.x + span.count);
          top = std::min<int64_t>(top, span.y);
          bottom = std::max<int64_t>(bottom, span.y + 1);
        }
        SpanRun& r = runs.emplace_back();
        r.y = span.y;
        r.x = span.x;
        r.count = span.count;
        r.shaded = span.shaded;
        if (span.textured) {
          r.u = WalkOf(span.values[4], span.steps[4], span.count, t.linear);
          r.v = WalkOf(span.values[5], span.steps[5], span.count, t.linear);
          if (!t.linear && (r.u.kind == 3 || r.v.kind == 3)) r.u = r.v = TexelsOf(span);
        } else {
          r.u = r.v = Walk{1, 0, 0, 0};
        }
        if (span.shaded)
          for (int k = 0; k < 4; ++k) {
            r.colours[k] = span.values[k];
            r.colours[4 + k] = static_cast<uint32_t>(span.steps[k]);
          }
      });
  if (known) {
    op.reachKnown = true;
    op.reach = right > left ? Rect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                                   static_cast<int>(bottom - top))
                                  .Intersection(op.bounds)
                            : Rect();
  }
  // The same pixels may be filled by other triangles of the list: the spans
  // of a row are taken left to right, and one that goes on where the last
  // ended with the texels that follow is joined to it. Spans that overlap
  // draw some pixels twice: such a list is never held alike. They are put
  // in order by their place alone (rows and columns of the screen, each
  // well inside 32 bits once offset).
  order.clear();
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const uint64_t row = static_cast<uint32_t>(runs[i].y + 0x40000000);
    const uint64_t column = static_cast<uint32_t>(runs[i].x + 0x40000000);
    order.emplace_back((row << 32) | column, static_cast<uint32_t>(i));
  }
  // Each triangle's spans come row after row, so the list is a few runs
  // already in order: they are merged pairwise (many are sorted at once).
  thread_local std::vector<std::size_t> runStarts, merged;
  runStarts.assign(1, 0);
  for (std::size_t i = 1; i < order.size(); ++i)
    if (order[i] < order[i - 1]) runStarts.push_back(i);
  runStarts.push_back(order.size());
  if (runStarts.size() > 64) {
    std::sort(order.begin(), order.end());
  } else {
    while (runStarts.size() > 2) {
      merged.assign(1, 0);
      for (std::size_t k = 0; k + 2 < runStarts.size(); k += 2) {
        std::inplace_merge(order.begin() + static_cast<std::ptrdiff_t>(runStarts[k]),
                           order.begin() + static_cast<std::ptrdiff_t>(runStarts[k + 1]),
                           order.begin() + static_cast<std::ptrdiff_t>(runStarts[k + 2]));
        merged.push_back(runStarts[k + 2]);
      }
      if (merged.back() != runStarts.back()) merged.push_back(runStarts.back());
      runStarts.swap(merged);
    }
  }
  SpanRun last{};
  bool open = false;
  auto take = [&h](const SpanRun& r) {
    h = Mix(Mix(Mix(h, static_cast<uint64_t>(r.y)), static_cast<uint64_t>(r.x)), static_cast<uint64_t>(r.count));
    for (const Walk& w : {r.u, r.v})
      h = Mix(Mix(Mix(Mix(h, static_cast<uint64_t>(w.kind)), static_cast<uint64_t>(w.from)), w.first),
              static_cast<uint32_t>(w.step));
    if (r.shaded)
      for (uint32_t c : r.colours) h = Mix(h, c);
  };
  for (std::size_t i = 0; i < order.size() && known; ++i) {
    const SpanRun& r = runs[order[i].second];
    if (open) {
      if (last.y == r.y && r.x < last.x + last.count) known = false;
      const bool joins = last.y == r.y && r.x == last.x + last.count && !last.shaded && !r.shaded &&
                         (last.u.kind == 2 || (last.u.kind == 1 && last.count == 1)) &&
                         (r.u.kind == 2 || (r.u.kind == 1 && r.count == 1)) && r.u.from == last.u.from + last.count &&
                         last.v.kind == 1 && r.v.kind == 1 && r.v.from == last.v.from;
      if (joins) {
        last.count += r.count;
        last.u.kind = 2;
        continue;
      }
      if (known) take(last);
    }
    last = r;
    open = true;
  }
  if (open && known) take(last);
  op.spans = known ? h : Mix(h, ++unknown);
  op.spansKnown = true;
  return op.spans;
}

Rect RecordedScreenImage::Reach(const Recorded& op) const { return op.reachKnown ? op.reach : op.bounds; }

bool RecordedScreenImage::Alike(const Recorded& a, const Frame& fa, const Recorded& b, const Frame& fb) const {
  if (SameOp(a, fa, b, fb)) return true;
  // Moved, or mapped otherwise: the same pixels when the same spans take
  // the same texels.
  return MayMatchBySpans(a, fa, b, fb) && SpansOf(fa, a) == SpansOf(fb, b);
}

bool RecordedScreenImage::MayMatchBySpans(const Recorded& a, const Frame& fa, const Recorded& b,
                                          const Frame& fb) const {
  if (a.op != Op::Triangles || b.op != Op::Triangles || a.src != b.src || a.srcKey != b.srcKey ||
      a.argsSize != b.argsSize || !a.clippable || !b.clippable)
    return false;
  const TrianglesArgs x = ReadTriangles(fa.args.data() + a.argsAt);
  const TrianglesArgs y = ReadTriangles(fb.args.data() + b.argsAt);
  return x.triangles == y.triangles && x.clip == y.clip && x.color == y.color && x.mode == y.mode &&
         x.linear == y.linear;
}

Rect RecordedScreenImage::FilledBox(const Frame& frame, const Recorded& op) const {
  const Boxes& boxes = FilledBoxes(frame, op);
  return boxes.count > 0 ? boxes.box[0] : Rect();
}

const RecordedScreenImage::Boxes& RecordedScreenImage::FilledBoxes(const Frame& frame, const Recorded& op) const {
  if (!op.filledKnown) {
    op.filled = FindFilledBoxes(frame, op);
    op.filledKnown = true;
  }
  return op.filled;
}

RecordedScreenImage::Boxes RecordedScreenImage::FindFilledBoxes(const Frame& frame, const Recorded& op) const {
  const TrianglesArgs t = ReadTriangles(frame.args.data() + op.argsAt);
  // Each row's spans, joined where they meet or overlap; filtered, once
  // for each box of opaque texels.
  constexpr int kKinds = 2;
  RowRuns rows[kKinds] = {RowRuns(0, height), RowRuns(0, height)};
  bool opaque = true;
  const Boxes* texels = nullptr;
  auto* self = const_cast<RecordedScreenImage*>(this);
  const bool known = self->DDImage::TriangleSpans(
      op.src, t.vertices, t.triangles, t.clip, t.color, t.mode, t.tx, t.ty, t.linear, [&](const RasterSpan& span) {
        if (t.linear) {
          // Filtered, the texture sets only the pixels whose texels all
          // lie in its opaque texels, at a colour opaque enough.
          opaque = opaque && span.textured && !span.shaded && span.texture != nullptr && span.tint != nullptr &&
                   span.tint->a >= kOpaqueFilteredTint;
          if (!opaque) return;
          if (texels == nullptr) texels = &OpaqueTexels(op.srcKey, *span.texture);
        } else {
          opaque = opaque && span.textured && !span.textureAlpha;
        }
        if (span.y < 0 || span.y >= height || span.count <= 0) return;
        const int kinds = t.linear ? texels->count : 1;
        for (int k = 0; k < kinds; ++k) {
          int64_t lo = 0, hi = span.count;
          if (t.linear) FilteredOpaqueRun(span, texels->box[k], lo, hi);
          if (hi > lo) rows[k].Add(span.y, span.x + lo, span.x + hi);
        }
      });
  Boxes boxes;
  if (!known || !opaque) return boxes;
  const int kinds = t.linear ? (texels != nullptr ? texels->count : 0) : 1;
  for (int k = 0; k < kinds; ++k) {
    // Only the rows filled as one run.
    rows[k].Finish();
    std::vector<std::pair<int, int>> one = rows[k].Longest();
    for (std::size_t y = 0; y < one.size(); ++y)
      if (rows[k].Several(y)) one[y] = {0, 0};
    const Rect box = RunsBox(one);
    if (!Empty(box)) boxes.box[boxes.count++] = box;
  }
  return boxes;
}

const RecordedScreenImage::Boxes& RecordedScreenImage::OpaqueTexels(uint64_t key,
                                                                    const TextureInfo& texture) const {
  const auto found = opaqueTexels_.find(key);
  if (found != opaqueTexels_.end()) return found->second;
  if (opaqueTexels_.size() >= 64) opaqueTexels_.clear();
  // The box through the middle column, and the one through the middle row
  // where it differs: a picture with rounded corners has a tall and a wide.
  Boxes boxes;
  for (const Rect& box : {OpaqueTexelBox(texture), OpaqueTexelBoxAcross(texture)})
    if (!Empty(box) && (boxes.count == 0 || box != boxes.box[0])) boxes.box[boxes.count++] = box;
  return opaqueTexels_.emplace(key, boxes).first->second;
}

const RecordedScreenImage::Boxes& RecordedScreenImage::CoverBox(const Frame& frame, const Recorded& op) const {
  if (op.coverKnown) return op.cover;
  op.cover = Boxes();
  if (op.shownBlit) {
    op.cover = ShownBlitCover(frame, op);
    return op.cover;
  }
  op.coverKnown = true;
  if (!op.coverCandidate || Empty(op.bounds)) return op.cover;
  const TrianglesArgs t = ReadTriangles(frame.args.data() + op.argsAt);
  // Each row's longest run of pixels set from opaque texels (runs that
  // meet or overlap make one: a pixel set once is set whatever was there,
  // whatever the list draws over it after).
  const int top = op.bounds.y;
  RowRuns runs(top, op.bounds.height);
  auto add = [&](int64_t y, int64_t x0, int64_t x1) { runs.Add(y, x0, x1); };
  bool usable = true;
  auto* self = const_cast<RecordedScreenImage*>(this);
  const bool known = self->DDImage::TriangleSpans(
      op.src, t.vertices, t.triangles, t.clip, t.color, t.mode, t.tx, t.ty, t.linear, [&](const RasterSpan& span) {
        if (!usable || span.count <= 0) return;
        if (!span.textured || span.texture == nullptr) {
          usable = false;
          return;
        }
        if (!span.textureAlpha) {
          add(span.y, span.x, span.x + span.count);
          return;
        }
        // The texels as the point sampler takes them.
        const TextureInfo& tex = *span.texture;
        uint32_t u = span.values[4], v = span.values[5];
        const uint32_t du = static_cast<uint32_t>(span.steps[4]), dv = static_cast<uint32_t>(span.steps[5]);
        // Along one row of texels, a texel a pixel, without wrapping: the
        // texels lie side by side, and their runs are read off the row.
        const uint32_t rowStart = tex.width * (v >> 16);
        const int64_t lastU = int64_t{u} + int64_t{du} * (span.count - 1);
        if (dv == 0 && du > 0 && du < 0x20000 && lastU <= int64_t{0xFFFFFFFF} &&
            (lastU >> 16) - (u >> 16) == span.count - 1 &&
            uint64_t{rowStart} + (u >> 16) + static_cast<uint64_t>(span.count) <= uint64_t{0x100000000}) {
          const uint32_t first = rowStart + (u >> 16);
          const int64_t inside = first < tex.texelCount ? std::min<int64_t>(span.count, tex.texelCount - first) : 0;
          const uint32_t* texels = inside > 0 ? tex.bits + first : nullptr;
          for (int64_t n = 0; n < inside;) {
            while (n < inside && (texels[n] >> 24) != 0xFF) ++n;
            const int64_t start = n;
            while (n < inside && (texels[n] >> 24) == 0xFF) ++n;
            if (n > start) add(span.y, span.x + start, span.x + n);
          }
          return;
        }
        int64_t from = -1;
        for (int64_t n = 0; n < span.count; ++n, u += du, v += dv) {
          const uint32_t index = tex.width * (v >> 16) + (u >> 16);
          const bool opaque = index < tex.texelCount && (tex.bits[index] >> 24) == 0xFF;
          if (opaque && from < 0) {
            from = n;
          } else if (!opaque && from >= 0) {
            add(span.y, span.x + from, span.x + n);
            from = -1;
          }
        }
        if (from >= 0) add(span.y, span.x + from, span.x + span.count);
      });
  if (!known || !usable) return op.cover;
  runs.Finish();
  const std::vector<std::pair<int, int>>& rows = runs.Longest();
  // The largest box of rows whose runs all hold one row's run; a few dozen
  // runs are tried, in the order of the rows.
  Rect best;
  std::pair<int, int> last{0, 0};
  int tried = 0;
  const int count = static_cast<int>(rows.size());
  for (int i = 0; i < count && tried < 64; ++i) {
    const std::pair<int, int> run = rows[static_cast<std::size_t>(i)];
    if (run.first >= run.second || run == last) continue;
    last = run;
    ++tried;
    auto holds = [&](int k) {
      const std::pair<int, int>& r = rows[static_cast<std::size_t>(k)];
      return r.first <= run.first && r.second >= run.second;
    };
    int low = i, high = i + 1;
    while (low > 0 && holds(low - 1)) --low;
    while (high < count && holds(high)) ++high;
    const long long area = static_cast<long long>(run.second - run.first) * (high - low);
    if (area > static_cast<long long>(best.width) * best.height)
      best = Rect(run.first, top + low, run.second - run.first, high - low);
  }
  const Rect box = best.Intersection(op.bounds);
  if (!Empty(box)) op.cover.box[op.cover.count++] = box;
  return op.cover;
}

RecordedScreenImage::Boxes RecordedScreenImage::ShownBlitCover(const Frame& frame, const Recorded& op) const {
  // The picture the blit reads, as the blitter resolves it, and the
  // source rectangle in it.
  ArgReader in(frame.args.data() + op.argsAt);
  const int x = in.Get<int>(), y = in.Get<int>();
  Rect srcRect = in.Get<Rect>();
  Image* from = op.src;
  if (from->parent != nullptr) {
    srcRect.x += from->parentRect.x;
    srcRect.y += from->parentRect.y;
    from = from->parent;
  }
  MemoryImage* m = MemoryOf(from);
  if (m == nullptr || from->parent != nullptr) {
    op.coverKnown = true;
    return Boxes();
  }
  OpaquePixels& entry = opaquePixels_[op.srcKey];
  entry.lastFrame = frameCount_;
  if (!entry.found) {
    if (entry.firstFrame == 0) entry.firstFrame = frameCount_;
    if (entry.firstFrame == frameCount_) return Boxes();  // asked again in a later frame
    entry.found = true;
    // The pixels the blitter takes as opaque: those whose display-format
    // value has alpha 255.
    m->CommitBits();
    const uint32_t* native = m->GetNativeAlphaData(display);
    const bool indexed = m->palette != nullptr;
    if (native != nullptr && (!indexed || m->colorIndices != nullptr) && m->width > 0 && m->height > 0) {
      const uint8_t* indices = m->colorIndices;
      entry.boxes = LargestBoxes(m->width, m->height, [&](std::size_t i) {
        return (native[indexed ? indices[i] : i] >> 24) == 0xFF;
      });
    }
  }
  // Pictures no frame asked for since the last are let go.
  if (opaquePixels_.size() > 64)
    std::erase_if(opaquePixels_, [&](const auto& kept) { return kept.second.lastFrame + 1 < frameCount_; });
  op.coverKnown = true;
  const Boxes& found = entry.boxes;
  Boxes boxes;
  const Rect screen = Rect(0, 0, width, height).Intersection(op.bounds);
  for (const Rect& b : found) {
    const Rect part = b.Intersection(srcRect);
    if (Empty(part)) continue;
    const Rect box = Rect(part.x - srcRect.x + x, part.y - srcRect.y + y, part.width, part.height).Intersection(screen);
    if (!Empty(box)) boxes.box[boxes.count++] = box;
  }
  return boxes;
}

void RecordedScreenImage::AddUncovered(std::vector<Rect>& changed, const Rect& rect,
                                       const std::vector<const Recorded*>& covers) const {
  std::vector<Rect> pieces{rect}, next;
  for (const Recorded* op : covers)
    for (const Rect& box : op->cover) {
      next.clear();
      for (const Rect& p : pieces) {
        if (!Overlap(p, box)) {
          next.push_back(p);
          continue;
        }
        // What lies above and below the box, the whole width, and beside it.
        const Rect in = p.Intersection(box);
        const int bottom = p.y + p.height, inBottom = in.y + in.height;
        const int right = p.x + p.width, inRight = in.x + in.width;
        if (in.y > p.y) next.push_back(Rect(p.x, p.y, p.width, in.y - p.y));
        if (inBottom < bottom) next.push_back(Rect(p.x, inBottom, p.width, bottom - inBottom));
        if (in.x > p.x) next.push_back(Rect(p.x, in.y, in.x - p.x, in.height));
        if (inRight < right) next.push_back(Rect(inRight, in.y, right - inRight, in.height));
      }
      pieces.swap(next);
    }
  for (const Rect& p : pieces)
    if (!Empty(p)) changed.push_back(p);
}

bool RecordedScreenImage::Settled(const Frame& frame) const {
  // An opaque picture or fill over the whole screen, or opaque triangles
  // that fill a box holding every other operation.
  for (const Recorded& op : frame.ops)
    if (op.coversScreen) return true;
  for (std::size_t i = 0; i < frame.ops.size(); ++i) {
    const Recorded& base = frame.ops[i];
    if (!base.opaqueCandidate) continue;
    // The same operation as the last frame's at its place fills the same box.
    if (&frame == &current_ && previousValid_ && i < previous_.ops.size()) {
      const Recorded& before = previous_.ops[i];
      if (!base.filledKnown && before.filledKnown && SameOp(before, previous_, base, frame)) {
        base.filled = before.filled;
        base.filledKnown = true;
      }
    }
    const Rect box = FilledBox(frame, base);
    if (Empty(box)) continue;
    bool inside = true;
    for (std::size_t j = 0; j < frame.ops.size() && inside; ++j)
      inside = j == i || Empty(frame.ops[j].bounds) || frame.ops[j].bounds.Intersection(box) == frame.ops[j].bounds;
    if (inside) return true;
  }
  return false;
}

std::vector<std::size_t> RecordedScreenImage::CoversOf(const Frame& frame) const {
  std::vector<std::size_t> covers;
  for (std::size_t i = 0; i < frame.ops.size(); ++i) {
    const Recorded& op = frame.ops[i];
    if (op.coversScreen || op.setsBounds || op.opaqueCandidate) covers.push_back(i);
  }
  return covers;
}

Rect RecordedScreenImage::HidingBox(const Frame& frame, const Recorded& op) const {
  if (op.coversScreen) return Rect(0, 0, width, height);
  if (op.setsBounds) return op.bounds;
  return op.opaqueCandidate ? FilledBox(frame, op) : Rect();
}

RecordedScreenImage::Boxes RecordedScreenImage::HidingBoxes(const Frame& frame, const Recorded& op) const {
  if (op.opaqueCandidate && !op.coversScreen && !op.setsBounds) return FilledBoxes(frame, op);
  Boxes boxes;
  const Rect box = HidingBox(frame, op);
  if (!Empty(box)) boxes.box[boxes.count++] = box;
  return boxes;
}

void RecordedScreenImage::SplitByCovers(const Frame& frame, const Rect& rect, const std::vector<std::size_t>& covers,
                                        int depth, std::vector<Piece>& pieces) const {
  const long long size = static_cast<long long>(rect.width) * rect.height;
  for (auto c = covers.rbegin(); c != covers.rend(); ++c) {
    const Recorded& op = frame.ops[*c];
    if (!Overlap(op.bounds, rect)) continue;
    // A box that holds all of it, or else the one that hides most.
    Rect inside;
    for (const Rect& box : HidingBoxes(frame, op)) {
      const Rect part = rect.Intersection(box);
      if (part == rect) {
        pieces.push_back(Piece{rect, *c});
        return;
      }
      if (!Empty(part) &&
          static_cast<long long>(part.width) * part.height > static_cast<long long>(inside.width) * inside.height)
        inside = part;
    }
    if (Empty(inside)) continue;
    // A cover that hides little of it is passed over, and one deep in
    // the splitting too.
    if (depth >= 2 || static_cast<long long>(inside.width) * inside.height * 4 < size) continue;
    pieces.push_back(Piece{inside, *c});
    const int right = rect.x + rect.width, bottom = rect.y + rect.height;
    const int insideRight = inside.x + inside.width, insideBottom = inside.y + inside.height;
    const Rect around[4] = {Rect(rect.x, rect.y, rect.width, inside.y - rect.y),
                            Rect(rect.x, insideBottom, rect.width, bottom - insideBottom),
                            Rect(rect.x, inside.y, inside.x - rect.x, inside.height),
                            Rect(insideRight, inside.y, right - insideRight, inside.height)};
    for (const Rect& part : around)
      if (!Empty(part)) SplitByCovers(frame, part, covers, depth + 1, pieces);
    return;
  }
  pieces.push_back(Piece{rect, 0});
}

void RecordedScreenImage::KeepGround(const Frame& frame) {
  const Recorded& first = frame.ops.front();
  if (!first.opaqueCandidate) return;
  if (!ground_.ops.empty() && Alike(ground_.ops.front(), ground_, first, frame)) return;  // kept already
  ground_.Clear();
  const Rect box = FilledBox(frame, first);
  const int bytes = surface ? surface->Format().bitCount / 8 : 0;
  platform::SurfaceLock lock;
  if (Empty(box) || bytes <= 0 || platform::Failed(surface->Lock(lock, platform::LockWait | platform::LockReadOnly)))
    return;
  const std::size_t rowBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(bytes);
  groundPixels_.resize(rowBytes * static_cast<std::size_t>(height));
  for (int y = box.y; y < box.y + box.height; ++y)
    std::memcpy(groundPixels_.data() + rowBytes * y + static_cast<std::size_t>(box.x) * bytes,
                static_cast<const uint8_t*>(lock.pixels) + static_cast<std::ptrdiff_t>(y) * lock.pitch +
                    static_cast<std::ptrdiff_t>(box.x) * bytes,
                static_cast<std::size_t>(box.width) * bytes);
  surface->Unlock();
  Recorded kept = first;
  kept.argsAt = 0;
  ground_.ops.push_back(kept);
  ground_.args.assign(frame.args.begin() + first.argsAt, frame.args.begin() + first.argsAt + first.argsSize);
  groundBox_ = box;
}

bool RecordedScreenImage::PutGround(const Frame& frame, const Rect& rect) {
  if (ground_.ops.empty() || rect.Intersection(groundBox_) != rect ||
      !Alike(ground_.ops.front(), ground_, frame.ops.front(), frame))
    return false;
  const int bytes = surface->Format().bitCount / 8;
  platform::SurfaceLock lock;
  if (platform::Failed(surface->Lock(lock, platform::LockWait))) return false;
  const std::size_t rowBytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(bytes);
  for (int y = rect.y; y < rect.y + rect.height; ++y)
    std::memcpy(static_cast<uint8_t*>(lock.pixels) + static_cast<std::ptrdiff_t>(y) * lock.pitch +
                    static_cast<std::ptrdiff_t>(rect.x) * bytes,
                groundPixels_.data() + rowBytes * y + static_cast<std::size_t>(rect.x) * bytes,
                static_cast<std::size_t>(rect.width) * bytes);
  surface->Unlock();
  ++report_.groundCopies;
  return true;
}

bool RecordedScreenImage::GroundInPlace(const Frame& frame, const std::vector<Rect>& changed) {
  // The same picture or fill over the whole screen first in the last frame
  // and in this one, and every write since known by its area: where no
  // other operation reached, then or now, and nothing wrote, the back
  // buffer holds the ground's pixels already. It is drawn in the tiles
  // that something reached.
  if (frame.ops.empty() || previous_.ops.empty() || BackBufferWrites() != accountedWrites_) return false;
  const Recorded& ground = frame.ops.front();
  if (!ground.coversScreen || !ground.clippable || !SameOp(previous_.ops.front(), previous_, ground, frame)) return false;
  constexpr int kTile = 32;
  const int columns = (width + kTile - 1) / kTile, rows = (height + kTile - 1) / kTile;
  std::vector<uint8_t> reached(static_cast<std::size_t>(columns) * static_cast<std::size_t>(rows), 0);
  auto mark = [&](const Rect& area) {
    const Rect r = area.Intersection(Rect(0, 0, width, height));
    if (Empty(r)) return;
    for (int ty = r.y / kTile; ty <= (r.y + r.height - 1) / kTile; ++ty)
      for (int tx = r.x / kTile; tx <= (r.x + r.width - 1) / kTile; ++tx)
        reached[static_cast<std::size_t>(ty) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(tx)] = 1;
  };
  for (const Frame* f : {static_cast<const Frame*>(&previous_), &frame})
    for (std::size_t i = 1; i < f->ops.size(); ++i) mark(f->ops[i].bounds);
  for (const Rect& r : changed) mark(r);
  for (const Rect& r : writtenOutside_) mark(r);
  // Each row of tiles in runs of reached ones.
  for (int ty = 0; ty < rows; ++ty) {
    const uint8_t* row = reached.data() + static_cast<std::size_t>(ty) * static_cast<std::size_t>(columns);
    for (int tx = 0; tx < columns;) {
      if (row[tx] == 0) {
        ++tx;
        continue;
      }
      int end = tx;
      while (end < columns && row[end] != 0) ++end;
      const Rect run = Rect(tx * kTile, ty * kTile, (end - tx) * kTile, kTile).Intersection(Rect(0, 0, width, height));
      DrawOp(frame, ground, &run);
      tx = end;
    }
  }
  return true;
}

void RecordedScreenImage::DrawWhole(const Frame& frame, const std::vector<Rect>* changed) {
  const bool groundInPlace = changed != nullptr && GroundInPlace(frame, *changed);
  for (std::size_t i = groundInPlace ? 1 : 0; i < frame.ops.size(); ++i) {
    DrawOp(frame, frame.ops[i], nullptr);
    if (i == 0) KeepGround(frame);
  }
  // What differs from the last frame, and what was written outside the
  // frames where a present may have shown it.
  const bool outsideKnown = BackBufferWrites() == accountedWrites_;
  if (changed == nullptr || (outsideShown_ && !outsideKnown)) {
    AddDrawnAll();
  } else {
    for (const Rect& r : *changed) AddDrawn(r);
    if (outsideShown_)
      for (const Rect& r : writtenOutside_) AddDrawn(r);
  }
  report_.whole = true;
  report_.pixels = static_cast<long long>(width) * height;
}

void RecordedScreenImage::EndFrame() {
  if (gRecording == this) gRecording = nullptr;
  if (!recording_) {
    // Let through: what the back buffer holds is not what a list says.
    previousValid_ = false;
    AddDrawnAll();
    return;
  }
  recording_ = false;
  ++frameCount_;
  report_.operations = static_cast<int>(current_.ops.size());
  // A picture drawn into after the frame read it, other than through the
  // drawing calls: the frame cannot be drawn as it was written down, so
  // this screen draws at once from now on.
  if (!SourcesUnchanged(current_)) {
    DrawWhole(current_, nullptr);
    enabled_ = false;
    previousValid_ = false;
    current_.Clear();
    return;
  }

  // Only a frame that lays an opaque picture or fill over the whole screen
  // sets every pixel whatever the back buffer held: without one, what a
  // translucent drawing leaves depends on the last frame's pixels, and the
  // frame is drawn whole as it would be at once. Such a frame is held
  // against the last one's list even when the back buffer was written
  // since: drawn whole, it leaves the last frame's pixels wherever no
  // operation changed, and only the changed areas count as drawn.
  const bool settled = previousValid_ && previous_.ops.size() < (1u << 20) && Settled(current_);
  const bool comparable = settled && BackBufferUntouched();
  std::vector<Rect> changed;
  if (settled) {
    const std::vector<Recorded>& a = previous_.ops;
    const std::vector<Recorded>& b = current_.ops;
    // Lists of one length are held index by index: a pixel that no
    // changed operation reaches, before or now, meets the same operations
    // in the same order. Otherwise the same first and last operations are
    // matched and all between them counts as changed. An unchanged
    // operation drawn later that sets its pixels whatever was there (an
    // opaque plate over a pulsing glow) keeps them as they were: its cover
    // box is left out of what changed under it.
    struct Change {
      std::size_t coversFrom;  // the current list's operations from here on are drawn after it
      Rect before, now;
    };
    std::vector<Change> changes;
    // The unchanged operations that may cover, in drawing order, each with
    // the operation it was in the last frame.
    std::vector<std::pair<std::size_t, const Recorded*>> unchanged;
    // A cover box is taken on from the last frame while the operation
    // sets the same pixels.
    auto coverOf = [this](const Recorded& op, const Recorded& before) -> const Boxes& {
      if (!op.coverKnown && before.coverKnown) {
        op.cover = before.cover;
        op.coverKnown = true;
      }
      return CoverBox(current_, op);
    };
    if (a.size() == b.size()) {
      // Triangles whose arguments differ may still fill the same pixels,
      // which only a walk of their spans tells. Where unchanged covers
      // drawn after them hide all they reach, then and now, either answer
      // draws nothing: they count as changed without the walk. They are
      // told last first, so that one found unchanged (a screen that
      // drifted by less than a pixel) may hide those under it.
      std::vector<std::size_t> bySpans;
      for (std::size_t i = 0; i < b.size(); ++i) {
        if (SameOp(a[i], previous_, b[i], current_)) {
          if (b[i].coverCandidate) unchanged.emplace_back(i, &a[i]);
        } else if (MayMatchBySpans(a[i], previous_, b[i], current_)) {
          bySpans.push_back(i);
        } else {
          changes.push_back({i + 1, Reach(a[i]), Reach(b[i])});
        }
      }
      std::vector<const Recorded*> over;
      std::vector<Rect> shown;
      for (auto at = bySpans.rbegin(); at != bySpans.rend(); ++at) {
        const std::size_t i = *at;
        over.clear();
        for (const auto& [index, before] : unchanged) {
          const Recorded& op = b[index];
          if (index > i && (Overlap(op.bounds, a[i].bounds) || Overlap(op.bounds, b[i].bounds)) &&
              coverOf(op, *before).count > 0)
            over.push_back(&op);
        }
        shown.clear();
        for (const Rect& r : {a[i].bounds, b[i].bounds})
          if (!Empty(r)) AddUncovered(shown, r, over);
        if (shown.empty()) {
          changes.push_back({i + 1, Reach(a[i]), Reach(b[i])});
          continue;
        }
        ++report_.spanWalks;
        if (SpansOf(previous_, a[i]) == SpansOf(current_, b[i])) {
          if (b[i].coverCandidate) unchanged.emplace_back(i, &a[i]);
        } else {
          changes.push_back({i + 1, Reach(a[i]), Reach(b[i])});
        }
      }
      std::sort(unchanged.begin(), unchanged.end(),
                [](const auto& x, const auto& y) { return x.first < y.first; });
    } else {
      std::size_t head = 0, tail = 0;
      while (head < a.size() && head < b.size() && Alike(a[head], previous_, b[head], current_)) ++head;
      while (tail < a.size() - head && tail < b.size() - head &&
             Alike(a[a.size() - 1 - tail], previous_, b[b.size() - 1 - tail], current_))
        ++tail;
      const std::size_t end = b.size() - tail;
      for (std::size_t i = head; i < a.size() - tail; ++i) changes.push_back({end, Reach(a[i]), Rect()});
      for (std::size_t i = head; i < end; ++i) changes.push_back({i + 1, Rect(), Reach(b[i])});
      for (std::size_t i = end; i < b.size(); ++i)
        if (b[i].coverCandidate) unchanged.emplace_back(i, &a[a.size() - (b.size() - i)]);
    }
    // The cover boxes of those drawn over something that changed; each is
    // taken on from the last frame while the operation sets the same pixels.
    std::vector<std::pair<std::size_t, const Recorded*>> covers;
    for (const auto& [index, before] : unchanged) {
      const Recorded& op = b[index];
      bool over = false;
      for (const Change& c : changes)
        over = over || (c.coversFrom <= index && (Overlap(op.bounds, c.before) || Overlap(op.bounds, c.now)));
      if (over && coverOf(op, *before).count > 0) covers.emplace_back(index, &op);
    }
    std::vector<const Recorded*> later;
    for (const Change& c : changes) {
      later.clear();
      for (const auto& [index, op] : covers)
        if (index >= c.coversFrom) later.push_back(op);
      for (const Rect& r : {c.before, c.now})
        if (!Empty(r)) AddUncovered(changed, r, later);
    }
  }

  // Overlapping rectangles become their bounds until none overlap, so no
  // pixel is drawn twice.
  bool merged = true;
  while (merged) {
    merged = false;
    for (std::size_t i = 0; i < changed.size() && !merged; ++i)
      for (std::size_t j = i + 1; j < changed.size(); ++j)
        if (Overlap(changed[i], changed[j])) {
          changed[i] = Bounding(changed[i], changed[j]);
          changed.erase(changed.begin() + static_cast<std::ptrdiff_t>(j));
          merged = true;
          break;
        }
    if (!merged && changed.size() > kMaxRectangles) {
      // Too many: the two whose bounds add the least area become their
      // bounds, until few enough are left.
      auto area = [](const Rect& r) { return static_cast<long long>(r.width) * r.height; };
      std::size_t first = 0, second = 1;
      long long least = std::numeric_limits<long long>::max();
      for (std::size_t i = 0; i < changed.size(); ++i)
        for (std::size_t j = i + 1; j < changed.size(); ++j) {
          const long long added = area(Bounding(changed[i], changed[j])) - area(changed[i]) - area(changed[j]);
          if (added < least) {
            least = added;
            first = i;
            second = j;
          }
        }
      changed[first] = Bounding(changed[first], changed[second]);
      changed.erase(changed.begin() + static_cast<std::ptrdiff_t>(second));
      merged = true;
    }
  }
  // Each rectangle in parts, each drawn from the last operation that sets
  // all of its pixels whatever lay there: what lies under it is hidden.
  // Only the parts drawn from the ground up count against drawing whole.
  std::vector<Piece> pieces;
  long long area = 0, fromGround = 0;
  if (comparable && !changed.empty()) {
    const std::vector<std::size_t> covers = CoversOf(current_);
    // The first operation that sets a box: the ground.
    std::size_t ground = 0;
    for (const std::size_t c : covers)
      if (!Empty(HidingBox(current_, current_.ops[c]))) {
        ground = c;
        break;
      }
    for (const Rect& r : changed) SplitByCovers(current_, r, covers, 0, pieces);
    for (const Piece& piece : pieces) {
      const long long size = static_cast<long long>(piece.rect.width) * piece.rect.height;
      area += size;
      if (piece.from <= ground) fromGround += size;
    }
  }
  const bool whole = !comparable || fromGround * kWholeShareDenominator >
                                        static_cast<long long>(width) * height * kWholeShareNumerator;
  if (whole) {
    DrawWhole(current_, settled ? &changed : nullptr);
  } else {
    for (const Piece& piece : pieces)
      for (std::size_t i = piece.from; i < current_.ops.size(); ++i) {
        const Recorded& op = current_.ops[i];
        if (!Overlap(op.bounds, piece.rect)) continue;
        // The ground the frames lie on sets the same pixels frame after
        // frame: they are taken as it left them.
        if (i == 0 && PutGround(current_, piece.rect)) continue;
        if (op.clippable)
          DrawOp(current_, op, &piece.rect);
        else
          DrawKeepingOutside(current_, op, piece.rect);
      }
    for (const Rect& r : changed) AddDrawn(r);
    report_.rectangles = static_cast<int>(changed.size());
    report_.pixels = area;
  }
  std::swap(previous_, current_);
  current_.Clear();
  sources_.Clear();
  previousValid_ = true;
  writesAfterFrame_ = BackBufferWrites();
  accountedWrites_ = writesAfterFrame_;
  writtenOutside_.clear();
  outsideShown_ = false;
}

// --- Drawing an operation, whole or clipped to a rectangle ------------------

void RecordedScreenImage::DrawKeepingOutside(const Frame& frame, const Recorded& op, const Rect& keep) {
  // The operation is drawn as it was written down, and the pixels it
  // reached outside the rectangle are put back as they were.
  const Rect b = op.bounds;
  const int bytes = surface->Format().bitCount / 8;
  platform::SurfaceLock lock;
  if (bytes <= 0 || platform::Failed(surface->Lock(lock, platform::LockWait))) {
    DrawOp(frame, op, &keep);
    return;
  }
  const std::size_t rowBytes = static_cast<std::size_t>(b.width) * static_cast<std::size_t>(bytes);
  saved_.resize(rowBytes * static_cast<std::size_t>(b.height));
  auto row = [&](const platform::SurfaceLock& l, int y) {
    return static_cast<uint8_t*>(l.pixels) + static_cast<std::ptrdiff_t>(y) * l.pitch +
           static_cast<std::ptrdiff_t>(b.x) * bytes;
  };
  for (int y = 0; y < b.height; ++y) std::memcpy(saved_.data() + rowBytes * y, row(lock, b.y + y), rowBytes);
  surface->Unlock();
  {
    // The blits that can keep to the rectangle sample only inside it.
    const ScopedBlitScissor scissor(*this, keep);
    DrawOp(frame, op, nullptr);
  }
  if (platform::Failed(surface->Lock(lock, platform::LockWait))) return;
  const Rect inside = b.Intersection(keep);
  for (int y = 0; y < b.height; ++y) {
    uint8_t* to = row(lock, b.y + y);
    const uint8_t* from = saved_.data() + rowBytes * y;
    const int sy = b.y + y;
    if (Empty(inside) || sy < inside.y || sy >= inside.y + inside.height) {
      std::memcpy(to, from, rowBytes);
      continue;
    }
    const std::size_t left = static_cast<std::size_t>(inside.x - b.x) * bytes;
    const std::size_t right = static_cast<std::size_t>(inside.x + inside.width - b.x) * bytes;
    std::memcpy(to, from, left);
    std::memcpy(to + right, from + right, rowBytes - right);
  }
  surface->Unlock();
}

void RecordedScreenImage::DrawOp(const Frame& frame, const Recorded& op, const Rect* clip) {
  ArgReader in(frame.args.data() + op.argsAt);
  auto clipped = [clip](const Rect& r) { return clip ? r.Intersection(*clip) : r; };
  switch (op.op) {
    case Op::FillRect: {
      const Rect r = clipped(in.Get<Rect>());
      const Color color = in.Get<Color>();
      const int mode = in.Get<int>();
      if (clip && Empty(r)) return;
      DDImage::FillRect(r, color, mode);
      return;
    }
    case Op::ClearRect: {
      const Rect r = clipped(in.Get<Rect>());
      if (clip && Empty(r)) return;
      DDImage::ClearRect(r);
      return;
    }
    case Op::DrawLine:
    case Op::DrawLineAA: {
      const double x1 = in.Get<double>(), y1 = in.Get<double>(), x2 = in.Get<double>(), y2 = in.Get<double>();
      const Color color = in.Get<Color>();
      const int mode = in.Get<int>();
      if (op.op == Op::DrawLine)
        DDImage::DrawLine(x1, y1, x2, y2, color, mode);
      else
        DDImage::DrawLineAA(x1, y1, x2, y2, color, mode);
      return;
    }
    case Op::FillCoverage: {
      const int count = in.Get<int>();
      const ScanSpan* spans = in.Array<ScanSpan>(count);
      const Color color = in.Get<Color>();
      const int mode = in.Get<int>();
      const int coverageCount = in.Get<int>();
      const uint8_t* coverage = in.Array<uint8_t>(coverageCount);
      const int left = in.Get<int>(), top = in.Get<int>(), cw = in.Get<int>(), ch = in.Get<int>();
      const uint8_t* cov = coverageCount > 0 ? coverage : nullptr;
      if (!clip) {
        DDImage::FillScanLinesWithCoverage(spans, count, color, mode, cov, left, top, cw, ch);
        return;
      }
      std::vector<ScanSpan> kept;
      for (int i = 0; i < count; ++i) {
        const ScanSpan& s = spans[i];
        if (s.y < clip->y || s.y >= clip->y + clip->height) continue;
        const int x0 = std::max(s.x, clip->x), x1 = std::min(s.x + s.width, clip->x + clip->width);
        if (x1 > x0) kept.push_back(ScanSpan{s.y, x0, x1 - x0});
      }
      if (!kept.empty())
        DDImage::FillScanLinesWithCoverage(kept.data(), static_cast<int>(kept.size()), color, mode, cov, left,
                                           top, cw, ch);
      return;
    }
    case Op::Blt:
    case Op::BltMirror: {
      int x = in.Get<int>(), y = in.Get<int>();
      Rect srcRect = in.Get<Rect>();
      const Color color = in.Get<Color>();
      const int mode = in.Get<int>();
      if (op.op == Op::BltMirror) {
        DDImage::BltMirror(op.src, x, y, srcRect, color, mode);
        return;
      }
      if (clip) {
        const Rect d = Rect(x, y, srcRect.width, srcRect.height).Intersection(*clip);
        if (Empty(d)) return;
        srcRect = Rect(srcRect.x + (d.x - x), srcRect.y + (d.y - y), d.width, d.height);
        x = d.x;
        y = d.y;
      }
      DDImage::Blt(op.src, x, y, srcRect, color, mode);
      return;
    }
    case Op::BltF: {
      const float x = in.Get<float>(), y = in.Get<float>();
      const Rect srcRect = in.Get<Rect>();
      const Rect c = clipped(in.Get<Rect>());
      const Color color = in.Get<Color>();
      const int mode = in.Get<int>();
      if (clip && Empty(c)) return;
      DDImage::BltF(op.src, x, y, srcRect, c, color, mode);
      return;
    }
    case Op::BltRotated: {
      const float x = in.Get<float>(), y = in.Get<float>();
      const Rect srcRect = in.Get<Rect>();
      const Rect c = clipped(in.Get<Rect>());
      const Color color = in.Get<Color>();
      const int mode = in.Get<int>();
      const double angle = in.Get<double>();
      const float cx = in.Get<float>(), cy = in.Get<float>();
      if (clip && Empty(c)) return;
      DDImage::BltRotated(op.src, x, y, srcRect, c, color, mode, angle, cx, cy);
      return;
    }
    case Op::StretchBlt:
    case Op::StretchBltMirror: {
      const Rect destRect = in.Get<Rect>();
      const Rect srcRect = in.Get<Rect>();
      const Rect c = clipped(in.Get<Rect>());
      const Color color = in.Get<Color>();
      const int mode = in.Get<int>();
      const bool fast = in.Get<bool>();
      if (clip && Empty(c)) return;
      if (op.op == Op::StretchBlt)
        DDImage::StretchBlt(op.src, destRect, srcRect, c, color, mode, fast);
      else
        DDImage::StretchBltMirror(op.src, destRect, srcRect, c, color, mode, fast);
      return;
    }
    case Op::BltMatrix: {
      const float x = in.Get<float>(), y = in.Get<float>();
      Matrix3 matrix(false);
      const int cells = in.Get<int>();
      std::memcpy(matrix.m, in.Array<float>(cells), sizeof matrix.m);
      const Rect c = clipped(in.Get<Rect>());
      const Color color = in.Get<Color>();
      const int mode = in.Get<int>();
      const Rect srcRect = in.Get<Rect>();
      const bool linear = in.Get<bool>();
      if (clip && Empty(c)) return;
      DDImage::BltMatrix(op.src, x, y, matrix, c, color, mode, srcRect, linear);
      return;
    }
    case Op::Triangles:
    case Op::TrianglesUT: {
      const int vertexCount = in.Get<int>();
      const TriVertex* vertices = in.Array<TriVertex>(vertexCount);
      const int triangles = in.Get<int>();
      const Rect own = in.Get<Rect>();
      const Rect c = clipped(own);
      const Color color = in.Get<Color>();
      const int mode = in.Get<int>();
      const float tx = in.Get<float>(), ty = in.Get<float>();
      const bool linear = in.Get<bool>();
      if (clip && Empty(c)) return;
      if (op.op == Op::Triangles && clip && op.clippable) {
        // Held to the rectangle pixel by pixel: clipping the geometry would
        // move the texture under the pixels.
        const ScopedRasterScissor scissor(*clip);
        DDImage::DrawTrianglesTex(op.src, vertices, triangles, own, color, mode, tx, ty, linear);
      } else if (op.op == Op::Triangles)
        DDImage::DrawTrianglesTex(op.src, vertices, triangles, c, color, mode, tx, ty, linear);
      else
        DDImage::DrawTrianglesTexUT(op.src, vertices, vertexCount, triangles, c, color, mode, tx, ty, linear);
      return;
    }
  }
}

// --- Written down while a frame records ---------------------------------------

bool RecordedScreenImage::FillPolygon(const IntPoint* points, int count, const Rect* clip, const Color& color,
                                      int drawMode, int offsetX, int offsetY) {
  // Its answer decides how the caller goes on: drawn at once.
  Flush();
  return DDImage::FillPolygon(points, count, clip, color, drawMode, offsetX, offsetY);
}

void RecordedScreenImage::FillRect(const Rect& rect, const Color& color, int drawMode) {
  if (!recording_) {
    const uint64_t before = BackBufferWrites();
    DDImage::FillRect(rect, color, drawMode);
    NoteWrittenOutside(before, rect);
    return;
  }
  Record(Op::FillRect, nullptr, rect, true, rect, color, drawMode);
  current_.ops.back().coversScreen = color.alpha == 255 && drawMode == 0 && rect == Rect(0, 0, width, height);
}

void RecordedScreenImage::ClearRect(const Rect& rect) {
  if (!recording_) {
    const uint64_t before = BackBufferWrites();
    DDImage::ClearRect(rect);
    NoteWrittenOutside(before, rect);
    return;
  }
  Record(Op::ClearRect, nullptr, rect, true, rect);
}

void RecordedScreenImage::DrawLine(double x1, double y1, double x2, double y2, const Color& color, int drawMode) {
  if (!recording_) return DDImage::DrawLine(x1, y1, x2, y2, color, drawMode);
  Record(Op::DrawLine, nullptr, BoxOf(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), 2),
         false, x1, y1, x2, y2, color, drawMode);
}

void RecordedScreenImage::DrawLineAA(double x1, double y1, double x2, double y2, const Color& color,
                                     int drawMode) {
  if (!recording_) return DDImage::DrawLineAA(x1, y1, x2, y2, color, drawMode);
  Record(Op::DrawLineAA, nullptr,
         BoxOf(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2), 2), false, x1, y1, x2, y2,
         color, drawMode);
}

void RecordedScreenImage::FillScanLinesWithCoverage(const ScanSpan* spans, int count, const Color& color,
                                                    int drawMode, const uint8_t* coverage, int coverageLeft,
                                                    int coverageTop, int coverageWidth, int coverageHeight) {
  if (!recording_)
    return DDImage::FillScanLinesWithCoverage(spans, count, color, drawMode, coverage, coverageLeft, coverageTop,
                                              coverageWidth, coverageHeight);
  if (spans == nullptr || count <= 0) return;
  int minX = std::numeric_limits<int>::max(), minY = minX;
  int maxX = std::numeric_limits<int>::min(), maxY = maxX;
  for (int i = 0; i < count; ++i) {
    if (spans[i].width <= 0) continue;
    minX = std::min(minX, spans[i].x);
    maxX = std::max(maxX, spans[i].x + spans[i].width);
    minY = std::min(minY, spans[i].y);
    maxY = std::max(maxY, spans[i].y + 1);
  }
  const Rect bounds = maxX > minX ? Rect(minX, minY, maxX - minX, maxY - minY) : Rect();
  const int coverageCount =
      coverage != nullptr && coverageWidth > 0 && coverageHeight > 0 ? coverageWidth * coverageHeight : 0;
  Record(Op::FillCoverage, nullptr, bounds, true, ArrayArg<ScanSpan>{spans, count}, color, drawMode,
         ArrayArg<uint8_t>{coverage, coverageCount}, coverageLeft, coverageTop, coverageWidth, coverageHeight);
}

void RecordedScreenImage::Blt(Image* src, int x, int y, const Rect& srcRect, const Color& color, int drawMode) {
  if (!recording_ || src == this || src == nullptr) {
    Flush();
    const uint64_t before = BackBufferWrites();
    DDImage::Blt(src, x, y, srcRect, color, drawMode);
    NoteWrittenOutside(before, Rect(x, y, srcRect.width, srcRect.height));
    return;
  }
  Record(Op::Blt, src, Rect(x, y, srcRect.width, srcRect.height), true, x, y, srcRect, color, drawMode);
  Image* from = src;
  while (from->parent != nullptr) from = from->parent;
  const MemoryImage* m = MemoryOf(from);
  const bool opaque = m != nullptr && !m->hasAlpha && !m->hasTrans && color == Color::White && drawMode == 0;
  Recorded& op = current_.ops.back();
  op.coversScreen = opaque && Rect(x, y, srcRect.width, srcRect.height) == Rect(0, 0, width, height);
  // A picture of its own, copied from inside it.
  op.setsBounds = opaque && src->parent == nullptr &&
                  srcRect.Intersection(Rect(0, 0, src->width, src->height)) == srcRect;
  // A picture with clear or translucent pixels blitted with an opaque
  // colour sets its opaque pixels whatever lay under them, on the screen's
  // own surface road; but a volatile picture blends even those, and the
  // platform's blitter copies a surface's untinted pixels by its colour key.
  const bool surfaceRoad = !hasAlpha && !hasTrans && (display == nullptr || !display->is3D) && !IsScreenIn3D();
  const DDImage* surfaceImage = m != nullptr ? KindsOf(from).surfaceImage : nullptr;
  const bool keyed = m != nullptr && !m->hasAlpha && color == Color::White && surfaceImage != nullptr &&
                     surfaceImage->surface;
  op.shownBlit = surfaceRoad && m != nullptr && (m->hasAlpha || m->hasTrans) && !keyed && !m->isVolatile &&
                 color.alpha == 255 && drawMode == 0;
  op.coverCandidate = op.shownBlit;
}

void RecordedScreenImage::BltMirror(Image* src, int x, int y, const Rect& srcRect, const Color& color,
                                    int drawMode) {
  if (!recording_ || src == this || src == nullptr) {
    Flush();
    return DDImage::BltMirror(src, x, y, srcRect, color, drawMode);
  }
  Record(Op::BltMirror, src, Rect(x, y, srcRect.width, srcRect.height), false, x, y, srcRect, color, drawMode);
}

void RecordedScreenImage::BltF(Image* src, float x, float y, const Rect& srcRect, const Rect& clipRect,
                               const Color& color, int drawMode) {
  if (!recording_ || src == this || src == nullptr) {
    Flush();
    return DDImage::BltF(src, x, y, srcRect, clipRect, color, drawMode);
  }
  const Rect bounds = BoxOf(x, y, static_cast<double>(x) + srcRect.width, static_cast<double>(y) + srcRect.height, 2)
                          .Intersection(clipRect);
  Record(Op::BltF, src, bounds, false, x, y, srcRect, clipRect, color, drawMode);
}

void RecordedScreenImage::BltRotated(Image* src, float x, float y, const Rect& srcRect, const Rect& clipRect,
                                     const Color& color, int drawMode, double angle, float centerX,
                                     float centerY) {
  if (!recording_ || src == this || src == nullptr) {
    Flush();
    return DDImage::BltRotated(src, x, y, srcRect, clipRect, color, drawMode, angle, centerX, centerY);
  }
  Record(Op::BltRotated, src, clipRect, false, x, y, srcRect, clipRect, color, drawMode, angle, centerX, centerY);
}

void RecordedScreenImage::StretchBlt(Image* src, const Rect& destRect, const Rect& srcRect, const Rect& clipRect,
                                     const Color& color, int drawMode, bool fastStretch) {
  if (!recording_ || src == this || src == nullptr) {
    Flush();
    return DDImage::StretchBlt(src, destRect, srcRect, clipRect, color, drawMode, fastStretch);
  }
  const Rect bounds =
      Rect(destRect.x - 1, destRect.y - 1, destRect.width + 2, destRect.height + 2).Intersection(clipRect);
  Record(Op::StretchBlt, src, bounds, false, destRect, srcRect, clipRect, color, drawMode, fastStretch);
}

void RecordedScreenImage::StretchBltMirror(Image* src, const Rect& destRect, const Rect& srcRect,
                                           const Rect& clipRect, const Color& color, int drawMode,
                                           bool fastStretch) {
  if (!recording_ || src == this || src == nullptr) {
    Flush();
    return DDImage::StretchBltMirror(src, destRect, srcRect, clipRect, color, drawMode, fastStretch);
  }
  const Rect bounds =
      Rect(destRect.x - 1, destRect.y - 1, destRect.width + 2, destRect.height + 2).Intersection(clipRect);
  Record(Op::StretchBltMirror, src, bounds, false, destRect, srcRect, clipRect, color, drawMode, fastStretch);
}

void RecordedScreenImage::BltMatrix(Image* src, float x, float y, const Matrix3& matrix, const Rect& clipRect,
                                    const Color& color, int drawMode, const Rect& srcRect, bool linearFilter) {
  if (!recording_ || src == this || src == nullptr) {
    Flush();
    return DDImage::BltMatrix(src, x, y, matrix, clipRect, color, drawMode, srcRect, linearFilter);
  }
  // The source rectangle's corners about its centre, through the matrix,
  // at (x, y) less half a pixel, as the matrix blits place them.
  const float hw = static_cast<float>(srcRect.width) / 2, hh = static_cast<float>(srcRect.height) / 2;
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  for (int k = 0; k < 4; ++k) {
    const FVector3 p = matrix.TransformVector(FVector3{(k & 1) ? hw : -hw, (k & 2) ? hh : -hh, 1.0f});
    const double px = static_cast<double>(p.x) + x - 0.5, py = static_cast<double>(p.y) + y - 0.5;
    minX = k == 0 ? px : std::min(minX, px);
    maxX = k == 0 ? px : std::max(maxX, px);
    minY = k == 0 ? py : std::min(minY, py);
    maxY = k == 0 ? py : std::max(maxY, py);
  }
  Record(Op::BltMatrix, src, BoxOf(minX, minY, maxX, maxY, 2).Intersection(clipRect), false, x, y,
         ArrayArg<float>{&matrix.m[0][0], 9}, clipRect, color, drawMode, srcRect, linearFilter);
}

void RecordedScreenImage::DrawTrianglesTex(Image* texture, const TriVertex* vertices, int triangleCount,
                                           const Rect& clipRect, const Color& color, int drawMode, float transX,
                                           float transY, bool linearFilter) {
  if (!recording_ || texture == this || vertices == nullptr) {
    Flush();
    return DDImage::DrawTrianglesTex(texture, vertices, triangleCount, clipRect, color, drawMode, transX, transY,
                                     linearFilter);
  }
  const int vertexCount = std::max(triangleCount, 0) * 3;
  Record(Op::Triangles, texture, VerticesBox(vertices, vertexCount, transX, transY).Intersection(clipRect),
         RastersInPlace(),
         ArrayArg<TriVertex>{vertices, vertexCount}, triangleCount, clipRect, color, drawMode, transX, transY,
         linearFilter);
  // Triangles whose vertices are at full alpha (or of no colour of their
  // own). Point-sampled at full alpha they set the pixels of opaque texels
  // whatever was there. They set all they fill so: an opaque texture at
  // full alpha; filtered, the texels inside its edges and inside its
  // opaque texels.
  bool fullAlpha = texture != nullptr && drawMode == 0;
  for (int i = 0; fullAlpha && i < vertexCount; ++i)
    fullAlpha = vertices[i].color == 0 || (vertices[i].color >> 24) == 0xFF;
  const bool covers = fullAlpha && !linearFilter && color.alpha == 255;
  bool opaque =
      fullAlpha && (linearFilter ? color.alpha >= static_cast<int>(kOpaqueFilteredTint) : color.alpha == 255);
  if (opaque && !linearFilter) {
    Image* root = texture;
    while (root->parent != nullptr) root = root->parent;
    const MemoryImage* m = MemoryOf(root);
    opaque = m != nullptr && !m->hasAlpha && !m->hasTrans;
  }
  current_.ops.back().coverCandidate = covers;
  current_.ops.back().opaqueCandidate = opaque;
}

void RecordedScreenImage::DrawTrianglesTexUT(Image* texture, const TriVertex* vertices, int vertexCount,
                                             int triangleCount, const Rect& clipRect, const Color& color,
                                             int drawMode, float transX, float transY, bool linearFilter) {
  if (!recording_ || texture == this || vertices == nullptr) {
    Flush();
    return DDImage::DrawTrianglesTexUT(texture, vertices, vertexCount, triangleCount, clipRect, color, drawMode,
                                       transX, transY, linearFilter);
  }
  Record(Op::TrianglesUT, texture, VerticesBox(vertices, vertexCount, transX, transY).Intersection(clipRect), false,
         ArrayArg<TriVertex>{vertices, vertexCount}, triangleCount, clipRect, color, drawMode, transX, transY,
         linearFilter);
}

// --- Reading or replacing the pixels lets the frame through ------------------

void RecordedScreenImage::do_lock(Lock& lock, const Rect& rect, int mode) {
  Flush();
  DDImage::do_lock(lock, rect, mode);
}

Color RecordedScreenImage::do_get_pixel(int x, int y) {
  Flush();
  return DDImage::do_get_pixel(x, y);
}

uint32_t* RecordedScreenImage::GetBits() {
  Flush();
  return DDImage::GetBits();
}

void RecordedScreenImage::Create(int w, int h) {
  Flush();
  previousValid_ = false;
  ground_.Clear();
  DDImage::Create(w, h);
}

bool RecordedScreenImage::LockSurface() {
  Flush();
  return DDImage::LockSurface();
}

}  // namespace Kivo
