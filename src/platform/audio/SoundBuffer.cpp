/*
 * Plays PCM sample data as a mixer voice, converting rate, volume and pan while mixing. The
 * setters store clamped or checked values under the mixer's mutex, and MixInto reads them under
 * the same lock, so a change takes effect between two mixing passes. Volume and pan are turned
 * into left and right gains when they are set, not for each sample. The play position counts
 * source frames in 32.32 fixed point, while callers see byte offsets.
 */
#include "platform/audio/SoundBuffer.h"

#include "platform/audio/AudioMixer.h"

#include <algorithm>

namespace platform {

// The format must be valid, as a frame size of 0 would divide by zero here. Bytes after the last
// whole frame are not played: 1001 bytes of 16-bit mono make 500 frames. The voice registers last,
// once its fields are set.
SoundBuffer::SoundBuffer(std::shared_ptr<AudioMixer> mixer, const PcmFormat& format,
                         std::shared_ptr<std::vector<std::uint8_t>> data)
    : mixer_(std::move(mixer)), format_(format), data_(std::move(data)),
      size_(static_cast<std::uint32_t>(data_->size())), frames_(size_ / format.BlockAlign()),
      frequency_(format.samplesPerSecond)
{
    mixer_->AddVoice(this);
}

SoundBuffer::~SoundBuffer()
{
    mixer_->RemoveVoice(this);
}

std::uint8_t* SoundBuffer::Lock()
{
    std::lock_guard lock(mixer_->mutex_);
    locked_ = true;
    return data_->data();
}

// Returns true once after any number of Lock calls, since locked_ is a flag and not a count.
bool SoundBuffer::Unlock()
{
    std::lock_guard lock(mixer_->mutex_);
    bool was = locked_;
    locked_ = false;
    return was;
}

// Only the data and its format are passed on; volume, pan, frequency and loop start begin at their
// defaults.
std::shared_ptr<SoundBuffer> SoundBuffer::Duplicate() const
{
    return std::shared_ptr<SoundBuffer>(new SoundBuffer(mixer_, format_, data_));
}

// The position is left alone, so calling this on a playing voice just changes whether it loops.
bool SoundBuffer::Play(bool loop)
{
    std::lock_guard lock(mixer_->mutex_);
    playing_ = true;
    looping_ = loop;
    return true;
}

void SoundBuffer::Stop()
{
    std::lock_guard lock(mixer_->mutex_);
    playing_ = false;
}

std::uint32_t SoundBuffer::Status() const
{
    std::lock_guard lock(mixer_->mutex_);
    std::uint32_t status = 0;
    if (playing_) {
        // Looping is reported only while playing, so a looping voice gives 5 and a stopped one 0.
        status |= kVoicePlaying;
        if (looping_)
            status |= kVoiceLooping;
    }
    return status;
}

bool SoundBuffer::SetPosition(std::uint32_t byteOffset)
{
    std::uint32_t frame = byteOffset / format_.BlockAlign();
    if (frame >= frames_)
        return false;
    std::lock_guard lock(mixer_->mutex_);
    // The fraction is cleared too. In 16-bit stereo, offset 10 selects frame 2, and Position then
    // reports 8.
    position_ = std::uint64_t(frame) << 32;
    return true;
}

std::uint32_t SoundBuffer::Position() const
{
    std::lock_guard lock(mixer_->mutex_);
    return static_cast<std::uint32_t>(position_ >> 32) * format_.BlockAlign();
}

void SoundBuffer::SetVolume(int hundredthsDb)
{
    std::lock_guard lock(mixer_->mutex_);
    volume_ = std::clamp(hundredthsDb, kVolumeMin, kVolumeMax);
    UpdateGains();
}

int SoundBuffer::Volume() const
{
    std::lock_guard lock(mixer_->mutex_);
    return volume_;
}

void SoundBuffer::SetPan(int hundredthsDb)
{
    std::lock_guard lock(mixer_->mutex_);
    pan_ = std::clamp(hundredthsDb, kPanLeft, kPanRight);
    UpdateGains();
}

int SoundBuffer::Pan() const
{
    std::lock_guard lock(mixer_->mutex_);
    return pan_;
}

bool SoundBuffer::SetFrequency(std::uint32_t hz)
{
    // Zero is replaced by the data's own rate before the range check, so that rate is accepted
    // even outside the limits.
    if (hz == 0)
        hz = format_.samplesPerSecond;
    else if (hz < kFrequencyMin || hz > kFrequencyMax)
        return false;
    std::lock_guard lock(mixer_->mutex_);
    frequency_ = hz;
    return true;
}

std::uint32_t SoundBuffer::Frequency() const
{
    std::lock_guard lock(mixer_->mutex_);
    return frequency_;
}

bool SoundBuffer::SetLoopStart(std::uint32_t frame)
{
    // Keeping the loop start below frames_ gives the loop at least one frame; MixInto divides by
    // its length.
    if (frame >= frames_)
        return false;
    std::lock_guard lock(mixer_->mutex_);
    loopStart_ = frame;
    return true;
}

std::uint32_t SoundBuffer::LoopStart() const
{
    std::lock_guard lock(mixer_->mutex_);
    return loopStart_;
}

// Must run under the mixer's lock after each change of volume_ or pan_. Pan only attenuates the
// opposite side: 600 lowers the left by 6 dB and leaves the right at the volume's gain.
void SoundBuffer::UpdateGains()
{
    float gain = GainFromHundredthsDb(volume_);
    gainLeft_ = gain * (pan_ > 0 ? GainFromHundredthsDb(-pan_) : 1.0f);
    gainRight_ = gain * (pan_ < 0 ? GainFromHundredthsDb(pan_) : 1.0f);
}

// Mono data ignores channel and gives the same sample for both sides. 8-bit samples are scaled to
// the 16-bit range, so both sizes mix at the same level.
float SoundBuffer::SampleAt(std::uint32_t frame, int channel) const
{
    std::size_t index = std::size_t(frame) * format_.channels + (format_.channels == 2 ? channel : 0);
    const std::uint8_t* bytes = data_->data();
    if (format_.bitsPerSample == 8)
        return static_cast<float>((int(bytes[index]) - 128) * 256);
    std::uint16_t raw = std::uint16_t(bytes[index * 2] | (bytes[index * 2 + 1] << 8));
    return static_cast<float>(static_cast<std::int16_t>(raw));
}

void SoundBuffer::MixInto(float* accumulator, std::size_t frames)
{
    std::uint64_t step = (std::uint64_t(frequency_) << 32) / kMixRate;
    std::uint64_t end = std::uint64_t(frames_) << 32;
    std::uint64_t loopStart = std::uint64_t(loopStart_) << 32;
    for (std::size_t i = 0; i < frames; ++i) {
        std::uint32_t frame = static_cast<std::uint32_t>(position_ >> 32);
        float t = static_cast<float>(position_ & 0xFFFFFFFFu) * (1.0f / 4294967296.0f);
        // The last frame blends into the loop start when looping, which avoids a jump at the seam;
        // otherwise it blends with itself and is held.
        std::uint32_t next = frame + 1 < frames_ ? frame + 1 : (looping_ ? loopStart_ : frame);
        float left = SampleAt(frame, 0);
        float right = SampleAt(frame, 1);
        if (t != 0.0f) {
            left += (SampleAt(next, 0) - left) * t;
            right += (SampleAt(next, 1) - right) * t;
        }
        accumulator[2 * i] += left * gainLeft_;
        accumulator[2 * i + 1] += right * gainRight_;
        position_ += step;
        // The overshoot is kept when looping: with 100 frames and a loop from 40, position 100.5
        // becomes 40.5. The remainder also covers a step longer than the loop.
        if (position_ >= end) {
            if (looping_) {
                // Past the end by less than a loop's length each step.
                position_ = loopStart + (position_ - end) % (end - loopStart);
            } else {
                playing_ = false;
                position_ = 0;
                // The rest of the accumulator keeps what other voices have added.
                return;
            }
        }
    }
}

} // namespace platform
