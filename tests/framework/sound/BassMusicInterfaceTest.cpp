/*
 * Runs the music player against a headless audio device, so no sound hardware is needed and time
 * moves by calls alone. Update advances the fades by one step, while Render makes the device
 * consume a number of frames, which moves song positions and ends songs that do not loop. Results
 * are read in two places: the song state, with a volume from 0 to 1, and the platform channel,
 * with a volume from 0 to 100. A song has to be loaded under an id before it can be played or
 * faded.
 */
#include "support/TestPaths.h"
#include "framework/sound/BassMusicInterface.h"
#include "platform/files/Folders.h"
#include "platform/ScratchFolder.h"
#include "platform/system/Thread.h"
#include "platform/audio/MusicChannel.h"
#include "platform/headless/HeadlessAudio.h"
#include "support/SoundBytes.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

using namespace sound_test;
using platform::MusicState;

class MusicTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        device = std::make_shared<platform::HeadlessAudioDevice>();
        music = std::make_unique<Kivo::BassMusicInterface>(device);
        song = folder / "song.wav";
        // 1000 mono 16-bit samples of the constant value 10000: 2000 bytes, about 23 ms at 44100
        // Hz. The position checks below count bytes, two to a frame.
        ASSERT_TRUE(platform_test::WriteFileBytes(
            song, AsString(MakeWav(WavLayout{}, Pcm16(std::vector<std::int16_t>(1000, 10000))))));
    }
    double Volume(int id)
    {
        Kivo::BassMusicInfo info;
        EXPECT_TRUE(music->GetSongState(id, info));
        return info.volume;
    }
    int ChannelVolume(int id) { return music->GetChannel(id)->Volume(); }

    platform_test::ScratchFolder folder;
    std::string song;
    std::shared_ptr<platform::HeadlessAudioDevice> device;
    std::unique_ptr<Kivo::BassMusicInterface> music;
};

TEST_F(MusicTest, LoadsStreamsByExtension)
{
    std::string ogg = std::string(VORLANE_FIXTURES_DIR) + "/sound/tone_stereo_22050.ogg";
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(platform::ReadWholeFile(ogg, bytes));
    ASSERT_TRUE(platform_test::WriteFileBytes(folder / "TUNE.OGG", AsString(bytes)));
    // The same Vorbis bytes under other names show that the extension decides: .OGG in capitals
    // loads, while .xm and no extension are refused. In bad.ogg the name fits and the content
    // fails.
    ASSERT_TRUE(platform_test::WriteFileBytes(folder / "tune.xm", AsString(bytes)));
    ASSERT_TRUE(platform_test::WriteFileBytes(folder / "tune", AsString(bytes)));
    ASSERT_TRUE(platform_test::WriteFileBytes(folder / "bad.ogg", "not vorbis"));
    struct Case {
        int id;
        std::string path;
        bool ok;
    };
    // The order matters: the last case reuses id 1, which the first case has taken, and must fail
    // for that reason.
    for (const Case& c : {Case{1, song, true}, Case{2, folder / "TUNE.OGG", true}, Case{3, folder / "tune.xm", false},
                          Case{4, folder / "tune", false}, Case{5, folder / "bad.ogg", false},
                          Case{6, folder / "missing.ogg", false}, Case{1, folder / "TUNE.OGG", false}}) {
        EXPECT_EQ(music->LoadMusic(c.id, c.path), c.ok) << c.path;
    }
    // The first song of id 1 stays.
    EXPECT_EQ(music->GetChannel(1)->Rate(), 44100u);
    // 0.1 s at 22050 Hz is 2205 frames of 4 bytes, two 16-bit channels. The 4500 output frames
    // rendered below run past its end.
    EXPECT_EQ(music->GetChannel(2)->Length(), 2205u * 4);
    music->PlayMusic(2, 0, true);
    std::vector<std::int16_t> out = device->Render(4500);
    EXPECT_NE(*std::max_element(out.begin(), out.end()), 0);
    EXPECT_FALSE(music->IsPlaying(2)); // the tone is 0.1 s long
}

TEST_F(MusicTest, FadeInFromSilenceToTheMaximum)
{
    ASSERT_TRUE(music->LoadMusic(7, song));
    music->FadeIn(7, 0, 0.25, false);
    EXPECT_TRUE(music->IsPlaying(7));
    EXPECT_EQ(ChannelVolume(7), 0);
    std::vector<int> levels;
    for (int i = 0; i < 5; ++i) {
        music->Update();
        levels.push_back(ChannelVolume(7));
    }
    // Steps of 0.25 reach the maximum at the fourth update, and the fifth stays there.
    EXPECT_EQ(levels, (std::vector<int>{25, 50, 75, 100, 100}));
    EXPECT_EQ(device->Render(1)[0], 10000);
    // At its maximum a new fade ends at the first update.
    music->FadeIn(7, -1, 0.25, false);
    music->Update();
    Kivo::BassMusicInfo info;
    music->GetSongState(7, info);
    EXPECT_EQ(info.fadeSpeed, 0.0);
    EXPECT_EQ(info.volume, 1.0);
}

TEST_F(MusicTest, StopDuringAFadeInLeavesTheFadeRunning)
{
    ASSERT_TRUE(music->LoadMusic(1, song));
    music->FadeIn(1, 0, 0.5, false);
    music->Update();
    music->StopMusic(1);
    EXPECT_FALSE(music->IsPlaying(1));
    EXPECT_EQ(Volume(1), 0.0);
    // StopMusic set the volume to 0 but left the step of 0.5 in place, so these updates give 0.5,
    // 1.0 and again 1.0. The fade does not start playback again.
    music->Update();
    music->Update();
    music->Update();
    EXPECT_EQ(Volume(1), 1.0);
    EXPECT_FALSE(music->IsPlaying(1));
}

TEST_F(MusicTest, MaximumVolumeLowersAndCapsFades)
{
    ASSERT_TRUE(music->LoadMusic(1, song));
    music->PlayMusic(1, 0, false);
    EXPECT_EQ(Volume(1), 1.0);
    music->SetSongMaxVolume(1, 0.5);
    EXPECT_EQ(ChannelVolume(1), 50);
    music->StopMusic(1);
    music->FadeIn(1, 0, 0.2, false);
    // The volume goes 0.2, 0.4, and then 0.6 is cut to the maximum of 0.5, where it stays.
    for (int i = 0; i < 5; ++i)
        music->Update();
    EXPECT_EQ(Volume(1), 0.5);
    music->SetSongVolume(1, 0.3);
    EXPECT_EQ(ChannelVolume(1), 30);
}

TEST_F(MusicTest, FadeOutStopsWhenAsked)
{
    ASSERT_TRUE(music->LoadMusic(1, song));
    ASSERT_TRUE(music->LoadMusic(2, song));
    music->PlayMusic(1, 0, false);
    music->PlayMusic(2, 0, false);
    music->FadeOut(1, true, 0.4);
    music->FadeOut(2, false, 0.4);
    // With a step of 0.4 the volume goes 0.6, 0.2, 0, so silence comes at the third update. Song 2
    // was not asked to stop and plays on unheard.
    for (int i = 0; i < 3; ++i)
        music->Update();
    EXPECT_FALSE(music->IsPlaying(1));
    EXPECT_TRUE(music->IsPlaying(2));
    EXPECT_EQ(ChannelVolume(2), 0);
    music->FadeOutAll(true, 1.0);
    music->Update();
    EXPECT_FALSE(music->IsPlaying(2));
}

TEST_F(MusicTest, OffsetsPauseResumeAndLooping)
{
    ASSERT_TRUE(music->LoadMusic(1, song));
    auto channel = music->GetChannel(1);
    music->PlayMusic(1, 0, true);
    EXPECT_FALSE(channel->Loop());
    device->Render(100);
    EXPECT_EQ(channel->Position(), 200u);
    music->StopMusic(1);
    music->PlayMusic(1, -1, false); // continues
    EXPECT_TRUE(channel->Loop());
    EXPECT_EQ(channel->Position(), 200u);
    music->PlayMusic(1, 0, false); // restarts
    EXPECT_EQ(channel->Position(), 0u);
    music->PlayMusic(1, 1001, false); // a byte offset, aligned to a frame
    EXPECT_EQ(channel->Position(), 1000u);

    music->PauseAllMusic();
    EXPECT_EQ(channel->State(), MusicState::Paused);
    EXPECT_FALSE(music->IsPlaying(1));
    music->ResumeAllMusic();
    EXPECT_TRUE(music->IsPlaying(1));
    music->PauseMusic(1);
    music->ResumeMusic(1);
    EXPECT_TRUE(music->IsPlaying(1));
    device->Render(5000); // loops past the end
    EXPECT_TRUE(music->IsPlaying(1));

    music->SetMusicAmplify(1, 0.8);
    EXPECT_EQ(channel->Amplification(), 80);
    music->UnloadMusic(1);
    EXPECT_FALSE(music->IsPlaying(1));
    EXPECT_EQ(music->GetChannel(1), nullptr);
    // The channel obtained before UnloadMusic can still be read afterwards, which shows that
    // unloading also stopped it.
    EXPECT_EQ(channel->State(), MusicState::Stopped);
}

TEST_F(MusicTest, GlobalVolume)
{
    music->SetVolume(0.5);
    EXPECT_EQ(device->Mixer().MusicVolume(), 50);
    music->SetVolume(0.0);
    EXPECT_EQ(device->Mixer().MusicVolume(), 0);
}

TEST_F(MusicTest, UnknownIdsDoNothing)
{
    music->PlayMusic(9, 0, false);
    music->FadeIn(9, 0, 1, false);
    music->SetSongVolume(9, 1);
    music->UnloadMusic(9);
    EXPECT_FALSE(music->IsPlaying(9));
}

TEST_F(MusicTest, LoaderThreadsAddSongsWhileUpdatesWalkTheTable)
{
    // The thread function captures nothing, so its data travels through this struct, which must
    // stay alive until Join returns.
    struct Loader {
        Kivo::BassMusicInterface* music;
        std::string path;
        std::atomic<bool> done{false};
    } loader{music.get(), song};
    platform::Thread thread;
    ASSERT_TRUE(thread.Start(
        [](void* argument) {
            auto* self = static_cast<Loader*>(argument);
            for (int id = 100; id < 160; ++id) {
                self->music->LoadMusic(id, self->path);
                // A step of 0.01 needs 100 updates, so fades are under way while further songs are
                // added. The songs loop, as the last argument is false; otherwise these 23 ms
                // songs could end before the final check.
                self->music->FadeIn(id, 0, 0.01, false);
            }
            self->done = true;
        },
        &loader));
    while (!loader.done) {
        music->Update();
        device->Render(16);
    }
    thread.Join();
    for (int id = 100; id < 160; ++id)
        EXPECT_TRUE(music->IsPlaying(id)) << id;
}

TEST(SilentMusicTest, NoDeviceLoadsNothing)
{
    Kivo::BassMusicInterface music(nullptr);
    EXPECT_FALSE(music.LoadMusic(1, "anything.ogg"));
    music.Update();
    // The base class can be used as a silent player too: it refuses to load and reports nothing
    // playing.
    Kivo::MusicInterface plain;
    EXPECT_FALSE(plain.LoadMusic(1, "x.ogg"));
    EXPECT_FALSE(plain.IsPlaying(1));
}

} // namespace
