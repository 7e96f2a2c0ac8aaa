#pragma once
// The sound-effects manager: 256 sound ids, each holding one loaded sound,
// and 32 channels of playing instances made from them.

#include "framework/sound/SoundInstance.h"

#include <string>

namespace Kivo {

class SoundManager {
public:
    virtual ~SoundManager() = default;
    virtual bool Initialized() = 0;
    virtual int LoadSound(const std::string& name) = 0;
    virtual bool LoadSoundAt(unsigned id, const std::string& name) = 0;
    virtual void ReleaseSound(unsigned id) = 0;
    virtual double GetSampleLength(int id) = 0;
    virtual void SetVolume(double volume) = 0;
    virtual bool SetBaseVolume(unsigned id, double volume) = 0;
    virtual bool SetBasePan(unsigned id, int pan) = 0;
    virtual SoundInstance* GetSoundInstance(unsigned id) = 0;
    virtual void ReleaseSounds() = 0;
    virtual void ReleaseChannels() = 0;
    virtual double GetMasterVolume() = 0;
    virtual void SetMasterVolume(double volume) = 0;
    virtual void Flush() = 0;
    virtual void Reserved() = 0;
    // Kept for the callers that pass their window after a screen-mode
    // switch; the audio device does not depend on a window.
    virtual void SetCooperativeWindow(const void* window, int flag) = 0;
    virtual void StopAllSounds() = 0;
    virtual int GetFreeSoundId() = 0;
    virtual int GetNumSounds() = 0;
    virtual void GetChannelStats(int& total, int& free, int& playing) = 0;
};

} // namespace Kivo
