#pragma once
// One playing copy of a loaded sound, owned by the sound manager's channel
// it lives in.  Volumes are linear, 0 to 1; pans are in hundredths of a
// decibel (above 0 attenuates the left side).

namespace Kivo {

class SoundInstance {
public:
    virtual ~SoundInstance() = default;
    virtual void Release() = 0;
    virtual void SetBaseVolume(double volume) = 0;
    virtual void SetBasePan(int pan) = 0;
    virtual void FadeOut(bool stopWhenSilent, double speed, bool autoRelease) = 0;
    virtual void FadeIn(double speed) = 0;
    virtual void SetAutoRelease(bool autoRelease) = 0;
    virtual void SetPosition(float seconds) = 0;
    virtual double GetLength() = 0;
    virtual void AdjustPitch(double semitones) = 0;
    virtual void SetVolume(double volume) = 0;
    virtual void SetPan(int pan) = 0;
    virtual bool Play(bool looping, bool autoRelease) = 0;
    virtual void Stop() = 0;
    virtual bool IsPlaying() = 0;
    virtual bool IsReleased() = 0;
    virtual double GetVolume() = 0;
    virtual void Update() = 0;
};

} // namespace Kivo
