// Transformation, visibility and setter controllers over their tracks.
#include "AnimationTestSupport.h"

#include "quobel/animation/MethodControllers.h"

#include <gtest/gtest.h>

namespace {

using namespace anim_test;
using namespace vanto::g;
using vanto::math::Matrix4;
using vanto::math::Quaternion;
using vanto::math::Vector3;
using vanto::PtrRefsHandle;
using vanto::quobel::a3d::AlphaController;
using vanto::quobel::a3d::Material;

// Checks how controllers turn tracks and default values into a matrix, a visibility or a
// material's alpha. Expected matrices are multiplied up by hand and compared here element by
// element, with a tolerance of 1e-5 for rounding. Several tests write a controller and read it
// back before updating it, because reading a record sets the time range from the track, while
// assigning the track member does not. Tests that skip this step set the range themselves or ask
// for a fixed time.
void ExpectNear(const Matrix4& a, const Matrix4& b)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(a.m[i], b.m[i], 1e-5f) << "element " << i;
}

TEST(TransformationController, DefaultsComposeInversePivotScaleRotationTranslation)
{
    TransformationController c;
    c.set_pivot(Matrix4::translation({1, 2, 3}));
    c.default_scale = {2, 2, 2};
    // A quarter turn about z: 0.7071068 is both the sine and the cosine of half of 90 degrees.
    c.default_rotation = {0, 0, 0.7071068f, 0.7071068f};
    c.default_position = {10, 0, 0};
    Matrix4 hand = Matrix4::translation({-1, -2, -3});
    hand = hand * Matrix4::scaling(2, 2, 2);
    hand = hand * Matrix4::from_3x3(c.default_rotation.conjugate().rotation_matrix());
    hand = hand * Matrix4::translation({10, 0, 0});
    ExpectNear(c.compose(0), hand);
    // Without tracks the time has no influence, so 0 and 7 give the same matrix.
    ExpectNear(c.compose(7), hand);

    DiscreteTransformationController d;
    d.set_pivot(c.pivot);
    d.default_scale = c.default_scale;
    d.default_rotation = c.default_rotation;
    d.default_position = c.default_position;
    // The discrete controller multiplies the pivot back in at the end; the plain one leaves it
    // out.
    ExpectNear(d.compose(0), hand * c.pivot);
}

TEST(TransformationController, PositionTrackLoopsIntoAPureTranslation)
{
    PtrRefsHandle<VectorTrack> track(new VectorTrack);
    track->add_key({Vector3<float>(0, 0, 0), 0});
    track->add_key({Vector3<float>(10, 0, 0), 2});
    TransformationController c;
    c.position_track = track;
    // Round trip through the record, which sets the range from the track.
    TransformationController back;
    auto in = reader(written([&](auto& out) { c.write(out); }));
    back.read(in);
    ASSERT_TRUE(in.good());
    EXPECT_EQ(back.range_start, 0);
    EXPECT_EQ(back.range_end, 2);
    // With the range 0 to 2 from the track, time 3 repeats as 1, halfway between the keys, which
    // gives x = 5.
    back.update(3);
    ExpectNear(back.matrix, Matrix4::translation({5, 0, 0}));
}

TEST(TransformationController, NonUnitRotationKeysStillRotate)
{
    PtrRefsHandle<RotationTrack> track(new RotationTrack);
    track->add_key({Quaternion<float>(0, 0, 2, 2), 0});
    TransformationController c;
    c.rotation_track = track;
    const Matrix4 m = c.compose(0);
    // The key (0, 0, 2, 2) has length sqrt(8). If it were used unnormalized, the turn would also
    // scale and this sum of squares would not be 1.
    EXPECT_NEAR(m.at(0, 1) * m.at(0, 1) + m.at(0, 0) * m.at(0, 0), 1, 1e-6f);
}

TEST(TransformationController, OlderRecordsDropTheStepTracksAndReadWithoutMarker)
{
    const Bytes tail = Bytes().u32(0).u32(0).u32(0).u32(0).u32(0).u32(0);  // three empty references
    Bytes defaults;
    // Position (1, 2, 3), rotation (0, 0, 0, 1), scale (1, 1, 1) and an identity pivot. The
    // position has three different values so that a shifted read shows up.
    defaults.f32(1).f32(2).f32(3).f32(0).f32(0).f32(0).f32(1).f32(1).f32(1).f32(1).identity();
    // Version 0xFFFFFF01: three linear, three step references (null), then defaults.
    {
        TransformationController c;
        auto in = reader(Bytes().controller().u32(0xFFFFFF01).data + tail.data + tail.data + defaults.data);
        c.read(in);
        EXPECT_TRUE(in.good());
        EXPECT_EQ(c.default_position, Vector3<float>(1, 2, 3));
        EXPECT_EQ(c.range_start, 100000);  // no track: an empty range
    }
    // Without marker: the first reference word is read as a marker, then stepped back.
    {
        TransformationController c;
        auto in = reader(Bytes().controller().data + tail.data + defaults.data);
        c.read(in);
        EXPECT_TRUE(in.good());
        // If the word tried as a marker were not given back, each later field would be read four
        // bytes too late and the position would differ.
        EXPECT_EQ(c.default_position, Vector3<float>(1, 2, 3));
    }
}

TEST(LinearController, ConstantOrTrackAndItsRange)
{
    Material material;
    auto* alpha = new AlphaController;
    ControllerRef held(alpha);
    material.add_controller(held);
    // Without a track the controller writes its constant value into the target, whatever the time.
    alpha->value = 0.25f;
    alpha->update(5);
    EXPECT_FLOAT_EQ(material.alpha, 0.25f);

    PtrRefsHandle<FloatTrack> track(new FloatTrack);
    track->add_key({0.0f, 1});
    track->add_key({1.0f, 3});
    alpha->track = track;
    AlphaController back;
    // The controller has a target while it is written, yet the record reads back well: the target
    // is not stored.
    auto in = reader(written([&](auto& out) { alpha->write(out); }));
    back.read(in);
    ASSERT_TRUE(in.good());
    EXPECT_EQ(back.range_start, 1);
    EXPECT_EQ(back.range_end, 3);
    // The target is set by hand because this controller lives on the stack and must not go into a
    // list that deletes its entries.
    back.target = &material;
    back.update(2);
    // Time 2 lies halfway between the keys at 1 and 3, so alpha is halfway between 0 and 1.
    EXPECT_FLOAT_EQ(material.alpha, 0.5f);
}

TEST(VisibilityController, KeepsItsValueWithoutTrack)
{
    VisibilityController v;
    v.update(3);
    EXPECT_EQ(v.visibility, 1);
    v.track = PtrRefsHandle<VisibilityTrack>(new VisibilityTrack);
    v.track->add_key({1, 0});
    v.track->add_key({0, 1});
    v.range_end = 1;
    // Clamping matters for the last check: time 4 stops at 1 and gives 0. Repeating over 0 to 1
    // would fold it to 0 and give 1.
    v.loop_mode = 0;
    v.update(0.5f);
    EXPECT_FLOAT_EQ(v.visibility, 0.5f);
    v.update(4);
    EXPECT_EQ(v.visibility, 0);
}

TEST(SharedTrack, TwoReferencesReadBackAsOneObjectWithCountTwo)
{
    PtrRefsHandle<FloatTrack> track(new FloatTrack);
    track->add_key({1, 0});
    AlphaController a, b;
    a.track = track;
    b.track = track;
    // Both controllers go through one stream, so the second track reference can point back to the
    // first.
    const std::string bytes = written([&](auto& out) {
        a.write(out);
        b.write(out);
    });
    AlphaController ra, rb;
    {
        auto in = reader(bytes);
        ra.read(in);
        rb.read(in);
        ASSERT_TRUE(in.good());
    }
    EXPECT_EQ(ra.track.get(), rb.track.get());
    // The two controllers that were read are the only holders; the track written above is a
    // different object.
    EXPECT_EQ(ra.track.use_count(), 2);
}

} // namespace
