/*
 * Plays short generated WAV files through the instances a manager hands out, and checks both the
 * voice settings behind each instance and the samples that come out of the mixer. A test writes a
 * file, loads it by name, takes an instance and casts it so that its voice can be read. Fades
 * advance when the manager is flushed, and a sound reaches its end when the device renders, so a
 * test has to drive both by hand.
 */
#include "SoundTestFixture.h"

namespace {

using namespace sound_test;
using Kivo::DSoundInstance;

class SoundInstanceTest : public SoundFixture {
protected:
    // The cast holds because the fixture's manager has a device; the silent manager's instances
    // are never passed through here. A failed load is only recorded by the check, and the id of -1
    // still goes on to the lookup.
    DSoundInstance* Instance(const std::string& name, const WavLayout& layout, const Bytes& pcm)
    {
        Write(name + ".wav", MakeWav(layout, pcm));
        int id = manager->LoadSound(name);
        EXPECT_GE(id, 0);
        return static_cast<DSoundInstance*>(manager->GetSoundInstance(unsigned(id)));
    }
    DSoundInstance* Tone(std::int16_t value, std::size_t frames = 1000)
    {
        return Instance("tone" + std::to_string(count_++), WavLayout{}, Pcm16(std::vector<std::int16_t>(frames, value)));
    }
    // Gives each tone its own file name. The manager finds loaded names again, so a repeated name
    // would return the earlier sound.
    int count_ = 0;
};

TEST_F(SoundInstanceTest, PitchIsSemitonesFromTheFirstFrequencyWithinLimits)
{
    WavLayout layout;
    layout.rate = 22050;
    DSoundInstance* instance = Instance("low", layout, Pcm16(std::vector<std::int16_t>(8, 1)));
    struct Case {
        double semitones;
        std::uint32_t hz;
    };
    // The second 12 still gives 44100, not 88200, because each pitch is taken from the first
    // frequency and not from the current one. One semitone gives 22050 x 1.05946 = 23361.2,
    // truncated. The 100 and -100 cases hit the upper and lower limits.
    for (Case c : {Case{12, 44100}, Case{12, 44100}, Case{0, 22050}, Case{-12, 11024} /* 2^-1 computed as a power of the twelfth root, truncated */, Case{100, 100000},
                   Case{-100, 100}, Case{1, 23361}}) {
        instance->AdjustPitch(c.semitones);
        EXPECT_EQ(instance->Voice()->Frequency(), c.hz) << c.semitones;
    }
}

TEST_F(SoundInstanceTest, PositionAndLengthInSeconds)
{
    WavLayout layout;
    layout.channels = 2;
    DSoundInstance* instance = Instance("long", layout, Bytes(176400 * 2, 0));
    EXPECT_NEAR(instance->GetLength(), 2.0, 1e-6);
    instance->Play(false, false);
    instance->SetPosition(1.0f);
    EXPECT_EQ(instance->Voice()->Position(), 176400u);
    instance->SetPosition(0.5f / 44100); // inside the first frame
    EXPECT_EQ(instance->Voice()->Position(), 0u);
    instance->SetPosition(0.00003f); // 5.29 bytes: aligned down to the frame at 4
    EXPECT_EQ(instance->Voice()->Position(), 4u);
    // A negative time is ignored, so the offset of 4 from the line before stays.
    instance->SetPosition(-1.0f);
    EXPECT_EQ(instance->Voice()->Position(), 4u);
    instance->Play(false, false); // a new play starts over
    EXPECT_EQ(instance->Voice()->Position(), 0u);
}

TEST_F(SoundInstanceTest, PanIsClampedAfterAddingTheBasePan)
{
    DSoundInstance* instance = Tone(8000);
    instance->SetBasePan(8000);
    instance->SetPan(8000);
    EXPECT_EQ(instance->Voice()->Pan(), 10000);
    // The two add up to -4294967294, which does not fit in 32 bits; the result must still clamp to
    // the left end, not wrap round to the right.
    instance->SetBasePan(-2147483647);
    instance->SetPan(-2147483647);
    EXPECT_EQ(instance->Voice()->Pan(), -10000);
    instance->Play(true, false);
    std::vector<std::int16_t> out = device->Render(1);
    EXPECT_EQ(out[0], 8000);
    EXPECT_EQ(out[1], 0);
}

TEST_F(SoundInstanceTest, FadeInEndsAtTheBaseVolume)
{
    DSoundInstance* instance = Tone(10000, 100000);
    instance->SetBaseVolume(0.5);
    instance->Play(true, false);
    instance->FadeIn(0.1);
    EXPECT_EQ(instance->GetVolume(), 0.0);
    std::vector<int> heard;
    for (int frame = 0; frame < 7; ++frame) {
        manager->Flush();
        heard.push_back(device->Render(1)[0]);
    }
    EXPECT_DOUBLE_EQ(instance->GetVolume(), 0.5);
    EXPECT_TRUE(std::is_sorted(heard.begin(), heard.end()));
    EXPECT_LT(heard.front(), 2000);
    // Base volume and faded volume multiply: 0.5 x 0.5 = 0.25.
    EXPECT_EQ(instance->Voice()->Volume(), Kivo::DSoundManager::ConvertVolume(0.25));
}

TEST_F(SoundInstanceTest, FadeOutWithStopEndsStoppedAndNotAutoReleased)
{
    DSoundInstance* instance = Tone(10000, 100000);
    instance->Play(true, true);
    instance->FadeOut(true, 0.3, true);
    // From full volume the steps leave 0.7, 0.4 and 0.1, and the fourth ends the fade and stops
    // the voice.
    for (int frame = 0; frame < 4; ++frame)
        manager->Flush();
    EXPECT_EQ(instance->GetVolume(), 0.0);
    EXPECT_FALSE(instance->IsPlaying());
    EXPECT_FALSE(instance->AutoRelease());
    EXPECT_FALSE(instance->IsReleased());
    EXPECT_EQ(device->Render(1)[0], 0);
}

TEST_F(SoundInstanceTest, AutoReleaseWaitsForTheEndAndNeverEndsALoop)
{
    DSoundInstance* once = Tone(1, 10);
    DSoundInstance* loop = Tone(1, 10);
    once->Play(false, true);
    loop->Play(true, true);
    EXPECT_FALSE(once->IsReleased());
    device->Render(50);
    EXPECT_TRUE(once->IsReleased());
    EXPECT_FALSE(loop->IsReleased());
    loop->Release();
    EXPECT_TRUE(loop->IsReleased());
    EXPECT_FALSE(loop->IsPlaying());
}

TEST_F(SoundInstanceTest, InstancesPlayTogetherWithTheirOwnVolumes)
{
    DSoundInstance* a = Tone(8000);
    Write("same.wav", MakeWav(WavLayout{}, Pcm16(std::vector<std::int16_t>(1000, 4000))));
    unsigned id = unsigned(manager->LoadSound("same"));
    auto* b = static_cast<DSoundInstance*>(manager->GetSoundInstance(id));
    auto* c = static_cast<DSoundInstance*>(manager->GetSoundInstance(id));
    a->Play(false, false);
    b->Play(false, false);
    c->Play(false, false);
    c->SetVolume(0.0);
    // The mix is 8000 + 4000 + 0, as muting one instance leaves the other of the same sound alone.
    EXPECT_EQ(device->Render(1)[0], 12000);
    // The id's voice can go while its instances play.
    manager->ReleaseSound(id);
    EXPECT_EQ(device->Render(1)[0], 12000);
}

} // namespace
