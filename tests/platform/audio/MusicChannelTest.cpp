/*
 * Drives music channels through a headless audio device: a test builds a sound file in memory, has
 * the device's mixer turn it into a channel, and pulls output with Render, so playback moves on by
 * exactly the frames asked for. Songs are mostly ramps or constants, which lets a rendered value
 * tell which source frame it came from. The device is a fixture member and a song keeps its
 * position between calls, so the checks within a test depend on their order.
 */
#include "platform/audio/MusicChannel.h"
#include "platform/headless/HeadlessAudio.h"
#include "support/SoundBytes.h"

#include <gtest/gtest.h>

namespace {

using platform::MusicState;
using sound_test::MakeWav;
using sound_test::Pcm16;
using sound_test::WavLayout;

std::shared_ptr<const std::vector<std::uint8_t>> Share(std::vector<std::uint8_t> bytes)
{
    return std::make_shared<const std::vector<std::uint8_t>>(std::move(bytes));
}

// Rendered output is interleaved stereo, so the even indices are the left channel: {1, 1, 2, 2}
// gives {1, 2}.
std::vector<std::int16_t> Left(const std::vector<std::int16_t>& stereo)
{
    std::vector<std::int16_t> left;
    for (std::size_t i = 0; i < stereo.size(); i += 2)
        left.push_back(stereo[i]);
    return left;
}

class MusicChannelTest : public ::testing::Test {
protected:
    // A mono 44100 Hz WAV song whose frame n holds n + 1.
    std::shared_ptr<platform::MusicChannel> MakeSong(std::size_t frames)
    {
        std::vector<std::int16_t> samples;
        // Counting from 1 keeps the first frame apart from silence, which renders as 0. The cast
        // holds the ramp up to 32767 frames.
        for (std::size_t i = 0; i < frames; ++i)
            samples.push_back(static_cast<std::int16_t>(i + 1));
        auto song = device.Mixer().CreateMusic(Share(MakeWav(WavLayout{}, Pcm16(samples))));
        // EXPECT, because gtest's ASSERT macros return without a value and do not compile in a
        // function that returns one.
        EXPECT_NE(song, nullptr);
        return song;
    }

    platform::HeadlessAudioDevice device;
};

TEST_F(MusicChannelTest, PlaysPausesStopsAndRestarts)
{
    auto song = MakeSong(10);
    EXPECT_EQ(song->State(), MusicState::Stopped);
    // Lengths and positions count decoded bytes: 10 mono frames of 2 bytes are 20, and the 3
    // frames rendered below bring the position to 6.
    EXPECT_EQ(song->Length(), 20u);
    song->Play(false);
    EXPECT_EQ(song->State(), MusicState::Playing);
    EXPECT_EQ(Left(device.Render(3)), (std::vector<std::int16_t>{1, 2, 3}));
    EXPECT_EQ(song->Position(), 6u);

    song->Pause();
    EXPECT_EQ(song->State(), MusicState::Paused);
    EXPECT_EQ(Left(device.Render(2)), (std::vector<std::int16_t>{0, 0}));
    // Resumes with the frame after the last one heard; the silence rendered while paused used up
    // none of the song.
    song->Play(false);
    EXPECT_EQ(Left(device.Render(2)), (std::vector<std::int16_t>{4, 5}));

    song->Stop();
    EXPECT_EQ(song->State(), MusicState::Stopped);
    EXPECT_EQ(Left(device.Render(1)), (std::vector<std::int16_t>{0}));
    song->Play(false); // continues where it stopped
    EXPECT_EQ(Left(device.Render(1)), (std::vector<std::int16_t>{6}));
    song->Play(true); // from the start
    EXPECT_EQ(Left(device.Render(1)), (std::vector<std::int16_t>{1}));
}

TEST_F(MusicChannelTest, EndsOrLoops)
{
    auto song = MakeSong(3);
    song->Play(false);
    EXPECT_EQ(Left(device.Render(5)), (std::vector<std::int16_t>{1, 2, 3, 0, 0}));
    EXPECT_EQ(song->State(), MusicState::Stopped);

    song->SetLoop(true);
    EXPECT_TRUE(song->Loop());
    // The first run left the song at its end, so it has to be restarted from the first frame.
    song->Play(true);
    // Seven frames are two rounds of three and one more; the wrap happens inside a single Render
    // with no silent frame at the joins.
    EXPECT_EQ(Left(device.Render(7)), (std::vector<std::int16_t>{1, 2, 3, 1, 2, 3, 1}));
    EXPECT_EQ(song->State(), MusicState::Playing);
}

TEST_F(MusicChannelTest, LongSongsDecodeAcrossPieces)
{
    auto song = MakeSong(10000);
    song->Play(false);
    std::vector<std::int16_t> left = Left(device.Render(10000));
    // A frame lost or repeated at a join would shift the rest of the ramp, so the first mismatch
    // stops the test and prints its index.
    for (std::size_t i = 0; i < left.size(); ++i)
        ASSERT_EQ(left[i], static_cast<std::int16_t>(i + 1)) << i;
}

TEST_F(MusicChannelTest, PositionIsInDecodedBytesAlignedToFrames)
{
    auto song = MakeSong(10);
    // An offset inside a 2-byte frame is rounded down, 9 to 8; frame 4 holds the value 5.
    EXPECT_TRUE(song->SetPosition(9)); // frame 4
    EXPECT_EQ(song->Position(), 8u);
    song->Play(false);
    EXPECT_EQ(Left(device.Render(2)), (std::vector<std::int16_t>{5, 6}));
    // 22 lies past the 20 bytes of the song. The refused seek leaves the position at 12, which is
    // 8 plus the two frames rendered.
    EXPECT_FALSE(song->SetPosition(22));
    EXPECT_EQ(song->Position(), 12u);
}

TEST_F(MusicChannelTest, ChannelAndGlobalVolumesAreLinearPercentages)
{
    // A constant stereo song: the level alone decides each sample, whichever frame or channel is
    // read.
    auto song = device.Mixer().CreateMusic(
        Share(MakeWav(WavLayout{1, 2, 44100, 16}, Pcm16(std::vector<std::int16_t>(64, 10000)))));
    ASSERT_NE(song, nullptr);
    song->SetLoop(true);
    song->Play(true);
    song->SetVolume(50);
    EXPECT_EQ(device.Render(1)[0], 5000);
    device.Mixer().SetMusicVolume(50);
    // The two percentages multiply: 10000 at 50% of 50% is 2500.
    EXPECT_EQ(device.Render(1)[1], 2500);
    song->SetVolume(150);
    EXPECT_EQ(song->Volume(), 100);
    song->SetAmplification(80); // tracker modules only: streams keep their level
    EXPECT_EQ(song->Amplification(), 80);
    // The channel volume was cut from 150 to 100 and the global one is still 50, hence 5000.
    EXPECT_EQ(device.Render(1)[0], 5000);
}

TEST_F(MusicChannelTest, ResamplesOtherRates)
{
    WavLayout layout;
    layout.rate = 22050;
    auto song = device.Mixer().CreateMusic(Share(MakeWav(layout, Pcm16({0, 100, 200}))));
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(song->Rate(), 22050u);
    song->Play(false);
    // At half the device's rate each source frame spans two output frames, and the one between is
    // interpolated: 50 lies midway between 0 and 100.
    EXPECT_EQ(Left(device.Render(4)), (std::vector<std::int16_t>{0, 50, 100, 150}));
}

TEST_F(MusicChannelTest, RefusesFilesItCannotDecode)
{
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<std::uint8_t> data = Pcm16({1, 2, 3, 4});
    // Each WAV header here departs from a playable one in a single field, so a refusal can be
    // traced to that field.
    const Case cases[] = {
        {"empty", {}},
        {"not a sound", {'h', 'e', 'l', 'l', 'o'}},
        {"no channels", MakeWav(WavLayout{1, 0, 44100, 16}, data)},
        {"three channels", MakeWav(WavLayout{1, 3, 44100, 16}, data)},
        {"12 bits", MakeWav(WavLayout{1, 1, 44100, 12}, data)},
        {"rate 0", MakeWav(WavLayout{1, 1, 0, 16}, data)},
        {"compressed", MakeWav(WavLayout{2, 1, 44100, 16}, data)},
        {"no format", MakeWav(WavLayout{1, 1, 44100, 16, false}, data)},
        {"no data", MakeWav(WavLayout{}, {})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(device.Mixer().CreateMusic(Share(c.bytes)), nullptr);
    }
    EXPECT_EQ(device.Mixer().CreateMusic(nullptr), nullptr);
}

TEST_F(MusicChannelTest, DataSizeIsBoundedByTheFile)
{
    WavLayout layout;
    // The header claims far more data than follows; the length comes from the three samples
    // present, 6 bytes.
    layout.statedDataSize = 0x7FFFFFF0;
    auto song = device.Mixer().CreateMusic(Share(MakeWav(layout, Pcm16({7, 8, 9}))));
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(song->Length(), 6u);
}

} // namespace
