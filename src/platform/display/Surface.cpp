/*
 * Keeps a block of pixels with its layout, copies, fills and converts it, and records which areas
 * were written. Two pointers describe the block: base_ is its lowest address and origin_ the start
 * of the top row, which differ when rows run bottom-up and the pitch is negative. The block is
 * either the surface's own storage or memory kept alive by a keeper. A write first calls
 * BeforeSurfaceWrite, then changes pixels, then marks the area dirty; a writable Lock marks it in
 * advance. The dirty records wait until one of the Take functions empties them.
 */
#include "platform/display/Surface.h"

#include "platform/display/SurfaceWatch.h"

#include <algorithm>
#include <cstring>

namespace platform {

const char* DisplayResultName(DisplayResult result)
{
    switch (result) {
    case DisplayResult::Ok: return "OK";
    case DisplayResult::Generic: return "ERR_GENERIC";
    case DisplayResult::InvalidParams: return "ERR_INVALIDPARAMS";
    case DisplayResult::InvalidRect: return "ERR_INVALIDRECT";
    case DisplayResult::InvalidPixelFormat: return "ERR_INVALIDPIXELFORMAT";
    case DisplayResult::OutOfMemory: return "ERR_OUTOFMEMORY";
    case DisplayResult::OutOfVideoMemory: return "ERR_OUTOFVIDEOMEMORY";
    case DisplayResult::SurfaceBusy: return "ERR_SURFACEBUSY";
    case DisplayResult::NotLocked: return "ERR_NOTLOCKED";
    case DisplayResult::SurfaceLost: return "ERR_SURFACELOST";
    case DisplayResult::NoExclusiveMode: return "ERR_NOEXCLUSIVEMODE";
    case DisplayResult::Unsupported: return "ERR_UNSUPPORTED";
    case DisplayResult::VerticalBlankInProgress: return "ERR_VERTICALBLANKINPROGRESS";
    case DisplayResult::NotFound: return "ERR_NOTFOUND";
    case DisplayResult::NoDevice: return "ERR_NODIRECTDRAWHW";
    case DisplayResult::InvalidCall: return "D3DERR_INVALIDCALL";
    case DisplayResult::DeviceLost: return "D3DERR_DEVICELOST";
    case DisplayResult::DeviceNotReset: return "D3DERR_DEVICENOTRESET";
    case DisplayResult::NotAvailable: return "D3DERR_NOTAVAILABLE";
    }
    // Reached only by a value that is not one of the enumerators, since the switch has no default.
    return "ERR_UNKNOWN";
}

namespace {

std::uint32_t ReadPixel(const std::uint8_t* p, int bytes)
{
    // Any size other than 2 is read as four bytes, so callers must make sure that many exist.
    // Copying with memcpy allows for pixels that are not aligned, as row padding can cause.
    if (bytes == 2) {
        std::uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void WritePixel(std::uint8_t* p, int bytes, std::uint32_t value)
{
    if (bytes == 2) {
        const auto v = static_cast<std::uint16_t>(value);
        std::memcpy(p, &v, 2);
    } else {
        std::memcpy(p, &value, 4);
    }
}

// Position of the lowest set bit, 5 for 0x07E0. The test for zero ends the loop for an empty mask,
// which gives 0.
int LowBit(std::uint32_t mask)
{
    int s = 0;
    while (mask != 0 && (mask & 1u) == 0) {
        mask >>= 1;
        ++s;
    }
    return s;
}

// Counts the run of set bits from the lowest one, 6 for 0x07E0. A gap in the mask would end the
// count early.
int BitWidth(std::uint32_t mask)
{
    mask >>= LowBit(mask);
    int n = 0;
    while (mask & 1u) {
        mask >>= 1;
        ++n;
    }
    return n;
}

// One channel widened to 8 bits, low bits replicated.
std::uint32_t Channel8(std::uint32_t value, std::uint32_t mask)
{
    if (mask == 0)
        return 0;
    const int width = BitWidth(mask);
    std::uint32_t c = (value & mask) >> LowBit(mask);
    // A channel wider than 8 bits keeps its top 8.
    if (width >= 8)
        return (c >> (width - 8)) & 0xFF;
    // For 5 bits holding 22, the shift gives 176 and the loop adds 176 >> 5 = 5, making 181.
    // Repeating the high bits this way lets a full channel of 31 reach 255 instead of 248.
    std::uint32_t out = c << (8 - width);
    for (int filled = width; filled < 8; filled += width)
        out |= c << (8 - width) >> filled;
    return out & 0xFF;
}

} // namespace

Surface::Surface(int width, int height, PixelFormat format, SurfaceKind kind, SurfaceLayout layout,
                 std::shared_ptr<DisplayFaults> faults)
    : width_(width < 0 ? 0 : width), height_(height < 0 ? 0 : height), format_(format), kind_(kind),
      faults_(std::move(faults))
{
    // A format of less than a byte per pixel still gets one byte, and a surface of height 0 gets
    // the storage of one row.
    const int bytes = format_.BytesPerPixel() > 0 ? format_.BytesPerPixel() : 1;
    const int rowBytes = width_ * bytes + (layout.pitchPadding > 0 ? layout.pitchPadding : 0);
    storage_.assign(static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(height_ > 0 ? height_ : 1), 0);
    base_ = storage_.data();
    bytes_ = storage_.size();
    // Bottom-up, the top row is the last in memory: 100 x 50 pixels of 4 bytes without padding
    // give a pitch of -400 and an origin at byte 19600. Adding the pitch then steps down the
    // picture in either layout.
    if (layout.bottomUp && height_ > 0) {
        pitch_ = -rowBytes;
        origin_ = storage_.data() + static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(height_ - 1);
    } else {
        pitch_ = rowBytes;
        origin_ = storage_.data();
    }
}

bool Surface::MovePixelsInto(std::shared_ptr<void> keeper, std::uint8_t* bytes, std::size_t size)
{
    // A locked surface may not move, because the lock's holder has a pointer into the old memory.
    // Bottom-up surfaces are refused as well, so base_ and origin_ are equal whenever a keeper is
    // held.
    if (locked_ || !keeper || !bytes || pitch_ <= 0 || origin_ != base_ || size < bytes_)
        return false;
    // The copy comes before the keeper is replaced and the storage cleared, since either may own
    // the memory being read. The same address needs no copy, and memcpy does not allow overlapping
    // ranges.
    if (bytes != base_)
        std::memcpy(bytes, base_, bytes_);
    keeper_ = std::move(keeper);
    base_ = origin_ = bytes;
    storage_.clear();
    storage_.shrink_to_fit();
    return true;
}

bool Surface::MovePixelsHome()
{
    if (!keeper_)
        return true;
    if (locked_)
        return false;
    // Copied out before the keeper is released, as the release may free the memory base_ points
    // to.
    storage_.assign(base_, base_ + bytes_);
    base_ = origin_ = storage_.data();
    keeper_.reset();
    return true;
}

void Surface::CopyPixelsOf(const Surface& from)
{
    // With the same size and pitch the bytes are copied in place, so memory held by a keeper stays
    // in use. Width, height and format are not compared or changed: the caller has to pass a
    // surface that matches in these.
    if (from.bytes_ == bytes_ && from.pitch_ == pitch_) {
        std::memcpy(base_, from.base_, bytes_);
        return;
    }
    // Another layout: into memory of this surface's own, laid as `from`'s.
    keeper_.reset();
    storage_.assign(from.base_, from.base_ + from.bytes_);
    base_ = storage_.data();
    bytes_ = storage_.size();
    pitch_ = from.pitch_;
    // The offset of the top row is carried over, which keeps a bottom-up layout right in the new
    // block.
    origin_ = base_ + (from.origin_ - from.base_);
}

DisplayResult Surface::CheckUsable(DisplayOp op)
{
    // The injected failure is taken before the lost state is looked at, so every call uses up one
    // count, even on a lost surface.
    if (faults_) {
        const DisplayResult injected = faults_->Take(op);
        if (Failed(injected))
            return injected;
    }
    if (lost_)
        return DisplayResult::SurfaceLost;
    return DisplayResult::Ok;
}

DisplayResult Surface::Lock(SurfaceLock& out, unsigned flags)
{
    out = SurfaceLock{};
    const DisplayResult usable = CheckUsable(DisplayOp::Lock);
    if (Failed(usable))
        return usable;
    if (locked_)
        return DisplayResult::SurfaceBusy;
    // The caller writes later through the returned pointer, so the notice and the dirty mark must
    // be given now, without knowing which area will change. A read-only lock does neither.
    if ((flags & LockReadOnly) == 0) {
        detail::BeforeSurfaceWrite(*this);
        MarkDirty();
    }
    locked_ = true;
    // This is the top row, not always the lowest address; callers step by the pitch, which may be
    // negative.
    out.pixels = origin_;
    out.pitch = pitch_;
    out.width = width_;
    out.height = height_;
    out.format = format_;
    return DisplayResult::Ok;
}

DisplayResult Surface::Unlock()
{
    if (!locked_)
        return DisplayResult::NotLocked;
    locked_ = false;
    return DisplayResult::Ok;
}

namespace {

Rect Bounds(const Rect& a, const Rect& b)
{
    return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

bool Holds(const Rect& outer, const Rect& inner)
{
    return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
           outer.bottom >= inner.bottom;
}

} // namespace

void Surface::MarkDirtyRect(const Rect& rect)
{
    // The write counter and the dirty flag change even when the area lies wholly outside the
    // surface; only the area lists skip it.
    writes_.fetch_add(1, std::memory_order_relaxed);
    const Rect r{std::max(rect.left, 0), std::max(rect.top, 0), std::min(rect.right, width_),
                 std::min(rect.bottom, height_)};
    if (r.left < r.right && r.top < r.bottom) {
        const std::lock_guard<std::mutex> guard(dirtyRowsLock_);
        // An empty band, top not above bottom, is replaced rather than merged. Merging with 0..0
        // would stretch a write to rows 40..50 into 0..50.
        if (dirtyTop_ >= dirtyBottom_) {
            dirtyTop_ = r.top;
            dirtyBottom_ = r.bottom;
        } else {
            dirtyTop_ = std::min(dirtyTop_, r.top);
            dirtyBottom_ = std::max(dirtyBottom_, r.bottom);
        }
        bool held = false;
        // A new area inside a listed one adds nothing, and a listed one inside the new area is
        // replaced by it. The search stops at the first match, so listed areas may still overlap.
        for (Rect& d : dirtyRects_) {
            if (Holds(d, r)) {
                held = true;
                break;
            }
            if (Holds(r, d)) {
                d = r;
                held = true;
                break;
            }
        }
        if (!held) {
            if (dirtyRects_.size() < Surface::kMaxDirtyRects) {
                dirtyRects_.push_back(r);
            } else {
                // A full list shrinks to one box around everything: areas (0, 0, 10, 10) and (90,
                // 90, 100, 100) give (0, 0, 100, 100). More may be shown again than was written,
                // but no write is lost.
                Rect all = r;
                for (const Rect& d : dirtyRects_)
                    all = Bounds(all, d);
                dirtyRects_.assign(1, all);
            }
        }
    }
    // Set after the area is listed, so a reader that sees the flag finds the area too.
    dirty_.store(true);
}

std::pair<int, int> Surface::TakeDirtyRows()
{
    const std::lock_guard<std::mutex> guard(dirtyRowsLock_);
    const std::pair<int, int> band{dirtyTop_, dirtyBottom_};
    // Both Take functions empty the band and the list together, so a reader of one also takes the
    // areas from a reader of the other.
    dirtyTop_ = dirtyBottom_ = 0;
    dirtyRects_.clear();
    return band;
}

void Surface::TakeDirtyRects(std::vector<Rect>& rects)
{
    const std::lock_guard<std::mutex> guard(dirtyRowsLock_);
    rects.assign(dirtyRects_.begin(), dirtyRects_.end());
    dirtyRects_.clear();
    dirtyTop_ = dirtyBottom_ = 0;
}

bool Surface::Contains(const Rect& r) const
{
    // Empty areas are not contained, so a blit or fill with one fails with InvalidRect.
    return r.left >= 0 && r.top >= 0 && r.right <= width_ && r.bottom <= height_ && r.left < r.right &&
           r.top < r.bottom;
}

DisplayResult Surface::Blt(const Rect* destRect, Surface& src, const Rect* srcRect, unsigned flags)
{
    DisplayResult usable = CheckUsable(DisplayOp::Blt);
    if (Failed(usable))
        return usable;
    if (src.lost_)
        return DisplayResult::SurfaceLost;
    if (locked_ || src.locked_)
        return DisplayResult::SurfaceBusy;
    if (!(src.format_ == format_))
        return DisplayResult::InvalidPixelFormat;
    Rect d = destRect ? *destRect : Rect{0, 0, width_, height_};
    Rect s = srcRect ? *srcRect : Rect{0, 0, src.width_, src.height_};
    // Only a real destination with a valid source is cut. Other bad rectangles go on to the check
    // below and fail there, clipper or not.
    if (clipped_ && d.Width() > 0 && d.Height() > 0 && src.Contains(s) && !Contains(d)) {
        // Cut the destination to this surface and the source by the same
        // share, so the visible part shows what it would have shown.
        const Rect c{std::max(d.left, 0), std::max(d.top, 0), std::min(d.right, width_), std::min(d.bottom, height_)};
        if (c.Width() <= 0 || c.Height() <= 0)
            return DisplayResult::Ok;
        // Wide integers keep the products from overflowing. With a surface 100 wide, a destination
        // from -50 to 150 and a source from 0 to 100, the visible 0..100 maps to 50 * 100 / 200 =
        // 25 and 150 * 100 / 200 = 75. Both edges are measured from the uncut rectangles, so s and
        // d are replaced only afterwards.
        const long long sw = s.Width(), sh = s.Height(), dw = d.Width(), dh = d.Height();
        s = Rect{s.left + static_cast<int>((c.left - d.left) * sw / dw), s.top + static_cast<int>((c.top - d.top) * sh / dh),
                 s.left + static_cast<int>((c.right - d.left) * sw / dw), s.top + static_cast<int>((c.bottom - d.top) * sh / dh)};
        d = c;
        if (s.Width() <= 0 || s.Height() <= 0)
            return DisplayResult::Ok;
    }
    if (!Contains(d) || !src.Contains(s))
        return DisplayResult::InvalidRect;

    const int bytes = format_.BytesPerPixel();
    const bool keyed = (flags & BltKeySource) != 0 && src.colorKey_.has_value();
    // Only colour bits take part in the key test, so in X8R8G8B8 the pixel 0xFF123456 matches the
    // key 0x123456.
    const std::uint32_t keyMask = bytes == 2 ? 0xFFFFu & format_.RgbMask() : format_.RgbMask();
    const std::uint32_t key = keyed ? (*src.colorKey_ & keyMask) : 0;

    // Read through a copy when both are the same surface.
    std::vector<std::uint8_t> copy;
    const Surface* from = &src;
    Surface tmp(0, 0, format_, kind_, {}, nullptr);
    // Rows are written from the top down, so moving a picture down by one row within itself would
    // otherwise read rows just overwritten and repeat the first. The copy takes the same pitch and
    // origin offset, which lets Row serve both cases.
    if (&src == this) {
        tmp.width_ = width_;
        tmp.height_ = height_;
        tmp.pitch_ = pitch_;
        tmp.storage_.assign(base_, base_ + bytes_);
        tmp.origin_ = tmp.storage_.data() + (origin_ - base_);
        from = &tmp;
    }

    const int dw = d.Width(), dh = d.Height(), sw = s.Width(), sh = s.Height();
    // Keyed, scaled and same-surface blits ignore the flag and take the general path below. The
    // comparison covers whole pixels, so a difference in an unused byte also counts.
    if ((flags & BltOnlyChanged) != 0 && !keyed && dw == sw && dh == sh && &src != this) {
        // Only the rows that differ are written; the destination stays
        // clean when it held the source's rows already.
        const std::size_t rowBytes = static_cast<std::size_t>(dw) * static_cast<std::size_t>(bytes);
        int first = -1, last = -1;
        for (int y = 0; y < dh; ++y) {
            const std::uint8_t* srow = src.Row(s.top + y) + static_cast<std::ptrdiff_t>(s.left) * bytes;
            std::uint8_t* drow = Row(d.top + y) + static_cast<std::ptrdiff_t>(d.left) * bytes;
            if (std::memcmp(drow, srow, rowBytes) == 0)
                continue;
            // The notice goes out once, just before the first differing row is written, and not at
            // all when the rows are equal.
            if (first < 0)
                detail::BeforeSurfaceWrite(*this);
            std::memcpy(drow, srow, rowBytes);
            if (first < 0)
                first = y;
            last = y;
        }
        // One band runs from the first to the last differing row, equal rows between them
        // included: rows 3 and 7 give 3..8.
        if (first >= 0)
            MarkDirtyRect(Rect{d.left, d.top + first, d.right, d.top + last + 1});
        return DisplayResult::Ok;
    }

    detail::BeforeSurfaceWrite(*this);
    for (int y = 0; y < dh; ++y) {
        // Nearest row, rounded down: 2 source rows over 4 destination rows are read as 0, 0, 1, 1.
        // The result stays below the source's bottom because y is less than dh.
        const int sy = s.top + static_cast<int>(static_cast<long long>(y) * sh / dh);
        const std::uint8_t* srow = from->Row(sy);
        std::uint8_t* drow = Row(d.top + y);
        // Equal widths allow a whole row to be copied at once, even when the height is scaled.
        if (!keyed && dw == sw) {
            std::memcpy(drow + static_cast<std::ptrdiff_t>(d.left) * bytes, srow + static_cast<std::ptrdiff_t>(s.left) * bytes,
                        static_cast<std::size_t>(dw) * static_cast<std::size_t>(bytes));
            continue;
        }
        for (int x = 0; x < dw; ++x) {
            const int sx = s.left + static_cast<int>(static_cast<long long>(x) * sw / dw);
            const std::uint32_t v = ReadPixel(srow + static_cast<std::ptrdiff_t>(sx) * bytes, bytes);
            if (keyed && (v & keyMask) == key)
                continue;
            WritePixel(drow + static_cast<std::ptrdiff_t>(d.left + x) * bytes, bytes, v);
        }
    }
    // The whole destination counts as written, including pixels the colour key left alone.
    MarkDirtyRect(d);
    return DisplayResult::Ok;
}

DisplayResult Surface::Fill(const Rect* rect, std::uint32_t value)
{
    const DisplayResult usable = CheckUsable(DisplayOp::Fill);
    if (Failed(usable))
        return usable;
    if (locked_)
        return DisplayResult::SurfaceBusy;
    const Rect r = rect ? *rect : Rect{0, 0, width_, height_};
    // The area must lie within the surface; unlike Blt, a fill is not cut for a clipper.
    if (!Contains(r))
        return DisplayResult::InvalidRect;
    detail::BeforeSurfaceWrite(*this);
    const int bytes = format_.BytesPerPixel();
    for (int y = r.top; y < r.bottom; ++y) {
        std::uint8_t* row = Row(y);
        // The value is already in the surface's format; for 16-bit pixels only its low 16 bits are
        // stored.
        for (int x = r.left; x < r.right; ++x)
            WritePixel(row + static_cast<std::ptrdiff_t>(x) * bytes, bytes, value);
    }
    MarkDirtyRect(r);
    return DisplayResult::Ok;
}

std::uint32_t Surface::PixelAt(int x, int y) const
{
    // Outside the surface the answer is 0, which a caller cannot tell from a pixel holding 0.
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return 0;
    const int bytes = format_.BytesPerPixel();
    return ReadPixel(Row(y) + static_cast<std::ptrdiff_t>(x) * bytes, bytes);
}

void Surface::SetPixelAt(int x, int y, std::uint32_t value)
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return;
    detail::BeforeSurfaceWrite(*this);
    const int bytes = format_.BytesPerPixel();
    WritePixel(Row(y) + static_cast<std::ptrdiff_t>(x) * bytes, bytes, value);
    MarkDirty();
}

void Surface::ToXrgb(std::vector<std::uint32_t>& out) const
{
    out.resize(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
    if (!out.empty())
        ToXrgb(Point{0, 0}, width_, height_, out.data(), width_);
}

void Surface::ToXrgb(Point origin, int width, int height, std::uint32_t* out, int outPitch) const
{
    if (width <= 0 || height <= 0)
        return;
    // The columns of the area that lie on the surface; the rest is black.
    const int left = std::clamp(origin.x, 0, width_);
    const int right = std::clamp(origin.x + width, 0, width_);
    const int lead = left - origin.x;
    const int covered = right > left ? right - left : 0;
    const int trail = width - lead - covered;

    const int bytes = format_.BytesPerPixel();
    const bool direct =
        bytes == 4 && format_.redMask == 0xFF0000u && format_.greenMask == 0xFF00u && format_.blueMask == 0xFFu;
    // Each channel's 8-bit value for every value its mask can hold (at most
    // 8 significant bits are kept, so 256 entries do).
    struct Channel {
        std::uint32_t mask = 0;
        int shift = 0;
        std::uint32_t table[256] = {};
    };
    Channel channels[3];
    if (!direct) {
        const std::uint32_t masks[3] = {format_.redMask, format_.greenMask, format_.blueMask};
        for (int i = 0; i < 3; ++i) {
            Channel& c = channels[i];
            c.mask = masks[i];
            if (c.mask == 0)
                continue;
            const int bits = BitWidth(c.mask);
            // Six green bits at 0x07E0 fill 64 entries with a shift of 5, while a 10-bit channel
            // drops its two lowest bits. Entries are already in place for the result, red up by
            // 16, green by 8 and blue by 0, so a pixel needs only to OR three lookups.
            const int kept = bits > 8 ? 8 : bits;
            c.shift = LowBit(c.mask) + (bits - kept);
            for (std::uint32_t v = 0; v < (1u << kept); ++v)
                c.table[v] = Channel8(v << c.shift, c.mask) << (16 - 8 * i);
        }
    }
    for (int y = 0; y < height; ++y) {
        std::uint32_t* dst = out + static_cast<std::ptrdiff_t>(y) * outPitch;
        const int sy = origin.y + y;
        // Rows above or below the surface, and areas beside it, are black throughout. This also
        // keeps Row from being called with a row that does not exist.
        if (sy < 0 || sy >= height_ || covered == 0) {
            std::fill(dst, dst + width, 0u);
            continue;
        }
        std::fill(dst, dst + lead, 0u);
        std::uint32_t* span = dst + lead;
        const std::uint8_t* row = Row(sy) + static_cast<std::ptrdiff_t>(left) * bytes;
        if (direct) {
            for (int x = 0; x < covered; ++x) {
                std::uint32_t v;
                std::memcpy(&v, row + 4 * x, 4);
                // The top byte may hold alpha or leftovers and is cleared, as the table path also
                // leaves it 0.
                span[x] = v & 0xFFFFFFu;
            }
        } else if (bytes == 2) {
            for (int x = 0; x < covered; ++x) {
                std::uint16_t v;
                std::memcpy(&v, row + 2 * x, 2);
                std::uint32_t xrgb = 0;
                for (const Channel& c : channels) {
                    if (c.mask != 0)
                        xrgb |= c.table[((v & c.mask) >> c.shift) & 0xFFu];
                }
                span[x] = xrgb;
            }
        } else {
            // Four-byte pixels in another channel order, such as X8B8G8R8, go through the tables
            // too.
            for (int x = 0; x < covered; ++x) {
                const std::uint32_t v = ReadPixel(row + static_cast<std::ptrdiff_t>(x) * bytes, bytes);
                std::uint32_t xrgb = 0;
                for (const Channel& c : channels) {
                    if (c.mask != 0)
                        xrgb |= c.table[((v & c.mask) >> c.shift) & 0xFFu];
                }
                span[x] = xrgb;
            }
        }
        std::fill(span + covered, span + covered + trail, 0u);
    }
}

} // namespace platform
