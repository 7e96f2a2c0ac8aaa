#pragma once
// The music player: songs loaded under ids the caller chooses, played from
// an offset with or without looping, paused, faded at a per-frame speed, with
// a per-song volume and maximum and a global music volume.  This base class
// is the silent player: every operation does nothing.

#include <string>

namespace Kivo {

// The volume and fade of one song, as the players keep them.  Fades move
// the volume by a signed speed once per frame.
struct SongVolume {
    double volume = 0.0;
    double fadeSpeed = 0.0;
    double maxVolume = 1.0;
    bool stopWhenSilent = false;

    // One frame of a running fade: above the maximum the volume becomes the
    // maximum, below 0 it becomes 0, and either ends the fade.  True when a
    // fade down reached silence and the song is to stop.
    bool StepFade()
    {
        volume += fadeSpeed;
        if (volume > maxVolume) {
            volume = maxVolume;
            fadeSpeed = 0.0;
        } else if (volume < 0.0) {
            volume = 0.0;
            fadeSpeed = 0.0;
            return stopWhenSilent;
        }
        return false;
    }
};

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
