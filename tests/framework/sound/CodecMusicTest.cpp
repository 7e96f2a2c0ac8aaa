// Tracker modules and MP3 files through the music players and the sound
// manager, over the files mediamake made.

#include "framework/sound/BassMusicInterface.h"
#include "framework/sound/FModMusicInterface.h"
#include "framework/sound/SoundTestFixture.h"
#include "platform/audio/MusicChannel.h"
#include "platform/files/FileSystem.h"
#include "support/TestMedia.h"

#include <gtest/gtest.h>

namespace {

using namespace sound_test;
using test_media::ToneFrequency;

// Both channels of the next `frames` rendered frames, summed into one.
std::vector<std::int16_t> RenderMono(platform::HeadlessAudioDevice& device, std::size_t frames)
{
    std::vector<std::int16_t> stereo = device.Render(frames), mono;
    for (std::size_t i = 0; i + 1 < stereo.size(); i += 2)
        mono.push_back(std::int16_t((stereo[i] + stereo[i + 1]) / 2));
    return mono;
}

class CodecMusicTest : public SoundFixture {
protected:
    void SetUp() override
    {
        SoundFixture::SetUp();
        for (const char* name : {"tune.mod", "tone.mp3"}) {
            Bytes bytes;
            ASSERT_TRUE(platform::ReadWholeFile(test_media::Path(name), bytes)) << name;
            Write(name, bytes);
        }
    }
    // The tune's order now sounding, from its frequency over 0.1 s.
    int OrderHeard()
    {
        double hz = ToneFrequency(RenderMono(*device, 4410), 44100);
        for (int order = 0; order < 3; ++order)
            if (std::abs(hz - test_media::kTuneHz[order]) < test_media::kTuneHz[order] * 0.03)
                return order;
        return hz == 0.0 ? -1 : -2;
    }
};

TEST_F(CodecMusicTest, BassPlayerLoadsModulesAndMp3Streams)
{
    Kivo::BassMusicInterface music(device);
    Write("junk.xm", Bytes(3000, 7));
    EXPECT_TRUE(music.LoadMusic(1, Path("tune.mod")));
    EXPECT_TRUE(music.LoadMusic(2, Path("tone.mp3")));
    EXPECT_FALSE(music.LoadMusic(3, Path("junk.xm")));
    EXPECT_FALSE(music.LoadMusic(4, Path("missing.it")));
    EXPECT_TRUE(music.GetChannel(1)->IsModule());

    music.PlayMusic(2, 0, true);
    std::vector<std::int16_t> tone = RenderMono(*device, 22050);
    EXPECT_NEAR(ToneFrequency(std::vector<std::int16_t>(tone.begin() + 2205, tone.end()), 44100),
                test_media::kToneHz, 1.5);
    EXPECT_TRUE(music.IsPlaying(2));
    device->Render(30000); // past the second's end: no loop
    EXPECT_FALSE(music.IsPlaying(2));
}

TEST_F(CodecMusicTest, BassPlayerStartsModulesAtAnOrderAndLoopsThem)
{
    Kivo::BassMusicInterface music(device);
    ASSERT_TRUE(music.LoadMusic(1, Path("tune.mod")));
    for (int order : {2, 0, 1}) {
        music.PlayMusic(1, order, false);
        EXPECT_EQ(OrderHeard(), order) << "offset " << order;
    }
    // From the last order, a looping module goes on from its start...
    music.PlayMusic(1, 2, false);
    device->Render(57330);
    EXPECT_TRUE(music.IsPlaying(1));
    EXPECT_EQ(OrderHeard(), 0);
    // ...and one played once ends.
    music.PlayMusic(1, 2, true);
    device->Render(57330);
    EXPECT_FALSE(music.IsPlaying(1));
    EXPECT_EQ(OrderHeard(), -1);
}

TEST_F(CodecMusicTest, BassPlayerFadesPausesAndResumesModules)
{
    Kivo::BassMusicInterface music(device);
    ASSERT_TRUE(music.LoadMusic(1, Path("tune.mod")));
    music.FadeIn(1, 1, 0.5, false);
    EXPECT_TRUE(music.IsPlaying(1));
    EXPECT_EQ(music.GetChannel(1)->Volume(), 0);
    EXPECT_EQ(OrderHeard(), -1); // silent until the fade's first step
    music.Update();
    EXPECT_EQ(music.GetChannel(1)->Volume(), 50);
    music.Update();
    EXPECT_EQ(music.GetChannel(1)->Volume(), 100);
    EXPECT_EQ(OrderHeard(), 1);

    music.PauseMusic(1);
    EXPECT_FALSE(music.IsPlaying(1));
    std::uint64_t paused = music.GetChannel(1)->Position();
    EXPECT_EQ(OrderHeard(), -1);
    EXPECT_EQ(music.GetChannel(1)->Position(), paused);
    music.ResumeMusic(1);
    EXPECT_TRUE(music.IsPlaying(1));
    EXPECT_EQ(OrderHeard(), 1);
    EXPECT_GT(music.GetChannel(1)->Position(), paused);

    // A fade-in from offset -1 starts the module over from its first order.
    music.StopMusic(1);
    music.FadeIn(1, -1, 1.0, false);
    music.Update();
    EXPECT_EQ(OrderHeard(), 0);

    music.FadeOut(1, true, 0.5);
    music.Update();
    EXPECT_TRUE(music.IsPlaying(1));
    music.Update();
    music.Update();
    EXPECT_FALSE(music.IsPlaying(1));

    // Amplification doubles the module's level from its default.
    music.PlayMusic(1, 1, false);
    double normal = test_media::Rms(RenderMono(*device, 4410));
    music.PlayMusic(1, 1, false);
    music.SetMusicAmplify(1, 1.0);
    double loud = test_media::Rms(RenderMono(*device, 4410));
    EXPECT_NEAR(loud / normal, 2.0, 0.1);
}

TEST_F(CodecMusicTest, FmodPlayerPlaysModulesFromTheDiskOnly)
{
    Kivo::FModMusicInterface music(device);
    EXPECT_TRUE(music.LoadMusic(1, Path("tune.mod")));
    EXPECT_FALSE(music.LoadMusic(2, Path("tone.mp3")));
    EXPECT_FALSE(music.LoadMusic(3, Path("missing.mod")));
    music.PlayMusic(1, 2, false);
    EXPECT_TRUE(music.IsPlaying(1));
    EXPECT_EQ(OrderHeard(), 2);
    music.PauseMusic(1);
    EXPECT_FALSE(music.IsPlaying(1));
    EXPECT_EQ(OrderHeard(), -1);
    music.ResumeMusic(1);
    EXPECT_EQ(OrderHeard(), 2);
    // A fade-in of a playing module keeps it playing, moved to the order.
    music.FadeIn(1, 1, 0.25, false);
    EXPECT_EQ(OrderHeard(), 1);
    music.StopMusic(1);
    EXPECT_FALSE(music.IsPlaying(1));
    music.ResumeMusic(1); // unpausing a stopped module leaves it stopped
    EXPECT_FALSE(music.IsPlaying(1));
    // Fade in from silence, then out until it stops.
    music.FadeIn(1, 0, 0.5, true);
    EXPECT_EQ(OrderHeard(), -1);
    music.Update();
    music.Update();
    EXPECT_EQ(OrderHeard(), 0);
    music.SetVolume(0.5);
    Kivo::FModMusicInfo state;
    ASSERT_TRUE(music.GetSongState(1, state));
    EXPECT_EQ(state.module->Volume(), 50);
    // Silence is reached at the first step, the stop at the step below it.
    music.FadeOut(1, true, 1.0);
    music.Update();
    EXPECT_TRUE(music.IsPlaying(1));
    music.Update();
    EXPECT_FALSE(music.IsPlaying(1));
}

TEST_F(CodecMusicTest, SoundManagerTriesMp3OnlyWithTheFmodOption)
{
    EXPECT_FALSE(manager->LoadSoundAt(5, "tone"));
    manager = std::make_unique<Kivo::DSoundManager>(device, true);
    ASSERT_TRUE(manager->LoadSoundAt(5, "tone"));
    EXPECT_NEAR(manager->GetSampleLength(5), 1.0, 0.08);
    EXPECT_TRUE(platform::FileExists(Path("cached/tone.wav")));
    Kivo::SoundInstance* instance = manager->GetSoundInstance(5);
    ASSERT_NE(instance, nullptr);
    ASSERT_TRUE(instance->Play(false, true));
    std::vector<std::int16_t> played = RenderMono(*device, 33075);
    EXPECT_NEAR(ToneFrequency(std::vector<std::int16_t>(played.begin() + 4410, played.end()), 44100),
                test_media::kToneHz, 1.5);

    // A WAV file of the name comes first; the cache of the MP3 is kept.
    WriteTone("tone.wav", 1000, 10);
    ASSERT_TRUE(manager->LoadSoundAt(6, "tone"));
    EXPECT_NEAR(manager->GetSampleLength(6), 1.0, 0.08);
    ASSERT_TRUE(platform::DeleteFile(Path("cached/tone.wav")));
    ASSERT_TRUE(manager->LoadSoundAt(7, "tone"));
    EXPECT_NEAR(manager->GetSampleLength(7), 10.0 / 44100, 1e-6);
}

} // namespace
