// The a3d model: texture names, the shared texture cache and evaluation.
#include "AnimationFixtures.h"

#include <gtest/gtest.h>

namespace {

using namespace anim_test;

TEST(A3dModel, MapTextureNamesMatchWithoutCaseOrExtension)
{
    Map map;
    map.texture_name = "wood.tga";
    map.current_texture = solid_image(1, 1, 0xFFFFFFFF);
    EXPECT_TRUE(map.get_texture("WOOD.TGA"));
    EXPECT_TRUE(map.get_texture("Wood"));
    // An extension in the request has to agree with the stored one; only a request without
    // extension ignores it.
    EXPECT_FALSE(map.get_texture("wood.png"));
    // Once the list has entries it decides which names are known, so "wood" fails although
    // texture_name still says "wood.tga".
    map.texture_list = {"a.png"};
    EXPECT_FALSE(map.get_texture("wood"));
    EXPECT_FALSE(map.set_texture("wood", nullptr));
}

TEST(A3dModel, TexturesAreSharedByFolderAndBaseName)
{
    FakeTextures source;
    source.images["anim/wood"] = solid_image(2, 2, 0xFF804020);
    {
        auto a = std::make_unique<Animation>();
        auto b = std::make_unique<Animation>();
        // The names differ only in extension, so both meshes end up on the one cache entry for
        // "anim/" and "wood".
        add_quad(*a, 0, 0, 1, 1, nullptr).material.map1.texture_name = "wood.png";
        add_quad(*b, 0, 0, 1, 1, nullptr).material.map1.texture_name = "wood.tga";
        a->load_textures(&source, "anim/", missing_silent);
        b->load_textures(&source, "anim/", missing_silent);
        // The second load is answered from the cache: one lookup, but a count of two users.
        EXPECT_EQ(source.lookups["anim/wood"], 1);
        EXPECT_EQ(a3d_texture_count("wood", "anim/"), 2);
        EXPECT_EQ(a->meshes[0].material.map1.current_texture, b->meshes[0].material.map1.current_texture);
        // Destroying one animation gives back just its own count, and the entry stays findable
        // under yet another extension. It goes with the last user.
        a.reset();
        EXPECT_EQ(a3d_texture_count("wood", "anim/"), 1);
        EXPECT_TRUE(find_a3d_texture("wood.bmp", "anim/"));
    }
    EXPECT_EQ(a3d_texture_count("wood", "anim/"), 0);
}

TEST(A3dModel, MissingTexturesByMode)
{
    FakeTextures source;
    struct Case {
        int mode;
        // A miss that is logged or shown is not cached, so the second map looks again: 2 lookups,
        // count 0. A silent miss is cached as an empty texture: 1 lookup, count 2.
        int lookups_after_two;
        bool cached;
    } cases[] = {{missing_log, 2, false}, {missing_message, 2, false}, {missing_silent, 1, true}};
    for (const Case& c : cases) {
        // The cache lives outside the maps, so a folder per mode keeps one case from finding the
        // entries of another.
        const std::string folder = "mode" + std::to_string(c.mode) + "/";
        Map first, second;
        first.texture_name = second.texture_name = "gone.png";
        first.load_textures(&source, folder, c.mode);
        second.load_textures(&source, folder, c.mode);
        EXPECT_FALSE(first.current_texture);
        EXPECT_EQ(source.lookups[folder + "gone"], c.lookups_after_two) << c.mode;
        EXPECT_EQ(a3d_texture_count("gone", folder), c.cached ? 2 : 0) << c.mode;
    }
}

TEST(A3dModel, MapWithAListTakesOneCountPerNameAndFramesStayInside)
{
    FakeTextures source;
    source.images["f/a"] = solid_image(1, 1, 0xFF000001);
    source.images["f/b"] = solid_image(1, 1, 0xFF000002);
    {
        Map map;
        map.texture_list = {"a.png", "b.png"};
        map.load_textures(&source, "f/", missing_silent);
        EXPECT_EQ(map.current_texture, source.images["f/a"]);
        map.set_frame(1);
        EXPECT_EQ(map.current_texture, source.images["f/b"]);
        // A frame outside the list leaves the texture as it was. Clamping would pass for 7, but -1
        // would then become 0 and show f/a.
        map.set_frame(7);
        EXPECT_EQ(map.current_texture, source.images["f/b"]);
        map.set_frame(-1);
        EXPECT_EQ(map.current_texture, source.images["f/b"]);
        Map copy(map);  // shares the textures, gives back nothing
        EXPECT_EQ(copy.current_texture, map.current_texture);
    }
    EXPECT_EQ(a3d_texture_count("a", "f/"), 0);
}

TEST(A3dModel, EvaluationAndPlayTime)
{
    Animation a;
    EXPECT_EQ(a.play_time(), 0);
    EXPECT_FALSE(a.is_looping());
    Mesh& m = add_quad(a, 0, 0, 1, 1, solid_image(1, 1, 0xFFFFFFFF));
    m.transform.range_end = 0;  // start equals end: takes no part
    EXPECT_EQ(a.play_time(), 0);
    auto track = vanto::PtrRefsHandle<vanto::g::VectorTrack>(new vanto::g::VectorTrack);
    track->add_key({{0, 0, 0}, 0});
    // Keys hold the value first, then the time: x runs from 0 to 10 over 2 seconds, so at 1 second
    // it is 5.
    track->add_key({{10, 0, 0}, 2});
    m.transform.position_track = track;
    m.transform.range_end = 2;
    EXPECT_FLOAT_EQ(a.play_time(), 2);
    EXPECT_TRUE(a.is_looping());
    a.set_time(1);
    EXPECT_FLOAT_EQ(m.transform.matrix.at(3, 0), 5);
    // Overwriting the result makes a second evaluation visible: it would bring the 5 back, while a
    // skipped one leaves the identity's 0.
    m.transform.matrix = vanto::math::Matrix4::identity();
    a.set_time(1);  // the same time evaluates nothing
    EXPECT_FLOAT_EQ(m.transform.matrix.at(3, 0), 0);
    // An unknown mesh name yields the identity, not the matrix of some other mesh.
    EXPECT_TRUE(a.get_transformation("none", 1) == vanto::math::Matrix4::identity());
}

} // namespace
