/*
 * Plays one duplicate of a loaded voice and keeps the numbers that shape it. The level sent to the
 * voice comes from base volume times own volume times the manager's effects volume, and the pan is
 * the sum of base and own pan. Update moves a fade one step per call, and IsReleased tells the
 * manager, which deletes the object, when the instance is finished.
 */
#include "framework/sound/DSoundInstance.h"

#include "framework/sound/DSoundManager.h"
#include "framework/sound/SoundLog.h"
#include "platform/audio/SoundBuffer.h"

#include <algorithm>
#include <cmath>

namespace Kivo {

DSoundInstance::DSoundInstance(DSoundManager* manager, const std::shared_ptr<platform::SoundBuffer>& source)
    : manager_(manager)
{
    if (!source)
        return;
    buffer_ = source->Duplicate();
    if (!buffer_) {
        SoundLog("A sound could not be duplicated for playing; this instance stays silent");
        return;
    }
    format_ = buffer_->Format();
    // Kept as the reference for AdjustPitch, so repeated pitch changes do not add up.
    initialFrequency_ = static_cast<std::int32_t>(buffer_->Frequency());
    ApplyVolume();
}

DSoundInstance::~DSoundInstance() = default;

void DSoundInstance::ApplyVolume()
{
    if (buffer_)
        buffer_->SetVolume(DSoundManager::ConvertVolume(baseVolume_ * volume_ * manager_->EffectsVolume()));
}

void DSoundInstance::ApplyPan()
{
    if (buffer_) {
        // Summed as long long, since two large int pans could overflow before the clamp.
        long long pan = static_cast<long long>(basePan_) + pan_;
        buffer_->SetPan(static_cast<int>(std::clamp<long long>(pan, platform::kPanLeft, platform::kPanRight)));
    }
}

void DSoundInstance::Release()
{
    Stop();
    released_ = true;
}

void DSoundInstance::SetBaseVolume(double volume)
{
    baseVolume_ = volume;
    ApplyVolume();
}

void DSoundInstance::SetBasePan(int pan)
{
    basePan_ = pan;
    ApplyPan();
}

void DSoundInstance::FadeOut(bool stopWhenSilent, double speed, bool autoRelease)
{
    fadeSpeed_ = -speed;
    stopWhenSilent_ = stopWhenSilent;
    autoRelease_ = autoRelease;
}

void DSoundInstance::FadeIn(double speed)
{
    volume_ = 0.0;
    fadeSpeed_ = speed;
}

void DSoundInstance::SetAutoRelease(bool autoRelease)
{
    autoRelease_ = autoRelease;
}

void DSoundInstance::SetPosition(float seconds)
{
    // Written as a negation so that NaN is rejected along with negative times.
    if (!buffer_ || !(seconds >= 0.0f))
        return;
    double bytes = std::trunc(double(format_.BytesPerSecond()) * seconds);
    if (bytes < 4294967296.0)
        buffer_->SetPosition(static_cast<std::uint32_t>(bytes)); // the voice aligns it to a frame
}

double DSoundInstance::GetLength()
{
    if (!buffer_)
        return 0.0;
    return static_cast<float>(double(byteLength_) / format_.BytesPerSecond());
}

void DSoundInstance::AdjustPitch(double semitones)
{
    if (!buffer_)
        return;
    // Twelve semitones double the rate: 44100 becomes about 88200 before the limits apply.
    double hz = initialFrequency_ * std::pow(1.0594630943592953, semitones);
    hz = std::clamp(std::isnan(hz) ? double(platform::kFrequencyMin) : hz, double(platform::kFrequencyMin),
                    double(platform::kFrequencyMax));
    buffer_->SetFrequency(static_cast<std::uint32_t>(hz));
}

void DSoundInstance::SetVolume(double volume)
{
    volume_ = volume;
    ApplyVolume();
}

void DSoundInstance::SetPan(int pan)
{
    pan_ = pan;
    ApplyPan();
}

bool DSoundInstance::Play(bool looping, bool autoRelease)
{
    Stop();
    played_ = true;
    // Set after Stop, which clears it. Without a voice played_ is still set, so an auto-release
    // instance is given up at the next IsReleased.
    autoRelease_ = autoRelease;
    if (!buffer_)
        return false;
    return buffer_->Play(looping);
}

void DSoundInstance::Stop()
{
    if (!buffer_)
        return;
    buffer_->Stop();
    buffer_->SetPosition(0);
    autoRelease_ = false;
}

bool DSoundInstance::IsPlaying()
{
    return played_ && buffer_ && buffer_->IsPlaying();
}

bool DSoundInstance::IsReleased()
{
    // Asking is what performs the auto-release: an instance that was played and is now quiet is
    // released here.
    if (!released_ && autoRelease_ && played_ && !IsPlaying())
        Release();
    return released_;
}

double DSoundInstance::GetVolume()
{
    return volume_;
}

void DSoundInstance::Update()
{
    if (fadeSpeed_ == 0.0)
        return;
    // From volume 1.0, a fade-out speed of 0.25 reaches 0 on the fourth call; the fifth goes below
    // 0, ends the fade and stops the voice if that was asked for.
    volume_ += fadeSpeed_;
    if (volume_ > baseVolume_) {
        volume_ = baseVolume_;
        fadeSpeed_ = 0.0;
    } else if (volume_ < 0.0) {
        volume_ = 0.0;
        fadeSpeed_ = 0.0;
        if (stopWhenSilent_)
            Stop();
    }
    ApplyVolume();
}

} // namespace Kivo
