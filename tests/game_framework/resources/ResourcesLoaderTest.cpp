// Resource groups over fake loaders: sharing, failures, deferral, the
// delay-load setting, unloading and the counted sound and music ids.

#include "game_framework/resources/ResourcesLoader.h"

#include "game_framework/resources/FakeResourceLoaders.h"
#include "vanto/log/Fallbacks.h"

#include <gtest/gtest.h>

using resources_test::FakeLoaders;
using vanto::quobel_game::ResourceInfo;
using vanto::quobel_game::ResourcesLoader;
using vanto::quobel_game::resource_music_refs;
using vanto::quobel_game::resource_sound_refs;

namespace {

// The kind numbers as they stand in the first field of ResourceInfo. 0 is used below for a file
// that is no resource.
constexpr int image = 1, animation = 2, font = 3, sound = 4, music = 5;

// gtest builds a new fixture for each test, so each one starts with an empty group and with call
// counts at zero.
struct LoaderTest : ::testing::Test {
    // Has to stay above group, which is initialised from it; members are built in the order they
    // are declared.
    std::shared_ptr<FakeLoaders> fake = std::make_shared<FakeLoaders>();
    ResourcesLoader group{fake};

    // The call that returns false still handles the last entry, as the seven recorded steps of the
    // failure test show, so nothing is left over when the loop ends.
    void step_all()
    {
        while (group.load_next()) {
        }
    }

    std::vector<std::string> names() const
    {
        std::vector<ResourceInfo> list;
        group.get_list(list);
        std::vector<std::string> out;
        for (const ResourceInfo& info : list)
            out.push_back(info.name);
        return out;
    }
};

} // namespace

TEST_F(LoaderTest, NamesOfOnePathShareOneRecordLoadedOnce)
{
    group.set_resources({{image, "a", "p/shared", false},
                         {sound, "b", "p/shared", true}, // kind and deferral come from the first
                         {image, "c", "p/own", false}});
    EXPECT_TRUE(group.is_ready());
    // Names are counted, not records: a and b make two of the three although they share one.
    EXPECT_EQ(group.resource_count(), 3u);
    step_all();

    EXPECT_EQ(fake->calls_of("p/shared"), 1);
    EXPECT_EQ(group.loaded_count(), 3u);
    ASSERT_NE(group.get_image("a"), nullptr);
    EXPECT_EQ(group.get_image("a"), group.get_image("b"));
    EXPECT_NE(group.get_image("a"), group.get_image("c"));
    ResourceInfo info;
    ASSERT_TRUE(group.get_info("b", info));
    // b answers with its own name but with the kind and the deferral that a brought in, 1 and
    // false instead of 4 and true.
    EXPECT_EQ(info, (ResourceInfo{image, "b", "p/shared", false}));
    EXPECT_FALSE(group.get_info("nothing", info));
}

TEST_F(LoaderTest, EntriesThatFailWhileSteppedLeaveTheGroupButFontsStay)
{
    // Noted fallbacks outlive a single test. One left over from earlier would make note_fallback()
    // return false below and hide what this test looks for.
    vanto::forget_fallbacks();
    fake->missing = {"gone/image", "gone/anim.a3d", "gone/font.txt", "gone/sound", "gone/music.ogg"};
    group.set_resources({{image, "bad_image", "gone/image", false},
                         {animation, "bad_anim", "gone/anim.a3d", false},
                         {font, "font", "gone/font.txt", false},
                         {sound, "bad_sound", "gone/sound", false},
                         {music, "bad_music", "gone/music.ogg", false},
                         {0, "not_a_resource", "readme.doc", false},
                         {image, "good", "ok/image", false}});

    std::vector<std::pair<std::uint32_t, std::uint32_t>> counts; // loaded, resources after each step
    bool more = true;
    while (more) {
        more = group.load_next();
        counts.emplace_back(group.loaded_count(), group.resource_count());
    }
    // Steps go in name order: bad_anim, bad_image, bad_music, bad_sound, font, good, not_a_resource.
    const std::vector<std::pair<std::uint32_t, std::uint32_t>> expected = {
        {0, 6}, {0, 5}, {0, 4}, {0, 3}, {1, 3}, {2, 3}, {2, 2}};
    // The count starts at 7. The four bad entries fail in turn and bring it to 3 with nothing
    // loaded, font and good raise the loaded count to 2, and the entry of kind 0 is dropped last,
    // which gives {2, 2}.
    EXPECT_EQ(counts, expected);
    EXPECT_EQ(names(), (std::vector<std::string>{"font", "good"}));

    EXPECT_EQ(group.get_image("bad_image"), nullptr);
    EXPECT_EQ(group.get_animation("bad_anim"), nullptr);
    EXPECT_EQ(group.get_sound_id("bad_sound"), -1);
    EXPECT_EQ(group.get_music_id("bad_music"), -1);
    // The font's path is listed as missing too, but the fake returns a font anyway, so the entry
    // counts as loaded and stays.
    ASSERT_NE(group.get_font("font"), nullptr);
    ResourceInfo info;
    EXPECT_FALSE(group.get_info("bad_image", info));
    // The listed picture and animation that did not load are noted as
    // falling back; what loaded is not.
    EXPECT_FALSE(vanto::note_fallback("image", "gone/image"));
    EXPECT_FALSE(vanto::note_fallback("animation", "gone/anim.a3d"));
    // True means the pair was not noted before, which shows that loading good left no note.
    EXPECT_TRUE(vanto::note_fallback("image", "ok/image"));
    // The check above has itself noted ok/image, so the notes are cleared again for later tests.
    vanto::forget_fallbacks();

    // A dropped name stays dropped on a later pass and asks no loader again.
    group.unload("bad_image");
    group.load("bad_image");
    EXPECT_EQ(group.get_image("bad_image"), nullptr);
    EXPECT_EQ(fake->calls_of("gone/image"), 1);

    // Entering the name again gives it a new chance.
    fake->missing.erase("gone/image");
    group.set_resources({{image, "bad_image", "gone/image", false}});
    // The survivors font and good plus the new name: set_resources() adds to a group and does not
    // replace what it holds.
    EXPECT_EQ(group.resource_count(), 3u);
    step_all();
    EXPECT_NE(group.get_image("bad_image"), nullptr);
}

TEST_F(LoaderTest, DeferredEntriesLoadOnFirstUseAndUnloadMakesThemDeferredAgain)
{
    group.set_resources({{image, "later", "p/later", true}, {image, "now", "p/now", false}});
    step_all();
    // The deferred entry counts as loaded once it has been stepped past, although its loader was
    // not asked.
    EXPECT_EQ(group.loaded_count(), 2u);
    EXPECT_EQ(fake->calls_of("p/later"), 0);

    // Held to the end of the test on purpose. While this image lives, the reloaded one cannot be
    // given the same address, so the last pointer comparison means something.
    const auto first = group.get_image("later");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(fake->calls_of("p/later"), 1);
    EXPECT_EQ(group.get_image("later"), first);

    group.unload("later");
    ResourceInfo info;
    ASSERT_TRUE(group.get_info("later", info));
    EXPECT_TRUE(info.delay_load);
    group.unload("later"); // a deferred entry is left alone
    group.load("later");
    EXPECT_EQ(fake->calls_of("p/later"), 2);
    ASSERT_TRUE(group.get_info("later", info));
    EXPECT_FALSE(info.delay_load);
    EXPECT_NE(group.get_image("later"), nullptr);
    EXPECT_NE(group.get_image("later"), first);

    group.load("now"); // not deferred: nothing
    // Names the group does not know must pass through both calls without effect.
    group.load("missing");
    group.unload("missing");
    EXPECT_EQ(fake->calls_of("p/now"), 1);
}

TEST_F(LoaderTest, WithTheDelayLoadSettingSteppingCountsAndGettersLoad)
{
    fake->delay = true;
    group.set_resources({{image, "img", "p/img", false}, {sound, "snd", "p/snd", false}, {font, "fnt", "p/fnt", false}});
    step_all();
    // Three entries counted and no loader called: with the setting on, the real loads wait for the
    // getters below.
    EXPECT_EQ(group.loaded_count(), 3u);
    EXPECT_EQ(fake->calls_of("p/img") + fake->calls_of("p/snd") + fake->calls_of("p/fnt"), 0);

    EXPECT_NE(group.get_image("img"), nullptr);
    EXPECT_NE(group.get_sound_id("snd"), -1);
    EXPECT_NE(group.get_font("fnt"), nullptr);
    // Each getter loads its own field, whatever the record's kind.
    EXPECT_NE(group.get_animation("img"), nullptr);
    // One call for the image and one for the animation, both with the path p/img. The next
    // get_image() finds its field filled and asks no more.
    EXPECT_EQ(fake->calls_of("p/img"), 2);
    group.get_image("img");
    EXPECT_EQ(fake->calls_of("p/img"), 2);
}

TEST_F(LoaderTest, UnloadingOneOfTwoSharingNamesKeepsTheOthersResource)
{
    group.set_resources({{image, "a", "p/shared", false}, {image, "b", "p/shared", false}});
    step_all();
    // A weak pointer keeps nothing alive, so expired() tells exactly when the group has let go of
    // the image.
    std::weak_ptr<Kivo::Image> held = group.get_image("b");

    group.unload("a");
    EXPECT_FALSE(held.expired());
    EXPECT_EQ(group.get_image("b"), held.lock());
    // Unloading parted a from the shared record, so this loads a second image from the same path
    // while b keeps the first.
    const auto reloaded = group.get_image("a");
    ASSERT_NE(reloaded, nullptr);
    EXPECT_NE(reloaded, held.lock());

    group.unload("b");
    // b was the last holder of the first image; reloaded keeps only the second one alive.
    EXPECT_TRUE(held.expired());
}

TEST_F(LoaderTest, SoundAndMusicIdsAreReleasedWithTheLastRecordThatHoldsThem)
{
    int id = -1;
    int tune = -1;
    {
        // Held by pointer so that the test can destroy this group early with reset() and see what
        // the other one still holds.
        auto other = std::make_unique<ResourcesLoader>(fake);
        group.set_resources({{sound, "click", "s/click", true}, {music, "tune", "s/music_tune.ogg", false}});
        other->set_resources({{sound, "click", "s/click", false}});

        id = group.get_sound_id("click"); // deferred: loaded now
        ASSERT_NE(id, -1);
        // The count for this id goes to 1 here, to 2 when the other group loads the same path,
        // back to 1 when that group is destroyed and to 0 at clear(). Only the last step may reach
        // release_sound().
        EXPECT_EQ(resource_sound_refs(id), 1);
        step_all();
        tune = group.get_music_id("tune");
        ASSERT_NE(tune, -1);
        EXPECT_EQ(resource_music_refs(tune), 1);

        while (other->load_next()) {
        }
        EXPECT_EQ(other->get_sound_id("click"), id);
        EXPECT_EQ(resource_sound_refs(id), 2);
        EXPECT_EQ(fake->uses_of(id), 1); // the groups hold one use between them

        other.reset();
        EXPECT_EQ(resource_sound_refs(id), 1);
        EXPECT_TRUE(fake->released.empty());
    }
    group.clear();
    EXPECT_EQ(resource_sound_refs(id), 0);
    EXPECT_EQ(resource_music_refs(tune), 0);
    // A list of one element also proves that the id was given back once and not once for each
    // group.
    EXPECT_EQ(fake->released, std::vector<int>{id});
    EXPECT_EQ(fake->uses_of(id), 0);
    EXPECT_EQ(fake->unloaded_music, std::vector<int>{tune});
}

TEST_F(LoaderTest, EmptyAndClearedGroups)
{
    EXPECT_FALSE(group.is_ready());
    EXPECT_FALSE(group.load_next());
    group.set_resources(std::vector<ResourceInfo>{});
    // Ready means that a list was entered, even an empty one; it says nothing about loading.
    EXPECT_TRUE(group.is_ready());
    EXPECT_FALSE(group.load_next());
    EXPECT_EQ(group.loaded_count(), 0u);
    EXPECT_EQ(group.resource_count(), 0u);

    // Names and paths follow opposite rules. Of two entries with one path the first decides the
    // kind, but of two entries with one name the last decides the path, so p/y stays and one entry
    // is counted.
    group.set_resources({{image, "x", "p/x", false}, {image, "x", "p/y", false}}); // the later name wins
    step_all();
    ResourceInfo info;
    ASSERT_TRUE(group.get_info("x", info));
    EXPECT_EQ(info.path, "p/y");
    EXPECT_EQ(group.loaded_count(), 1u);

    group.clear();
    // clear() goes back to the state before set_resources(), so the group is not just empty but no
    // longer ready.
    EXPECT_FALSE(group.is_ready());
    EXPECT_EQ(group.loaded_count(), 0u);
    EXPECT_EQ(group.resource_count(), 0u);
    EXPECT_EQ(group.get_image("x"), nullptr);
    EXPECT_FALSE(group.load_next());
}
