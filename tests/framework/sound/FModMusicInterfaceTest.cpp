/*
 * Drives the music player's sample side: loading sounds through the cache folder, joining an intro
 * to a loop, and fading, pausing and stopping songs. Most tests write a small WAV straight into
 * the cache with no source beside it, so the exact samples are known when they come out of the
 * device. Songs are addressed by number, and their state is read back through a copied record.
 * Fades move one step for each update call, while playback moves only when the device renders.
 */
#include "support/TestPaths.h"
#include "framework/sound/FModMusicInterface.h"
#include "framework/sound/SoundTestFixture.h"
#include "framework/util/PathUtil.h"
#include "platform/files/FileSystem.h"
#include "platform/system/Clock.h"

#include <gtest/gtest.h>

namespace {

using namespace sound_test;

// The player works in the fixture's scratch folder, which is the current
// folder; the per-user folder is empty, so the cache lies in "cached/" there.
class FModMusicTest : public SoundFixture {
protected:
    // The base part has to run first because it creates the device that the player is given.
    // Teardown goes the other way round and drops the player before the device.
    void SetUp() override
    {
        SoundFixture::SetUp();
        music = std::make_unique<Kivo::FModMusicInterface>(device);
    }
    void TearDown() override
    {
        music.reset();
        SoundFixture::TearDown();
    }
    // A mono 16-bit 44100 Hz cache file standing for the decoded "<name>.ogg".
    void WriteCached(const std::string& name, const std::vector<std::int16_t>& samples, WavLayout layout = {})
    {
        // Samples are written as 16-bit values whatever the layout says, so a layout for other
        // formats only changes the header.
        Write("cached/" + name + ".wav", MakeWav(layout, Pcm16(samples)));
    }
    void CopyFixture(const std::string& fixture, const std::string& to)
    {
        Bytes bytes;
        ASSERT_TRUE(platform::ReadWholeFile(std::string(VORLANE_FIXTURES_DIR) + "/sound/" + fixture, bytes));
        Write(to, bytes);
    }
    // Rendered frames are interleaved stereo, so every second value is the left channel. Mono
    // samples at full volume come out there unchanged, which lets tests compare them exactly.
    std::vector<std::int16_t> Left(std::size_t frames)
    {
        std::vector<std::int16_t> out = device->Render(frames), left;
        for (std::size_t i = 0; i < out.size(); i += 2)
            left.push_back(out[i]);
        return left;
    }
    // An unknown id records a test failure and returns an empty record, so the caller goes on to
    // use a null sample.
    Kivo::FModMusicInfo State(int id)
    {
        Kivo::FModMusicInfo info;
        EXPECT_TRUE(music->GetSongState(id, info));
        return info;
    }

    std::unique_ptr<Kivo::FModMusicInterface> music;
};

TEST_F(FModMusicTest, JoinedSamplePlaysTheIntroOnceThenLoopsTheSecondPart)
{
    WriteCached("music/intro", {1, 2, 3});
    WriteCached("music/loop", {30, 40});
    ASSERT_TRUE(music->LoadJoinedSample(1, "music/intro", "music/loop", true));
    // The loop begins where the intro's three frames end, so repeats run over 30 and 40 only.
    EXPECT_EQ(State(1).sample->LoopStart(), 3u);
    music->PlayMusic(1, 0, true); // the load's loop flag holds, not the no-loop argument
    EXPECT_EQ(Left(9), (std::vector<std::int16_t>{1, 2, 3, 30, 40, 30, 40, 30, 40}));
    EXPECT_TRUE(music->IsPlaying(1));

    // Without the loop flag the joined sample plays through once.
    ASSERT_TRUE(music->LoadJoinedSample(2, "music/intro", "music/loop", false));
    // The first song loops for ever and would otherwise be mixed into the second one's frames.
    music->StopMusic(1);
    music->PlayMusic(2, 0, false);
    EXPECT_EQ(Left(7), (std::vector<std::int16_t>{1, 2, 3, 30, 40, 0, 0}));
    EXPECT_FALSE(music->IsPlaying(2));
}

TEST_F(FModMusicTest, JoiningRefusesMismatchedOrMissingParts)
{
    WriteCached("a", {1, 2});
    struct Case {
        int id;
        const char* name;
        WavLayout layout;
        bool ok;
    };
    // Each refused case differs from "a" (mono, 16 bits, 44100 Hz) in one property only. A refused
    // join must also leave no song under its id.
    for (const Case& c : {Case{1, "same", WavLayout{}, true}, Case{2, "rate", WavLayout{.rate = 22050}, false},
                          Case{3, "channels", WavLayout{.channels = 2}, false},
                          Case{4, "bits", WavLayout{.bits = 8}, false}}) {
        WriteCached(c.name, {5, 6, 7, 8}, c.layout);
        EXPECT_EQ(music->LoadJoinedSample(c.id, "a", c.name, true), c.ok) << c.name;
        Kivo::FModMusicInfo info;
        EXPECT_EQ(music->GetSongState(c.id, info), c.ok) << c.name;
    }
    EXPECT_FALSE(music->LoadJoinedSample(8, "a", "missing", true));
    EXPECT_FALSE(music->LoadJoinedSample(8, "missing", "a", true));
    EXPECT_FALSE(music->IsPlaying(8));
}

TEST_F(FModMusicTest, SongsOfOneFileNameInTwoFoldersKeepTheirOwnCacheFiles)
{
    CopyFixture("tone_mono_44100_1s.ogg", "day/theme.ogg");
    CopyFixture("tone_stereo_22050.ogg", "night/theme.ogg");
    // The cache path keeps the folder part of the name; with the file name alone, the second song
    // would pick up the first one's cache file.
    ASSERT_TRUE(music->LoadSample(1, "day/theme", false));
    ASSERT_TRUE(music->LoadSample(2, "night/theme", false));
    EXPECT_EQ(State(1).sample->Format(), (platform::PcmFormat{1, 16, 44100}));
    EXPECT_EQ(State(2).sample->Format(), (platform::PcmFormat{2, 16, 22050}));

    // Each cache file is a plain RIFF WAVE of the decoded sound.
    Bytes night = ReadBack("cached/night/theme.wav");
    ASSERT_GE(night.size(), 44u);
    std::uint32_t dataBytes = State(2).sample->Size();
    EXPECT_EQ(night.size(), 44u + dataBytes);
    Bytes header(night.begin(), night.begin() + 44);
    // Only the 44 header bytes are compared, so the sample data can be zeros of the right length.
    Bytes expected = MakeWav(WavLayout{.channels = 2, .rate = 22050}, Bytes(dataBytes));
    expected.resize(44);
    EXPECT_EQ(header, expected);
    EXPECT_FALSE(ReadBack("cached/day/theme.wav").empty());

    // A later load reads the cache, even with the source gone.
    platform::DeleteFile(Path("night/theme.ogg"));
    // With the source deleted, the stereo format can only have come from the cache file.
    ASSERT_TRUE(music->LoadSample(3, "night/theme", false));
    EXPECT_EQ(State(3).sample->Format(), (platform::PcmFormat{2, 16, 22050}));
}

TEST_F(FModMusicTest, SourceNewerThanItsCacheFileIsDecodedAgain)
{
    // The planted cache is mono at 44100 Hz and the source is stereo at 22050 Hz, so the loaded
    // format tells which of them was used.
    WriteCached("theme", std::vector<std::int16_t>(10, 7));
    // Rewritten until the host's clock shows it newer than the cache file.
    std::uint64_t cacheTime = platform::FileWriteTime(Path("cached/theme.wav"));
    // File times may be coarse, and a copy made at once could carry the same time as the cache.
    // The loop goes on until the source is strictly newer.
    do {
        platform::Sleep(5);
        CopyFixture("tone_stereo_22050.ogg", "theme.ogg");
    } while (platform::FileWriteTime(Path("theme.ogg")) <= cacheTime);
    ASSERT_TRUE(music->LoadSample(1, "theme", false));
    EXPECT_EQ(State(1).sample->Format(), (platform::PcmFormat{2, 16, 22050}));
    Bytes cache = ReadBack("cached/theme.wav");
    EXPECT_EQ(cache.size(), 44u + State(1).sample->Size());
}

TEST_F(FModMusicTest, CachePathsStayInsideTheCacheFolder)
{
    struct Case {
        const char* name;
        const char* cache;
    };
    Kivo::SetAppDataFolder("user");
    // The extension is replaced by .wav, and slashes inside the name stay as written. A leading
    // slash or drive is stripped and the rest kept, unlike in the sound manager, which refuses
    // such names. An empty result, for a ".." part or a name with nothing left, means no cache
    // file.
    for (const Case& c : {Case{"music\\theme", "user\\cached\\music\\theme.wav"},
                          Case{"music/theme.mus", "user\\cached\\music/theme.wav"},
                          Case{"/abs/theme", "user\\cached\\abs/theme.wav"},
                          Case{"C:\\abs\\theme", "user\\cached\\abs\\theme.wav"},
                          Case{"../theme", ""}, Case{"music\\..\\..\\theme", ""}, Case{"/", ""}}) {
        EXPECT_EQ(Kivo::FModMusicInterface::CachePath(c.name), c.cache) << c.name;
    }
    Kivo::SetAppDataFolder("");

    // A name that leaves the folder is decoded, and no cache file is written.
    CopyFixture("tone_stereo_22050.ogg", "theme.ogg");
    platform::MakeFolders(Path("sub/"));
    ASSERT_TRUE(platform::SetCurrentDirectory(Path("sub/")));
    EXPECT_TRUE(music->LoadSample(1, "../theme", false));
    EXPECT_FALSE(platform::FileExists(Path("theme.wav")));
    EXPECT_TRUE(ReadBack("cached/theme.wav").empty());
}

TEST_F(FModMusicTest, VolumesFadesAndTheSilentOperations)
{
    WriteCached("tone", std::vector<std::int16_t>(20000, 10000));
    ASSERT_TRUE(music->LoadSample(1, "tone", true));
    // Holds the song's own voice, so that later changes made through the player can be read from
    // it directly.
    auto voice = State(1).sample;
    music->PlayMusic(1, 0, false);
    EXPECT_EQ(voice->Volume(), 0);
    EXPECT_EQ(voice->Status(), platform::kVoicePlaying | platform::kVoiceLooping);
    music->SetVolume(0.5);
    music->SetSongVolume(1, 0.5);
    // trunc(0.5 x 0.5 x 100) = 25 on the linear scale.
    EXPECT_NEAR(Left(1)[0], 2500, 1);

    music->SetVolume(1.0);
    music->StopMusic(1);
    EXPECT_FALSE(music->IsPlaying(1));
    music->FadeIn(1, 0, 0.4, true);
    EXPECT_TRUE(music->IsPlaying(1));
    std::vector<double> levels;
    for (int i = 0; i < 4; ++i) {
        music->Update();
        levels.push_back(State(1).volume);
    }
    // The fade starts from zero and adds 0.4 for each update: 0.4, 0.8, then 1.2 clamped to 1.0,
    // where it stays.
    EXPECT_EQ(levels, (std::vector<double>{0.4, 0.8, 1.0, 1.0}));
    music->FadeOut(1, true, 0.6);
    // From 1.0 the first step leaves 0.4 and the song plays on. The second would go below zero, so
    // the volume is set to 0 and the song stops.
    music->Update();
    EXPECT_TRUE(music->IsPlaying(1));
    music->Update();
    EXPECT_FALSE(music->IsPlaying(1));
    EXPECT_EQ(State(1).volume, 0.0);

    music->PlayMusic(1, 0, false);
    Left(10);
    music->PauseMusic(1);
    EXPECT_FALSE(music->IsPlaying(1));
    // Positions count bytes: ten mono 16-bit frames are 20. Resuming goes on from there and does
    // not start over.
    EXPECT_EQ(voice->Position(), 20u);
    music->ResumeMusic(1);
    EXPECT_TRUE(music->IsPlaying(1));
    EXPECT_EQ(voice->Position(), 20u);

    // Unload, pause-all, maximum and amplification do nothing in this player.
    music->SetSongMaxVolume(1, 0.1);
    music->SetMusicAmplify(1, 0.1);
    music->PauseAllMusic();
    music->UnloadMusic(1);
    music->UnloadAllMusic();
    EXPECT_TRUE(music->IsPlaying(1));
    EXPECT_EQ(State(1).maxVolume, 1.0);
    EXPECT_EQ(voice->Volume(), 0);

    // A file that is no module does not load; unknown ids are ignored.
    WriteTone("tune.xm", 1);
    EXPECT_FALSE(music->LoadMusic(2, Path("tune.xm")));
    music->PlayMusic(9, 0, false);
    music->FadeIn(9, 0, 1.0, false);
    EXPECT_FALSE(music->IsPlaying(9));
    EXPECT_FALSE(music->LoadSample(9, "missing", false));
}

TEST(FModMusicWithoutDevice, LoadsNothing)
{
    // Without a device each load returns false, and playing or updating must still be possible to
    // call.
    Kivo::FModMusicInterface music(nullptr);
    EXPECT_FALSE(music.LoadSample(1, "theme", false));
    EXPECT_FALSE(music.LoadJoinedSample(1, "a", "b", false));
    music.PlayMusic(1, 0, false);
    music.Update();
}

} // namespace
