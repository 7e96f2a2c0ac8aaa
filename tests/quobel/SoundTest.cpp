// Sound ids, play ids and music ids over a recording sound manager and
// music player.

#include "quobel/AppPaths.h"
#include "quobel/Sound.h"

#include "framework/app/KivoAppBase.h"
#include "framework/sound/MusicInterface.h"
#include "framework/sound/SoundManager.h"
#include "framework/support/NullSoundManager.h"
#include "platform/Backend.h"
#include "platform/files/FileSystem.h"
#include "platform/ScratchFolder.h"

#include "quobel/QuobelTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <vector>

using namespace vanto::quobel;
using platform_test::ReadFileBytes;
using platform_test::ScratchFolder;
using platform_test::WriteFileBytes;

namespace {

// Exercises the counted sound ids, the play ids and the music ids with fakes in place of audio
// output. The Sounds fixture installs a FakeSounds in a fresh KivoAppBase and keeps a raw pointer
// to it; tests call free functions such as load_sound and play_sound, then compare the returned
// ids with what the fakes recorded. FakeSounds hands out FakeInstance objects whose flags a test
// can read or flip, for example to let a sound finish. The tested functions keep state outside the
// fixture, so it is reset around each test.
class FakeInstance : public Kivo::SoundInstance {
public:
    // Only sets a flag; the object stays owned by FakeSounds::instances, so a test can still
    // inspect it after release.
    void Release() override { released = true; }
    void SetBaseVolume(double) override {}
    void SetBasePan(int) override {}
    void FadeOut(bool, double, bool) override {}
    void FadeIn(double) override {}
    void SetAutoRelease(bool) override {}
    void SetPosition(float) override {}
    double GetLength() override { return 0; }
    void AdjustPitch(double) override {}
    void SetVolume(double) override {}
    void SetPan(int) override {}
    bool Play(bool loop, bool) override
    {
        playing = true;
        looping = loop;
        return true;
    }
    void Stop() override { playing = false; }
    bool IsPlaying() override { return playing; }
    bool IsReleased() override { return released; }
    double GetVolume() override { return 1; }
    void Update() override {}

    bool playing = false;
    bool looping = false;
    bool released = false;
};

// Names it "has" load; every load and release is recorded.
class FakeSounds : public Kivo::testing::NullSoundManager {
public:
    int LoadSound(const std::string& name) override
    {
        loads.push_back(name);
        const bool silent = !refuse_silent && name.size() >= 6 && name.compare(name.size() - 6, 6, "silent") == 0;
        if (!present.count(name) && !silent)
            return -1;
        // The first name gets 10, the next 11. For a known name emplace inserts nothing and the
        // stored id comes back.
        auto [it, added] = ids.emplace(name, static_cast<int>(ids.size()) + 10);
        return it->second;
    }
    void ReleaseSound(unsigned id) override { released.push_back(static_cast<int>(id)); }
    double GetSampleLength(int) override { return 1.5; }
    Kivo::SoundInstance* GetSoundInstance(unsigned) override
    {
        // A budget that only shrinks: releasing an instance gives no channel back. At zero the
        // caller gets null.
        if (free_channels == 0)
            return nullptr;
        --free_channels;
        instances.push_back(std::make_unique<FakeInstance>());
        return instances.back().get();
    }
    int GetNumSounds() override { return static_cast<int>(ids.size()); }

    std::set<std::string> present;
    bool refuse_silent = false;
    std::map<std::string, int> ids;
    std::vector<std::string> loads;
    std::vector<int> released;
    int free_channels = 100;
    // Kept in order of creation and never erased, so instances[0] belongs to the first play.
    // Holding pointers keeps the handed-out addresses valid when the vector grows.
    std::vector<std::unique_ptr<FakeInstance>> instances;
};

class FakeMusic : public Kivo::MusicInterface {
public:
    bool LoadMusic(int id, const std::string& name) override
    {
        // Recorded before the outcome is decided, so failed loads show up here too.
        loaded.emplace_back(id, name);
        return name != "missing.ogg";
    }
    std::vector<std::pair<int, std::string>> loaded;
};

struct Sounds : ::testing::Test {
    ScratchFolder dir;
    std::unique_ptr<Kivo::KivoAppBase> app;
    // Not owned: the app holds the manager, so this dangles once TearDown resets the app.
    FakeSounds* manager = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(platform::StartBackend("headless"));
        setenv("XDG_DATA_HOME", (dir / "share").c_str(), 1);
        reset_paths();
        set_path_postfix("Tarvik/Vorlane");
        reset_sound_state();
        app = std::make_unique<Kivo::KivoAppBase>();
        auto sounds = std::make_unique<FakeSounds>();
        // Taken before the move, which leaves the unique_ptr empty.
        manager = sounds.get();
        app->soundManager = std::move(sounds);
        // Spelled as load_sound passes names on: backslashes and no extension.
        manager->present = {"sounds\\click", "sounds\\loop"};
    }
    void TearDown() override
    {
        // The sound state is cleared while the app and its manager still exist; the backend stops
        // after the app is gone.
        reset_sound_state();
        app.reset();
        reset_paths();
        platform::StopBackend();
    }
};

} // namespace

TEST_F(Sounds, LoadedIdsAreCountedAcrossSpellingsAndReleasedWithTheLastUse)
{
    const int id = load_sound("sounds/click.wav");
    ASSERT_NE(id, invalid_sound_id);
    EXPECT_EQ(load_sound("sounds\\click.wav"), id);
    EXPECT_EQ(load_sound("sounds/click.ogg"), id) << "the extension is the manager's business";
    // All three spellings reach the manager as one name. A repeated load still calls it, then
    // raises the count on the same id.
    EXPECT_EQ(manager->loads, std::vector<std::string>(3, "sounds\\click"));
    EXPECT_EQ(sound_use_count(id), 3);

    // The count falls from 3 to 1 without the manager hearing of it; the third release reaches 0
    // and is the one passed on.
    release_sound(id);
    release_sound(id);
    EXPECT_TRUE(manager->released.empty());
    release_sound(id);
    EXPECT_EQ(manager->released, std::vector<int>{id});
    EXPECT_EQ(sound_use_count(id), 0);
    release_sound(invalid_sound_id);
    EXPECT_EQ(manager->released.size(), 1u);
}

TEST_F(Sounds, MissingFilesAreTriedOnceAndStandInsShareOneSilentSound)
{
    quobel_test::LogCapture log;
    EXPECT_EQ(load_sound("data/sounds/gone.wav"), invalid_sound_id);
    EXPECT_EQ(load_sound("data\\sounds\\gone.wav"), invalid_sound_id);
    EXPECT_EQ(manager->loads.size(), 1u) << "a failed name is remembered";
    EXPECT_EQ(log.text().find("can't load sound"), std::string::npos) << "no stand-in was asked for";

    const int silent = load_sound("data/sounds/gone.wav", true);
    ASSERT_NE(silent, invalid_sound_id);
    const int other = load_sound("data/sounds/other.wav", true);
    EXPECT_EQ(other, silent);
    EXPECT_EQ(load_sound("data/sounds/other.wav", true), silent);
    // One use from gone.wav and two from other.wav.
    EXPECT_EQ(sound_use_count(silent), 3) << "counted like any id";
    EXPECT_EQ(log.text().find("can't load sound"), std::string::npos) << "the stand-in plays: " << log.text();

    std::size_t probes = 0;
    for (const std::string& name : manager->loads)
        probes += name == "data\\sounds\\other";
    EXPECT_EQ(probes, 1u) << "the disk is not probed again for a missing name";

    EXPECT_FALSE(platform::FileExists(dir / "data")) << "nothing is written beside the missing file";
    EXPECT_EQ(silent_sound_path(), product_path() + "cached/silent.wav");
    // FakeSounds touches no disk, so the tested code wrote this file. The SilentWav test pins the
    // same 50 bytes one by one.
    EXPECT_EQ(ReadFileBytes(silent_sound_path()).size(), 50u);
}

TEST_F(Sounds, AMissingSoundIsReportedWhenNotEvenTheStandInLoads)
{
    quobel_test::LogCapture log;
    manager->refuse_silent = true;
    EXPECT_EQ(load_sound("data/sounds/gone.wav", true), invalid_sound_id);
    EXPECT_NE(log.text().find("can't load sound: data\\sounds\\gone.wav num loaded sources: 0"), std::string::npos)
        << log.text();
    EXPECT_EQ(load_sound("data/sounds/gone.wav"), invalid_sound_id) << "remembered as failed";
    // The inner find locates the first report and the outer search starts one character later, so
    // npos means there was no second one.
    EXPECT_EQ(log.text().find("can't load sound", log.text().find("can't load sound") + 1), std::string::npos)
        << "only a stand-in asked for is reported";
}

TEST_F(Sounds, PlayIdsCountUpSkipZeroAndFinishedSoundsGoAtTheNextPlay)
{
    const int id = load_sound("sounds/click");
    EXPECT_EQ(play_sound(id), 1);
    EXPECT_EQ(play_sound(id, true), 2);
    EXPECT_TRUE(manager->instances[1]->looping);
    EXPECT_EQ(play_sound(invalid_sound_id), invalid_play_id);

    manager->instances[0]->playing = false; // it finished
    EXPECT_FALSE(is_sound_playing(1));
    EXPECT_FALSE(manager->instances[0]->released) << "kept until the next play";
    EXPECT_EQ(play_sound(id), 3);
    EXPECT_TRUE(manager->instances[0]->released);

    // Unlike a sound that ends by itself, a stopped one is released at once, without waiting for
    // the next play.
    stop_sound(2);
    EXPECT_TRUE(manager->instances[1]->released);
    EXPECT_FALSE(is_sound_playing(2));
    stop_sound(invalid_play_id);

    // The largest positive int is still handed out. What follows it is left open, except that it
    // must not be the invalid id.
    set_next_play_id(0x7FFFFFFF);
    EXPECT_EQ(play_sound(id), 0x7FFFFFFF);
    const int after_wrap = play_sound(id);
    EXPECT_NE(after_wrap, invalid_play_id);
    // Negative play ids are usable: -1 is returned, and the count then steps over 0 to 1.
    set_next_play_id(-1);
    EXPECT_EQ(play_sound(id), -1);
    EXPECT_EQ(play_sound(id), 1) << "0 is skipped";

    manager->free_channels = 0;
    EXPECT_EQ(play_sound(id), invalid_play_id);
    EXPECT_EQ(play_sound("sounds/loop.wav", false, false), invalid_play_id) << "no free channel";
    // The failed play by name had already loaded the sound, giving one use; the load in this line
    // adds the second.
    EXPECT_EQ(sound_use_count(load_sound("sounds/loop.wav")), 2) << "the loaded id stays in use";
}

TEST_F(Sounds, MusicIdsRiseOnlyWithSuccessfulLoads)
{
    EXPECT_EQ(load_music("theme.ogg"), invalid_music_id) << "no music player";
    auto music = std::make_unique<FakeMusic>();
    FakeMusic* player = music.get();
    app->musicInterface = std::move(music);
    EXPECT_EQ(load_music("theme.ogg"), 0);
    EXPECT_EQ(load_music("missing.ogg"), invalid_music_id);
    EXPECT_EQ(load_music("other.ogg"), 1);
    ASSERT_EQ(player->loaded.size(), 3u);
    // An id is used up only by success: "missing.ogg" was offered 1 and failed, so "other.ogg" was
    // offered 1 again.
    EXPECT_EQ(player->loaded[1].first, 1);
    EXPECT_EQ(player->loaded[2].first, 1);
}

TEST(SilentWav, HasTheFiftyByteLayoutAndLeavesExistingFilesAlone)
{
    ScratchFolder dir;
    // Nothing here makes a/b, so create_empty_wav has to create the parent folders itself.
    const std::string path = dir / "a/b/silent.wav";
    ASSERT_TRUE(create_empty_wav(path));
    // The explicit length is needed because the data contains zero bytes, at the first of which a
    // plain C string would end.
    const std::string expected("RIFF\x2A\0\0\0WAVEfmt \x12\0\0\0\x01\0\x01\0\x22\x56\0\0\x44\xAC\0\0\x02\0\x10\0\x12\0"
                               "data\x04\0\0\0\0\0\0\0",
                               50);
    EXPECT_EQ(ReadFileBytes(path), expected);
    WriteFileBytes(path, "mine");
    // True means a file is there, not that it was written; the content is not checked to be a
    // sound.
    EXPECT_TRUE(create_empty_wav(path));
    EXPECT_EQ(ReadFileBytes(path), "mine");
}
