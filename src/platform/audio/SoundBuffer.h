#pragma once
// One voice: PCM sample data with its own play position, looping flag,
// volume, pan and frequency.  Duplicates share the sample data (counted
// references, so the data lives while any duplicate does) and play on their
// own.
//
// Volume and pan are in hundredths of a decibel: volume 0 is full, -10000
// silence; pan above 0 attenuates the left side by that much, below 0 the
// right side, clamped to +-10000.  Positions are byte offsets into the data,
// rounded down to whole frames.  Every operation may be called from any
// thread.

#include "platform/audio/PcmFormat.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class AudioMixer;

constexpr int kVolumeMin = -10000;
constexpr int kVolumeMax = 0;
constexpr int kPanLeft = -10000;
constexpr int kPanRight = 10000;
constexpr std::uint32_t kFrequencyMin = 100;
constexpr std::uint32_t kFrequencyMax = 100000;

// Status bits.
constexpr std::uint32_t kVoicePlaying = 1;
constexpr std::uint32_t kVoiceLooping = 4;

class SoundBuffer {
public:
    ~SoundBuffer();
    SoundBuffer(const SoundBuffer&) = delete;
    SoundBuffer& operator=(const SoundBuffer&) = delete;

    const PcmFormat& Format() const { return format_; }
    // Bytes of sample data.
    std::uint32_t Size() const { return size_; }

    // The whole sample data for writing; Unlock reports whether a Lock was
    // outstanding.  The data is shared with every duplicate.
    std::uint8_t* Lock();
    bool Unlock();

    // A new voice over the same data: stopped at position 0, full volume,
    // centred, at the data's own rate.  Null when the mixer is gone.
    std::shared_ptr<SoundBuffer> Duplicate() const;

    // Starts from the current position; at the end a looping voice starts
    // over, another stops with its position back at 0.
    bool Play(bool loop);
    // Stops, keeping the position.
    void Stop();
    std::uint32_t Status() const;
    bool IsPlaying() const { return (Status() & kVoicePlaying) != 0; }

    // Moves the play position; positions inside a frame go to its start.
    // False (and nothing changes) for positions past the end.
    bool SetPosition(std::uint32_t byteOffset);
    std::uint32_t Position() const;

    void SetVolume(int hundredthsDb); // clamped to -10000..0
    int Volume() const;
    void SetPan(int hundredthsDb); // clamped to +-10000
    int Pan() const;
    // 100..100000 Hz; 0 restores the data's own rate.  False for others.
    bool SetFrequency(std::uint32_t hz);
    std::uint32_t Frequency() const;

    // The frame a looping voice starts over from at the end (0 by default);
    // false (and nothing changes) for frames past the end.
    bool SetLoopStart(std::uint32_t frame);
    std::uint32_t LoopStart() const;

private:
    friend class AudioMixer;
    SoundBuffer(std::shared_ptr<AudioMixer> mixer, const PcmFormat& format,
                std::shared_ptr<std::vector<std::uint8_t>> data);
    void UpdateGains();
    // Mixes into the accumulator (stereo floats); called under the mixer lock.
    void MixInto(float* accumulator, std::size_t frames);
    float SampleAt(std::uint32_t frame, int channel) const;

    std::shared_ptr<AudioMixer> mixer_;
    PcmFormat format_;
    std::shared_ptr<std::vector<std::uint8_t>> data_;
    std::uint32_t size_ = 0;
    std::uint32_t frames_ = 0;
    bool locked_ = false;

    // Guarded by the mixer's lock.
    bool playing_ = false;
    bool looping_ = false;
    std::uint64_t position_ = 0; // frames, 32.32 fixed point
    int volume_ = 0;
    int pan_ = 0;
    std::uint32_t frequency_ = 0;
    std::uint32_t loopStart_ = 0;
    float gainLeft_ = 1.0f;
    float gainRight_ = 1.0f;
};

} // namespace platform
