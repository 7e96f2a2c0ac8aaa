/*
 * Keeps songs in a table by id, each backed by a module or by a decoded sample, and starts, stops
 * and fades them through those two kinds of voice. A load prepares the voice first, without the
 * lock, and Store then swaps it into the table under the lock. Playback calls look the song up
 * with Find, change its volume or fade, and let Apply turn that into the voice's own volume. Fades
 * only record a speed; the volume moves when Update runs. The lock is recursive because locked
 * methods call one another, as StopAllMusic does with StopMusic.
 */
#include "framework/sound/FModMusicInterface.h"

#include "framework/sound/SoundReaders.h"
#include "framework/sound/SoundSource.h"
#include "framework/util/PathUtil.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/MusicChannel.h"
#include "platform/files/FileSystem.h"
#include "platform/audio/SoundBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Kivo {

namespace {

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

// Makes the voice of a decoded sound, kept only when the reader commits.
class SampleTarget final : public PcmTarget {
public:
    explicit SampleTarget(platform::AudioMixer& mixer) : mixer_(mixer) {}
    // The buffer stays locked from here until Commit unlocks it. If the reader fails in between,
    // LoadSampleFile returns without Take and the target drops its reference.
    std::uint8_t* Allocate(const platform::PcmFormat& format, std::uint32_t bytes) override
    {
        buffer_ = mixer_.CreateBuffer(format, bytes);
        return buffer_ ? buffer_->Lock() : nullptr;
    }
    bool Commit() override { return buffer_ && buffer_->Unlock(); }
    std::shared_ptr<platform::SoundBuffer> Take() { return std::move(buffer_); }

private:
    platform::AudioMixer& mixer_;
    std::shared_ptr<platform::SoundBuffer> buffer_;
};

template <typename Read>
std::shared_ptr<platform::SoundBuffer> LoadSampleFile(platform::AudioMixer& mixer, const std::string& path,
                                                      Read&& read)
{
    std::unique_ptr<SoundSource> source = OpenSoundFile(path);
    if (!source)
        return nullptr;
    SampleTarget target(mixer);
    if (!read(*source, target))
        return nullptr;
    return target.Take();
}

// 0..100 on a linear scale as hundredths of a decibel.
int HundredthsDb(int percent)
{
    // Zero is handled apart because log10 has no finite value there. Between the ends, 50 gives
    // 2000 x log10(0.5) = -602 and 10 gives -2000.
    if (percent <= 0)
        return platform::kVolumeMin;
    if (percent >= 100)
        return platform::kVolumeMax;
    return std::max(platform::kVolumeMin, static_cast<int>(std::lround(2000.0 * std::log10(percent / 100.0))));
}

} // namespace

FModMusicInterface::FModMusicInterface(std::shared_ptr<platform::AudioDevice> device) : device_(std::move(device)) {}

FModMusicInterface::~FModMusicInterface()
{
    platform::RecursiveLockGuard guard(lock_);
    // The voices are stopped before the table lets go of them, since a copy handed out by
    // GetSongState may still hold a reference.
    StopAllMusic();
    songs_.clear();
}

FModMusicInfo* FModMusicInterface::Find(int id)
{
    auto it = songs_.find(id);
    return it == songs_.end() ? nullptr : &it->second;
}

std::string FModMusicInterface::CachePath(const std::string& name)
{
    // For example, "C:\music\theme.ogg" becomes "C:\music\theme", loses the drive and the leading
    // separator, and ends as "cached\music\theme.wav" under the application data folder.
    std::string path = GetFileDir(name, true) + GetFileName(name, true);
    std::size_t start = 0;
    if (path.size() >= 2 && path[1] == ':')
        start = 2;
    while (start < path.size() && IsSeparator(path[start]))
        ++start;
    path.erase(0, start);
    // Components are compared whole, so "..\x" is refused while "a..b" passes.
    for (std::size_t at = 0; at <= path.size();) {
        std::size_t end = at;
        while (end < path.size() && !IsSeparator(path[end]))
            ++end;
        if (path.compare(at, end - at, "..") == 0)
            return {};
        at = end + 1;
    }
    if (path.empty())
        return {};
    return GetAppDataFolder() + "cached\\" + path + ".wav";
}

std::shared_ptr<platform::SoundBuffer> FModMusicInterface::DecodeToSample(const std::string& name)
{
    if (!device_)
        return nullptr;
    platform::AudioMixer& mixer = device_->Mixer();
    std::string source = name + ".ogg";
    std::string cachePath = CachePath(name);
    if (!cachePath.empty()) {
        // The name may hold folders of its own, so the cache file's folder is made before
        // WritePlainWav needs it.
        MkDir(GetFileDir(cachePath));
        // A source on disk that changed after the cache file was written is
        // decoded again; one inside an archive has no time, so the cache stands.
        if (GetFileDate(cachePath) >= GetFileDate(source)) {
            // The cache files written below carry no "dep " chunk, so the reader does not ask for
            // a source time; the dates compared above decide whether they are fresh.
            auto cached = LoadSampleFile(mixer, cachePath, [](SoundSource& from, PcmTarget& to) {
                return ReadWavSound(from, to, [](const std::string&) { return std::uint64_t(0); });
            });
            // A cache file that does not load falls through to a fresh decode, which then replaces
            // it.
            if (cached)
                return cached;
        }
    }
    auto sample = LoadSampleFile(mixer, source, [](SoundSource& from, PcmTarget& to) {
        return ReadOggSound(from, to);
    });
    if (!sample || cachePath.empty())
        return sample;
    // A cache file that cannot be written only costs a decode next time.
    const std::uint8_t* bytes = sample->Lock();
    WritePlainWav(cachePath, sample->Format(), bytes, sample->Size());
    sample->Unlock();
    return sample;
}

bool FModMusicInterface::Store(int id, FModMusicInfo song)
{
    platform::RecursiveLockGuard guard(lock_);
    // A new id gets an empty slot here, hence the test before StopSong, which needs a sample or a
    // module. For a reused id the old song is stopped first, and the assignment also replaces its
    // volume and fade.
    FModMusicInfo& slot = songs_[id];
    if (slot.sample || slot.module)
        StopSong(slot);
    slot = std::move(song);
    return true;
}

// A song without a module is taken to have a sample; the loaders keep this true by calling Store
// only once one of the two exists.
void FModMusicInterface::StopSong(FModMusicInfo& song)
{
    if (song.module)
        song.module->Stop();
    else
        song.sample->Stop();
}

bool FModMusicInterface::SongPlaying(const FModMusicInfo& song)
{
    if (song.module)
        return song.module->State() == platform::MusicState::Playing;
    return song.sample->IsPlaying();
}

bool FModMusicInterface::LoadMusic(int id, const std::string& name)
{
    if (!device_)
        return false;
    // The module is read from the disk itself, not through the archives.
    std::vector<std::uint8_t> data;
    if (!platform::ReadWholeFile(name, data) || data.empty())
        return false;
    FModMusicInfo song;
    song.module = device_->Mixer().CreateModuleMusic(data.data(), data.size());
    return song.module && Store(id, std::move(song));
}

bool FModMusicInterface::LoadSample(int id, const std::string& name, bool loop)
{
    FModMusicInfo song;
    song.sample = DecodeToSample(name);
    song.loop = loop;
    return song.sample && Store(id, std::move(song));
}

bool FModMusicInterface::LoadJoinedSample(int id, const std::string& first, const std::string& second, bool loop)
{
    std::shared_ptr<platform::SoundBuffer> intro = DecodeToSample(first);
    std::shared_ptr<platform::SoundBuffer> rest = DecodeToSample(second);
    // Without a device both decodes return null, so device_ is set whenever the code below uses
    // it.
    if (!intro || !rest || !(intro->Format() == rest->Format()))
        return false;
    std::uint32_t introBytes = intro->Size();
    std::uint32_t restBytes = rest->Size();
    // Comparing with the room left avoids the 32-bit wrap that adding first could cause.
    if (introBytes > 0xFFFFFFFFu - restBytes)
        return false;
    std::shared_ptr<platform::SoundBuffer> joined = device_->Mixer().CreateBuffer(intro->Format(), introBytes + restBytes);
    if (!joined)
        return false;
    std::uint8_t* to = joined->Lock();
    std::memcpy(to, intro->Lock(), introBytes);
    intro->Unlock();
    std::memcpy(to + introBytes, rest->Lock(), restBytes);
    rest->Unlock();
    joined->Unlock();
    // The loop start counts frames, not bytes: an intro of 176400 bytes at 4 bytes a frame gives
    // 44100, the first frame of the second sound.
    joined->SetLoopStart(introBytes / intro->Format().BlockAlign());
    FModMusicInfo song;
    song.sample = std::move(joined);
    song.loop = loop;
    return Store(id, std::move(song));
}

void FModMusicInterface::Apply(FModMusicInfo& song)
{
    double applied = globalVolume_ * song.volume * (song.module ? moduleVolumeScale_ : sampleVolumeScale_);
    // NaN is caught first because clamp would pass it on and its conversion to int is undefined.
    // With global volume 0.5 and song volume 0.75 the product is 37.5, so percent is 37 and a
    // sample gets -864.
    int percent = std::isnan(applied) ? 0 : static_cast<int>(std::trunc(std::clamp(applied, 0.0, 100.0)));
    if (song.module)
        song.module->SetVolume(percent);
    else
        song.sample->SetVolume(HundredthsDb(percent));
}

void FModMusicInterface::Start(FModMusicInfo& song)
{
    // Stopping and rewinding first makes a sample that is already playing restart from its
    // beginning, including the intro of a joined one.
    song.sample->Stop();
    song.sample->SetPosition(0);
    song.sample->Play(song.loop);
}

void FModMusicInterface::PlayMusic(int id, int offset, bool noLoop)
{
    platform::RecursiveLockGuard guard(lock_);
    FModMusicInfo* song = Find(id);
    if (!song)
        return;
    // Playing begins at the song's maximum and cancels a running fade, so Update leaves the volume
    // alone afterwards.
    song->volume = song->maxVolume;
    song->fadeSpeed = 0.0;
    if (song->module) {
        Apply(*song);
        song->module->SetLoop(!noLoop);
        song->module->Play(true);
        song->module->SetPosition(platform::MusicChannel::OrderPosition(offset, 0));
        return;
    }
    // A sample song loops as its load asked, whatever the caller says now.
    Start(*song);
    Apply(*song);
}

void FModMusicInterface::StopMusic(int id)
{
    platform::RecursiveLockGuard guard(lock_);
    if (FModMusicInfo* song = Find(id)) {
        // With the stored volume at 0 a later FadeIn climbs from silence; PauseMusic leaves the
        // volume as it was.
        song->volume = 0.0;
        StopSong(*song);
    }
}

void FModMusicInterface::PauseMusic(int id)
{
    platform::RecursiveLockGuard guard(lock_);
    FModMusicInfo* song = Find(id);
    if (!song)
        return;
    // A sample is paused by stopping it without the rewind that Start does; ResumeMusic then plays
    // it again.
    if (song->module)
        song->module->Pause();
    else
        song->sample->Stop();
}

void FModMusicInterface::ResumeMusic(int id)
{
    platform::RecursiveLockGuard guard(lock_);
    FModMusicInfo* song = Find(id);
    if (!song)
        return;
    if (song->module) {
        // Unpausing leaves a stopped module stopped.
        if (song->module->State() == platform::MusicState::Paused)
            song->module->Play(false);
    } else if (!song->sample->IsPlaying()) {
        song->sample->Play(song->loop);
    }
}

void FModMusicInterface::StopAllMusic()
{
    platform::RecursiveLockGuard guard(lock_);
    for (auto& [id, song] : songs_)
        StopMusic(id);
}

void FModMusicInterface::FadeIn(int id, int offset, double speed, bool noLoop)
{
    platform::RecursiveLockGuard guard(lock_);
    FModMusicInfo* song = Find(id);
    if (!song)
        return;
    // The volume is not reset, so the fade climbs from its present value, for instance from
    // partway through a FadeOut, until StepFade reaches maxVolume.
    song->fadeSpeed = speed;
    if (song->module) {
        Apply(*song);
        song->module->SetLoop(!noLoop);
        if (song->module->State() != platform::MusicState::Playing)
            song->module->Play(true);
        // An offset of -1 keeps the module's position; other values jump even when it is already
        // playing.
        if (offset != -1)
            song->module->SetPosition(platform::MusicChannel::OrderPosition(offset, 0));
        return;
    }
    // A sample that is already playing carries on from where it is; offset and noLoop do not
    // affect samples.
    if (!song->sample->IsPlaying())
        Start(*song);
    Apply(*song);
}

void FModMusicInterface::FadeOut(int id, bool stopWhenSilent, double speed)
{
    platform::RecursiveLockGuard guard(lock_);
    if (FModMusicInfo* song = Find(id)) {
        // Callers pass a positive speed for a fade down; the sign is turned here because StepFade
        // adds it.
        song->fadeSpeed = -speed;
        song->stopWhenSilent = stopWhenSilent;
    }
}

void FModMusicInterface::FadeOutAll(bool stopWhenSilent, double speed)
{
    platform::RecursiveLockGuard guard(lock_);
    for (auto& [id, song] : songs_)
        FadeOut(id, stopWhenSilent, speed);
}

void FModMusicInterface::SetSongVolume(int id, double volume)
{
    platform::RecursiveLockGuard guard(lock_);
    if (FModMusicInfo* song = Find(id)) {
        song->volume = volume;
        Apply(*song);
    }
}

bool FModMusicInterface::IsPlaying(int id)
{
    platform::RecursiveLockGuard guard(lock_);
    FModMusicInfo* song = Find(id);
    return song && SongPlaying(*song);
}

void FModMusicInterface::SetVolume(double volume)
{
    platform::RecursiveLockGuard guard(lock_);
    globalVolume_ = volume;
    for (auto& [id, song] : songs_)
        Apply(song);
}

void FModMusicInterface::Update()
{
    platform::RecursiveLockGuard guard(lock_);
    for (auto& [id, song] : songs_) {
        if (song.fadeSpeed == 0.0)
            continue;
        // StepFade ends a fade down only below 0, not at it: from 1.0 at speed -0.25 the fourth
        // frame reaches 0 and the fifth ends the fade and may ask for the stop.
        if (song.StepFade())
            StopSong(song);
        Apply(song);
    }
}

bool FModMusicInterface::GetSongState(int id, FModMusicInfo& out)
{
    platform::RecursiveLockGuard guard(lock_);
    FModMusicInfo* song = Find(id);
    if (!song)
        return false;
    // The copy shares its voices with the table, but its volume and fade are a snapshot that later
    // updates do not touch.
    out = *song;
    return true;
}

} // namespace Kivo
