/*
 * Plays small hand-written sample buffers through the mixer of a headless device and compares the
 * rendered output, mostly sample by sample. A test creates a voice, starts it, and pulls frames
 * with Render, which is what moves playing voices on; no clock is involved. Output is interleaved
 * 16-bit stereo at 44100 Hz, so even indices are left and odd ones right. Volume, pan, pitch,
 * looping, positions, shared data and the master volume are each checked through the effect they
 * have on those samples.
 */
#include "platform/audio/AudioDevice.h"
#include "platform/audio/MusicChannel.h"
#include "platform/audio/SoundBuffer.h"
#include "platform/headless/HeadlessAudio.h"
#include "support/SoundBytes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using platform::PcmFormat;
using platform::SoundBuffer;
using sound_test::Pcm16;

class MixerTest : public ::testing::Test {
protected:
    // Creates a buffer of exactly the size of the bytes and fills it between Lock and Unlock. A
    // failed creation is reported and gives null, since a fatal assertion cannot be used in a
    // function that returns a value.
    std::shared_ptr<SoundBuffer> Make(const PcmFormat& format, const std::vector<std::uint8_t>& bytes)
    {
        auto buffer = device.Mixer().CreateBuffer(format, static_cast<std::uint32_t>(bytes.size()));
        EXPECT_NE(buffer, nullptr);
        if (!buffer)
            return nullptr;
        std::memcpy(buffer->Lock(), bytes.data(), bytes.size());
        EXPECT_TRUE(buffer->Unlock());
        return buffer;
    }
    std::shared_ptr<SoundBuffer> MakeStereo(const std::vector<std::int16_t>& samples)
    {
        return Make(PcmFormat{2, 16, 44100}, Pcm16(samples));
    }
    // A mono 16-bit voice of `frames` copies of `value` at 44100 Hz.
    std::shared_ptr<SoundBuffer> MakeConstant(std::int16_t value, std::size_t frames = 64)
    {
        return Make(PcmFormat{1, 16, 44100}, Pcm16(std::vector<std::int16_t>(frames, value)));
    }

    // Built anew for each test, so voices and the master volume do not carry over.
    platform::HeadlessAudioDevice device;
};

TEST_F(MixerTest, FullVolumeCopiesSamplesExactlyThenStopsAtTheEnd)
{
    auto voice = MakeStereo({100, -200, 32767, -32768, 5, 6});
    ASSERT_TRUE(voice->Play(false));
    EXPECT_EQ(voice->Status(), platform::kVoicePlaying);
    std::vector<std::int16_t> out = device.Render(5);
    // Three frames were supplied and five asked for, so the last two are silence. The extremes
    // 32767 and -32768 must pass unchanged.
    EXPECT_EQ(out, (std::vector<std::int16_t>{100, -200, 32767, -32768, 5, 6, 0, 0, 0, 0}));
    EXPECT_FALSE(voice->IsPlaying());
    // Running out rewinds the voice, unlike Stop, which leaves the position where it was.
    EXPECT_EQ(voice->Position(), 0u);
    EXPECT_EQ(device.Render(2), std::vector<std::int16_t>(4, 0));
}

// Asking for no frames, before anything was ever mixed too, mixes nothing
// and moves no voice on.
TEST_F(MixerTest, RenderingNoFramesMixesNothing)
{
    auto voice = MakeStereo({7, -7, 9, -9});
    voice->Play(false);
    std::int16_t untouched = 123;
    device.Mixer().Render(&untouched, 0);
    EXPECT_EQ(untouched, 123);
    EXPECT_TRUE(device.Render(0).empty());
    // The voice still begins with its first frame, so the empty requests did not use any up.
    EXPECT_EQ(device.Render(2), (std::vector<std::int16_t>{7, -7, 9, -9}));
}

TEST_F(MixerTest, EightBitMonoIsCentredOn128AndGoesToBothSides)
{
    auto voice = Make(PcmFormat{1, 8, 44100}, {0x80, 0xFF, 0x00});
    voice->Play(false);
    // An unsigned byte becomes (value - 128) * 256: 0xFF gives 32512 and 0x00 gives -32768.
    EXPECT_EQ(device.Render(3), (std::vector<std::int16_t>{0, 0, 127 * 256, 127 * 256, -32768, -32768}));
}

// A setting of -602 is -6.02 dB, a factor of about 0.5, so 16000 becomes 8000. Positive pan lowers
// the left side and negative pan the right, without raising the other. In the last row the right
// side gets both cuts, 16000 to 8000 to 4000.
TEST_F(MixerTest, VolumeAndPanInHundredthsOfDecibels)
{
    struct Case {
        const char* name;
        int volume;
        int pan;
        int expectLeft;
        int expectRight;
        int storedPan;
    };
    const Case cases[] = {
        {"full", 0, 0, 16000, 16000, 0},
        {"silent at the minimum", -10000, 0, 0, 0, 0},
        {"about half at -6 dB", -602, 0, 8000, 8000, 0},
        {"pan right silences the left", 0, 10000, 0, 16000, 10000},
        {"pan left silences the right", 0, -10000, 16000, 0, -10000},
        {"pan beyond the range is clamped", 0, 25000, 0, 16000, 10000},
        {"pan below the range is clamped", 0, -25000, 16000, 0, -10000},
        {"pan 6 dB right halves the left", 0, 602, 8000, 16000, 602},
        {"volume and pan add", -602, -602, 8000, 4000, -602},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto voice = MakeConstant(16000);
        voice->SetVolume(c.volume);
        voice->SetPan(c.pan);
        EXPECT_EQ(voice->Pan(), c.storedPan);
        voice->Play(true);
        std::vector<std::int16_t> out = device.Render(4);
        // Indices 6 and 7 are the left and right samples of the fourth frame.
        EXPECT_NEAR(out[6], c.expectLeft, 2);
        EXPECT_NEAR(out[7], c.expectRight, 2);
        voice->Stop();
    }
}

TEST_F(MixerTest, VolumeOutsideTheRangeIsClamped)
{
    auto voice = MakeConstant(1000);
    voice->SetVolume(500);
    EXPECT_EQ(voice->Volume(), 0);
    voice->SetVolume(-20000);
    EXPECT_EQ(voice->Volume(), -10000);
}

// Two voices of 30000 add up to 60000 and must give 32767, not wrap to a negative number; three of
// -30000 add up to -90000 and give -32768.
TEST_F(MixerTest, SumsAreClampedToSixteenBits)
{
    auto a = MakeConstant(30000);
    auto b = MakeConstant(30000);
    auto c = MakeConstant(-30000);
    auto d = MakeConstant(-30000);
    auto e = MakeConstant(-30000);
    a->Play(false);
    b->Play(false);
    std::vector<std::int16_t> out = device.Render(2);
    EXPECT_EQ(out[0], 32767);
    // Left playing, these two would bring the second sum to -30000, which needs no clamping.
    a->Stop();
    b->Stop();
    c->Play(false);
    d->Play(false);
    e->Play(false);
    out = device.Render(2);
    EXPECT_EQ(out[1], -32768);
}

// Halfway between two samples (a voice at half the output rate) the mix
// lies on a half and is rounded to the even neighbour, on either side of
// zero, in the samples taken four at a time and in those left over.
TEST_F(MixerTest, HalvesRoundToTheEvenNeighbour)
{
    auto voice = Make(PcmFormat{1, 16, 22050}, Pcm16({0, 1, 2, 3, 4, -3, -2, -1}));
    voice->Play(false);
    const std::vector<std::int16_t> out = device.Render(15);
    std::vector<std::int16_t> left, right;
    for (std::size_t i = 0; i < out.size(); i += 2) {
        left.push_back(out[i]);
        right.push_back(out[i + 1]);
    }
    // Every second value lies between two samples: 0.5 gives 0, 1.5 gives 2, 2.5 gives 2 and 3.5
    // gives 4. Below zero, -2.5 and -1.5 both give -2.
    const std::vector<std::int16_t> expected{0, 0, 1, 2, 2, 2, 3, 4, 4, 0, -3, -2, -2, -2, -1};
    EXPECT_EQ(left, expected);
    EXPECT_EQ(right, expected);
}

TEST_F(MixerTest, FrequencyChangesPitchWithLinearSteps)
{
    // Half the output rate: every source frame lasts two output frames and
    // the frames between are interpolated.
    auto voice = Make(PcmFormat{1, 16, 22050}, Pcm16({0, 1000, 2000, 3000}));
    EXPECT_EQ(voice->Frequency(), 22050u);
    voice->Play(false);
    std::vector<std::int16_t> out = device.Render(8);
    std::vector<std::int16_t> left;
    for (std::size_t i = 0; i < out.size(); i += 2)
        left.push_back(out[i]);
    // The last 3000 is held for its second output frame because no later sample exists to move
    // towards.
    EXPECT_EQ(left, (std::vector<std::int16_t>{0, 500, 1000, 1500, 2000, 2500, 3000, 3000}));

    // Twice the data's rate skips every other frame.
    auto fast = Make(PcmFormat{1, 16, 22050}, Pcm16({10, 20, 30, 40, 50, 60}));
    // The step through the data is the voice's frequency over the output rate: 88200 / 44100 = 2
    // source frames for each output frame. That picks 10, 30 and 50, and then the voice has ended.
    ASSERT_TRUE(fast->SetFrequency(88200));
    fast->Play(false);
    out = device.Render(4);
    EXPECT_EQ(out[0], 10);
    EXPECT_EQ(out[2], 30);
    EXPECT_EQ(out[4], 50);
    EXPECT_EQ(out[6], 0);
}

// Both ends of 100 to 100000 are accepted. Zero lies outside but is a request of its own: it
// returns the voice to the rate of its format.
TEST_F(MixerTest, FrequencyLimits)
{
    auto voice = MakeConstant(1, 4);
    EXPECT_FALSE(voice->SetFrequency(99));
    EXPECT_FALSE(voice->SetFrequency(100001));
    EXPECT_TRUE(voice->SetFrequency(100));
    EXPECT_TRUE(voice->SetFrequency(100000));
    EXPECT_EQ(voice->Frequency(), 100000u);
    EXPECT_TRUE(voice->SetFrequency(0));
    EXPECT_EQ(voice->Frequency(), 44100u);
}

TEST_F(MixerTest, LoopingRepeatsUntilStopped)
{
    auto voice = Make(PcmFormat{1, 16, 44100}, Pcm16({1, 2, 3}));
    voice->Play(true);
    EXPECT_EQ(voice->Status(), platform::kVoicePlaying | platform::kVoiceLooping);
    std::vector<std::int16_t> out = device.Render(7);
    std::vector<std::int16_t> left;
    for (std::size_t i = 0; i < out.size(); i += 2)
        left.push_back(out[i]);
    EXPECT_EQ(left, (std::vector<std::int16_t>{1, 2, 3, 1, 2, 3, 1}));
    EXPECT_TRUE(voice->IsPlaying());
    // Seven frames through a loop of three end one frame in, and a mono 16-bit frame takes 2
    // bytes.
    EXPECT_EQ(voice->Position(), 2u);
    voice->Stop();
    EXPECT_EQ(voice->Status(), 0u);
    EXPECT_EQ(voice->Position(), 2u); // stop keeps the position
    EXPECT_EQ(device.Render(1), (std::vector<std::int16_t>{0, 0}));
    voice->Play(false);
    // Play carries on from the kept position, so the second sample is heard first.
    EXPECT_EQ(device.Render(1), (std::vector<std::int16_t>{2, 2}));
}

TEST_F(MixerTest, LoopStartsOverFromTheLoopStart)
{
    auto voice = Make(PcmFormat{1, 16, 44100}, Pcm16({1, 2, 30, 40}));
    // The loop start counts frames, not bytes: this voice has frames 0 to 3, so 4 is refused, and
    // 2 names the sample 30.
    EXPECT_FALSE(voice->SetLoopStart(4));
    ASSERT_TRUE(voice->SetLoopStart(2));
    EXPECT_EQ(voice->LoopStart(), 2u);
    voice->Play(true);
    auto Left = [](const std::vector<std::int16_t>& out) {
        std::vector<std::int16_t> left;
        for (std::size_t i = 0; i < out.size(); i += 2)
            left.push_back(out[i]);
        return left;
    };
    EXPECT_EQ(Left(device.Render(8)), (std::vector<std::int16_t>{1, 2, 30, 40, 30, 40, 30, 40}));
    // At half rate the step between the last frame and the loop start is
    // interpolated towards the loop start, not towards the first frame.
    voice->Stop();
    // Positions count bytes, so 6 is the fourth frame, the sample 40.
    ASSERT_TRUE(voice->SetPosition(6));
    ASSERT_TRUE(voice->SetFrequency(22050));
    voice->Play(true);
    // At half rate the value between 40 and the loop start's 30 is 35; between 40 and the first
    // frame's 1 it would be near 20.
    EXPECT_EQ(Left(device.Render(4)), (std::vector<std::int16_t>{40, 35, 30, 35}));
    // A voice that does not loop ends as before.
    voice->Stop();
    ASSERT_TRUE(voice->SetPosition(6));
    voice->Play(false);
    device.Render(4);
    EXPECT_FALSE(voice->IsPlaying());
    // The rewind goes to the very beginning, not to the loop start.
    EXPECT_EQ(voice->Position(), 0u);
}

TEST_F(MixerTest, PositionsAreAlignedDownToWholeFrames)
{
    auto voice = MakeStereo({1, 1, 2, 2, 3, 3, 4, 4}); // 4 frames of 4 bytes
    struct Case {
        std::uint32_t set;
        bool accepted;
        std::uint32_t expect;
    };
    // Byte 5 falls inside the second frame and becomes 4. Byte 16 is the length itself, so it is
    // refused, and the position stays at 12 from the row before.
    for (const Case& c : {Case{0, true, 0}, Case{5, true, 4}, Case{7, true, 4}, Case{13, true, 12},
                          Case{16, false, 12}, Case{1000, false, 12}}) {
        SCOPED_TRACE(c.set);
        EXPECT_EQ(voice->SetPosition(c.set), c.accepted);
        EXPECT_EQ(voice->Position(), c.expect);
    }
    // Aligned down to 8, the third frame.
    voice->SetPosition(9);
    voice->Play(false);
    EXPECT_EQ(device.Render(3), (std::vector<std::int16_t>{3, 3, 4, 4, 0, 0}));
}

TEST_F(MixerTest, DuplicatesShareDataAndOutliveTheOriginal)
{
    auto original = MakeConstant(100, 8);
    auto copy = original->Duplicate();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Format(), original->Format());
    // A write through the original shows in the copy.
    std::int16_t value = 1234;
    // Two bytes are one mono frame, so only the first sample changes and the second stays 100.
    std::memcpy(original->Lock(), &value, 2);
    original->Unlock();
    // Volume belongs to the voice and not to the shared data: the copy must still play at full
    // level.
    original->SetVolume(-10000);
    original->Play(true);
    copy->Play(false);
    original.reset();
    // The original was looping when released, so this shows that the mixer does not keep a playing
    // voice alive.
    EXPECT_EQ(device.Mixer().VoiceCount(), 1u);
    std::vector<std::int16_t> out = device.Render(2);
    EXPECT_EQ(out[0], 1234);
    EXPECT_EQ(out[2], 100);
}

TEST_F(MixerTest, UnlockWithoutLockFails)
{
    auto voice = MakeConstant(1, 2);
    // Make has already paired its Lock with an Unlock, so no lock is open here.
    EXPECT_FALSE(voice->Unlock());
}

// In turn: no channels, three channels, 12-bit samples, a zero rate, no data, and 6 bytes where a
// frame takes 4. The last buffer has the same 6 bytes, but 8-bit stereo frames take 2, so they
// make three whole frames.
TEST_F(MixerTest, RefusesFormatsAndSizesItCannotPlay)
{
    platform::AudioMixer& mixer = device.Mixer();
    EXPECT_EQ(mixer.CreateBuffer(PcmFormat{0, 16, 44100}, 4), nullptr);
    EXPECT_EQ(mixer.CreateBuffer(PcmFormat{3, 16, 44100}, 6), nullptr);
    EXPECT_EQ(mixer.CreateBuffer(PcmFormat{1, 12, 44100}, 4), nullptr);
    EXPECT_EQ(mixer.CreateBuffer(PcmFormat{1, 16, 0}, 4), nullptr);
    EXPECT_EQ(mixer.CreateBuffer(PcmFormat{2, 16, 44100}, 0), nullptr);
    EXPECT_EQ(mixer.CreateBuffer(PcmFormat{2, 16, 44100}, 6), nullptr);
    EXPECT_NE(mixer.CreateBuffer(PcmFormat{2, 8, 8000}, 6), nullptr);
}

TEST_F(MixerTest, MasterVolumeScalesTheWholeMix)
{
    auto voice = MakeConstant(20000);
    // Looping, so the voice still sounds through all the renders below.
    voice->Play(true);
    device.Mixer().SetMasterVolume(0);
    EXPECT_EQ(device.Mixer().MasterVolume(), 0);
    EXPECT_EQ(device.Render(1), (std::vector<std::int16_t>{0, 0}));
    device.Mixer().SetMasterVolume(32768);
    // The scale runs from 0 to 65535, so 32768 is just over half: 20000 * 32768 / 65535 is about
    // 10000.
    EXPECT_NEAR(device.Render(1)[0], 10000, 1);
    device.Mixer().SetMasterVolume(65535);
    EXPECT_EQ(device.Render(1)[0], 20000);
}

TEST(AudioDeviceTest, OpensByBackendName)
{
    auto headless = platform::OpenAudioDevice("headless");
    ASSERT_NE(headless, nullptr);
    EXPECT_STREQ(headless->Name(), "headless");
    std::string why;
    // An unknown name gives null and a message that repeats it. The message pointer is optional,
    // as the call above shows.
    EXPECT_EQ(platform::OpenAudioDevice("nonsense", &why), nullptr);
    EXPECT_NE(why.find("nonsense"), std::string::npos);
}

} // namespace
