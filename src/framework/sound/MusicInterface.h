#pragma once
// The music player: songs loaded under ids the caller chooses, played from
// an offset with or without looping, paused, faded at a per-frame speed, with
// a per-song volume and maximum and a global music volume.  This base class
// is the silent player: every operation does nothing.

#include <string>

namespace Kivo {

class MusicInterface {
public:
    virtual ~MusicInterface() = default;
    virtual bool LoadMusic(int, const std::string&) { return false; }
    virtual void PlayMusic(int, int, bool) {}
    virtual void StopMusic(int) {}
    virtual void PauseMusic(int) {}
    virtual void ResumeMusic(int) {}
    virtual void StopAllMusic() {}
    virtual void UnloadMusic(int) {}
    virtual void UnloadAllMusic() {}
    virtual void PauseAllMusic() {}
    virtual void ResumeAllMusic() {}
    virtual void FadeIn(int, int, double, bool) {}
    virtual void FadeOut(int, bool, double) {}
    virtual void FadeOutAll(bool, double) {}
    virtual void SetSongVolume(int, double) {}
    virtual void SetSongMaxVolume(int, double) {}
    virtual bool IsPlaying(int) { return false; }
    virtual void SetVolume(double) {}
    virtual void SetMusicAmplify(int, double) {}
    virtual void Update() {}
};

} // namespace Kivo
