/*
 * Exercises pixel surfaces and the display device that hands out the primary and back buffer.
 * Surface tests choose a size, format and row layout, then compare PixelAt, which takes picture
 * coordinates, with the results of locks, fills, blits and moves into lent memory. Device tests
 * follow the order the device demands: exclusive use before a display mode, and a primary with a
 * back buffer before a flip. A shared faults object makes a chosen operation return a chosen
 * result, which reaches failure paths that would otherwise need real hardware trouble.
 */
#include "platform/display/DisplayDevice.h"
#include "platform/display/Surface.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace platform {
namespace {

// Builds an off-screen surface without a device, so that a test can choose the row layout itself
// and let several surfaces share one faults object.
SurfacePtr Make(int w, int h, PixelFormat f, SurfaceLayout layout = {}, std::shared_ptr<DisplayFaults> faults = nullptr)
{
    return std::make_shared<Surface>(w, h, f, SurfaceKind::OffScreen, layout, std::move(faults));
}

// The layout holds the padding bytes added to each row and whether rows run bottom-up. The
// expected pitch is signed: negative when the next row down lies at a lower address.
struct LayoutCase {
    const char* name;
    PixelFormat format;
    SurfaceLayout layout;
    int expectedPitch;
};

TEST(DisplaySurface, LockGivesRowsThatStepByThePitchInEveryLayout)
{
    // The pitch is width times bytes per pixel plus padding, negated for bottom-up: 3 * 4 + 20 =
    // 32, 3 * 4 + 4 = 16 giving -16, and 3 * 2 + 2 = 8 giving -8.
    const LayoutCase cases[] = {
        {"32 tight", PixelFormat::X8R8G8B8(), {0, false}, 12},
        {"32 padded", PixelFormat::A8R8G8B8(), {20, false}, 32},
        {"32 bottom-up", PixelFormat::X8B8G8R8(), {4, true}, -16},
        {"565 padded", PixelFormat::R5G6B5(), {6, false}, 12},
        {"555 bottom-up", PixelFormat::X1R5G5B5(), {2, true}, -8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = Make(3, 2, c.format, c.layout);
        SurfaceLock lock;
        ASSERT_EQ(s->Lock(lock), DisplayResult::Ok);
        EXPECT_EQ(lock.pitch, c.expectedPitch);
        EXPECT_EQ(lock.width, 3);
        EXPECT_EQ(lock.format, c.format);
        // The locked pointer is the top row in both directions, so adding the signed pitch reaches
        // row 1 even when that means stepping back in memory.
        auto* row1 = static_cast<std::uint8_t*>(lock.pixels) + lock.pitch;
        const std::uint32_t v = 0x1234;
        // Two bytes fill a whole 16-bit pixel and the low half of a 32-bit one, whose upper half
        // stays zero, so one expected value serves every format. Column 2 is the last before the
        // padding, where a wrong pitch would show.
        std::memcpy(row1 + 2 * c.format.BytesPerPixel(), &v, 2);
        ASSERT_EQ(s->Unlock(), DisplayResult::Ok);
        EXPECT_EQ(s->PixelAt(2, 1), 0x1234u);
        EXPECT_EQ(s->PixelAt(2, 0), 0u);
    }
}

TEST(DisplaySurface, LockCountIsStrict)
{
    auto s = Make(4, 4, PixelFormat::X8R8G8B8());
    auto t = Make(4, 4, PixelFormat::X8R8G8B8());
    SurfaceLock lock;
    EXPECT_EQ(s->Unlock(), DisplayResult::NotLocked);
    ASSERT_EQ(s->Lock(lock), DisplayResult::Ok);
    SurfaceLock again;
    // Locks do not nest: the second is refused and its pixel pointer stays null, so one Unlock is
    // enough to release the surface.
    EXPECT_EQ(s->Lock(again), DisplayResult::SurfaceBusy);
    EXPECT_EQ(again.pixels, nullptr);
    // A lock blocks the surface as source, as destination and for fills, since its holder may be
    // using the memory.
    EXPECT_EQ(t->Blt(nullptr, *s, nullptr), DisplayResult::SurfaceBusy);
    EXPECT_EQ(s->Blt(nullptr, *t, nullptr), DisplayResult::SurfaceBusy);
    EXPECT_EQ(s->Fill(nullptr, 1), DisplayResult::SurfaceBusy);
    EXPECT_EQ(s->Unlock(), DisplayResult::Ok);
    EXPECT_EQ(s->Unlock(), DisplayResult::NotLocked);
    EXPECT_EQ(t->Blt(nullptr, *s, nullptr), DisplayResult::Ok);
}

TEST(DisplaySurface, RectanglesOutsideEitherSurfaceFailAndDrawNothing)
{
    auto dst = Make(8, 8, PixelFormat::R5G6B5(), {2, false});
    auto src = Make(4, 4, PixelFormat::R5G6B5());
    // A colour other than zero, so that anything drawn by a refused blit would show in the scan
    // below.
    ASSERT_EQ(src->Fill(nullptr, 0xF800), DisplayResult::Ok);
    // In turn: past the left edge, past the right and bottom edges, zero width, and right edge
    // before left.
    const Rect bad[] = {{-1, 0, 3, 4}, {6, 6, 10, 10}, {0, 0, 0, 4}, {2, 2, 1, 3}};
    for (const Rect& r : bad) {
        EXPECT_EQ(dst->Blt(&r, *src, nullptr), DisplayResult::InvalidRect);
        EXPECT_EQ(dst->Fill(&r, 1), DisplayResult::InvalidRect);
    }
    // The destination fits this time; the source rectangle runs to 6 in a surface of 4 x 4.
    const Rect outSrc{2, 2, 6, 6};
    const Rect d{0, 0, 4, 4};
    EXPECT_EQ(dst->Blt(&d, *src, &outSrc), DisplayResult::InvalidRect);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(dst->PixelAt(x, y), 0u);
    // Both formats have 16 bits, yet a blit does not convert between them: equal pixel size is not
    // enough.
    auto other = Make(4, 4, PixelFormat::X1R5G5B5());
    EXPECT_EQ(dst->Blt(&d, *other, nullptr), DisplayResult::InvalidPixelFormat);
}

// With a clipper (the primary under a window partly off the desktop) only
// the part of a blit outside the surface is dropped; without one the blit
// fails as before.
TEST(DisplaySurface, ClippedSurfaceCutsBlitsToItsBounds)
{
    auto src = Make(4, 4, PixelFormat::X8R8G8B8());
    // Source pixels are numbered 1 to 16, which leaves 0 to mean that nothing was drawn.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            src->SetPixelAt(x, y, static_cast<std::uint32_t>(y * 4 + x + 1));
    struct Case {
        const char* name;
        Rect dest;
        int firstX, firstY;  // where source pixel (sx0, sy0) lands
        int sx0, sy0;
    };
    // With the corner at (-1, -2), one column and two rows are cut, so source pixel (1, 2), number
    // 2 * 4 + 1 + 1 = 10, lands at (0, 0). At (6, 5) the first source pixel stays, and only two
    // columns and three rows fit.
    const Case cases[] = {
        {"left and top edges", {-1, -2, 3, 2}, 0, 0, 1, 2},
        {"right and bottom edges", {6, 5, 10, 9}, 6, 5, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto dst = Make(8, 8, PixelFormat::X8R8G8B8());
        EXPECT_EQ(dst->Blt(&c.dest, *src, nullptr), DisplayResult::InvalidRect);
        dst->SetClipped(true);
        ASSERT_EQ(dst->Blt(&c.dest, *src, nullptr), DisplayResult::Ok);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                // Maps each destination pixel back to its source pixel; clipping must drop pixels
                // without shifting or rescaling those that remain.
                const int sx = x - c.dest.left, sy = y - c.dest.top;
                const bool inside = sx >= 0 && sx < 4 && sy >= 0 && sy < 4;
                ASSERT_EQ(dst->PixelAt(x, y), inside ? static_cast<std::uint32_t>(sy * 4 + sx + 1) : 0u) << x << "," << y;
            }
        EXPECT_EQ(dst->PixelAt(c.firstX, c.firstY), static_cast<std::uint32_t>(c.sy0 * 4 + c.sx0 + 1));
    }
    auto dst = Make(8, 8, PixelFormat::X8R8G8B8());
    dst->SetClipped(true);
    // Nothing is left after the cut, which counts as success rather than as a bad rectangle.
    const Rect away{20, 20, 24, 24};
    EXPECT_EQ(dst->Blt(&away, *src, nullptr), DisplayResult::Ok);
    // Clipping forgives the destination only: a source rectangle of 5 x 5 on a 4 x 4 surface is
    // still refused, and nothing is drawn.
    const Rect badSource{0, 0, 5, 5};
    const Rect d{0, 0, 5, 5};
    EXPECT_EQ(dst->Blt(&d, *src, &badSource), DisplayResult::InvalidRect);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            ASSERT_EQ(dst->PixelAt(x, y), 0u);
}

TEST(DisplaySurface, StretchIsNearestAndDeterministic)
{
    auto src = Make(2, 2, PixelFormat::X8R8G8B8());
    src->SetPixelAt(0, 0, 1);
    src->SetPixelAt(1, 0, 2);
    src->SetPixelAt(0, 1, 3);
    src->SetPixelAt(1, 1, 4);
    // Padded and bottom-up, so the stretch also has to step its rows by the pitch rather than by
    // the width.
    auto dst = Make(5, 3, PixelFormat::X8R8G8B8(), {8, true});
    const Rect d{1, 0, 5, 3};  // 4 x 3 from 2 x 2
    ASSERT_EQ(dst->Blt(&d, *src, nullptr, BltWait | BltArithStretchY), DisplayResult::Ok);
    // Each source index is the destination index times source size over destination size, rounded
    // down. Rows 0, 1, 2 of 3 read rows 0, 0, 1 of 2; columns 0 to 3 of 4 read 0, 0, 1, 1. Column
    // 0 lies outside the destination rectangle and stays 0.
    const std::uint32_t expected[3][5] = {{0, 1, 1, 2, 2}, {0, 1, 1, 2, 2}, {0, 3, 3, 4, 4}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(dst->PixelAt(x, y), expected[y][x]) << x << "," << y;
    // Shrinking picks the first source pixel of each step.
    auto small = Make(1, 1, PixelFormat::X8R8G8B8());
    ASSERT_EQ(small->Blt(nullptr, *src, nullptr), DisplayResult::Ok);
    EXPECT_EQ(small->PixelAt(0, 0), 1u);
}

TEST(DisplaySurface, SourceKeyIsComparedUnderTheRgbMasks)
{
    auto src = Make(3, 1, PixelFormat::A8R8G8B8());
    src->SetPixelAt(0, 0, 0x00FF00FF);  // key colour, alpha 0
    src->SetPixelAt(1, 0, 0x7FFF00FF);  // same colour, other alpha byte: still the key
    src->SetPixelAt(2, 0, 0xFF00FF00);
    // The key carries alpha 0xFF while the two matching pixels have 0x00 and 0x7F: the alpha byte
    // is left out of the comparison, though a pixel that is copied keeps its own.
    src->SetColorKey(0xFFFF00FF);
    auto dst = Make(3, 1, PixelFormat::A8R8G8B8());
    ASSERT_EQ(dst->Fill(nullptr, 0x11111111), DisplayResult::Ok);
    ASSERT_EQ(dst->Blt(nullptr, *src, nullptr, BltKeySource), DisplayResult::Ok);
    EXPECT_EQ(dst->PixelAt(0, 0), 0x11111111u);
    EXPECT_EQ(dst->PixelAt(1, 0), 0x11111111u);
    EXPECT_EQ(dst->PixelAt(2, 0), 0xFF00FF00u);
    // Without the flag the key is not used.
    ASSERT_EQ(dst->Blt(nullptr, *src, nullptr, BltWait), DisplayResult::Ok);
    EXPECT_EQ(dst->PixelAt(0, 0), 0x00FF00FFu);
}

TEST(DisplaySurface, BlitOntoItselfReadsTheOldPixels)
{
    auto s = Make(4, 1, PixelFormat::R5G6B5());
    for (int x = 0; x < 4; ++x)
        s->SetPixelAt(x, 0, static_cast<std::uint32_t>(x + 1));
    // Source and destination overlap by two pixels. Copying from left to right in place would
    // smear the first pixel into 1, 1, 1, 1; the right result is 1, 1, 2, 3.
    const Rect src{0, 0, 3, 1}, dst{1, 0, 4, 1};
    ASSERT_EQ(s->Blt(&dst, *s, &src), DisplayResult::Ok);
    EXPECT_EQ(s->PixelAt(1, 0), 1u);
    EXPECT_EQ(s->PixelAt(2, 0), 2u);
    EXPECT_EQ(s->PixelAt(3, 0), 3u);
}

// What a presenter is told was written: each blit's and fill's own area
// (a blit that only writes what differs, just its changed rows), an area
// inside one already told adds none, and past eight they are their
// bounds. Taking them forgets them and the band of rows alike.
TEST(DisplaySurface, WrittenAreasAreEachWritesOwnRectangle)
{
    auto to = Make(64, 32, PixelFormat::X8R8G8B8());
    auto from = Make(64, 32, PixelFormat::X8R8G8B8());
    std::vector<Rect> areas;
    to->TakeDirtyRects(areas);
    EXPECT_TRUE(areas.empty());

    // Only rows 6 and 8 of the blit area differ from the target, so the area told runs from row 6
    // to just past row 8 at the full width of the blit: {10, 6, 20, 9}.
    from->SetPixelAt(12, 6, 0x123456u);
    from->SetPixelAt(14, 8, 0x123456u);
    const Rect blit{10, 4, 20, 12};
    ASSERT_EQ(to->Blt(&blit, *from, &blit, BltWait | BltOnlyChanged), DisplayResult::Ok);
    const Rect fill{40, 20, 50, 30};
    ASSERT_EQ(to->Fill(&fill, 7u), DisplayResult::Ok);
    // Lies within the fill before it, so it adds no area of its own even though its colour is new.
    const Rect inside{42, 22, 44, 24};
    ASSERT_EQ(to->Fill(&inside, 8u), DisplayResult::Ok);
    ASSERT_EQ(to->Blt(&blit, *from, &blit, BltWait | BltOnlyChanged), DisplayResult::Ok);  // the same rows
    to->TakeDirtyRects(areas);
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_EQ(areas[0], (Rect{10, 6, 20, 9}));
    EXPECT_EQ(areas[1], fill);
    // Both records describe the same writes; a row band left behind would have them presented a
    // second time.
    EXPECT_EQ(to->TakeDirtyRows(), (std::pair<int, int>{0, 0})) << "taken with the areas";

    // One more than are kept apart: they become their bounds.
    const int kept = static_cast<int>(Surface::kMaxDirtyRects);
    for (int i = 0; i <= kept; ++i)
        to->MarkDirtyRect(Rect{i % 16 * 4, i / 16 * 3, i % 16 * 4 + 2, i / 16 * 3 + 1});
    // Comes after the merge and lies apart from the bounds, so it is kept as a second area: {-5,
    // 30, 3, 40} becomes {0, 30, 3, 32}.
    to->MarkDirtyRect(Rect{-5, 30, 3, 40});  // cut at the edges
    to->TakeDirtyRects(areas);
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_EQ(areas[0], (Rect{0, 0, 62, kept / 16 * 3 + 1}));
    EXPECT_EQ(areas[1], (Rect{0, 30, 3, 32}));
    to->TakeDirtyRects(areas);
    EXPECT_TRUE(areas.empty());
    // Without a rectangle the whole surface counts as written.
    to->MarkDirty();
    to->TakeDirtyRects(areas);
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_EQ(areas[0], (Rect{0, 0, 64, 32}));
}

TEST(DisplaySurface, LostAndInjectedFailures)
{
    auto faults = std::make_shared<DisplayFaults>();
    auto s = Make(2, 2, PixelFormat::X8R8G8B8(), {}, faults);
    auto t = Make(2, 2, PixelFormat::X8R8G8B8(), {}, faults);
    SurfaceLock lock;
    s->SetLost(true);
    EXPECT_EQ(s->Lock(lock), DisplayResult::SurfaceLost);
    EXPECT_EQ(s->Fill(nullptr, 0), DisplayResult::SurfaceLost);
    // A lost source fails the blit even though the destination is in order.
    EXPECT_EQ(t->Blt(nullptr, *s, nullptr), DisplayResult::SurfaceLost);
    s->SetLost(false);
    // The last two numbers are how many calls to let through and how many to fail: the first lock
    // passes, the second fails, the third passes again.
    faults->Inject(DisplayOp::Lock, DisplayResult::Generic, 1, 1);
    EXPECT_EQ(s->Lock(lock), DisplayResult::Ok);  // skipped one
    EXPECT_EQ(s->Unlock(), DisplayResult::Ok);
    EXPECT_EQ(s->Lock(lock), DisplayResult::Generic);
    // A failed lock must not count as held, or the next Lock would report the surface busy.
    EXPECT_FALSE(s->IsLocked());
    EXPECT_EQ(s->Lock(lock), DisplayResult::Ok);
    EXPECT_EQ(s->Unlock(), DisplayResult::Ok);
    // Without counts the fault strikes the very next call, once. It reaches either surface, as
    // they share the faults object.
    faults->Inject(DisplayOp::Blt, DisplayResult::OutOfMemory);
    EXPECT_EQ(t->Blt(nullptr, *s, nullptr), DisplayResult::OutOfMemory);
    EXPECT_EQ(t->Blt(nullptr, *s, nullptr), DisplayResult::Ok);
}

TEST(DisplayDeviceTest, WindowedPrimaryAndSurfacesTakeTheDesktopFormat)
{
    DisplayDeviceConfig config;
    config.desktopFormat = PixelFormat::X1R5G5B5();
    config.desktopSize = Size{800, 600};
    std::unique_ptr<DisplayDevice> dev;
    ASSERT_EQ(DisplayDevice::Create(config, nullptr, dev), DisplayResult::Ok);
    ASSERT_EQ(dev->SetCooperativeLevel(false), DisplayResult::Ok);
    SurfacePtr primary, back, off;
    ASSERT_EQ(dev->CreatePrimary(0, primary), DisplayResult::Ok);
    EXPECT_EQ(primary->Width(), 800);
    EXPECT_EQ(primary->Format(), PixelFormat::X1R5G5B5());
    // The primary was created with 0 back buffers, so there is none to find.
    EXPECT_EQ(dev->GetBackBuffer(back), DisplayResult::NotFound);
    EXPECT_FALSE(primary->IsClipped());
    // The clipper acts on the primary that already exists; the off-screen surface created
    // afterwards stays unclipped and so still refuses rectangles past its edges.
    ASSERT_EQ(dev->CreateClipper(), DisplayResult::Ok);
    EXPECT_TRUE(primary->IsClipped());
    ASSERT_EQ(dev->CreateSurface(64, 64, false, off), DisplayResult::Ok);
    EXPECT_FALSE(off->IsClipped());
    EXPECT_EQ(off->Format(), PixelFormat::X1R5G5B5());
    // The call must fail, and with a result other than VerticalBlankInProgress, so a caller can
    // tell a missing scan line from a display that is in its blank.
    unsigned line = 7;
    const DisplayResult scan = dev->GetScanLine(line);
    EXPECT_TRUE(Failed(scan));
    EXPECT_NE(scan, DisplayResult::VerticalBlankInProgress);
}

TEST(DisplayDeviceTest, UnsupportedDesktopDepthsRefuseThePrimary)
{
    // Neither a 24-bit nor a palette desktop is accepted, and the caller's pointer stays null
    // after the refusal.
    for (const PixelFormat f : {PixelFormat::R8G8B8(), PixelFormat::Palette8()}) {
        DisplayDeviceConfig config;
        config.desktopFormat = f;
        config.desktopSize = Size{640, 480};
        DisplayDevice dev(config, nullptr);
        SurfacePtr primary;
        EXPECT_EQ(dev.CreatePrimary(0, primary), DisplayResult::InvalidPixelFormat);
        EXPECT_EQ(primary, nullptr);
    }
}

TEST(DisplayDeviceTest, FullScreenFlipCopiesTheBackBuffer)
{
    DisplayDeviceConfig config;
    config.desktopSize = Size{1024, 768};
    DisplayDevice dev(config, nullptr);
    // A mode can be set only after exclusive use has been granted, so the same device is asked
    // before and after that step.
    EXPECT_EQ(dev.SetDisplayMode(640, 480, 32), DisplayResult::NoExclusiveMode);
    ASSERT_EQ(dev.SetCooperativeLevel(true), DisplayResult::Ok);
    EXPECT_EQ(dev.SetDisplayMode(640, 480, 24), DisplayResult::InvalidPixelFormat);
    ASSERT_EQ(dev.SetDisplayMode(640, 480, 16), DisplayResult::Ok);
    SurfacePtr primary, back;
    ASSERT_EQ(dev.CreatePrimary(1, primary), DisplayResult::Ok);
    ASSERT_EQ(dev.GetBackBuffer(back), DisplayResult::Ok);
    // The size and depth come from the mode just set, not from the 1024 x 768 desktop in the
    // configuration.
    EXPECT_EQ(primary->Width(), 640);
    EXPECT_EQ(back->Format().bitCount, 16);
    back->SetPixelAt(10, 20, 0xABCD);
    ASSERT_EQ(dev.Flip(), DisplayResult::Ok);
    EXPECT_EQ(primary->PixelAt(10, 20), 0xABCDu);
    EXPECT_EQ(dev.FlipCount(), 1);
    SurfaceLock lock;
    // A flip has to read the back buffer, so a lock held on it makes the flip fail until it is
    // released.
    ASSERT_EQ(back->Lock(lock), DisplayResult::Ok);
    EXPECT_EQ(dev.Flip(), DisplayResult::SurfaceBusy);
    ASSERT_EQ(back->Unlock(), DisplayResult::Ok);
    dev.Faults().Inject(DisplayOp::Flip, DisplayResult::SurfaceLost);
    EXPECT_EQ(dev.Flip(), DisplayResult::SurfaceLost);
}

// Pixels moved into memory someone else holds (a window's image) stay
// what they were, every write goes there, and they move back whole; a
// layout that cannot live there, a locked surface or too little memory
// leaves them where they are.
TEST(DisplaySurface, PixelsMovedIntoLentMemoryStayAndWritesGoThere)
{
    constexpr int kW = 7, kH = 5;
    // The filler 0xEE makes lent bytes that were never written recognisable.
    auto lent = [](std::size_t bytes) { return std::make_shared<std::vector<std::uint8_t>>(bytes, 0xEE); };
    // Distinct values for each pixel while the width is at most 16, as on the 7 x 5 surfaces, so a
    // shifted row or column cannot pass for the right one.
    auto pattern = [](Surface& s) {
        for (int y = 0; y < s.Height(); ++y)
            for (int x = 0; x < s.Width(); ++x)
                s.SetPixelAt(x, y, 0x010203u * static_cast<std::uint32_t>(y * 16 + x + 1));
    };
    auto holdsPattern = [&](const Surface& s) {
        for (int y = 0; y < s.Height(); ++y)
            for (int x = 0; x < s.Width(); ++x)
                if (s.PixelAt(x, y) != 0x010203u * static_cast<std::uint32_t>(y * 16 + x + 1))
                    return false;
        return true;
    };

    {
        SCOPED_TRACE("moved, written, moved home");
        SurfacePtr s = Make(kW, kH, PixelFormat::X8R8G8B8(), SurfaceLayout{8, false});
        pattern(*s);
        // The padding moves along with the pixels: a pitch of 7 * 4 + 8 = 36 over 5 rows needs 180
        // bytes.
        auto memory = lent(static_cast<std::size_t>(s->Pitch()) * kH);
        ASSERT_TRUE(s->MovePixelsInto(memory, memory->data(), memory->size()));
        EXPECT_EQ(s->PixelKeeper(), memory);
        EXPECT_TRUE(holdsPattern(*s));
        // Rows keep their pitch in the lent memory.
        std::uint32_t at = 0;
        // Reads pixel (2, 3) straight from the lent bytes at 3 * 36 + 2 * 4 = 116, without going
        // through the surface.
        std::memcpy(&at, memory->data() + 3 * s->Pitch() + 2 * 4, 4);
        EXPECT_EQ(at, s->PixelAt(2, 3));
        const Rect r{1, 1, 4, 3};
        ASSERT_EQ(s->Fill(&r, 0x00ABCDEFu), DisplayResult::Ok);
        // Pixel (3, 2) is the last one inside the filled rectangle, whose right and bottom edges
        // are exclusive; it sits at 2 * 36 + 3 * 4 = 84.
        std::memcpy(&at, memory->data() + 2 * s->Pitch() + 3 * 4, 4);
        EXPECT_EQ(at, 0x00ABCDEFu);
        SurfaceLock lock;
        ASSERT_EQ(s->Lock(lock), DisplayResult::Ok);
        EXPECT_EQ(lock.pixels, memory->data());
        // The lock's holder has a pointer into the lent memory, so moving the pixels now would
        // leave that pointer on the old copy.
        EXPECT_FALSE(s->MovePixelsHome()) << "locked";
        ASSERT_EQ(s->Unlock(), DisplayResult::Ok);
        // A blit onto itself reads the lent pixels as they were.
        const Rect from{0, 0, 2, 2}, to{2, 2, 4, 4};
        const std::uint32_t corner = s->PixelAt(0, 0);
        ASSERT_EQ(s->Blt(&to, *s, &from), DisplayResult::Ok);
        EXPECT_EQ(s->PixelAt(2, 2), corner);
        const std::uint32_t kept = s->PixelAt(3, 2);
        ASSERT_TRUE(s->MovePixelsHome());
        EXPECT_EQ(s->PixelKeeper(), nullptr);
        EXPECT_EQ(s->PixelAt(3, 2), kept);
        EXPECT_EQ(s->PixelAt(2, 2), corner);
        // Wiping the lent memory proves that the surface now reads its own storage and not the old
        // address.
        memory->assign(memory->size(), 0);
        EXPECT_EQ(s->PixelAt(3, 2), kept) << "the lent memory no longer holds them";
    }
    {
        SCOPED_TRACE("refused");
        SurfacePtr upward = Make(kW, kH, PixelFormat::X8R8G8B8(), SurfaceLayout{0, true});
        pattern(*upward);
        // Exactly enough for unpadded rows, 7 * 4 * 5 = 140 bytes, so size is not what refuses the
        // bottom-up surface, and one byte less is too little for the other.
        auto memory = lent(static_cast<std::size_t>(kW) * 4 * kH);
        EXPECT_FALSE(upward->MovePixelsInto(memory, memory->data(), memory->size())) << "rows run upwards";
        SurfacePtr s = Make(kW, kH, PixelFormat::X8R8G8B8());
        pattern(*s);
        EXPECT_FALSE(s->MovePixelsInto(memory, memory->data(), memory->size() - 1)) << "too small";
        SurfaceLock lock;
        ASSERT_EQ(s->Lock(lock), DisplayResult::Ok);
        EXPECT_FALSE(s->MovePixelsInto(memory, memory->data(), memory->size())) << "locked";
        ASSERT_EQ(s->Unlock(), DisplayResult::Ok);
        EXPECT_EQ(s->PixelKeeper(), nullptr);
        EXPECT_TRUE(holdsPattern(*s));
        EXPECT_TRUE(holdsPattern(*upward));
        // A refusal has to come before any copying: both the surfaces and the lent bytes are as
        // they were.
        EXPECT_EQ(memory->front(), 0xEE) << "nothing was written there";
    }
    {
        SCOPED_TRACE("a flip into a lent primary");
        DisplayDeviceConfig config;
        config.desktopSize = Size{64, 48};
        DisplayDevice dev(config, nullptr);
        ASSERT_EQ(dev.SetCooperativeLevel(true), DisplayResult::Ok);
        ASSERT_EQ(dev.SetDisplayMode(32, 24, 32), DisplayResult::Ok);
        SurfacePtr primary, back;
        ASSERT_EQ(dev.CreatePrimary(1, primary), DisplayResult::Ok);
        ASSERT_EQ(dev.GetBackBuffer(back), DisplayResult::Ok);
        auto memory = lent(static_cast<std::size_t>(primary->Pitch()) * 24);
        ASSERT_TRUE(primary->MovePixelsInto(memory, memory->data(), memory->size()));
        // Written to the back buffer only. The flip must copy it into the primary's lent memory;
        // exchanging the two buffers' storage would take the primary away from its keeper.
        pattern(*back);
        ASSERT_EQ(dev.Flip(), DisplayResult::Ok);
        EXPECT_EQ(primary->PixelKeeper(), memory);
        EXPECT_TRUE(holdsPattern(*primary));
        std::uint32_t at = 0;
        std::memcpy(&at, memory->data() + 5 * primary->Pitch() + 6 * 4, 4);
        EXPECT_EQ(at, back->PixelAt(6, 5));
    }
}

TEST(DisplayDeviceTest, RefreshRateVideoMemoryAndInjectedCreation)
{
    DisplayDeviceConfig config;
    config.desktopSize = Size{640, 480};
    config.refreshRate = 0;
    config.videoMemory = false;
    auto faults = std::make_shared<DisplayFaults>();
    // Fails one creation only, so the second attempt with the same faults object succeeds.
    faults->Inject(DisplayOp::CreateDevice, DisplayResult::NoDevice);
    std::unique_ptr<DisplayDevice> dev;
    EXPECT_EQ(DisplayDevice::Create(config, faults, dev), DisplayResult::NoDevice);
    EXPECT_EQ(dev, nullptr);
    ASSERT_EQ(DisplayDevice::Create(config, faults, dev), DisplayResult::Ok);
    // Starts at a value that cannot be mistaken for the answer: with a refresh rate of 0 the call
    // fails and also sets the output to 0.
    unsigned hz = 99;
    EXPECT_TRUE(Failed(dev->GetMonitorFrequency(hz)));
    EXPECT_EQ(hz, 0u);
    SurfacePtr s;
    // The third argument asks for video memory, which this configuration does not have; the same
    // size without it works further down.
    EXPECT_EQ(dev->CreateSurface(8, 8, true, s), DisplayResult::OutOfVideoMemory);
    EXPECT_EQ(dev->CreateSurface(0, 8, false, s), DisplayResult::InvalidParams);
    // The device goes on consulting the faults object it was created with, so a fault added later
    // still takes effect, for one call.
    faults->Inject(DisplayOp::CreateSurface, DisplayResult::OutOfMemory);
    EXPECT_EQ(dev->CreateSurface(8, 8, false, s), DisplayResult::OutOfMemory);
    EXPECT_EQ(dev->CreateSurface(8, 8, false, s), DisplayResult::Ok);
    // Waiting succeeds even with a refresh rate of 0.
    EXPECT_EQ(dev->WaitForVerticalBlank(), DisplayResult::Ok);
    EXPECT_STREQ(DisplayResultName(DisplayResult::SurfaceLost), "ERR_SURFACELOST");
}

} // namespace
} // namespace platform
