// Keyed tracks: lookup, insertion, records and their older forms.
#include "AnimationTestSupport.h"

#include "quobel/animation/Interpolators.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace {

using namespace anim_test;
using namespace vanto::g;
using vanto::math::Quaternion;

// Checks keyed tracks from adding keys through lookup to records. This helper takes pairs of time
// and value and swaps them, since a key itself holds the value first. Between keys a track blends
// or holds the earlier value, and outside them it keeps the first or last one. A key whose time is
// already taken is dropped, both when added and when read, so the key count can be lower than the
// count in a record. Damaged records keep the keys that were read whole.
FloatTrack track(std::initializer_list<std::pair<float, float>> keys)
{
    FloatTrack t;
    for (auto [time, value] : keys)
        t.add_key({value, time});
    return t;
}

TEST(Interpolator, LinearAndStepLookup)
{
    const FloatTrack lin = track({{0, 10}, {1, 20}, {3, 0}});
    StepFloatTrack step;
    for (auto [time, value] : {std::pair{0.0f, 10.0f}, {1.0f, 20.0f}, {3.0f, 0.0f}})
        step.add_key({value, time});
    struct Case {
        float t, linear, stepped;
    } cases[] = {{-5, 10, 10}, {0, 10, 10}, {0.5f, 15, 10}, {1, 20, 20}, {2, 10, 20}, {3, 0, 0}, {9, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(lin.value_at(c.t), c.linear) << c.t;
        EXPECT_FLOAT_EQ(step.value_at(c.t), c.stepped) << c.t;
    }
    auto [k0, k1] = lin.keys_around(0.5f);
    EXPECT_EQ(k0->time, 0);
    EXPECT_EQ(k1->time, 1);
    // Past the last key there is no second key to blend with.
    EXPECT_FALSE(lin.keys_around(4).second);
    EXPECT_FLOAT_EQ(FloatTrack().value_at(1), 0);
}

TEST(Interpolator, KeysAddedOutOfOrder)
{
    FloatTrack t = track({{3, 1}, {1, 2}, {2, 3}, {2, 99}});
    EXPECT_EQ(t.key_count(), 3u);
    EXPECT_EQ(t.key_at(0).time, 1);
    EXPECT_EQ(t.key_at(1).value, 3);  // the later key with the same time is dropped
    EXPECT_EQ(t.start_time, 1);
    EXPECT_EQ(t.end_time, 2);  // the time of the key added last
    // A cleared track has 0 for both times, unlike a new one, which starts from the two limits
    // below.
    t.clear();
    EXPECT_EQ(t.start_time, 0);
    EXPECT_EQ(t.end_time, 0);
    EXPECT_EQ(FloatTrack().start_time, FLT_MAX);
    EXPECT_EQ(FloatTrack().end_time, FLT_MIN);
}

TEST(Interpolator, RotationsBlendBySlerp)
{
    RotationTrack t;
    t.add_key({Quaternion<float>(0, 0, 0, 1), 0});
    t.add_key({Quaternion<float>(0, 0, 1, 0), 2});
    // Time 1 is half of the span 0 to 2. Slerp gives about 0.7071 for z and w, where a plain
    // average would give 0.5.
    const Quaternion<float> q = t.value_at(1);
    const Quaternion<float> s = vanto::math::slerp(Quaternion<float>(0, 0, 0, 1), Quaternion<float>(0, 0, 1, 0), 0.5f);
    EXPECT_FLOAT_EQ(q.z, s.z);
    EXPECT_FLOAT_EQ(q.w, s.w);
}

TEST(Interpolator, RecordsRoundTripAndOlderFormsRead)
{
    const FloatTrack t = track({{0, 1}, {2, 5}});
    const std::string bytes = written([&](auto& out) { t.write(out); });
    const std::string expected =
        Bytes().u32(0xFFFFFF01).f32(0).f32(2).u32(2).f32(1).f32(0).f32(5).f32(2).data;
    // The version word is followed by start time, end time and key count, then by each key as
    // value and time.
    EXPECT_EQ(bytes, expected);

    // Untagged and 0xFFFFFF00 forms, and two keys with one time (the first stays).
    const std::string body = Bytes().f32(0).f32(2).u32(3).f32(1).f32(0).f32(7).f32(0).f32(5).f32(2).data;
    for (const std::string& form : {body, Bytes().u32(0xFFFFFF00).data + body}) {
        FloatTrack back;
        auto in = reader(form);
        back.read(in);
        EXPECT_TRUE(in.good());
        // The record counts three keys, but 1 and 7 share time 0, so two remain.
        ASSERT_EQ(back.key_count(), 2u);
        EXPECT_FLOAT_EQ(back.value_at(0), 1);
        EXPECT_FLOAT_EQ(back.value_at(2), 5);
    }

    StepTextTrack names;
    names.add_key({"camera_1", 0});
    names.add_key({"camera_2", 1.5f});
    StepTextTrack names_back;
    auto in = reader(written([&](auto& out) { names.write(out); }));
    names_back.read(in);
    // Time 2 is past the last key at 1.5, whose name is held.
    EXPECT_EQ(names_back.value_at(2), "camera_2");
}

TEST(Interpolator, HugeOrShortKeyCountsKeepTheKeysReadSoFar)
{
    using vanto::io::Stream;
    // Claims four billion keys, holds one and a half: the whole key stays,
    // the cut one does not, and the stream ends at end of file.
    const std::string keys = Bytes().f32(0).f32(1).u32(0xFFFFFFF0).f32(1).f32(0.25f).f32(2).data;
    for (const std::string& form : {Bytes().u32(0xFFFFFF00).data + keys, Bytes().u32(0xFFFFFF01).data + keys, keys}) {
        FloatTrack back;
        auto in = reader(form);
        back.read(in);
        // Both bits must be set: the data ended, and the read of the cut key failed because of it.
        EXPECT_EQ(in.state() & (Stream::eof_bit | Stream::fail_bit), Stream::eof_bit | Stream::fail_bit);
        ASSERT_EQ(back.key_count(), 1u);
        EXPECT_FLOAT_EQ(back.key_at(0).value, 1);
        EXPECT_FLOAT_EQ(back.key_at(0).time, 0.25f);
    }
    StepTextTrack names;
    // The second name claims 9 characters but only 2 follow, so it is not added; the first name
    // and its time are complete and stay.
    auto in = reader(Bytes().u8(0).f32(0).f32(1).u32(1000).str("ab").f32(0.5f).u32(9).bytes("cd").data);
    names.read(in);
    EXPECT_FALSE(in.good());
    ASSERT_EQ(names.key_count(), 1u);
    EXPECT_EQ(names.key_at(0).value, "ab");
}

} // namespace
