// 2D animation data: grids and "_anim.dat" files.
#include "AnimationTestSupport.h"
#include "ArchiveTestSupport.h"

#include "framework/display/MemoryImage.h"
#include "quobel/animation/AnimationData.h"

#include <gtest/gtest.h>

namespace {

using namespace anim_test;
using vanto::quobel::AnimationFrame;
using vanto::quobel::AnimationOptimizedData;
using vanto::quobel::AnimationRegularData;

// Edges are left, top, right, bottom, with right and bottom one past the last pixel: a 64 x 64
// cell at the origin is F(0, 0, 64, 64).
AnimationFrame F(int l, int t, int r, int b, int ox = 0, int oy = 0)
{
    AnimationFrame f;
    f.box = {l, t, r, b};
    f.offset = {ox, oy};
    return f;
}

TEST(AnimationData, GridFramesRunDownTheColumns)
{
    Kivo::MemoryImage image;
    image.Create(256, 128);
    image.columns = 4;
    image.rows = 2;
    AnimationRegularData grid(image);
    EXPECT_EQ(grid.frame_size(), (vanto::math::Dimensions2<int>{64, 64}));
    EXPECT_EQ(grid.frame_count(), 8u);
    // With two rows, frame 1 is the lower cell of the first column and frame 2 starts the second
    // column at x 64.
    EXPECT_EQ(grid.frame(1), F(0, 64, 64, 128));
    EXPECT_EQ(grid.frame(2), F(64, 0, 128, 64));
    // An index past the last frame gives an empty frame.
    EXPECT_EQ(grid.frame(8), AnimationFrame{});

    AnimationRegularData thirds({100, 50}, {3, 1});
    // 100 / 3 is cut to 33, so the last frame ends at 99 and the remaining pixel column belongs to
    // no frame.
    EXPECT_EQ(thirds.frame_size().width, 33);
    EXPECT_EQ(thirds.frame(2), F(66, 0, 99, 50));

    AnimationRegularData none({100, 50}, {0, -2});  // counts as one cell
    EXPECT_EQ(none.frame_count(), 1u);
    EXPECT_EQ(none.frame(0), F(0, 0, 100, 50));
}

TEST(AnimationData, FilesWithAndWithoutHeaderLoadAlike)
{
    AnimationOptimizedData data;
    data.set({F(0, 0, 10, 12, 1, 2), F(10, 0, 18, 12, 3, 0)}, {20, 14});
    const std::string with_header = data.save_bytes();
    // A 21 byte header, one byte, a 4 byte count, 25 bytes for each of the two frames and 8 for
    // the frame size: 84 in all. Cutting the first 21 leaves the form without header.
    EXPECT_EQ(with_header.size(), 21u + 1 + 4 + 2 * 25 + 8);
    const std::string without = with_header.substr(21);
    for (const std::string& bytes : {with_header, without}) {
        AnimationOptimizedData back;
        EXPECT_TRUE(back.load_bytes(bytes));
        EXPECT_EQ(back.frame_count(), 2u);
        EXPECT_EQ(back.frame(1), F(10, 0, 18, 12, 3, 0));
        EXPECT_EQ(back.frame_size(), (vanto::math::Dimensions2<int>{20, 14}));
    }
    AnimationOptimizedData zero;
    // One byte, a count of 0, then the size 5 x 6: the frame size is read even when no frames come
    // before it.
    EXPECT_TRUE(zero.load_bytes(Bytes().u8(0).u32(0).i32(5).i32(6).data));
    EXPECT_EQ(zero.frame_count(), 0u);
    EXPECT_EQ(zero.frame_size().height, 6);
    EXPECT_EQ(vanto::quobel::animation_data_path("anim/walk.png"), "anim/walk_anim.dat");
}

TEST(AnimationData, HugeCountsAndBoxesOutsideTheImage)
{
    AnimationOptimizedData data;
    // The count promises two billion frames but no data follows. The load still reports success
    // and keeps none, so the count alone must not decide how much is stored.
    EXPECT_TRUE(data.load_bytes(Bytes().u8(0).u32(0x7FFFFFFF).data));
    EXPECT_EQ(data.frame_count(), 0u);
    AnimationOptimizedData wide;
    wide.set({F(-5, 2, 500, 40)}, {8, 8});
    const vanto::math::Dimensions2<int> image{64, 32};
    AnimationOptimizedData back;
    // Given the image size, the load clips the box to it: left -5 becomes 0, right 500 becomes 64,
    // bottom 40 becomes 32, and the top stays 2.
    back.load_bytes(wide.save_bytes(), &image);
    EXPECT_EQ(back.frame(0), F(0, 2, 64, 32));
    EXPECT_FALSE(back.load("no/such_anim.dat"));
    EXPECT_EQ(back.frame(0), F(0, 2, 64, 32)) << "a failed load changes nothing";
}

TEST(AnimationData, AHugeCountInsideAnArchiveKeepsTheFramesItHolds)
{
    AnimationOptimizedData two;
    two.set({F(0, 0, 4, 4), F(4, 0, 8, 4, 1, 1)}, {8, 4});
    std::string bytes = two.save_bytes().substr(21);
    const std::string huge = Bytes().u32(0xFFFFFFFE).u32(0xFFFFFFFF).data;  // four billion frames
    // The 4 byte count after the leading byte gives way to an 8 byte form, so the file grows by 4
    // and the frames start later.
    bytes.replace(1, 4, huge);
    ArchivedFile file("anim/walk_anim.dat", bytes);
    AnimationOptimizedData back;
    EXPECT_TRUE(back.load("anim/walk_anim.dat"));
    // Reading stops where the data does. The 8 bytes of frame size after the second frame are too
    // few for a third one of 25.
    EXPECT_EQ(back.frame_count(), 2u);
    EXPECT_EQ(back.frame(1), F(4, 0, 8, 4, 1, 1));
}

} // namespace
