/*
 * Plays songs looked up by integer id, where an entry holds either a stream channel or a tracker
 * channel behind Handle(). LoadMusic fills the table; the playback calls find an entry under the
 * recursive lock, change its stored volume or fade fields and pass the result on through Apply and
 * Start. Fade calls only set a speed, so Update has to be called regularly for fades to move.
 * Playback calls with an unknown id do nothing.
 */
#include "framework/sound/BassMusicInterface.h"

#include "framework/sound/SoundLog.h"
#include "framework/sound/SoundSource.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/MusicChannel.h"
#include "platform/text/CodePage.h"

#include <cmath>

namespace Kivo {

namespace {

int Percent(double value)
{
    // NaN becomes 0 and the product is held within a million either way before the cast, because
    // converting an out-of-range double to int is undefined. The fraction is dropped: 0.756 gives
    // 75.
    return std::isnan(value) ? 0 : static_cast<int>(std::trunc(std::fmax(std::fmin(value * 100.0, 1e6), -1e6)));
}

} // namespace

BassMusicInterface::BassMusicInterface(std::shared_ptr<platform::AudioDevice> device) : device_(std::move(device))
{
    if (!device_)
        SoundLog("No audio device for music: songs will not load");
}

BassMusicInterface::~BassMusicInterface()
{
    UnloadAllMusic();
}

// The pointer aims into the map, so it may be used only while the caller holds the lock; adding or
// erasing other ids does not move the entry.
BassMusicInfo* BassMusicInterface::Find(int id)
{
    auto it = songs_.find(id);
    return it == songs_.end() ? nullptr : &it->second;
}

void BassMusicInterface::Apply(BassMusicInfo& song)
{
    song.Handle()->SetVolume(Percent(song.volume));
}

bool BassMusicInterface::LoadMusic(int id, const std::string& name)
{
    if (!device_)
        return false;
    // The text after the last dot picks the kind of channel, lowered so that "OGG" matches too; a
    // name without a dot is taken as tracker music.
    std::size_t dot = name.rfind('.');
    std::string extension = dot == std::string::npos ? std::string() : platform::ToLower1251(name.substr(dot + 1));
    auto data = std::make_shared<std::vector<std::uint8_t>>();
    if (!ReadSoundFile(name, *data))
        return false;
    BassMusicInfo song;
    if (extension == "wav" || extension == "ogg" || extension == "mp3") {
        song.stream = device_->Mixer().CreateMusic(data);
        if (!song.stream)
            return false;
        song.fileData = std::move(data);
    } else {
        // Tracker music keeps its own copy: the file's block goes now.
        song.music = device_->Mixer().CreateModuleMusic(data->data(), data->size());
        if (!song.music)
            return false;
    }
    // Reading and channel creation are done before the lock is taken, so a slow load does not hold
    // up playing or Update.
    platform::RecursiveLockGuard guard(lock_);
    // An id already present keeps its song, and the new one is not stored.
    return songs_.emplace(id, std::move(song)).second;
}

void BassMusicInterface::Start(BassMusicInfo& song, int offset)
{
    platform::MusicChannel& channel = *song.Handle();
    if (song.music) {
        // Tracker music starts at row 0 of the order entry `offset`.
        channel.Stop();
        channel.SetPosition(platform::MusicChannel::OrderPosition(offset & 0xFFFF, 0));
        channel.Play(false);
        return;
    }
    // Offset -1 passes false, as ResumeMusic does, and does not seek; 0 passes true without a
    // seek; 5000 passes true and then moves to 5000.
    channel.Play(offset != -1);
    if (offset > 0)
        channel.SetPosition(static_cast<std::uint64_t>(offset));
}

void BassMusicInterface::PlayMusic(int id, int offset, bool noLoop)
{
    platform::RecursiveLockGuard guard(lock_);
    BassMusicInfo* song = Find(id);
    if (!song)
        return;
    // A fade or a stop may have left another volume behind, so it returns to the maximum and a
    // running fade is ended.
    song->volume = song->maxVolume;
    song->fadeSpeed = 0.0;
    Apply(*song);
    song->Handle()->Stop();
    song->Handle()->SetLoop(!noLoop);
    Start(*song, offset);
}

void BassMusicInterface::StopMusic(int id)
{
    platform::RecursiveLockGuard guard(lock_);
    if (BassMusicInfo* song = Find(id)) {
        song->volume = 0.0;
        song->Handle()->Stop();
    }
}

void BassMusicInterface::PauseMusic(int id)
{
    platform::RecursiveLockGuard guard(lock_);
    if (BassMusicInfo* song = Find(id))
        song->Handle()->Pause();
}

void BassMusicInterface::ResumeMusic(int id)
{
    platform::RecursiveLockGuard guard(lock_);
    if (BassMusicInfo* song = Find(id))
        song->Handle()->Play(false);
}

void BassMusicInterface::StopAllMusic()
{
    platform::RecursiveLockGuard guard(lock_);
    // StopMusic takes the lock again, which works because it is recursive, and it leaves the map's
    // entries in place, so the loop stays valid.
    for (auto& [id, song] : songs_)
        StopMusic(id);
}

void BassMusicInterface::UnloadMusic(int id)
{
    platform::RecursiveLockGuard guard(lock_);
    // Stopped first because GetChannel may have shared the channel, and erasing the entry alone
    // would not end it then.
    StopMusic(id);
    songs_.erase(id);
}

void BassMusicInterface::UnloadAllMusic()
{
    platform::RecursiveLockGuard guard(lock_);
    StopAllMusic();
    songs_.clear();
}

void BassMusicInterface::PauseAllMusic()
{
    platform::RecursiveLockGuard guard(lock_);
    for (auto& [id, song] : songs_)
        if (song.Handle()->State() == platform::MusicState::Playing)
            song.Handle()->Pause();
}

void BassMusicInterface::ResumeAllMusic()
{
    platform::RecursiveLockGuard guard(lock_);
    // Only the channel's state is looked at, so a song paused by PauseMusic resumes here too.
    for (auto& [id, song] : songs_)
        if (song.Handle()->State() == platform::MusicState::Paused)
            song.Handle()->Play(false);
}

void BassMusicInterface::FadeIn(int id, int offset, double speed, bool noLoop)
{
    platform::RecursiveLockGuard guard(lock_);
    BassMusicInfo* song = Find(id);
    if (!song)
        return;
    song->fadeSpeed = speed;
    song->Handle()->Stop();
    // The volume is not reset: the fade starts from the stored value, which StopMusic leaves at 0.
    Apply(*song);
    song->Handle()->SetLoop(!noLoop);
    // Start would mask -1 to order entry 65535, so tracker music is started directly here.
    if (song->music && offset == -1)
        song->music->Play(true);
    else
        Start(*song, offset);
}

void BassMusicInterface::FadeOut(int id, bool stopWhenSilent, double speed)
{
    platform::RecursiveLockGuard guard(lock_);
    if (BassMusicInfo* song = Find(id)) {
        song->fadeSpeed = -speed;
        song->stopWhenSilent = stopWhenSilent;
    }
}

void BassMusicInterface::FadeOutAll(bool stopWhenSilent, double speed)
{
    platform::RecursiveLockGuard guard(lock_);
    for (auto& [id, song] : songs_)
        FadeOut(id, stopWhenSilent, speed);
}

void BassMusicInterface::SetSongVolume(int id, double volume)
{
    platform::RecursiveLockGuard guard(lock_);
    if (BassMusicInfo* song = Find(id)) {
        song->volume = volume;
        Apply(*song);
    }
}

void BassMusicInterface::SetSongMaxVolume(int id, double volume)
{
    platform::RecursiveLockGuard guard(lock_);
    if (BassMusicInfo* song = Find(id)) {
        song->maxVolume = volume;
        // Lowering the maximum pulls a louder song down at once; raising it leaves the volume
        // alone. From 0.8, a maximum of 0.5 gives 0.5 and one of 1.0 keeps 0.8.
        song->volume = std::fmin(song->volume, volume);
        Apply(*song);
    }
}

bool BassMusicInterface::IsPlaying(int id)
{
    platform::RecursiveLockGuard guard(lock_);
    BassMusicInfo* song = Find(id);
    return song && song->Handle()->State() == platform::MusicState::Playing;
}

void BassMusicInterface::SetVolume(double volume)
{
    if (device_)
        device_->Mixer().SetMusicVolume(Percent(volume));
}

void BassMusicInterface::SetMusicAmplify(int id, double amplification)
{
    platform::RecursiveLockGuard guard(lock_);
    if (BassMusicInfo* song = Find(id))
        song->Handle()->SetAmplification(Percent(amplification));
}

void BassMusicInterface::Update()
{
    platform::RecursiveLockGuard guard(lock_);
    for (auto& [id, song] : songs_) {
        if (song.fadeSpeed == 0.0)
            continue;
        if (song.StepFade())
            song.Handle()->Stop();
        Apply(song);
    }
}

bool BassMusicInterface::GetSongState(int id, BassMusicInfo& out)
{
    platform::RecursiveLockGuard guard(lock_);
    BassMusicInfo* song = Find(id);
    if (!song)
        return false;
    // The copy shares the channel and file data, which then outlive an unload until the copy goes.
    out = *song;
    return true;
}

std::shared_ptr<platform::MusicChannel> BassMusicInterface::GetChannel(int id)
{
    platform::RecursiveLockGuard guard(lock_);
    BassMusicInfo* song = Find(id);
    return song ? (song->music ? song->music : song->stream) : nullptr;
}

} // namespace Kivo
