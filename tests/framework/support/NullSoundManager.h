#pragma once

// A sound manager with no sound and no channel: every operation answers as
// an empty device would.  Tests derive from it and override what they watch.

#include "framework/sound/SoundManager.h"

#include <string>

namespace Kivo::testing {

class NullSoundManager : public SoundManager {
public:
    bool Initialized() override { return true; }
    int LoadSound(const std::string&) override { return -1; }
    bool LoadSoundAt(unsigned, const std::string&) override { return false; }
    void ReleaseSound(unsigned) override {}
    double GetSampleLength(int) override { return 0; }
    void SetVolume(double) override {}
    bool SetBaseVolume(unsigned, double) override { return true; }
    bool SetBasePan(unsigned, int) override { return true; }
    SoundInstance* GetSoundInstance(unsigned) override { return nullptr; }
    void ReleaseSounds() override {}
    void ReleaseChannels() override {}
    double GetMasterVolume() override { return 1; }
    void SetMasterVolume(double) override {}
    void Flush() override {}
    void Reserved() override {}
    void SetCooperativeWindow(const void*, int) override {}
    void StopAllSounds() override {}
    int GetFreeSoundId() override { return 0; }
    int GetNumSounds() override { return 0; }
    void GetChannelStats(int&, int&, int&) override {}
};

} // namespace Kivo::testing
