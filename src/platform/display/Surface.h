#pragma once

// A display surface: pixels in memory in one of the display formats.

#include "platform/window/Geometry.h"
#include "platform/display/DisplayFaults.h"
#include "platform/display/DisplayResult.h"
#include "platform/display/PixelFormat.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace platform {

class Surface;
using SurfacePtr = std::shared_ptr<Surface>;

struct SurfaceLock
{
    void* pixels = nullptr;  // the first pixel of the top row
    int pitch = 0;           // bytes from one row to the next; may be negative
    int width = 0;
    int height = 0;
    PixelFormat format;
};

enum SurfaceLockFlags : unsigned {
    LockWait = 1,
    LockReadOnly = 2,
    LockWriteOnly = 4,
};

enum SurfaceBltFlags : unsigned {
    BltWait = 1,
    BltKeySource = 2,       // skip source pixels equal to its colour key
    BltArithStretchY = 4,   // accepted; stretching is always nearest
    // A copy of equal sizes between two surfaces writes only the rows that
    // differ from what the destination holds: one that holds them already
    // is left as it is, not marked written.
    BltOnlyChanged = 8,
};

enum class SurfaceKind { Primary, BackBuffer, OffScreen, OffScreenVideo };

struct SurfaceLayout
{
    int pitchPadding = 0;    // extra bytes at the end of every row
    bool bottomUp = false;   // rows stored upwards: the pitch is negative
};

class Surface
{
public:
    Surface(int width, int height, PixelFormat format, SurfaceKind kind, SurfaceLayout layout,
            std::shared_ptr<DisplayFaults> faults);
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    const PixelFormat& Format() const { return format_; }
    int Pitch() const { return pitch_; }
    SurfaceKind Kind() const { return kind_; }

    // Whole-surface lock. A locked surface cannot be locked again, and
    // unlocking an unlocked one fails.
    DisplayResult Lock(SurfaceLock& out, unsigned flags = LockWait);
    DisplayResult Unlock();
    bool IsLocked() const { return locked_; }

    // Source colour key; a 32-bit key is compared under the RGB masks.
    void SetColorKey(std::uint32_t key) { colorKey_ = key; }
    void ClearColorKey() { colorKey_.reset(); }
    std::optional<std::uint32_t> ColorKey() const { return colorKey_; }

    // Copies src's srcRect (whole source when null) to destRect of this
    // surface (whole surface when null). Equal sizes copy, other sizes
    // stretch by nearest pixel. A rectangle reaching outside either
    // surface, an empty one, a locked surface or a different format fails;
    // nothing is clipped, unless a clipper is attached: then the part of the
    // destination outside this surface is cut off (with the matching part of
    // the source), and a destination wholly outside draws nothing and
    // succeeds.
    DisplayResult Blt(const Rect* destRect, Surface& src, const Rect* srcRect, unsigned flags = BltWait);
    // A clipper on this surface (the window's, on the primary).
    void SetClipped(bool clipped) { clipped_ = clipped; }
    bool IsClipped() const { return clipped_; }
    // Fills rect (whole surface when null) with a native pixel value.
    DisplayResult Fill(const Rect* rect, std::uint32_t value);

    // A lost surface refuses locks, blits and fills until restored.
    void SetLost(bool lost) { lost_ = lost; }
    bool IsLost() const { return lost_; }

    // Reads one native pixel (for tests and presentation); 0 outside.
    std::uint32_t PixelAt(int x, int y) const;
    void SetPixelAt(int x, int y, std::uint32_t value);

    // Set by every write; the presenter clears it.
    bool TakeDirty() { return dirty_.exchange(false); }
    bool IsDirty() const { return dirty_.load(); }
    void MarkDirty() { MarkDirtyRows(0, height_); }
    // The rows top to bottom (exclusive) were written.
    void MarkDirtyRows(int top, int bottom) { MarkDirtyRect(Rect{0, top, width_, bottom}); }
    // The pixels of the rectangle were written.
    void MarkDirtyRect(const Rect& rect);
    // The band of rows written since the last call (top, bottom exclusive;
    // empty when top >= bottom), which is then forgotten with the areas
    // below. A presenter takes it after TakeDirty.
    std::pair<int, int> TakeDirtyRows();
    // The areas written since the last call, into `rects` (none when
    // nothing was), which are then forgotten with the band of rows. They
    // may overlap; past kMaxDirtyRects they are one, their bounds.
    void TakeDirtyRects(std::vector<Rect>& rects);
    // As many areas as a frame's changed rectangles may be.
    static constexpr std::size_t kMaxDirtyRects = 32;
    // How many writes the surface has taken since it was made: a reader that
    // kept the count knows whether the pixels may have changed since.
    std::uint64_t WriteCount() const { return writes_.load(std::memory_order_relaxed); }

    // Moves the pixels into memory that someone else holds (a window's
    // shared image, which shows them without a copy): `bytes` holds rows of
    // Pitch() bytes, top row first, and stays valid while `keeper` lives.
    // False, leaving the pixels where they were, while the surface is
    // locked or where its rows run upwards or the memory is too small.
    bool MovePixelsInto(std::shared_ptr<void> keeper, std::uint8_t* bytes, std::size_t size);
    // The keeper of the memory the pixels lie in, null while they lie in
    // the surface's own.
    const std::shared_ptr<void>& PixelKeeper() const { return keeper_; }
    // The pixels back into memory of the surface's own; false while locked.
    bool MovePixelsHome();

    // Converts the whole surface to X8R8G8B8 rows (pitch width * 4).
    void ToXrgb(std::vector<std::uint32_t>& out) const;
    // Converts the width x height area at origin (which may reach outside
    // the surface: that part is black) to X8R8G8B8 rows of outPitch pixels.
    void ToXrgb(Point origin, int width, int height, std::uint32_t* out, int outPitch) const;

private:
    friend class DisplayDevice;
    std::uint8_t* Row(int y) { return origin_ + static_cast<std::ptrdiff_t>(y) * pitch_; }
    const std::uint8_t* Row(int y) const { return origin_ + static_cast<std::ptrdiff_t>(y) * pitch_; }
    bool Contains(const Rect& r) const;
    DisplayResult CheckUsable(DisplayOp op);

    int width_;
    int height_;
    PixelFormat format_;
    SurfaceKind kind_;
    int pitch_ = 0;
    // Copies the pixels of `from`, of the same size and layout.
    void CopyPixelsOf(const Surface& from);

    std::vector<std::uint8_t> storage_;
    std::shared_ptr<void> keeper_;  // holds the memory lent for the pixels, if any
    std::uint8_t* base_ = nullptr;  // the first byte of the pixels' memory
    std::size_t bytes_ = 0;         // its size
    std::uint8_t* origin_ = nullptr;
    bool locked_ = false;
    bool lost_ = false;
    bool clipped_ = false;
    std::optional<std::uint32_t> colorKey_;
    std::atomic<bool> dirty_{false};
    std::atomic<std::uint64_t> writes_{0};
    std::mutex dirtyRowsLock_;  // the cursor thread writes the primary too
    int dirtyTop_ = 0;
    int dirtyBottom_ = 0;
    std::vector<Rect> dirtyRects_;
    std::shared_ptr<DisplayFaults> faults_;
};

} // namespace platform
