#pragma once
// The music player over the platform's music channels.  Files ending in
// "wav", "ogg" or "mp3" are streams decoded as they play; any other file is
// tracker music (a module of any format the module library reads), played
// from an entry of its order list.
//
// Songs may be loaded from loader threads while the main thread plays and
// updates them: one lock guards the song table.

#include "framework/sound/MusicInterface.h"
#include "platform/system/Thread.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace platform {
class AudioDevice;
class MusicChannel;
} // namespace platform

namespace Kivo {

struct BassMusicInfo : SongVolume {
    std::shared_ptr<platform::MusicChannel> music;  // tracker music
    std::shared_ptr<platform::MusicChannel> stream; // wav, ogg, mp3
    std::shared_ptr<const std::vector<std::uint8_t>> fileData;

    platform::MusicChannel* Handle() const { return music ? music.get() : stream.get(); }
};

class BassMusicInterface : public MusicInterface {
public:
    // A null device makes a player that loads nothing (and logs why once).
    explicit BassMusicInterface(std::shared_ptr<platform::AudioDevice> device);
    ~BassMusicInterface() override;
    BassMusicInterface(const BassMusicInterface&) = delete;
    BassMusicInterface& operator=(const BassMusicInterface&) = delete;

    bool LoadMusic(int id, const std::string& name) override;
    void PlayMusic(int id, int offset, bool noLoop) override;
    void StopMusic(int id) override;
    void PauseMusic(int id) override;
    void ResumeMusic(int id) override;
    void StopAllMusic() override;
    void UnloadMusic(int id) override;
    void UnloadAllMusic() override;
    void PauseAllMusic() override;
    void ResumeAllMusic() override;
    void FadeIn(int id, int offset, double speed, bool noLoop) override;
    void FadeOut(int id, bool stopWhenSilent, double speed) override;
    void FadeOutAll(bool stopWhenSilent, double speed) override;
    void SetSongVolume(int id, double volume) override;
    void SetSongMaxVolume(int id, double volume) override;
    bool IsPlaying(int id) override;
    void SetVolume(double volume) override;
    void SetMusicAmplify(int id, double amplification) override;
    void Update() override;

    // The song's volume, maximum and fade speed, for the callers that show
    // them; false for an unknown id.
    bool GetSongState(int id, BassMusicInfo& out);
    // The channel of a song; null for an unknown id.
    std::shared_ptr<platform::MusicChannel> GetChannel(int id);

private:
    BassMusicInfo* Find(int id);
    void Apply(BassMusicInfo& song);
    void Start(BassMusicInfo& song, int offset);

    std::shared_ptr<platform::AudioDevice> device_;
    platform::RecursiveMutex lock_;
    std::map<int, BassMusicInfo> songs_;
};

} // namespace Kivo
