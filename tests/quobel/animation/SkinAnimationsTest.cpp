// The skin's animation services: the a3d cache, 2D animation data, players
// and particle records named by skin keys.
#include "AnimationFixtures.h"

#include "framework/app/KivoAppBase.h"
#include "framework/resources/ResourceTestSupport.h"
#include "platform/Backend.h"
#include "platform/files/Folders.h"
#include "quobel/PropertyManagers.h"
#include "quobel/animation/A3dFormat.h"
#include "quobel/animation/A3dLoader.h"
#include "quobel/animation/AnimationData.h"
#include "quobel/animation/AnimationRender.h"
#include "quobel/gui/Skin.h"
#include "vanto/io/MemoryStream.h"

#include <gtest/gtest.h>

namespace {

using namespace anim_test;
using vanto::quobel::Skin;

// Textures through the skin under test.
struct SkinSource : TextureImageSource {
    // Not owned. A test points it at its own local skin before loading an animation through the
    // registered source. That skin is gone once the test body returns, so TearDown() unregisters
    // the source before anything else.
    Skin* skin = nullptr;
    ImageRef get_image(const std::string& path, bool no_cache) override { return skin->get_image(path, no_cache); }
};

// Runs each test from a scratch folder, so relative names such as "data/anim/emblem.a3d" and
// "xml/skin.xml" resolve to files the test wrote itself. The process-wide settings made in SetUp()
// are put back in TearDown().
struct SkinAnimations : ::testing::Test {
    Kivo::testing::ResourceFiles files;
    vanto::quobel::PropertyManagers managers;
    // Read while the fixture is being constructed, before SetUp() changes the folder, so
    // TearDown() can go back to it.
    std::string old_folder = platform::CurrentDirectory();
    std::unique_ptr<Kivo::KivoAppBase> app;
    SkinSource source;

    void SetUp() override
    {
        ASSERT_TRUE(platform::SetCurrentDirectory(files.dir()));
        // The backend is started before the application object is made, and TearDown() takes them
        // down in the opposite order.
        ASSERT_TRUE(platform::StartBackend("headless"));
        app = std::make_unique<Kivo::KivoAppBase>();
        // Two keys serve the tests: "root/emblem" names an animation and a particle record, and
        // "root/none" has an empty path. Their paths are relative to the data folder set below,
        // unlike the "data/..." names the tests pass directly.
        files.Write("xml/skin.xml", R"(<?xml version="1.0" encoding="windows-1251"?>
<root><emblem path="anim/emblem.a3d" psi="fx/spark.psi"/><none path=""/></root>
)");
        managers.disable_saving();
        PropertyManagers_instance(&managers);
        Skin::set_language_id("en");
        Skin::set_data_folder("data");
        set_a3d_texture_source(&source);
    }
    void TearDown() override
    {
        // The static skins go next, while the property managers, the application and the backend
        // they were used with are still there.
        set_a3d_texture_source(nullptr);
        Skin::destroy_instances();
        PropertyManagers_instance(nullptr);
        app.reset();
        platform::StopBackend();
        platform::SetCurrentDirectory(old_folder);
    }
    static void PropertyManagers_instance(vanto::quobel::PropertyManagers* m)
    {
        vanto::quobel::PropertyManagers::set_instance(m);
    }
    // Writes an animation of one quad whose material only names "emblem.png", and puts the picture
    // beside it. The quad gets no image of its own, so a texture found after loading must have
    // come from the lookup by name.
    void WriteEmblem()
    {
        Animation a;
        add_quad(a, 0, 0, 4, 4, nullptr).material.map1.texture_name = "emblem.png";
        vanto::io::OMemoryStream out(true);
        write_a3d_animation(out, a);
        files.Write("data/anim/emblem.a3d", out.data());
        files.Png("data/anim/emblem.png", 4, 4);
    }
};

TEST_F(SkinAnimations, A3dCacheSharesWholeAnimationsAndRemembersFailures)
{
    WriteEmblem();
    Skin skin(nullptr, "xml/skin.xml", "en", "", true);
    source.skin = &skin;
    const auto a = skin.get_a3d_animation("data/anim/emblem.a3d");
    ASSERT_TRUE(a);
    EXPECT_TRUE(a->meshes[0].material.map1.current_texture);
    // Pointer equality: the second request has to return the cached object, not an equal copy.
    EXPECT_EQ(skin.get_a3d_animation("data/anim/emblem.a3d"), a);
    EXPECT_FALSE(skin.get_a3d_animation("data/anim/late.a3d"));
    files.Write("data/anim/late.a3d", files.Path("x"));  // now it exists
    EXPECT_FALSE(skin.get_a3d_animation("data/anim/late.a3d")) << "the failure is remembered";
    EXPECT_EQ(skin.get_a3d_animation("data/anim/emblem.a3d", true), a) << "a cached entry is always used";
    skin.clear_a3d_cache();
    // The old animation is still held by a, so a fresh load cannot land at the same address and
    // the comparison does prove a new object.
    EXPECT_NE(skin.get_a3d_animation("data/anim/emblem.a3d"), a);

    const auto player = skin.animation_by_key("root/emblem");
    EXPECT_TRUE(player->has_animation());
    // An empty path still gives a player that can be called, just one without an animation.
    // Callers need not test the player itself for null.
    EXPECT_FALSE(skin.animation_by_key("root/none")->has_animation());
}

TEST_F(SkinAnimations, TexturesTakeTheAlphaPictureTheImageLoaderFindsBesideThem)
{
    // Opaque colour, and "_star.png" whose blue channel is clear on the left half.
    Animation a;
    add_quad(a, 0, 0, 4, 4, nullptr).material.map1.texture_name = "star.png";
    vanto::io::OMemoryStream out(true);
    write_a3d_animation(out, a);
    files.Write("data/cut/star.a3d", out.data());
    files.Png("data/cut/star.png", 4, 4, 0xFF336699);
    // Both halves of this picture have an alpha of 0xFF and differ only in blue, 0x00 for x < 2
    // and 0xFF from there on. The transparency checked below can therefore only come from the blue
    // channel.
    files.Png("data/cut/_star.png", 4, 4, [](int x, int) { return x < 2 ? 0xFF000000u : 0xFF0000FFu; });
    Skin skin(nullptr, "xml/skin.xml", "en", "", true);
    source.skin = &skin;
    const auto animation = skin.get_a3d_animation("data/cut/star.a3d");
    ASSERT_TRUE(animation);
    // The concrete image type is needed to read raw pixels.
    auto* texture = dynamic_cast<Kivo::MemoryImage*>(animation->meshes[0].material.map1.current_texture.get());
    ASSERT_NE(texture, nullptr);
    const std::uint32_t* bits = texture->GetBits();
    // Pixel 0 lies in the left half: its alpha becomes 0 while the colour 336699 stays as it was.
    // Pixel 3 lies in the right half and stays opaque.
    EXPECT_EQ(bits[0], 0x00336699u);
    EXPECT_EQ(bits[3], 0xFF336699u);
}

// Given a skin, the cache looks the texture up through that skin, by folder
// and base name, whatever the extension the map names.
TEST_F(SkinAnimations, TheTextureCacheFindsTexturesThroughTheSkinItIsGiven)
{
    // Takes away the source that SetUp() registered, so a texture found below can only have come
    // through the skin passed in the call.
    set_a3d_texture_source(nullptr);
    Skin skin(nullptr, "xml/skin.xml", "en", "", true);
    files.Png("data/tex/wood.png", 4, 2, 0xFF112233);
    const ImageRef wood = get_a3d_texture("wood.png", "data/tex/", &skin, missing_log);
    ASSERT_TRUE(wood);
    EXPECT_EQ(wood->GetWidth(), 4);
    EXPECT_EQ(get_a3d_texture("wood.tga", "data/tex/", &skin, missing_log), wood);
    // The count is kept per folder and base name, so "wood.png" and "wood.tga" add to the same
    // entry. Each successful get needs its own release, and the count reaches 0 after the second
    // one.
    EXPECT_EQ(a3d_texture_count("wood", "data/tex/"), 2);
    release_a3d_texture("wood.png", "data/tex/");
    release_a3d_texture("wood.tga", "data/tex/");
    EXPECT_EQ(a3d_texture_count("wood", "data/tex/"), 0);
    EXPECT_FALSE(get_a3d_texture("none.png", "data/tex/", &skin, missing_log));
    // A failed lookup takes no reference, so there is nothing to release after it.
    EXPECT_EQ(a3d_texture_count("none", "data/tex/"), 0);
}

TEST_F(SkinAnimations, AnimationDataFromTheFileBesideTheImageOrItsGrid)
{
    Skin skin(nullptr, "xml/skin.xml", "en", "", true);
    files.Png("data/walk.png", 64, 32);
    vanto::quobel::AnimationOptimizedData file;
    vanto::quobel::AnimationFrame f;
    f.box = {0, 0, 100, 16};  // wider than the image: clipped
    file.set({f}, {32, 16});
    // The data file is found by name: the image's name without its extension, followed by
    // "_anim.dat".
    files.Write("data/walk_anim.dat", file.save_bytes());
    const auto image = skin.get_image("data/walk.png");
    ASSERT_TRUE(image);
    const auto from_image = skin.animation_data(image.get());
    ASSERT_TRUE(from_image);
    EXPECT_EQ(from_image->frame_count(), 1u);
    // The box was saved with its right edge at 100 and comes back cut to the image's width of 64.
    EXPECT_EQ(from_image->frame(0).box.right, 64);
    EXPECT_EQ(skin.animation_data(image->filePath), from_image) << "cached under the image's path";

    files.Png("data/grid.png", 40, 20);
    const auto grid_image = skin.get_image("data/grid.png");
    // No data file lies beside this image, so its own grid decides. The columns must be set before
    // the data is asked for; two columns give two frames.
    grid_image->columns = 2;
    const auto grid = skin.animation_data(grid_image.get());
    EXPECT_EQ(grid->frame_count(), 2u);
    // Without a file path there is no name to cache the data under.
    Kivo::MemoryImage unnamed;
    unnamed.Create(8, 8);
    EXPECT_NE(skin.animation_data(&unnamed), skin.animation_data(&unnamed)) << "fresh every time";
    // A bare path with neither a picture nor a data file gives null. Without an image or a size
    // there is no grid to fall back on.
    EXPECT_FALSE(skin.animation_data("data/none.png"));
}

// Given a size and a grid, the data file of the path wins when there is one;
// otherwise, and for an empty path, the grid of that size, made afresh.
TEST_F(SkinAnimations, AnimationDataOfASizeAndGridPrefersTheFileBesideThePath)
{
    Skin skin(nullptr, "xml/skin.xml", "en", "", true);
    vanto::quobel::AnimationOptimizedData file;
    vanto::quobel::AnimationFrame f;
    f.box = {1, 2, 3, 4};
    // Three frames of size 9 x 9 cannot be mistaken for the grid asked for below, which would give
    // eight frames 64 wide.
    file.set({f, f, f}, {9, 9});
    files.Write("data/run_anim.dat", file.save_bytes());

    const auto from_file = skin.animation_data("data/run.png", {256, 128}, {4, 2});
    ASSERT_TRUE(from_file);
    EXPECT_EQ(from_file->frame_count(), 3u);
    EXPECT_EQ(from_file->frame_size().width, 9);

    for (const std::string path : {"", "data/none.png"}) {
        const auto grid = skin.animation_data(path, {256, 128}, {4, 2});
        ASSERT_TRUE(grid) << path;
        // 4 columns by 2 rows make 8 frames, each 256 / 4 = 64 wide.
        EXPECT_EQ(grid->frame_count(), 8u) << path;
        EXPECT_EQ(grid->frame_size().width, 64) << path;
        // Frames are numbered down the columns. With two rows, frames 0 and 1 fill the first
        // column and frame 2 opens the second, at x = 64. Numbering along the rows would put it at
        // 128.
        EXPECT_EQ(grid->frame(2).box.left, 64) << path;
        EXPECT_NE(grid, skin.animation_data(path, {256, 128}, {4, 2})) << "not cached: " << path;
    }
}

TEST_F(SkinAnimations, ParticleRecordsByKey)
{
    Skin skin(nullptr, "xml/skin.xml", "en", "", true);
    vanto::quobel::ParticleParams p;
    p.emission = 40;
    p.speed_max = 250;
    const auto bytes = p.to_bytes();
    files.Write("data/fx/spark.psi", std::string(bytes.begin(), bytes.end()));
    // The key's "psi" attribute, "fx/spark.psi", is looked up under the data folder.
    const vanto::quobel::ParticleParams read = skin.particle_parameters("root/emblem");
    EXPECT_EQ(read.emission, 40);
    // Speeds read through the skin are divided by 100, so the stored 250 arrives as 2.5, while the
    // emission rate comes through unscaled.
    EXPECT_FLOAT_EQ(read.speed_max, 2.5f);
}

} // namespace
