// The cubic curve: tangents, ordering, ends and its record.
#include "AnimationTestSupport.h"
#include "ArchiveTestSupport.h"

#include "quobel/PakFiles.h"
#include "quobel/animation/CubicInterpolator.h"

#include <gtest/gtest.h>

namespace {

using namespace anim_test;
using Curve = vanto::g::CubicInterpolator<float>;

// Checks a curve whose keys are given as value first, then time. Tangents are worked out at the
// first lookup, not when keys are added, and a record stores whether they are ready. A curve that
// was asked for a value before writing therefore comes back with its stored tangents, and one that
// was not works them out after reading. The last tests feed it key counts far beyond the data,
// once from memory and once from an archive.
TEST(CubicInterpolator, TwoKeysAreALineOrAnEase)
{
    Curve line;
    line.add_key(10, 0);
    line.add_key(20, 2);
    EXPECT_FLOAT_EQ(line.value_at(0.5f), 12.5f);
    EXPECT_FLOAT_EQ(line.value_at(-1), 10);
    EXPECT_FLOAT_EQ(line.value_at(2), 20);
    EXPECT_FLOAT_EQ(line.value_at(9), 20);

    Curve ease;
    ease.add_key(0, 0);
    ease.add_key(10, 1);
    EXPECT_FALSE(ease.has_start_tangent());
    EXPECT_FALSE(ease.has_end_tangent());
    ease.set_start_tangent(0);
    ease.set_end_tangent(0);
    EXPECT_TRUE(ease.has_start_tangent());
    EXPECT_TRUE(ease.has_end_tangent());
    EXPECT_FLOAT_EQ(ease.value_at(0.5f), 5);
    EXPECT_LT(ease.value_at(0.1f), 1);
    EXPECT_FLOAT_EQ(Curve().value_at(3), 0);
}

TEST(CubicInterpolator, KeysAreSortedAndEqualTimesKept)
{
    Curve c;
    c.add_key(30, 2);
    c.add_key(10, 0);
    c.add_key(20, 1);
    c.add_key(25, 1);
    EXPECT_FLOAT_EQ(c.value_at(1), 25);  // the later of the two keys at 1
    EXPECT_EQ(c.keys().size(), 4u);
    EXPECT_EQ(c.keys()[0].time, 0);
}

TEST(CubicInterpolator, RecordKeepsStoredTangents)
{
    Curve c;
    c.add_key(0, 0);
    c.add_key(10, 1);
    // The lookup is made for its side effect: it computes the tangents, so that the record is
    // written with them marked as ready.
    c.value_at(0.5f);
    vanto::io::OMemoryStream out(false);
    c.write(out);
    std::string bytes = out.data();
    // Replace the first key's out tangent (offset 4 + 12 + 4 + 8) with 40.
    const float forty = 40;
    bytes.replace(28, 4, reinterpret_cast<const char*>(&forty), 4);
    Curve back;
    auto in = reader(bytes);
    back.read(in);
    ASSERT_TRUE(in.good());
    EXPECT_TRUE(back.tangents_ready());
    // If reading computed the tangents again, the patched 40 would be lost and both curves would
    // agree.
    EXPECT_NE(back.value_at(0.5f), c.value_at(0.5f));

    // Explicit end tangents travel with the record.
    Curve ends;
    ends.add_key(0, 0);
    ends.add_key(10, 1);
    ends.set_start_tangent(-3);
    ends.set_end_tangent(7);
    vanto::io::OMemoryStream ends_out(false);
    ends.write(ends_out);
    Curve ends_back;
    auto ends_in = reader(ends_out.data());
    ends_back.read(ends_in);
    ASSERT_TRUE(ends_in.good());
    // No value was asked for before writing, so the inner tangents are still open while the two
    // explicit ones are already present.
    EXPECT_FALSE(ends_back.tangents_ready());
    EXPECT_TRUE(ends_back.has_start_tangent());
    EXPECT_TRUE(ends_back.has_end_tangent());
    EXPECT_FLOAT_EQ(ends_back.start_tangent(), -3);
    EXPECT_FLOAT_EQ(ends_back.end_tangent(), 7);
    EXPECT_FLOAT_EQ(ends_back.value_at(0.5f), ends.value_at(0.5f));

    Curve huge;
    // Claims 0x10000000 keys and holds none.
    auto in2 = reader(Bytes().u32(1).f32(0).f32(0).f32(0).u32(0xFFFFFFFE).u32(0x10000000).data);
    huge.read(in2);
    EXPECT_FALSE(in2.good());
    EXPECT_TRUE(huge.keys().empty());
}

TEST(CubicInterpolator, AHugeKeyCountInsideAnArchiveKeepsTheKeysItHolds)
{
    const std::string bytes = Bytes().u32(1).f32(0).f32(0).f32(0).u32(0xFFFFFFFE).u32(0xFFFFFFFF)
                                  .f32(3).f32(0.5f).f32(0).f32(0).f32(7).data;
    ArchivedFile file("curves/fade.bin", bytes);
    vanto::quobel::PakIFStream in("curves/fade.bin");
    ASSERT_TRUE(in.is_open());
    // Failures are to be seen in the stream's state instead of being thrown.
    in.exceptions(0);
    Curve back;
    back.read(in);
    EXPECT_FALSE(in.good());
    // The first key is complete with value 3, time 0.5 and two tangents. Of the second just the
    // value 7 is there, so it is dropped.
    ASSERT_EQ(back.keys().size(), 1u);
    EXPECT_FLOAT_EQ(back.keys()[0].time, 0.5f);
}

} // namespace
