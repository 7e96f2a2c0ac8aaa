/*
 * Streams one piece of music into the mixer's float buffer, decoding it piece by piece and
 * resampling with linear interpolation. The decoder appends 16-bit samples to a sliding window;
 * MixInto walks over that window with a 32.32 fixed-point position and calls Fill when the frame
 * after the current one is not decoded yet. A seek moves the decoder first and then resets window
 * and position together, so that both name the same source frame. Control calls and mixing share
 * the mixer's mutex: Fill, MixInto and the functions ending in Locked expect it to be held
 * already.
 */
#include "platform/audio/MusicChannel.h"

#include "platform/audio/AudioMixer.h"
#include "platform/audio/MusicDecoder.h"
#include "platform/audio/PcmFormat.h"

#include <algorithm>

namespace platform {

namespace {
constexpr std::size_t kDecodeFrames = 4096;
}

// The initialisers depend on the declaration order in the class: decoder_ is set before the fields
// read from it, and rate_ before step_. A 22050 Hz file gives step_ 0x80000000, half a source
// frame per output frame.
MusicChannel::MusicChannel(std::shared_ptr<AudioMixer> mixer, std::unique_ptr<MusicDecoder> decoder,
                           std::shared_ptr<const std::vector<std::uint8_t>> data)
    : mixer_(std::move(mixer)), decoder_(std::move(decoder)), data_(std::move(data)),
      channels_(decoder_->Channels()), rate_(decoder_->Rate()), lengthFrames_(decoder_->LengthFrames()),
      step_((std::uint64_t(rate_) << 32) / kMixRate)
{
    mixer_->AddMusic(this);
}

MusicChannel::~MusicChannel()
{
    mixer_->RemoveMusic(this);
}

void MusicChannel::Play(bool restart)
{
    std::lock_guard lock(mixer_->mutex_);
    if (restart)
        SeekLocked(0);
    state_ = MusicState::Playing;
}

void MusicChannel::Pause()
{
    std::lock_guard lock(mixer_->mutex_);
    if (state_ == MusicState::Playing)
        state_ = MusicState::Paused;
}

void MusicChannel::Stop()
{
    std::lock_guard lock(mixer_->mutex_);
    state_ = MusicState::Stopped;
}

MusicState MusicChannel::State() const
{
    std::lock_guard lock(mixer_->mutex_);
    return state_;
}

void MusicChannel::SetLoop(bool loop)
{
    std::lock_guard lock(mixer_->mutex_);
    loop_ = loop;
}

bool MusicChannel::Loop() const
{
    std::lock_guard lock(mixer_->mutex_);
    return loop_;
}

void MusicChannel::SetVolume(int volume)
{
    std::lock_guard lock(mixer_->mutex_);
    volume_ = std::clamp(volume, 0, 100);
}

int MusicChannel::Volume() const
{
    std::lock_guard lock(mixer_->mutex_);
    return volume_;
}

void MusicChannel::SetAmplification(int amplification)
{
    std::lock_guard lock(mixer_->mutex_);
    amplification_ = std::clamp(amplification, 0, 100);
}

int MusicChannel::Amplification() const
{
    std::lock_guard lock(mixer_->mutex_);
    return amplification_;
}

// Order 3, row 16 gives the low half 0x80100003 and so 0xFFFFFFFF80100003. The masks cut larger
// values instead of refusing them.
std::uint64_t MusicChannel::OrderPosition(int order, int row)
{
    std::uint32_t low = 0x80000000u | (std::uint32_t(row) & 0x7FFFu) << 16 | (std::uint32_t(order) & 0xFFFFu);
    return std::uint64_t(0xFFFFFFFFu) << 32 | low;
}

bool MusicChannel::IsModule() const
{
    return decoder_->IsModule();
}

float MusicChannel::LevelLocked() const
{
    return decoder_->IsModule() ? static_cast<float>(amplification_) / 50.0f : 1.0f;
}

bool MusicChannel::SetPosition(std::uint64_t bytes)
{
    std::lock_guard lock(mixer_->mutex_);
    if (bytes >> 32 == 0xFFFFFFFFu && (bytes & 0x80000000u) != 0 && decoder_->IsModule()) {
        std::uint64_t frame = 0;
        if (!decoder_->SeekOrder(int(bytes & 0xFFFFu), int(bytes >> 16 & 0x7FFFu), frame))
            return false;
        // SeekOrder has already moved the decoder and reported the frame, so only the window and
        // the position are left to reset.
        RestartAtLocked(frame);
        return true;
    }
    // Byte 10 of stereo data is frame 2, since 10 / 4 rounds down. The frame just past the last
    // one is still accepted; it is the end position.
    std::uint64_t frame = bytes / (std::uint64_t(channels_) * 2);
    if (frame > lengthFrames_)
        return false;
    return SeekLocked(frame);
}

std::uint64_t MusicChannel::Position() const
{
    std::lock_guard lock(mixer_->mutex_);
    return frame_ * std::uint64_t(channels_) * 2;
}

std::uint64_t MusicChannel::Length() const
{
    return lengthFrames_ * std::uint64_t(channels_) * 2;
}

int MusicChannel::Channels() const
{
    return channels_;
}

std::uint32_t MusicChannel::Rate() const
{
    return rate_;
}

// When the decoder refuses, the window and position stay as they were and playback can go on from
// there.
bool MusicChannel::SeekLocked(std::uint64_t frame)
{
    if (!decoder_->Seek(frame))
        return false;
    RestartAtLocked(frame);
    return true;
}

void MusicChannel::RestartAtLocked(std::uint64_t frame)
{
    window_.clear();
    windowStart_ = frame;
    decodedTo_ = frame;
    ended_ = false;
    frame_ = frame;
    fraction_ = 0;
}

// Expects frame to be at or after windowStart_, or the subtraction for drop would wrap. With
// frames 0 to 4095 in the window, Fill(4095) keeps just frame 4095, reads 4096 more and leaves the
// window ending at 8192.
bool MusicChannel::Fill(std::uint64_t frame)
{
    std::size_t channels = static_cast<std::size_t>(channels_);
    std::uint64_t windowEnd = windowStart_ + window_.size() / channels;
    if (frame + 1 < windowEnd)
        return true;
    // Keep only the frames from `frame` on, then decode more behind them.
    std::uint64_t drop = std::min(frame, windowEnd) - windowStart_;
    window_.erase(window_.begin(), window_.begin() + static_cast<std::ptrdiff_t>(drop * channels));
    windowStart_ += drop;
    while (!ended_ && frame + 1 >= windowStart_ + window_.size() / channels) {
        std::size_t old = window_.size();
        window_.resize(old + kDecodeFrames * channels);
        std::size_t got = decoder_->Read(window_.data() + old, kDecodeFrames);
        window_.resize(old + got * channels);
        decodedTo_ += got;
        // An empty read is remembered, so the decoder is not asked again until RestartAtLocked
        // clears the flag.
        if (got == 0)
            ended_ = true;
    }
    return frame < windowStart_ + window_.size() / channels;
}

void MusicChannel::MixInto(float* accumulator, std::size_t frames, float gain)
{
    std::size_t channels = static_cast<std::size_t>(channels_);
    // Fill has nothing to do while the frame after this one is decoded, and
    // only Fill changes the window.
    const std::int16_t* window = window_.data();
    std::size_t size = window_.size();
    std::uint64_t windowEnd = windowStart_ + size / channels;
    for (std::size_t i = 0; i < frames; ++i) {
        if (frame_ + 1 >= windowEnd) {
            if (!Fill(frame_)) {
                // The seek empties the window, so Fill(0) has to decode the start again; it also
                // fails for a stream without frames, which ends the loop instead of repeating it
                // forever.
                if (!loop_ || !SeekLocked(0) || !Fill(0)) {
                    state_ = MusicState::Stopped;
                    return;
                }
            }
            // Fill and the seek both change the vector and may move its storage, so the cached
            // pointer, size and end are taken again.
            window = window_.data();
            size = window_.size();
            windowEnd = windowStart_ + size / channels;
        }
        std::size_t at = static_cast<std::size_t>(frame_ - windowStart_) * channels;
        // The last frame of the stream has no successor and is held without interpolation.
        bool hasNext = at + channels < size;
        float t = static_cast<float>(fraction_) * (1.0f / 4294967296.0f);
        for (std::size_t c = 0; c < 2; ++c) {
            std::size_t k = channels == 2 ? c : 0;
            float v = window[at + k];
            if (t != 0.0f && hasNext)
                v += (window[at + channels + k] - v) * t;
            accumulator[2 * i + c] += v * gain;
        }
        // The carry out of the fraction moves frame_ on: 10.5 plus a step of 1.5 becomes frame 12,
        // fraction 0.
        std::uint64_t position = (frame_ << 32 | fraction_) + step_;
        frame_ = position >> 32;
        fraction_ = static_cast<std::uint32_t>(position);
    }
}

} // namespace platform
