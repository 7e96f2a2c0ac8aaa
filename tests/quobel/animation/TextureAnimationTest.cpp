// Texture sequences and switchers pick frames; texture transforms move coordinates.
#include "AnimationTestSupport.h"

#include "quobel/animation/A3dModel.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace anim_test;
using namespace vanto::quobel::a3d;

TEST(TextureAnimation, SequenceFrames)
{
    TextureSequence s;
    s.frame_count = 10;
    s.frame_duration = 0.1f;
    s.start_time_ = 1;
    struct Case {
        float t;
        int frame;
    } cases[] = {{1.05f, 0}, {1.95f, 9}, {5, 9}, {0.75f, 2}};
    for (const Case& c : cases)
        EXPECT_EQ(s.frame_index(c.t), c.frame) << c.t;
    s.frame_duration = 0;  // no duration: the first frame, never a huge number
    EXPECT_EQ(s.frame_index(3), 0);
    TextureSequence four;
    four.frame_count = 4;
    four.frame_duration = 0.25f;
    four.start_time_ = 0.5f;
    EXPECT_FLOAT_EQ(four.end_time(), 1.5f);
}

TEST(TextureAnimation, SwitcherClampsAndReadsVersionZero)
{
    TextureSwitcher s;
    s.frame_count = 5;
    s.add_frame(0, 2);
    s.add_frame(1, 7);
    EXPECT_EQ(s.frame_index(0.5f), 2);
    EXPECT_EQ(s.frame_index(1), 4);
    s.frame_count = 0;
    EXPECT_EQ(s.frame_index(1), 0);

    TextureSwitcher v0;
    auto in = reader(Bytes().u8(0).f32(3).u32(0).u8(0).f32(0).f32(0).u32(0).i32(2).data);
    v0.start_time_ = 9;
    v0.read(in);
    EXPECT_TRUE(in.good());
    EXPECT_EQ(v0.start_time(), 0);
    EXPECT_EQ(v0.end_time(), 3);
    EXPECT_EQ(v0.frame_count, 2);
}

TEST(TextureAnimation, TransformationMatrix)
{
    TextureTransformationController c;
    EXPECT_TRUE(c.compose(0) == vanto::math::Matrix4::identity());
    c.default_scale_u = c.default_scale_v = 2;
    const vanto::math::Matrix4 m = c.compose(0);
    const auto map = [&](float u, float v) { return m.transform_point({u, v, 1}); };
    EXPECT_FLOAT_EQ(map(0.5f, 0.5f).x, 0.5f);
    EXPECT_FLOAT_EQ(map(1, 1).x, 1.5f);
    EXPECT_FLOAT_EQ(map(1, 1).y, 1.5f);

    TextureTransformationController empty;
    auto in = reader(written([&](auto& out) { empty.write(out); }));
    TextureTransformationController back;
    back.read(in);
    EXPECT_EQ(back.range_start, 100000);
    EXPECT_EQ(back.range_end, 0);
}

// Each track and default is stored in its own place: a key on the v offset
// and the rotation, and a default u scale, come back where they were and
// shift, turn and stretch the coordinates about the texture's centre.
TEST(TextureAnimation, TransformationTracksAndDefaultsKeepTheirPlacesThroughTheStream)
{
    TextureTransformationController c;
    c.offset_v_track.add_key({0.25f, 0});
    c.rotation_track.add_key({0.0f, 1});
    c.rotation_track.add_key({1.0f, 3});
    c.default_scale_u = 2;
    c.default_offset_u = 0.125f;
    auto in = reader(written([&](auto& out) { c.write(out); }));
    TextureTransformationController back;
    back.read(in);
    ASSERT_TRUE(in.good());
    EXPECT_EQ(back.offset_u_track.key_count(), 0u);
    EXPECT_EQ(back.offset_v_track.key_count(), 1u);
    EXPECT_EQ(back.scale_u_track.key_count(), 0u);
    EXPECT_EQ(back.rotation_track.key_count(), 2u);
    EXPECT_FLOAT_EQ(back.default_offset_u, 0.125f);
    EXPECT_FLOAT_EQ(back.default_scale_u, 2);
    EXPECT_FLOAT_EQ(back.default_scale_v, 1);
    EXPECT_FALSE(back.is_identity());
    // The span covers the tracks with keys only: [0, 3].
    EXPECT_EQ(back.range_start, 0);
    EXPECT_EQ(back.range_end, 3);

    const float r = 0.5f, ou = 0.125f, ov = 0.25f, u = 0.75f, v = 0.5f;
    const vanto::math::Vector3<float> p = back.compose(2).transform_point({u, v, 1});
    EXPECT_NEAR(p.x, 2 * ((u - ou - 0.5f) * std::cos(r) + (v - ov - 0.5f) * std::sin(r)) + 0.5f, 1e-5f);
    EXPECT_NEAR(p.y, -(u - ou - 0.5f) * std::sin(r) + (v - ov - 0.5f) * std::cos(r) + 0.5f, 1e-5f);
}

TEST(TextureAnimation, ControllerDrivesTheMapFrameWithinItsTextures)
{
    Map map;
    map.textures = {ImageRef(), ImageRef()};
    auto* ctl = new TextureAnimationController;
    vanto::g::ControllerRef held(ctl);
    map.add_controller(held);
    auto* seq = new TextureSequence;
    seq->frame_count = 5;
    seq->frame_duration = 1;
    ctl->update(1.5f);  // no animation: nothing happens
    EXPECT_EQ(map.frame, 0);
    ctl->animation = vanto::PtrRefsHandle<TextureAnimation>(seq);
    ctl->update(1.5f);
    EXPECT_EQ(map.frame, 1);
    ctl->update(4.5f);  // frame 4 lies beyond the two textures: the texture stays
    EXPECT_EQ(map.frame, 4);
}

} // namespace
