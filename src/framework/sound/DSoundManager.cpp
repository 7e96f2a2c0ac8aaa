/*
 * Keeps a fixed table of loaded sounds by id and a fixed set of channels holding the instances
 * that play them. Loading tries a cached WAV, then the source formats, and fills a voice through
 * BufferTarget; decoded MP3, OGG and AU sounds are written out as WAV for later loads.
 * GetSoundInstance duplicates an id's voice into a free channel, and the manager owns that object
 * and deletes it once it reports itself released. Flush must be called regularly for fades to
 * move. Without a device, loading into a valid id succeeds and instances are silent.
 */
#include "framework/sound/DSoundManager.h"

#include "framework/sound/DSoundInstance.h"
#include "framework/sound/SoundLog.h"
#include "framework/sound/SoundReaders.h"
#include "framework/util/PathUtil.h"
#include "platform/system/Clock.h"
#include "platform/files/File.h"
#include "platform/files/FileSystem.h"
#include "platform/system/Thread.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/SoundBuffer.h"

#include <cmath>

namespace Kivo {

namespace {

// Guards the id table against loads from several threads.
platform::RecursiveMutex& SoundLock()
{
    // One lock for all managers, built at first use. It is recursive because LoadSound holds it
    // while LoadSoundAt calls ReleaseSound, which takes it again.
    static platform::RecursiveMutex lock;
    return lock;
}

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

// True when a path component is "..".
bool HasParentComponent(const std::string& path)
{
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = start;
        while (end < path.size() && !IsSeparator(path[end]))
            ++end;
        // Whole components are compared: "a/../b" splits into "a", ".." and "b" and is caught,
        // while "a..b" is a single component and is not.
        if (path.compare(start, end - start, "..") == 0)
            return true;
        start = end + 1;
    }
    return false;
}

std::string FileDir(const std::string& path)
{
    std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace

bool GetSourceFileTime(const std::string& name, std::uint64_t& time)
{
    time = 0;
    platform::File file;
    if (!file.Open(name, platform::OpenMode::ReadExisting))
        return false;
    time = platform::FileWriteTime(name);
    return true;
}

std::shared_ptr<platform::AudioDevice> OpenSoundDevice()
{
    std::string why;
    std::shared_ptr<platform::AudioDevice> device = platform::OpenAudioDevice({}, &why);
    if (!device)
        SoundLog("No audio device (" + why + "): sound and music are silent");
    return device;
}

// Fills an id's buffer: the voice is made when the reader knows the format
// and length, and kept only when the reader commits.
class DSoundManager::BufferTarget final : public PcmTarget {
public:
    BufferTarget(DSoundManager& manager, unsigned id) : manager_(manager), id_(id) {}
    std::uint8_t* Allocate(const platform::PcmFormat& format, std::uint32_t bytes) override
    {
        manager_.sampleLengths_[id_] = bytes;
        // The voice stays in the target until Commit, so a read that fails leaves the id's slot
        // untouched and the voice is dropped with the target.
        buffer_ = manager_.device_->Mixer().CreateBuffer(format, bytes);
        return buffer_ ? buffer_->Lock() : nullptr;
    }
    bool Commit() override
    {
        if (!buffer_ || !buffer_->Unlock())
            return false;
        manager_.buffers_[id_] = std::move(buffer_);
        return true;
    }

private:
    DSoundManager& manager_;
    unsigned id_;
    std::shared_ptr<platform::SoundBuffer> buffer_;
};

DSoundManager::DSoundManager(std::shared_ptr<platform::AudioDevice> device, bool fmodOption)
    : device_(std::move(device)), fmodOption_(fmodOption), cacheFolder_(GetAppDataFolder() + "cached")
{
    baseVolumes_.fill(1.0);
    basePans_.fill(0);
}

DSoundManager::~DSoundManager()
{
    ReleaseChannels();
    ReleaseSounds();
}

bool DSoundManager::Initialized()
{
    return device_ != nullptr;
}

int DSoundManager::LoadSound(const std::string& name)
{
    platform::RecursiveLockGuard guard(SoundLock());
    // An empty name is never recorded, so it matches no id.
    for (unsigned id = 0; id < kMaxSounds; ++id)
        if (!name.empty() && fileNames_[id] == name)
            return static_cast<int>(id);
    // Free ids are taken from the top, while GetFreeSoundId searches from 0. Without a device no
    // slot is ever filled, so the top id is returned each time.
    for (int id = kMaxSounds - 1; id >= 0; --id) {
        if (!buffers_[static_cast<unsigned>(id)])
            return LoadSoundAt(static_cast<unsigned>(id), name) ? id : -1;
    }
    return -1;
}

std::string DSoundManager::CachePath(const std::string& name) const
{
    // Names that are absolute, carry a drive letter or climb with ".." get no cache path, since
    // they could lead out of the cache folder; names of one or two characters get none either.
    // "sounds/click" becomes "sounds/click.wav" under that folder.
    bool relative = name.size() > 2 && !IsSeparator(name[0]) && name[1] != ':';
    if (!relative || HasParentComponent(name))
        return {};
    return cacheFolder_ + "\\" + name + ".wav";
}

bool DSoundManager::LoadSoundAt(unsigned id, const std::string& name)
{
    if (id >= kMaxSounds)
        return false;
    // Emptied first, so after a failed load the id holds nothing, not the previous sound.
    ReleaseSound(id);
    if (!device_)
        return true;
    auto succeed = [&] {
        fileNames_[id] = name; // recorded only once the sound is in
        return true;
    };
    std::string cachePath = CachePath(name);
    if (!cachePath.empty()) {
        if (LoadWAV(id, cachePath))
            return succeed();
        // Made after the cache miss so that WriteCachedWAV finds its folder further down.
        platform::MakeFolders(FileDir(cachePath));
    }
    if (LoadWAV(id, name + ".wav"))
        return succeed();
    const char* extensions[] = {".mp3", ".ogg", ".au"};
    for (const char* extension : extensions) {
        std::string source = name + extension;
        bool loaded = false;
        // The letter after the dot picks the reader: 'm' for MP3, 'o' for OGG, otherwise AU.
        if (extension[1] == 'm')
            loaded = fmodOption_ && LoadMP3(id, source); // MP3 only with the FMOD option
        else
            loaded = extension[1] == 'o' ? LoadOGG(id, source) : LoadAU(id, source);
        if (loaded) {
            WriteCachedWAV(id, cachePath, source); // a failed write only costs a decode next time
            return succeed();
        }
    }
    return false;
}

// Reads the file at `path` into the id's buffer with one of the readers.
template <typename Read>
bool DSoundManager::LoadWith(unsigned id, const std::string& path, Read&& read)
{
    if (id >= kMaxSounds || !device_)
        return false;
    std::unique_ptr<SoundSource> source = OpenSoundFile(path);
    if (!source)
        return false;
    BufferTarget target(*this, id);
    return read(*source, target);
}

bool DSoundManager::LoadWAV(unsigned id, const std::string& path)
{
    return LoadWith(id, path, [](SoundSource& source, PcmTarget& target) {
        // The callback gives the write time of a file the reader names, through the same function
        // WriteCachedWAV uses for the time it passes on; a file that cannot be opened gives 0.
        return ReadWavSound(source, target, [](const std::string& name) {
            std::uint64_t time = 0;
            GetSourceFileTime(name, time);
            return time;
        });
    });
}

bool DSoundManager::LoadOGG(unsigned id, const std::string& path)
{
    return LoadWith(id, path, [](SoundSource& source, PcmTarget& target) { return ReadOggSound(source, target); });
}

bool DSoundManager::LoadMP3(unsigned id, const std::string& path)
{
    return LoadWith(id, path, [](SoundSource& source, PcmTarget& target) { return ReadMp3Sound(source, target); });
}

bool DSoundManager::LoadAU(unsigned id, const std::string& path)
{
    return LoadWith(id, path, [](SoundSource& source, PcmTarget& target) { return ReadAuSound(source, target); });
}

bool DSoundManager::WriteCachedWAV(unsigned id, const std::string& cachePath, const std::string& sourceName)
{
    if (cachePath.empty() || id >= kMaxSounds || !buffers_[id])
        return false;
    platform::SoundBuffer& buffer = *buffers_[id];
    std::uint64_t time = 0;
    GetSourceFileTime(sourceName, time);
    const std::uint8_t* data = buffer.Lock();
    bool written = WriteCachedWav(cachePath, buffer.Format(), data, sampleLengths_[id], sourceName, time);
    // Unlock stands first so that it runs even when the write failed.
    return buffer.Unlock() && written;
}

void DSoundManager::ReleaseSound(unsigned id)
{
    platform::RecursiveLockGuard guard(SoundLock());
    if (id < kMaxSounds) {
        // Instances already playing hold their own duplicate and are not stopped here. The id's
        // base volume and pan stay for the next sound.
        buffers_[id].reset();
        fileNames_[id].clear();
    }
}

double DSoundManager::GetSampleLength(int id)
{
    // The voice is checked because an emptied slot keeps its old byte count. For a loaded one,
    // 88200 bytes at 176400 a second give 0.5.
    if (id < 0 || id >= int(kMaxSounds) || !buffers_[unsigned(id)])
        return 0.0;
    return static_cast<float>(double(sampleLengths_[unsigned(id)]) / buffers_[unsigned(id)]->Format().BytesPerSecond());
}

void DSoundManager::SetVolume(double volume)
{
    effectsVolume_ = volume;
    for (DSoundInstance* instance : channels_)
        if (instance)
            instance->ApplyVolume();
}

bool DSoundManager::SetBaseVolume(unsigned id, double volume)
{
    if (id >= kMaxSounds)
        return false;
    // Read when an instance is created; those already made keep their base volume.
    baseVolumes_[id] = volume;
    return true;
}

bool DSoundManager::SetBasePan(unsigned id, int pan)
{
    if (id >= kMaxSounds)
        return false;
    basePans_[id] = pan;
    return true;
}

void DSoundManager::ReleaseFinishedChannels()
{
    for (DSoundInstance*& instance : channels_) {
        if (instance && instance->IsReleased()) {
            // The pointer GetSoundInstance gave out is dead from here on, so a caller must not use
            // an instance after releasing it or, with auto-release, once it may have finished.
            delete instance;
            instance = nullptr;
        }
    }
}

int DSoundManager::FindFreeChannel()
{
    std::uint32_t now = platform::TickCount();
    // The whole table is swept only when more than 1000 ticks have passed; the search below stops
    // at its first free slot and would leave later finished instances in place.
    if (now - lastSweepTime_ > 1000) {
        ReleaseFinishedChannels();
        lastSweepTime_ = now;
    }
    for (int i = 0; i < kMaxChannels; ++i) {
        DSoundInstance*& instance = channels_[std::size_t(i)];
        if (!instance)
            return i;
        if (instance->IsReleased()) {
            delete instance;
            instance = nullptr;
            return i;
        }
    }
    return -1;
}

SoundInstance* DSoundManager::GetSoundInstance(unsigned id)
{
    if (id >= kMaxSounds)
        return nullptr;
    int channel = FindFreeChannel();
    if (channel < 0)
        return nullptr;
    DSoundInstance* instance;
    if (device_) {
        if (!buffers_[id])
            return nullptr;
        instance = new DSoundInstance(this, buffers_[id]);
        instance->SetByteLength(sampleLengths_[id]);
    } else {
        instance = new DSoundInstance(this, nullptr);
    }
    // The slot is taken only here, so the early returns above leave it free.
    channels_[std::size_t(channel)] = instance;
    instance->SetBasePan(basePans_[id]);
    instance->SetBaseVolume(baseVolumes_[id]);
    return instance;
}

void DSoundManager::ReleaseSounds()
{
    platform::RecursiveLockGuard guard(SoundLock());
    for (auto& buffer : buffers_)
        buffer.reset();
}

void DSoundManager::ReleaseChannels()
{
    for (DSoundInstance*& instance : channels_) {
        delete instance;
        instance = nullptr;
    }
}

double DSoundManager::GetMasterVolume()
{
    if (!device_)
        return silentMasterVolume_;
    return device_->Mixer().MasterVolume() / 65535.0;
}

void DSoundManager::SetMasterVolume(double volume)
{
    double clamped = std::isnan(volume) ? 0.0 : std::fmin(std::fmax(volume, 0.0), 1.0);
    if (!device_) {
        silentMasterVolume_ = clamped;
        return;
    }
    // The mixer takes 16 bits: 0.5 becomes 32767.5, is cut to 32767 and reads back slightly under
    // 0.5.
    device_->Mixer().SetMasterVolume(static_cast<std::uint16_t>(clamped * 65535));
}

void DSoundManager::Flush()
{
    for (DSoundInstance* instance : channels_)
        if (instance)
            instance->Update();
}

void DSoundManager::SetCooperativeWindow(const void*, int) {}

void DSoundManager::StopAllSounds()
{
    for (DSoundInstance* instance : channels_) {
        if (instance) {
            // Stop clears the auto-release flag of an instance with a voice; it is put back so
            // that the channel can still be collected.
            bool autoRelease = instance->AutoRelease();
            instance->Stop();
            instance->SetAutoRelease(autoRelease);
        }
    }
}

int DSoundManager::GetFreeSoundId()
{
    // The id is not reserved: the same one comes back until a sound is loaded into it.
    for (unsigned id = 0; id < kMaxSounds; ++id)
        if (!buffers_[id])
            return static_cast<int>(id);
    return -1;
}

int DSoundManager::GetNumSounds()
{
    int count = 0;
    for (const auto& buffer : buffers_)
        if (buffer)
            ++count;
    return count;
}

void DSoundManager::GetChannelStats(int& total, int& free, int& playing)
{
    // Finished instances are cleared first and count as free. One that is held but quiet counts as
    // neither free nor playing.
    ReleaseFinishedChannels();
    lastSweepTime_ = platform::TickCount();
    total = kMaxChannels;
    free = kMaxChannels;
    playing = 0;
    for (DSoundInstance* instance : channels_) {
        if (instance) {
            --free;
            if (instance->IsPlaying())
                ++playing;
        }
    }
}

const std::string& DSoundManager::GetSoundFileName(unsigned id)
{
    // Static because a reference to it is returned and must outlive the call.
    static const std::string empty;
    return id < kMaxSounds ? fileNames_[id] : empty;
}

int DSoundManager::ConvertVolume(double volume)
{
    if (!(volume > 0.0))
        return platform::kVolumeMin;
    // A logarithmic curve: 1.0 gives 0, 0.5 gives (0.7404 - 1) * 2333, cut to -605, and 0.01 gives
    // about -2245, which is below -2000 and becomes the minimum. Volumes a little over 1 come out
    // positive and are held at 0.
    int attenuation = static_cast<int>((std::log10(9.0 * volume + 1.0) - 1.0) * 2333.0);
    if (attenuation < -2000)
        return platform::kVolumeMin;
    return std::min(attenuation, 0);
}

} // namespace Kivo
