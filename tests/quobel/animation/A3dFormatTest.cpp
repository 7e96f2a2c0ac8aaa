// The a3d records: byte-exact round trips and older versions from hand-made bytes.
#include "AnimationTestSupport.h"

#include "quobel/animation/A3dFormat.h"
#include "quobel/animation/MethodControllers.h"
#include "vanto/Factory.h"
#include "vanto/TypeName.h"

#include <gtest/gtest.h>

namespace {

using namespace anim_test;
using namespace vanto::quobel::a3d;
using vanto::PtrRefsHandle;
using vanto::g::ControllerRef;
using vanto::math::Vector3;

// Builds a vertex in the plane z = 0, opaque white unless a colour is given, to keep the geometry
// tables short.
MeshVertex V(float x, float y, float u, float v, std::uint32_t c = 0xFFFFFFFF)
{
    return {{x, y, 0}, {u, v}, c};
}

// An animation with a static quad, a morph with two frames, a texture
// animation, a visibility track, a named track, two cameras and cues.
void build_sample(Animation& a)
{
    // This reference is finished with before the next emplace_back, so it does not matter whether
    // adding a mesh moves the ones already there.
    Mesh& quad = a.meshes.emplace_back();
    quad.static_geometry.vertices = {V(0, 0, 0, 0), V(1, 0, 1, 0), V(0, 1, 0, 1), V(1, 1, 1, 1)};
    // Two triangles that share the edge between vertices 1 and 2. The highest index is 3, the last
    // of the four vertices, which the test of bad indices later breaks on purpose.
    quad.static_geometry.indices = {0, 1, 2, 1, 3, 2};
    quad.static_geometry.centre = {0.5f, 0.5f, 0};
    quad.material.map1.texture_name = "wood.png";
    quad.material.blend_mode = 1;
    // The raw pointer goes into a ControllerRef below, and nothing here deletes it. Keys are
    // written value first, then time: alpha 1 at time 0 and alpha 0 at time 2, so this track ends
    // at 2.
    auto* alpha = new AlphaController;
    alpha->track = PtrRefsHandle<vanto::g::FloatTrack>(new vanto::g::FloatTrack);
    alpha->track->add_key({1, 0});
    alpha->track->add_key({0, 2});
    quad.material.add_controller(ControllerRef(alpha));
    auto* frames = new TextureAnimationController;
    auto* sequence = new TextureSequence;
    // Matches the three names in the map's texture list below.
    sequence->frame_count = 3;
    frames->animation = PtrRefsHandle<TextureAnimation>(sequence);
    quad.material.map1.texture_list = {"a.png", "b.png", "c.png"};
    quad.material.map1.add_controller(ControllerRef(frames));
    quad.visibility = std::make_shared<vanto::g::VisibilityController>();
    quad.visibility->track = PtrRefsHandle<vanto::g::VisibilityTrack>(new vanto::g::VisibilityTrack);
    quad.visibility->track->add_key({1, 0});
    quad.name = "quad";
    // Negative, so that the sign has to survive being stored and read.
    quad.depth_bias = -3;

    Mesh& morph = a.meshes.emplace_back();
    // Both frames have three vertices and share one index list. The keys below pair a frame's
    // number with its time: frame 0 at 0 and frame 1 at 1. The centres are the middles of the
    // frames' bounding boxes, (1, 1, 0) for the extent 2 and (2, 2, 0) for the extent 4.
    morph.morph.frames = {{V(0, 0, 0, 0), V(2, 0, 1, 0), V(0, 2, 0, 1)}, {V(0, 0, 0, 0), V(4, 0, 1, 0), V(0, 4, 0, 1)}};
    morph.morph.frame_keys.add_key({0, 0});
    morph.morph.frame_keys.add_key({1, 1});
    morph.morph.indices = {0, 1, 2};
    morph.morph.frame_centres = {{1, 1, 0}, {2, 2, 0}};
    morph.morph.add_controller(ControllerRef(new MorphTimeController));
    morph.material.map2.texture_name = "mask.png";

    vanto::g::TransformationController track;
    track.default_position = {3, 4, 5};
    a.tracks["hand"] = track;
    auto camera = std::make_shared<Camera>();
    camera->set_fov(0.8f);
    camera->add_controller(ControllerRef(new FovController));
    a.cameras["one"] = camera;
    a.cameras["two"] = std::make_shared<Camera>();
    // A step track holds a key's value until the next key, so camera "one" applies from time 0 and
    // "two" from time 1 on.
    a.camera_track = std::make_shared<vanto::g::StepTextTrack>();
    a.camera_track->add_key({"one", 0});
    a.camera_track->add_key({"two", 1});
    a.ut = true;

    // Cues are written and read by the sound list functions, apart from the animation record,
    // which is why the round trip below handles two streams.
    auto cue = std::make_shared<Animation::SoundInfo>();
    cue->name = "door_loop";
    cue->start_time = 0.5f;
    cue->stop_time = 2;
    cue->loop = true;
    a.sounds.push_back(cue);
    a.set_looped(true);
}

TEST(A3dFormat, AnimationAndSoundListRoundTripByteForByte)
{
    // A read record recomputes the controllers' ranges from their tracks; a
    // file written from what was read then reads and writes back unchanged.
    Animation built;
    build_sample(built);
    Animation a;
    // The first pass takes the sample through the reader once, giving an animation whose computed
    // ranges are already settled. The byte comparison starts from that one and not from the
    // sample.
    auto first = reader(written([&](auto& out) { write_a3d_animation(out, built); }));
    read_a3d_animation(first, a);
    ASSERT_TRUE(first.good());
    const std::string bytes = written([&](auto& out) { write_a3d_animation(out, a); });
    // Written from the built sample because the other animation has only been through the
    // animation record.
    const std::string sounds = written([&](auto& out) { write_a3d_sound_list(out, built); });

    Animation b;
    auto in = reader(bytes);
    read_a3d_animation(in, b);
    ASSERT_TRUE(in.good());
    auto in_sounds = reader(sounds);
    read_a3d_sound_list(in_sounds, b);
    ASSERT_TRUE(in_sounds.good());
    // Compared inside EXPECT_TRUE so that a mismatch does not print both binary records in full.
    EXPECT_TRUE(written([&](auto& out) { write_a3d_animation(out, b); }) == bytes);
    EXPECT_EQ(written([&](auto& out) { write_a3d_sound_list(out, b); }), sounds);

    ASSERT_EQ(b.meshes.size(), 2u);
    EXPECT_EQ(b.meshes[0].material.map1.texture_list.size(), 3u);
    EXPECT_EQ(b.meshes[0].name, "quad");
    EXPECT_EQ(b.meshes[0].depth_bias, -3);
    EXPECT_TRUE(b.ut);
    EXPECT_TRUE(b.looped());
    EXPECT_EQ(b.sounds[0]->name, "door_loop");
    // The sample sets the field of view to 0.8 through set_fov, and the second value derived from
    // it has to be right again after reading.
    EXPECT_FLOAT_EQ(b.cameras["one"]->fov2, 0.8f * 0.67f);
    EXPECT_EQ(b.camera_track->value_at(1.5f), "two");
    // The texture sequence ends at 3 x 0.033: play time is the alpha track's end.
    EXPECT_FLOAT_EQ(b.play_time(), 2);
}

TEST(A3dFormat, OldMeshStaticAndMorphRecords)
{
    // Mesh v0: static v0 (wide indices, no centre), morph v0, material v0, transform.
    Bytes mesh;
    mesh.u32(0);
    // The third index is 0x10002, whose low 16 bits are 2. A reader that refused the high bits or
    // kept the words wide would not arrive at 0, 1, 2.
    mesh.u32(0).u32(3).u32(0).u32(1).u32(0x10002).u32(3);  // static: indices 0, 1, 2 (low 16 bits)
    for (auto [x, y] : {std::pair{-1.0f, 0.0f}, {3.0f, 4.0f}, {1.0f, 1.0f}})
        mesh.u32(0).f32(x).f32(y).f32(2).f32(0).f32(0).u32(0);
    mesh.u32(0);                        // morph v0: four bytes, empty
    mesh.u32(0).str("tex.tga").f32(1);  // material v0
    mesh.u32(0);                        // no controllers
    mesh.controller().u32(0xFFFFFF02).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0);
    mesh.f32(0).f32(0).f32(0).f32(0).f32(0).f32(0).f32(1).f32(1).f32(1).f32(1).identity();
    Mesh m;
    auto in = reader(mesh.data);
    read_a3d_mesh_object(in, m);
    ASSERT_TRUE(in.good());
    EXPECT_EQ(m.static_geometry.indices, (std::vector<std::uint16_t>{0, 1, 2}));
    // The record has no centre, so the middle of the bounding box is expected: x from -1 to 3
    // gives 1, y from 0 to 4 gives 2, and z is 2 throughout. The mean of the vertices would give 5
    // / 3 for y instead.
    EXPECT_EQ(m.static_geometry.centre, Vector3<float>(1, 2, 2));
    EXPECT_TRUE(m.morph.frames.empty());
    // From here on the checks are mostly about values the old record does not hold. They must come
    // out as fixed defaults: no pre-transform, no visibility, depth bias 0, white diffuse colour
    // and culling off.
    EXPECT_FALSE(m.has_pre_transform);
    EXPECT_FALSE(m.visibility);
    EXPECT_EQ(m.depth_bias, 0);
    EXPECT_EQ(m.material.map1.texture_name, "tex.tga");
    EXPECT_EQ(m.material.diffuse_color, Kivo::Color(255, 255, 255, 255));
    EXPECT_TRUE(m.material.cull_none);

    // Morph v1: escaped frame count, no centres (bounding-box middles are made).
    Bytes morph;
    // Version 1, then a count written as the escape word 0xFFFFFFFE followed by the real number of
    // frames, 2.
    morph.u32(1).u32(0xFFFFFFFE).u32(2);
    // Each frame has two vertices, (0, 0, 0) and (s, s, 0), so the box middles are (1, 1, 0) for s
    // = 2 and (2, 2, 0) for s = 4.
    for (float s : {2.0f, 4.0f}) {
        morph.u32(2);
        morph.u32(0).f32(0).f32(0).f32(0).f32(0).f32(0).u32(0);
        morph.u32(0).f32(s).f32(s).f32(0).f32(0).f32(0).u32(0);
    }
    // The record ends its keys with pairs of frame number and time: frame 0 at 0 and frame 1 at 1.
    // Both numbers are below the frame count, as a usable morph needs.
    morph.u32(0xFFFFFF01).f32(0).f32(1).u32(2).i32(0).f32(0).i32(1).f32(1);
    morph.u32(0);  // wide indices: none
    morph.u32(0);  // no controllers
    MeshMorph mm;
    auto in2 = reader(morph.data);
    read_a3d_morph_mesh(in2, mm);
    ASSERT_TRUE(in2.good());
    EXPECT_EQ(mm.frames.size(), 2u);
    EXPECT_EQ(mm.frame_centres, (std::vector<Vector3<float>>{{1, 1, 0}, {2, 2, 0}}));
}

TEST(A3dFormat, OldMaterialVersions)
{
    // The stored mode is taken differently by version: a 7 reads as 0 in version 1 but stays 7 in
    // version 3, and a 2 in version 2 is kept.
    struct Case {
        std::uint32_t version;
        std::uint32_t mode;
        int expected;
    } cases[] = {{1, 7, 0}, {2, 2, 2}, {3, 7, 7}};
    for (const Case& c : cases) {
        Bytes b;
        b.u32(c.version).str("t.png").f32(0.5f).u32(c.mode);
        // Version 1 has no texture list. Writing its count there too would put an extra word
        // before the controllers.
        if (c.version >= 2)
            b.u32(0);  // texture list
        b.u32(0);      // controllers
        Material m;
        auto in = reader(b.data);
        read_a3d_material(in, m);
        EXPECT_TRUE(in.good());
        EXPECT_EQ(m.blend_mode, c.expected) << "version " << c.version;
    }

    // Version 5: the texture animation controller moves from the material to map 1.
    Material source;
    auto* frames = new TextureAnimationController;
    auto* seq = new TextureSequence;
    // These values fix the range checked below: it starts at 0.5 and lasts 4 x 0.25 = 1, so it
    // ends at 1.5.
    seq->frame_count = 4;
    seq->frame_duration = 0.25f;
    seq->start_time_ = 0.5f;
    frames->animation = PtrRefsHandle<TextureAnimation>(seq);
    source.add_controller(ControllerRef(frames));
    // A second controller of another kind shows that the move picks out the texture animation and
    // leaves the rest with the material.
    source.add_controller(ControllerRef(new AlphaController));
    // The old layout is put together by hand in its stored order: version, texture name, alpha,
    // mode, texture list, controllers, colour and a closing flag. The controllers are written by
    // the material itself, since that part needs real objects.
    const std::string bytes = written([&](vanto::io::OStream& out) {
        out.write_u32(5);
        out.write_string("t.png");
        out << 1.0f;
        out.write_u32(0);
        out.write_strings({"a.png", "b.png"});
        source.write(out);
        write_a3d_color(out, Kivo::Color(10, 20, 30));
        out << false;
    });
    Material m;
    auto in = reader(bytes);
    read_a3d_material(in, m);
    ASSERT_TRUE(in.good());
    // One controller on each side means that the texture animation was moved and not copied.
    ASSERT_EQ(m.controllers().size(), 1u);
    ASSERT_EQ(m.map1.controllers().size(), 1u);
    EXPECT_NE(dynamic_cast<TextureAnimationController*>(m.map1.controllers()[0].get()), nullptr);
    EXPECT_EQ(m.map1.controllers()[0]->range_start, 0.5f);
    EXPECT_EQ(m.map1.controllers()[0]->range_end, 1.5f);
    EXPECT_EQ(m.map1.texture_list.size(), 2u);
    EXPECT_FALSE(m.cull_none);
}

TEST(A3dFormat, VersionTwoAnimationMakesItsSingleCamera)
{
    Camera camera;
    const std::string camera_bytes = written([&](auto& out) { camera.write(out); });
    // Both values of the presence byte are tried. With false the data ends right after it, so the
    // reader must not go on to look for a camera.
    for (bool has : {true, false}) {
        Animation a;
        a.ut = true;  // a record older than the flag clears it
        auto in = reader(Bytes().u32(2).u32(0).u32(0).u8(has).data + (has ? camera_bytes : std::string()));
        read_a3d_animation(in, a);
        EXPECT_TRUE(in.good());
        EXPECT_FALSE(a.ut);
        EXPECT_EQ(a.cameras.count("camera_1"), has ? 1u : 0u);
        if (has) {
            // Reading a single camera also has to make the track that selects it, with one key
            // naming "camera_1"; without the camera no entry of that name may appear.
            ASSERT_TRUE(a.camera_track);
            EXPECT_EQ(a.camera_track->key_count(), 1u);
            EXPECT_EQ(a.camera_track->key_at(0).value, "camera_1");
        }
    }
}

TEST(A3dFormat, MeshesWithBadIndicesOrFramesAreDropped)
{
    Animation a;
    build_sample(a);
    a.meshes[0].static_geometry.indices[4] = 9;  // only four vertices
    // Frame number 5 at time 2, while the morph has frames 0 and 1.
    a.meshes[1].morph.frame_keys.add_key({5, 2});  // only two frames
    // A sound mesh comes after the two bad ones. It can be read correctly only if each bad mesh is
    // consumed to its end before being dropped, which is also why the stream must still be good.
    Mesh& good = a.meshes.emplace_back();
    good.static_geometry.vertices = {V(0, 0, 0, 0), V(1, 0, 1, 0), V(0, 1, 0, 1)};
    good.static_geometry.indices = {0, 1, 2};
    Animation b;
    auto in = reader(written([&](auto& out) { write_a3d_animation(out, a); }));
    read_a3d_animation(in, b);
    EXPECT_TRUE(in.good());
    ASSERT_EQ(b.meshes.size(), 1u);
    // Three static indices identify the survivor: the quad has six and the morph has none in its
    // static geometry.
    EXPECT_EQ(b.meshes[0].static_geometry.indices.size(), 3u);
}

TEST(A3dFormat, SoundListVersions)
{
    // Loop, fade and start time are all set away from a plain cue's values, so it shows which of
    // them a list version takes from the cue record and which it replaces.
    Animation::SoundInfo flagged;
    flagged.name = "door";
    flagged.loop = flagged.fade = true;
    flagged.start_time = 9;
    const std::string info = written([&](auto& out) { write_a3d_sound_info(out, flagged); });
    // In versions 0 and 1 the start time stands in the list itself. Version 1 therefore yields 2.5
    // although the embedded cue says 9, and its loop and fade come out false although the cue sets
    // both. Versions 2 and 3 keep the cue as stored, and the version 2 row also uses the escaped
    // count.
    struct Case {
        std::string bytes;
        float start;
        bool loop;
    } cases[] = {
        {Bytes().u32(0).u32(1).f32(1.5f).str("door").u8(1).data, 1.5f, false},
        {Bytes().u32(1).u32(1).f32(2.5f).data + info + Bytes().u8(0).data, 2.5f, false},
        {Bytes().u32(2).u32(0xFFFFFFFE).u32(1).data + info + Bytes().u8(0).data, 9, true},
        {Bytes().u32(3).u32(1).data + info + Bytes().u8(1).data, 9, true},
    };
    for (const Case& c : cases) {
        Animation a;
        auto in = reader(c.bytes);
        read_a3d_sound_list(in, a);
        EXPECT_TRUE(in.good());
        ASSERT_EQ(a.sounds.size(), 1u);
        EXPECT_EQ(a.sounds[0]->name, "door");
        EXPECT_FLOAT_EQ(a.sounds[0]->start_time, c.start);
        EXPECT_EQ(a.sounds[0]->loop, c.loop);
        // Loop and fade were set together in the cue, so one expected value serves for both.
        EXPECT_EQ(a.sounds[0]->fade, c.loop);
    }
    // The smallest cue a list of version 2 or later can hold is an older
    // cue record: a version word and a name, eight bytes.
    for (const std::string& head : {Bytes().u32(2).u32(1).data, Bytes().u32(3).u32(1).data}) {
        // A check of the count against the remaining bytes must let this list through: one cue of
        // eight bytes and the closing byte, which makes the animation looped.
        Animation small;
        auto in = reader(head + Bytes().u32(1).str("ab").u8(1).data);
        read_a3d_sound_list(in, small);
        EXPECT_TRUE(in.good());
        ASSERT_EQ(small.sounds.size(), 1u);
        EXPECT_EQ(small.sounds[0]->name, "ab");
        EXPECT_TRUE(small.looped());
    }
    // A count beyond the data stops at once.
    Animation a;
    // More than a billion cues are announced and the bytes of one follow. The list must fail
    // before taking even that one, so no cue is left behind and no storage for the announced
    // number is needed.
    auto in = reader(Bytes().u32(3).u32(0x40000000).data + info);
    read_a3d_sound_list(in, a);
    EXPECT_FALSE(in.good());
    EXPECT_TRUE(a.sounds.empty());
}

// The files name every stored class by these exact texts; a rename here
// would leave every a3d file unreadable.
TEST(A3dFormat, StoredClassesAnswerToTheNamesTheFilesUse)
{
    namespace g = vanto::g;
    // Pairs the type the program uses with the text stored for it, so that both directions can be
    // checked from one row.
    struct Row {
        const std::type_info& type;
        const char* name;
    };
    const Row rows[] = {
        {typeid(AlphaController), "class vanto::g::MethodLinearController<class vanto::quobel::a3d::Material,float,"
                                  "{public: void __thiscall vanto::quobel::a3d::Material::set_alpha(float),0}>"},
        {typeid(Material), "class vanto::quobel::a3d::Material"},
        {typeid(g::FloatTrack), "class vanto::g::LinearInterpolator<struct vanto::g::LinearKey<float> >"},
        {typeid(MeshMorph), "class vanto::quobel::a3d::MeshMorph"},
        {typeid(MorphTimeController),
         "class vanto::g::MethodLinearController<class vanto::quobel::a3d::MeshMorph,float,{public: void __thiscall "
         "vanto::quobel::a3d::MeshMorph::set_morph_time(float),0}>"},
        {typeid(TextureTransformationController), "class vanto::quobel::a3d::TextureTransformationController"},
        {typeid(TextureAnimationController), "class vanto::quobel::a3d::TextureAnimationController"},
        {typeid(TextureSequence), "class vanto::quobel::a3d::TextureSequence"},
        {typeid(TextureSwitcher), "class vanto::quobel::a3d::TextureSwitcher"},
        {typeid(g::VectorTrack),
         "class vanto::g::LinearInterpolator<struct vanto::g::LinearKey<class vanto::math::Vector3<float> > >"},
        {typeid(g::RotationTrack),
         "class vanto::g::LinearInterpolator<struct vanto::g::LinearKey<class vanto::math::Quaternion<float> > >"},
        {typeid(DiscreteTextureTransformationController),
         "class vanto::quobel::a3d::DiscreteTextureTransformationController"},
        {typeid(g::StepVectorTrack),
         "class vanto::g::DiscreteInterpolator<struct vanto::g::DiscreteKey<class vanto::math::Vector3<float> > >"},
        {typeid(g::StepRotationTrack),
         "class vanto::g::DiscreteInterpolator<struct vanto::g::DiscreteKey<class vanto::math::Quaternion<float> > >"},
        {typeid(g::ColorTrack), "class vanto::g::LinearInterpolator<struct vanto::g::LinearKey<struct vanto::g::RgbaF> >"},
        {typeid(DiffuseColorController),
         "class vanto::g::MethodLinearController<class vanto::quobel::a3d::Material,struct vanto::g::RgbaF,{public: "
         "void __thiscall vanto::quobel::a3d::Material::set_diffuse_color(struct vanto::g::RgbaF),0}>"},
        {typeid(g::VisibilityController), "class vanto::g::VisibilityController"},
        {typeid(g::VisibilityTrack), "class vanto::g::LinearInterpolator<struct vanto::g::LinearFloatKey>"},
        {typeid(Map), "class vanto::quobel::a3d::Map"},
        {typeid(FovController), "class vanto::g::MethodLinearController<class vanto::quobel::a3d::Camera,float,"
                                "{public: void __thiscall vanto::quobel::a3d::Camera::set_fov(float),0}>"},
        {typeid(g::StepTextTrack), "class vanto::g::DiscreteInterpolator<struct vanto::g::DiscreteKey<class "
                                   "std::basic_string<char,struct std::char_traits<char>,class std::allocator<char> > > >"},
        {typeid(Camera), "class vanto::quobel::a3d::Camera"},
    };
    for (const Row& row : rows) {
        // Reading looks a class up by its stored text, while the last check goes from the C++ type
        // to the text. Both must agree to the character, including the spaces between closing
        // angle brackets.
        const vanto::AbstractFactory* factory = vanto::find_factory(row.name);
        // An assertion that ends the test, because the next line uses the factory.
        ASSERT_NE(factory, nullptr) << row.name;
        EXPECT_EQ(factory->name(), row.name);
        EXPECT_EQ(vanto::runtime_type_name(row.type), row.name);
    }
    // Streams that spell the namespace out in full still find the class.
    EXPECT_EQ(vanto::find_factory("class vanto::graphics::VisibilityController"),
              vanto::find_factory("class vanto::g::VisibilityController"));
}

} // namespace
