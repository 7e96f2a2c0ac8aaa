#pragma once
// The music player of the FMOD option.  LoadMusic loads tracker modules,
// read from the disk only (never from the archives), played from an entry
// of their order list.  The other songs are samples, whole sounds held in
// the mixer's voices: a song "name" loads from "<name>.ogg", decoded once
// and kept as a plain WAV file under the per-user cache folder; two files
// can be joined into one sample that plays the first once as an intro and
// then loops the second.
//
// The applied volume of a song is trunc(global volume x song volume x 100),
// 0 to 100, on a linear scale.  Songs may be loaded from loader threads while
// the main thread plays and updates them: one lock guards the song table.

#include "framework/sound/MusicInterface.h"
#include "platform/system/Thread.h"

#include <map>
#include <memory>
#include <string>

namespace platform {
class AudioDevice;
class MusicChannel;
class SoundBuffer;
} // namespace platform

namespace Kivo {

struct FModMusicInfo : SongVolume {
    std::shared_ptr<platform::SoundBuffer> sample; // also the song's channel
    std::shared_ptr<platform::MusicChannel> module;
    bool loop = false;
};

class FModMusicInterface : public MusicInterface {
public:
    // A null device makes a player that loads nothing.
    explicit FModMusicInterface(std::shared_ptr<platform::AudioDevice> device);
    ~FModMusicInterface() override;
    FModMusicInterface(const FModMusicInterface&) = delete;
    FModMusicInterface& operator=(const FModMusicInterface&) = delete;

    bool LoadMusic(int id, const std::string& name) override;
    void PlayMusic(int id, int offset, bool noLoop) override;
    void StopMusic(int id) override;
    void PauseMusic(int id) override;
    void ResumeMusic(int id) override;
    void StopAllMusic() override;
    void FadeIn(int id, int offset, double speed, bool noLoop) override;
    void FadeOut(int id, bool stopWhenSilent, double speed) override;
    void FadeOutAll(bool stopWhenSilent, double speed) override;
    void SetSongVolume(int id, double volume) override;
    bool IsPlaying(int id) override;
    void SetVolume(double volume) override;
    void Update() override;

    // The intro `first` and the loop `second`, decoded and joined into one
    // sample under `id`.  False when either cannot be decoded or their
    // rates, channels or sample sizes differ.
    virtual bool LoadJoinedSample(int id, const std::string& first, const std::string& second, bool loop);
    // `name` decoded into one sample under `id`.
    virtual bool LoadSample(int id, const std::string& name, bool loop);

    // The sample of `name`: its cache file when that is there and not older
    // than "<name>.ogg", else "<name>.ogg" decoded (and the cache file
    // written).  Null when neither loads.
    std::shared_ptr<platform::SoundBuffer> DecodeToSample(const std::string& name);

    // The cache file of `name`: the per-user folder + "cached\" + the name's
    // path without its extension + ".wav"; an absolute name keeps its path
    // without the root.  Empty for names with a ".." component, which would
    // leave the folder: such songs are decoded at every load.
    static std::string CachePath(const std::string& name);

    // The song's state, for the callers that show it; false for an unknown id.
    bool GetSongState(int id, FModMusicInfo& out);

private:
    FModMusicInfo* Find(int id);
    void Apply(FModMusicInfo& song);
    void Start(FModMusicInfo& song);
    bool Store(int id, FModMusicInfo song);
    void StopSong(FModMusicInfo& song);
    bool SongPlaying(const FModMusicInfo& song);

    std::shared_ptr<platform::AudioDevice> device_;
    platform::RecursiveMutex lock_;
    std::map<int, FModMusicInfo> songs_;
    double globalVolume_ = 1.0;
    int moduleVolumeScale_ = 100;
    int sampleVolumeScale_ = 100;
};

} // namespace Kivo
