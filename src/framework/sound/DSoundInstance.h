#pragma once
// One playing copy of a loaded sound: a duplicate of the id's voice sharing
// its samples, with a base volume and pan from the id, its own volume and
// pan, and a per-frame fade.

#include "framework/sound/SoundInstance.h"
#include "platform/audio/PcmFormat.h"

#include <cstdint>
#include <memory>

namespace platform {
class SoundBuffer;
}

namespace Kivo {

class DSoundManager;

class DSoundInstance : public SoundInstance {
public:
    // Without a source the instance is silent and accepts every call.  When
    // the duplicate cannot be made the instance is silent too, and says so
    // in the log.
    DSoundInstance(DSoundManager* manager, const std::shared_ptr<platform::SoundBuffer>& source);
    ~DSoundInstance() override;

    void Release() override;
    void SetBaseVolume(double volume) override;
    void SetBasePan(int pan) override;
    void FadeOut(bool stopWhenSilent, double speed, bool autoRelease) override;
    void FadeIn(double speed) override;
    void SetAutoRelease(bool autoRelease) override;
    void SetPosition(float seconds) override;
    double GetLength() override;
    void AdjustPitch(double semitones) override;
    void SetVolume(double volume) override;
    void SetPan(int pan) override;
    bool Play(bool looping, bool autoRelease) override;
    void Stop() override;
    bool IsPlaying() override;
    bool IsReleased() override;
    double GetVolume() override;
    void Update() override;

    void ApplyVolume();
    void ApplyPan();
    void SetByteLength(std::uint32_t bytes) { byteLength_ = bytes; }
    bool AutoRelease() const { return autoRelease_; }
    // The voice playing this instance; null when silent.
    platform::SoundBuffer* Voice() const { return buffer_.get(); }

private:
    DSoundManager* manager_;
    std::shared_ptr<platform::SoundBuffer> buffer_;
    bool autoRelease_ = false;
    bool played_ = false;
    bool released_ = false;
    bool stopWhenSilent_ = false;
    double fadeSpeed_ = 0.0;
    int basePan_ = 0;
    double baseVolume_ = 1.0;
    int pan_ = 0;
    double volume_ = 1.0;
    std::int32_t initialFrequency_ = 44100;
    platform::PcmFormat format_;
    std::uint32_t byteLength_ = 0;
};

} // namespace Kivo
