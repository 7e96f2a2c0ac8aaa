// Loading animations from a pak: textures beside the file, the sound list and
// the sound variants of every cue.
#include "AnimationFixtures.h"
#include "AnimationTestSupport.h"

#include "framework/pak/PakInterface.h"
#include "framework/pak/PakWriter.h"
#include "platform/ScratchFolder.h"
#include "quobel/animation/A3dFormat.h"
#include "quobel/animation/A3dLoader.h"

#include <gtest/gtest.h>

namespace {

using namespace anim_test;

// Serialises through the real writer, so the packed file holds exactly what write_a3d_animation
// produces for the given animation.
std::string a3d_bytes(const Animation& a)
{
    vanto::io::OMemoryStream out(true);
    write_a3d_animation(out, a);
    return out.data();
}

std::string snd_bytes(const Animation& a)
{
    vanto::io::OMemoryStream out(true);
    write_a3d_sound_list(out, a);
    return out.data();
}

// Each test fills writer, calls pack() and then loads by path. The sounds member registers itself
// as the animation sounds when constructed and unregisters when destroyed, so it is in place for
// the whole test and still receives the releases of animations held by the test body.
class A3dLoader : public ::testing::Test {
protected:
    platform_test::ScratchFolder scratch;
    std::unique_ptr<Kivo::PakInterface> pak = std::make_unique<Kivo::PakInterface>();
    Kivo::PakWriter writer;
    FakeTextures textures;
    FakeSounds sounds;

    // Call it after the last writer.Add, since Build() takes what has been added so far. A failed
    // ASSERT leaves this helper but not the calling test.
    void pack()
    {
        const std::string path = scratch / "data.pak";
        ASSERT_TRUE(platform_test::WriteFileBytes(path, writer.Build()));
        ASSERT_TRUE(pak->LoadPakFile(path));
    }
};

TEST_F(A3dLoader, LoadsTexturesSoundListAndVariants)
{
    Animation source;
    add_quad(source, 0, 0, 4, 4, nullptr).material.map1.texture_name = "emblem.png";
    // The cues cover numbered variants, a plain file and a lone variant 0. The two without files
    // stand side by side: a removal loop that skipped the entry after a removed one would leave
    // four cues instead of three.
    for (const char* name : {"door_loop", "step", "gone1", "gone2", "bell"}) {
        auto cue = std::make_shared<Animation::SoundInfo>();
        cue->name = name;
        source.sounds.push_back(cue);
    }
    // Packed with backslashes but loaded with a forward slash, so the lookup has to treat both as
    // the same path.
    writer.Add("anim\\emblem.a3d", a3d_bytes(source));
    writer.Add("anim\\emblem.snd", snd_bytes(source));
    writer.Add("anim\\door_loop_0.wav", "RIFF");
    writer.Add("anim\\door_loop_1.ogg", "OggS");
    writer.Add("anim\\step.wav", "RIFF");
    writer.Add("anim\\bell_0.wav", "RIFF");
    pack();
    // Textures and sounds are asked for by folder and name without extension, hence these keys.
    textures.images["anim/emblem"] = solid_image(2, 2, 0xFFFFFFFF);
    sounds.known = {{"anim/door_loop_0", 100}, {"anim/door_loop_1", 101}, {"anim/step", 102}, {"anim/bell_0", 103}};

    AnimationRef a = load_a3d_animation("anim/emblem.a3d", missing_log, &textures);
    ASSERT_TRUE(a);
    ASSERT_EQ(a->meshes.size(), 1u);
    EXPECT_TRUE(a->meshes[0].material.map1.current_texture);
    ASSERT_EQ(a->sounds.size(), 3u);  // both cues without files are dropped
    EXPECT_EQ(a->sounds[0]->sound_ids, (std::vector<int>{100, 101}));
    // The source cue sets only its name, so these flags are not copied from anything the test
    // assigned.
    EXPECT_TRUE(a->sounds[0]->loop);
    EXPECT_TRUE(a->sounds[0]->fade);
    EXPECT_EQ(a->sounds[1]->sound_ids, (std::vector<int>{102}));
    EXPECT_FALSE(a->sounds[1]->loop);
    EXPECT_EQ(a->sounds[2]->sound_ids, (std::vector<int>{103}));
    // Variants load with the create flag; the fallback without it.
    EXPECT_NE(std::find(sounds.log.begin(), sounds.log.end(), "load anim/door_loop_0 create"), sounds.log.end());
    // The search compares whole strings, so an entry ending in " create" would not satisfy it.
    EXPECT_NE(std::find(sounds.log.begin(), sounds.log.end(), "load anim/step"), sounds.log.end());

    // With the log emptied, what follows comes from the reset alone: one release for each loaded
    // id, in cue order, and none for the dropped cues.
    sounds.log.clear();
    a.reset();
    EXPECT_EQ(sounds.log,
              (std::vector<std::string>{"release 100", "release 101", "release 102", "release 103"}));
    EXPECT_EQ(a3d_texture_count("emblem", "anim/"), 0);
}

TEST_F(A3dLoader, NameWithoutFolderLooksBesideTheAnimation)
{
    Animation source;
    add_quad(source, 0, 0, 4, 4, nullptr).material.map1.texture_name = "t.png";
    auto cue = std::make_shared<Animation::SoundInfo>();
    cue->name = "ding";
    source.sounds.push_back(cue);
    writer.Add("root.a3d", a3d_bytes(source));
    writer.Add("root.snd", snd_bytes(source));
    pack();
    sounds.known = {{"ding", 7}};
    AnimationRef a = load_a3d_animation("root.a3d", missing_silent, &textures);
    ASSERT_TRUE(a);
    // No image is registered, yet the lookup is recorded under the bare name: an animation without
    // a folder adds no prefix.
    EXPECT_EQ(textures.lookups.count("t"), 1u);
    ASSERT_EQ(a->sounds.size(), 1u);
    EXPECT_EQ(a->sounds[0]->sound_ids, std::vector<int>{7});
}

TEST_F(A3dLoader, MissingOrDamagedFiles)
{
    Animation source;
    add_quad(source, 0, 0, 4, 4, nullptr);
    const std::string whole = a3d_bytes(source);
    writer.Add("cut.a3d", whole.substr(0, whole.size() / 2));
    writer.Add("empty.a3d", "");
    pack();
    // Only the absent file gives an empty reference; the halved and the empty one below still
    // yield an animation.
    EXPECT_FALSE(load_a3d_animation("nothing.a3d", missing_log, &textures));
    AnimationRef cut = load_a3d_animation("cut.a3d", missing_log, &textures);
    ASSERT_TRUE(cut);  // a partly read animation
    EXPECT_TRUE(load_a3d_animation("empty.a3d", missing_log, &textures));
}

} // namespace
