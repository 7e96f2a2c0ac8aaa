#pragma once
// The sound manager over the platform's audio device.  Sounds load by name
// from "<name>.wav", ".ogg" and ".au" files; decoded sounds are kept as
// cached WAV files under the cache folder so later runs load them directly.
// Without a device the manager is silent and every call still works.

#include "framework/sound/SoundManager.h"
#include "platform/audio/PcmFormat.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class AudioDevice;
class SoundBuffer;
} // namespace platform

namespace Kivo {

class DSoundInstance;

class DSoundManager : public SoundManager {
public:
    static constexpr unsigned kMaxSounds = 256;
    static constexpr int kMaxChannels = 32;

    // A null device makes a silent manager.  `fmodOption` adds "<name>.mp3"
    // to the files a sound is looked for in, after "<name>.wav".
    explicit DSoundManager(std::shared_ptr<platform::AudioDevice> device, bool fmodOption = false);
    ~DSoundManager() override;
    DSoundManager(const DSoundManager&) = delete;
    DSoundManager& operator=(const DSoundManager&) = delete;

    bool Initialized() override;
    int LoadSound(const std::string& name) override;
    bool LoadSoundAt(unsigned id, const std::string& name) override;
    void ReleaseSound(unsigned id) override;
    double GetSampleLength(int id) override;
    void SetVolume(double volume) override;
    bool SetBaseVolume(unsigned id, double volume) override;
    bool SetBasePan(unsigned id, int pan) override;
    SoundInstance* GetSoundInstance(unsigned id) override;
    void ReleaseSounds() override;
    void ReleaseChannels() override;
    double GetMasterVolume() override;
    void SetMasterVolume(double volume) override;
    void Flush() override;
    void Reserved() override {}
    void SetCooperativeWindow(const void* window, int flag) override;
    void StopAllSounds() override;
    int GetFreeSoundId() override;
    int GetNumSounds() override;
    void GetChannelStats(int& total, int& free, int& playing) override;

    virtual const std::string& GetSoundFileName(unsigned id);

    void SetCacheFolder(const std::string& path) { cacheFolder_ = path; }
    const std::string& CacheFolder() const { return cacheFolder_; }

    // The loaders: each reads one file into the id's buffer.
    bool LoadWAV(unsigned id, const std::string& path);
    bool LoadOGG(unsigned id, const std::string& path);
    bool LoadMP3(unsigned id, const std::string& path);
    bool LoadAU(unsigned id, const std::string& path);
    bool WriteCachedWAV(unsigned id, const std::string& cachePath, const std::string& sourceName);

    // The cache file of a name: cache folder + "\" + name + ".wav"; empty
    // for names that get no cache file (absolute, two characters or fewer,
    // or with a ".." component that would leave the folder).
    std::string CachePath(const std::string& name) const;

    // The linear volume as hundredths of a decibel.
    static int ConvertVolume(double volume);

    // The effects volume given to every instance.
    double EffectsVolume() const { return effectsVolume_; }
    platform::AudioDevice* Device() const { return device_.get(); }
    bool FmodOption() const { return fmodOption_; }

private:
    class BufferTarget;
    template <typename Read>
    bool LoadWith(unsigned id, const std::string& path, Read&& read);
    int FindFreeChannel();
    void ReleaseFinishedChannels();

    std::array<std::shared_ptr<platform::SoundBuffer>, kMaxSounds> buffers_{};
    std::array<std::string, kMaxSounds> fileNames_{};
    std::array<std::uint32_t, kMaxSounds> sampleLengths_{};
    std::array<double, kMaxSounds> baseVolumes_{};
    std::array<int, kMaxSounds> basePans_{};
    std::array<DSoundInstance*, kMaxChannels> channels_{};
    double effectsVolume_ = 1.0;
    std::uint32_t lastSweepTime_ = 0;
    std::shared_ptr<platform::AudioDevice> device_;
    bool fmodOption_ = false;
    std::string cacheFolder_;
    double silentMasterVolume_ = 1.0;
};

// The last-write time of a file on disk as a file time; false (and 0) when
// it cannot be opened.
bool GetSourceFileTime(const std::string& name, std::uint64_t& time);

// Opens the audio device of the running backend; on failure logs why and
// returns null, so the manager and the music player run silent.
std::shared_ptr<platform::AudioDevice> OpenSoundDevice();

} // namespace Kivo
