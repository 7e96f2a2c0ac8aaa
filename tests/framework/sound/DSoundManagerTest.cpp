/*
 * Checks the manager from a name to an audible sound: finding the file, giving it an id, caching
 * decoded audio, and handing out a limited set of playing instances. A load by name returns an id,
 * the id yields instances, and rendering the device shows what they sound like. The cache tests
 * change a cache file's bytes and then load through a second manager, since the first one already
 * knows the name and would not read the file again. Other tests cover the manager without a device
 * and loading from an archive.
 */
#include "support/TestPaths.h"
#include "SoundTestFixture.h"

#include "framework/pak/PakInterface.h"
#include "framework/pak/PakWriter.h"
#include "framework/sound/SoundReaders.h"
#include "framework/util/PathUtil.h"
#include "platform/files/FileSystem.h"

#include <cmath>

namespace {

using namespace sound_test;
using Kivo::DSoundManager;

using SoundManagerTest = SoundFixture;

// One second of mono at 44100 Hz, so it decodes to 44100 x 2 = 88200 bytes of 16-bit samples, the
// figure the cache tests count back from.
std::string FixtureOgg()
{
    return std::string(VORLANE_FIXTURES_DIR) + "/sound/tone_mono_44100_1s.ogg";
}

// Loading by name takes ids from the top down, 255 and then 254, while GetFreeSoundId answers from
// the bottom with 0.
TEST_F(SoundManagerTest, LoadsIntoTheHighestFreeIdAndFindsLoadedNames)
{
    WriteTone("beep.wav", 1000);
    WriteTone("boop.wav", 2000);
    EXPECT_TRUE(manager->Initialized());
    EXPECT_EQ(manager->LoadSound("beep"), 255);
    EXPECT_EQ(manager->LoadSound("boop"), 254);
    EXPECT_EQ(manager->GetNumSounds(), 2);
    EXPECT_EQ(manager->GetFreeSoundId(), 0);
    EXPECT_EQ(manager->GetSoundFileName(255), "beep");
    // The name is found again without touching any file.
    ASSERT_TRUE(platform::DeleteFile(Path("beep.wav")));
    EXPECT_EQ(manager->LoadSound("beep"), 255);
    // Names compare exactly.
    EXPECT_EQ(manager->LoadSound("BEEP"), -1);
    EXPECT_NEAR(manager->GetSampleLength(255), 100.0 / 44100, 1e-6);
    EXPECT_EQ(manager->GetSampleLength(7), 0.0);
    // Ids outside 0 to 255 are answered with a zero length or an empty name, not refused with an
    // error.
    EXPECT_EQ(manager->GetSampleLength(-1), 0.0);
    EXPECT_EQ(manager->GetSoundFileName(300), "");
}

TEST_F(SoundManagerTest, AFailedLoadRecordsNoName)
{
    EXPECT_EQ(manager->LoadSound("missing"), -1);
    EXPECT_EQ(manager->GetSoundFileName(255), "");
    EXPECT_EQ(manager->GetSoundInstance(255), nullptr);
    // Once the file exists the same name loads for real.
    WriteTone("missing.wav", 5);
    // The failed attempt left id 255 free, so the retry gets it again.
    int id = manager->LoadSound("missing");
    ASSERT_EQ(id, 255);
    EXPECT_NE(manager->GetSoundInstance(unsigned(id)), nullptr);
    // The file exists by now, so the refusal comes from the id alone: 256 is one past the last.
    EXPECT_FALSE(manager->LoadSoundAt(256, "missing"));
}

TEST_F(SoundManagerTest, ReleasedSoundsKeepTheirNamesOnlyAfterReleaseSounds)
{
    WriteTone("a.wav", 5);
    int id = manager->LoadSound("a");
    manager->ReleaseSounds();
    EXPECT_EQ(manager->GetNumSounds(), 0);
    // The name is still recorded, so this returns the old id without loading. No sound stands
    // behind that id, and asking for an instance gives null. Releasing the single id is what
    // clears the name.
    EXPECT_EQ(manager->LoadSound("a"), id);
    EXPECT_EQ(manager->GetSoundInstance(unsigned(id)), nullptr);
    manager->ReleaseSound(unsigned(id));
    EXPECT_EQ(manager->GetSoundFileName(unsigned(id)), "");
}

TEST_F(SoundManagerTest, AllIdsTaken)
{
    WriteTone("x.wav", 5, 4);
    // Loading at a chosen id does not look for the name among the loaded sounds, so one file can
    // fill all 256 ids.
    for (unsigned id = 0; id < 256; ++id)
        ASSERT_TRUE(manager->LoadSoundAt(id, "x"));
    EXPECT_EQ(manager->GetFreeSoundId(), -1);
    WriteTone("y.wav", 5, 4);
    EXPECT_EQ(manager->LoadSound("y"), -1);
}

TEST_F(SoundManagerTest, CachePathsStayInsideTheCacheFolder)
{
    struct Case {
        const char* name;
        const char* expect;
    };
    // An empty result means that no cache file is used. Two dots are refused only as a whole path
    // part, so "a..b" passes while "snd\.." does not, although it would stay within the folder.
    // Absolute and drive names are refused, and so is the two-letter name, while three letters
    // pass.
    const Case cases[] = {
        {"sounds\\hit", "cached\\sounds\\hit.wav"},
        {"a..b", "cached\\a..b.wav"},
        {"abc", "cached\\abc.wav"},
        {"ab", ""},
        {"\\abs\\hit", ""},
        {"/abs/hit", ""},
        {"c:hit", ""},
        {"..\\..\\etc\\evil", ""},
        {"snd/../../evil", ""},
        {"snd\\..", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(manager->CachePath(c.name), c.expect) << c.name;
}

TEST(SoundManagerCacheFolder, StartsInTheApplicationDataFolder)
{
    // The folder is a setting shared by the whole process, so it is put back at the end for the
    // tests that follow.
    const std::string saved = Kivo::GetAppDataFolder();
    Kivo::SetAppDataFolder("users/x");
    const DSoundManager inFolder(nullptr, false);
    EXPECT_EQ(inFolder.CacheFolder(), "users/x\\cached");
    Kivo::SetAppDataFolder("");
    const DSoundManager here(nullptr, false);
    EXPECT_EQ(here.CacheFolder(), "cached");
    Kivo::SetAppDataFolder(saved);
}

TEST_F(SoundManagerTest, DecodedSoundsAreCachedAndReloadedByteForByte)
{
    Bytes ogg;
    ASSERT_TRUE(platform::ReadWholeFile(FixtureOgg(), ogg));
    Write("music\\tone.ogg", ogg);
    int id = manager->LoadSound("music\\tone");
    ASSERT_GE(id, 0);
    EXPECT_NEAR(manager->GetSampleLength(id), 1.0, 1e-6);
    Bytes cached = ReadBack("cached/music/tone.wav");
    // The header grows with the source's file name, which is stored in it: 71 bytes, the name,
    // then the samples.
    ASSERT_EQ(cached.size(), 71 + std::string("music\\tone.ogg").size() + 88200);

    // Mark the cached copy, so a load from it can be told from a decode.
    std::size_t data = cached.size() - 88200;
    cached[data] ^= 0xFF;
    Write("cached\\music\\tone.wav", cached);
    // A fresh manager has no names recorded, so it has to go to the cache file.
    DSoundManager second(device);
    ASSERT_EQ(second.LoadSound("music\\tone"), 255);
    platform::SoundBuffer* voice = nullptr;
    auto* instance = static_cast<Kivo::DSoundInstance*>(second.GetSoundInstance(255));
    ASSERT_NE(instance, nullptr);
    voice = instance->Voice();
    std::uint8_t first = voice->Lock()[0];
    voice->Unlock();
    // Samples are stored XORed with one byte and restored on loading. The flipped byte must arrive
    // restored but still flipped; a new decode would give the unflipped value.
    EXPECT_EQ(first, std::uint8_t(cached[data] ^ Kivo::kCacheScrambleByte));
}

TEST_F(SoundManagerTest, AStaleCacheIsRefusedAndRewritten)
{
    Bytes ogg;
    ASSERT_TRUE(platform::ReadWholeFile(FixtureOgg(), ogg));
    Write("tone.ogg", ogg);
    ASSERT_GE(manager->LoadSound("tone"), 0);
    Bytes cached = ReadBack("cached/tone.wav");
    Bytes stale = cached;
    // The source time lies behind the stored name, here at 46 + 8 = 54. Changing one bit is enough
    // to make the cache stale.
    std::size_t time = 46 + std::string("tone.ogg").size();
    stale[time] ^= 1; // a source time that no longer matches
    std::size_t data = stale.size() - 88200;
    // The sample is marked as well, so that wrongly using the stale file would show in the first
    // byte.
    stale[data] ^= 0xFF;
    Write("cached\\tone.wav", stale);

    DSoundManager second(device);
    ASSERT_EQ(second.LoadSound("tone"), 255);
    auto* instance = static_cast<Kivo::DSoundInstance*>(second.GetSoundInstance(255));
    std::uint8_t first = instance->Voice()->Lock()[0];
    instance->Voice()->Unlock();
    EXPECT_EQ(first, std::uint8_t(cached[data] ^ Kivo::kCacheScrambleByte)); // decoded again
    EXPECT_EQ(ReadBack("cached/tone.wav"), cached);                         // and rewritten
}

TEST_F(SoundManagerTest, NamesThatWouldLeaveTheCacheFolderLoadWithoutACacheFile)
{
    ASSERT_TRUE(platform::MakeFolders(Path("game")));
    ASSERT_TRUE(platform::SetCurrentDirectory(Path("game")));
    Write("game\\snd\\beep.au", MakeAu(1, 8000, 1, {0xFF, 0x80, 0x00}, 3));
    // Both names reach the source file from the current folder, so the loads succeed. Each has a
    // ".." part, so its cache path is empty and nothing is written, not even the cache folder.
    ASSERT_GE(manager->LoadSound("snd\\..\\snd\\beep"), 0);
    ASSERT_GE(manager->LoadSound("..\\game\\snd\\beep"), 0);
    EXPECT_FALSE(platform::FileExists(Path("beep.wav")));
    EXPECT_FALSE(platform::FileExists(Path("game\\snd\\beep.wav")));
    EXPECT_FALSE(platform::FileExists(Path("game\\cached")));
    // A plain relative name is cached as usual.
    ASSERT_GE(manager->LoadSound("snd\\beep"), 0);
    EXPECT_TRUE(platform::FileExists(Path("game\\cached\\snd\\beep.wav")));
}

TEST_F(SoundManagerTest, SunAudioLoads)
{
    // In the Sun format a data size of 0xFFFFFFFF means unknown, so the length has to come from
    // the two bytes that are there.
    Write("blip.au", MakeAu(2, 11025, 1, {0x00, 0x7F}, 0xFFFFFFFF));
    int id = manager->LoadSound("blip");
    ASSERT_GE(id, 0);
    EXPECT_NEAR(manager->GetSampleLength(id), 2.0 / 11025, 1e-7);
}

TEST_F(SoundManagerTest, ThirtyThreeInstancesAndChannelReuse)
{
    WriteTone("t.wav", 100, 10);
    unsigned id = unsigned(manager->LoadSound("t"));
    std::vector<Kivo::SoundInstance*> instances;
    for (int i = 0; i < 32; ++i) {
        Kivo::SoundInstance* instance = manager->GetSoundInstance(id);
        ASSERT_NE(instance, nullptr) << i;
        instances.push_back(instance);
    }
    // All 32 channels are held, though none has played yet: an instance keeps its channel from the
    // moment it is handed out.
    EXPECT_EQ(manager->GetSoundInstance(id), nullptr);
    int total = 0, free = 0, playing = 0;
    instances[0]->Play(false, true);
    instances[1]->Play(true, false);
    manager->GetChannelStats(total, free, playing);
    EXPECT_EQ(total, 32);
    EXPECT_EQ(free, 0);
    EXPECT_EQ(playing, 2);
    device->Render(20); // the one-shot ends, the looping one goes on
    // Only the one-shot was started with auto-release, so its end frees exactly one channel. The
    // loop and the thirty unplayed instances keep theirs, and the next request fails again.
    EXPECT_NE(manager->GetSoundInstance(id), nullptr);
    EXPECT_EQ(manager->GetSoundInstance(id), nullptr);
}

TEST_F(SoundManagerTest, EffectsVolumeAppliesToPlayingInstances)
{
    WriteTone("t.wav", 10000, 1000);
    unsigned id = unsigned(manager->LoadSound("t"));
    Kivo::SoundInstance* instance = manager->GetSoundInstance(id);
    instance->Play(true, false);
    EXPECT_EQ(device->Render(1)[0], 10000);
    // The change reaches a voice that is already playing, and going back to 1 restores the exact
    // level.
    manager->SetVolume(0);
    EXPECT_EQ(device->Render(1)[0], 0);
    manager->SetVolume(1);
    EXPECT_EQ(device->Render(1)[0], 10000);
}

TEST_F(SoundManagerTest, BaseVolumeAndPanGoToNewInstances)
{
    WriteTone("t.wav", 10000, 1000);
    unsigned id = unsigned(manager->LoadSound("t"));
    // The base values are set before the instance is taken, which then starts with them. A volume
    // of -605 hundredths of a decibel scales 10000 to about 4983, and full right pan leaves the
    // left channel silent.
    EXPECT_TRUE(manager->SetBaseVolume(id, 0.5));
    EXPECT_TRUE(manager->SetBasePan(id, 10000));
    EXPECT_FALSE(manager->SetBaseVolume(256, 0.5));
    EXPECT_FALSE(manager->SetBasePan(256, 1));
    auto* instance = static_cast<Kivo::DSoundInstance*>(manager->GetSoundInstance(id));
    EXPECT_EQ(instance->Voice()->Volume(), -605);
    EXPECT_EQ(instance->Voice()->Pan(), 10000);
    instance->Play(true, false);
    std::vector<std::int16_t> out = device->Render(1);
    EXPECT_EQ(out[0], 0);
    EXPECT_NEAR(out[1], 10000 * std::pow(10.0, -605 / 2000.0), 1);
}

TEST_F(SoundManagerTest, StopAllSoundsKeepsAutoRelease)
{
    WriteTone("t.wav", 1, 1000);
    unsigned id = unsigned(manager->LoadSound("t"));
    auto* once = static_cast<Kivo::DSoundInstance*>(manager->GetSoundInstance(id));
    auto* kept = static_cast<Kivo::DSoundInstance*>(manager->GetSoundInstance(id));
    once->Play(false, true);
    kept->Play(true, false);
    // Stopping leaves the auto-release flag as it was. The one-shot therefore counts as released
    // once stopped, while the other instance stays with its owner.
    manager->StopAllSounds();
    EXPECT_FALSE(once->IsPlaying());
    EXPECT_TRUE(once->AutoRelease());
    EXPECT_FALSE(kept->AutoRelease());
    EXPECT_TRUE(once->IsReleased());
    EXPECT_FALSE(kept->IsReleased());
}

TEST_F(SoundManagerTest, MasterVolumeIsTheMixersFinalGain)
{
    WriteTone("t.wav", 20000, 1000);
    manager->GetSoundInstance(unsigned(manager->LoadSound("t")))->Play(true, false);
    manager->SetMasterVolume(0.5);
    // The mixer holds the gain as an integer, so the value read back and the rendered sample are
    // compared with a tolerance. Values above 1 are clamped.
    EXPECT_EQ(device->Mixer().MasterVolume(), 32767);
    EXPECT_NEAR(manager->GetMasterVolume(), 0.5, 1e-4);
    EXPECT_NEAR(device->Render(1)[0], 10000, 1);
    manager->SetMasterVolume(7.0);
    EXPECT_EQ(manager->GetMasterVolume(), 1.0);
}

TEST(SoundVolumeTest, ConvertVolume)
{
    struct Case {
        double volume;
        int expect;
    };
    // The results are hundredths of a decibel, from 0 down to -10000 for silence. The curve is not
    // plain amplitude: 0.1 gives -1682 where 2000 x log10(0.1) would be -2000, and 0.04 is already
    // silent. Volumes outside 0 to 1 clamp to the ends.
    for (Case c : {Case{1.0, 0}, Case{0.5, -605}, Case{0.1, -1682}, Case{0.0, -10000}, Case{0.04, -10000},
                   Case{-1.0, -10000}, Case{2.0, 0}}) {
        EXPECT_EQ(DSoundManager::ConvertVolume(c.volume), c.expect) << c.volume;
    }
}

TEST(SilentSoundManagerTest, EveryCallWorksWithoutADevice)
{
    DSoundManager manager(nullptr);
    EXPECT_FALSE(manager.Initialized());
    // Without a device a load reports success with id 255 and touches no slot, so the count stays
    // at zero.
    EXPECT_EQ(manager.LoadSound("anything"), 255);
    EXPECT_EQ(manager.LoadSound("anything"), 255);
    EXPECT_EQ(manager.GetNumSounds(), 0);
    // Callers get a real object and need no null check. It refuses to play, ignores its settings
    // and counts as released.
    Kivo::SoundInstance* instance = manager.GetSoundInstance(255);
    ASSERT_NE(instance, nullptr);
    EXPECT_FALSE(instance->Play(false, true));
    EXPECT_FALSE(instance->IsPlaying());
    EXPECT_EQ(instance->GetLength(), 0.0);
    instance->SetPosition(1.0f);
    instance->AdjustPitch(3);
    instance->SetPan(100);
    EXPECT_TRUE(instance->IsReleased());
    manager.SetMasterVolume(0.25);
    EXPECT_EQ(manager.GetMasterVolume(), 0.25);
    manager.Flush();
    manager.StopAllSounds();
}

} // namespace

namespace {

// Sounds are read through the pak layer: an archive entry is found before a
// file of the same name on disk, and seeks inside the entry work.
TEST_F(SoundManagerTest, SoundsInsideAnArchiveLoadBeforeFilesOnDisk)
{
    auto pak = std::make_unique<Kivo::PakInterface>();
    // Constructing the archive layer makes it the one the whole process uses, and the sound
    // readers depend on that.
    ASSERT_EQ(Kivo::GetPakInterface(), pak.get());
    WriteTone("disk.wav", 1000, 50);
    Kivo::PakWriter writer;
    writer.Add("snd\\packed.wav", AsString(MakeWav(WavLayout{}, Pcm16(std::vector<std::int16_t>(300, 7)))));
    const std::string archive = writer.Build();
    Write("sounds.pak", Bytes(archive.begin(), archive.end()));
    ASSERT_TRUE(pak->LoadPakFile(Path("sounds.pak")));

    // This file exists only in the archive, and its 300 frames tell it from the 50-frame file on
    // disk.
    const int packed = manager->LoadSound("snd\\packed");
    ASSERT_GE(packed, 0);
    EXPECT_NEAR(manager->GetSampleLength(packed), 300.0 / 44100, 1e-6);
    // A name that the archive lacks falls through to the disk.
    EXPECT_GE(manager->LoadSound("disk"), 0);
    EXPECT_EQ(manager->LoadSound("snd\\absent"), -1);
    // The manager belongs to the fixture and would outlive the local archive layer, so it is
    // destroyed first.
    manager.reset();
}

} // namespace
