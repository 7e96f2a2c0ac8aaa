/*
 * Makes voices and music channels and mixes the playing ones into 16-bit stereo. Render adds them
 * up as floats in a shared accumulator, applies the master gain to the sum, then clamps and
 * rounds. Render, the volume settings and the lists of voices and channels share one mutex, so a
 * change falls between two blocks of output.
 */
#include "platform/audio/AudioMixer.h"

#include "platform/audio/MusicChannel.h"
#include "platform/audio/MusicDecoder.h"
#include "platform/audio/SoundBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

// Dividing by 2000 turns hundredths into decibels (100) and decibels into an amplitude exponent
// (20): -2000 gives 10^-1, a gain of 0.1. Positive values are held at 1, so nothing is amplified.
float GainFromHundredthsDb(int hundredths)
{
    if (hundredths <= kVolumeMin)
        return 0.0f;
    if (hundredths >= 0)
        return 1.0f;
    return static_cast<float>(std::pow(10.0, hundredths / 2000.0));
}

std::shared_ptr<AudioMixer> AudioMixer::Create()
{
    // The constructor is private, out of make_shared's reach; shared_from_this later needs a
    // shared_ptr to own the mixer.
    return std::shared_ptr<AudioMixer>(new AudioMixer());
}

AudioMixer::~AudioMixer() = default;

std::shared_ptr<SoundBuffer> AudioMixer::CreateBuffer(const PcmFormat& format, std::uint32_t bytes)
{
    if (!format.IsValid() || bytes == 0 || bytes % format.BlockAlign() != 0)
        return nullptr;
    // 8-bit PCM is unsigned with its middle at 0x80, so zero bytes would be a full negative level,
    // not silence.
    auto data = std::make_shared<std::vector<std::uint8_t>>(bytes, std::uint8_t(format.bitsPerSample == 8 ? 0x80 : 0));
    return std::shared_ptr<SoundBuffer>(new SoundBuffer(shared_from_this(), format, std::move(data)));
}

std::shared_ptr<MusicChannel> AudioMixer::CreateMusic(std::shared_ptr<const std::vector<std::uint8_t>> data)
{
    if (!data || data->empty())
        return nullptr;
    std::unique_ptr<MusicDecoder> decoder = OpenMusicDecoder(data->data(), data->size());
    if (!decoder)
        decoder = OpenModuleDecoder(data->data(), data->size());
    if (!decoder)
        return nullptr;
    return std::shared_ptr<MusicChannel>(new MusicChannel(shared_from_this(), std::move(decoder), std::move(data)));
}

std::shared_ptr<MusicChannel> AudioMixer::CreateModuleMusic(const std::uint8_t* data, std::size_t size)
{
    std::unique_ptr<MusicDecoder> decoder = OpenModuleDecoder(data, size);
    if (!decoder)
        return nullptr;
    // No data block is passed on: the module library keeps what it needs from loading, so nothing
    // has to outlive this call.
    return std::shared_ptr<MusicChannel>(new MusicChannel(shared_from_this(), std::move(decoder), nullptr));
}

// The list does not own its voices, which hold the mixer alive; owning pointers would form a
// cycle. A voice must therefore be removed before it is destroyed, or Render would follow a
// dangling pointer.
void AudioMixer::AddVoice(SoundBuffer* voice)
{
    std::lock_guard lock(mutex_);
    voices_.push_back(voice);
}

void AudioMixer::RemoveVoice(SoundBuffer* voice)
{
    std::lock_guard lock(mutex_);
    std::erase(voices_, voice);
}

void AudioMixer::AddMusic(MusicChannel* channel)
{
    std::lock_guard lock(mutex_);
    music_.push_back(channel);
}

void AudioMixer::RemoveMusic(MusicChannel* channel)
{
    std::lock_guard lock(mutex_);
    std::erase(music_, channel);
}

void AudioMixer::Render(std::int16_t* out, std::size_t frames)
{
    // No frames: nothing to mix, and a mixer that never mixed has no sums
    // to clear.
    if (frames == 0)
        return;
    // Held through the whole mix, so nothing called from here may lock mutex_ again.
    std::lock_guard lock(mutex_);
    // Zero floats are zero bytes.
    accumulator_.resize(frames * 2);
    // resize zeroes only the elements it adds; without this the previous block would be heard
    // again.
    std::memset(accumulator_.data(), 0, frames * 2 * sizeof(float));
    for (SoundBuffer* voice : voices_)
        if (voice->playing_)
            voice->MixInto(accumulator_.data(), frames);
    float musicGain = musicVolume_ / 100.0f;
    for (MusicChannel* channel : music_)
        if (channel->state_ == MusicState::Playing)
            channel->MixInto(accumulator_.data(), frames, musicGain * channel->volume_ / 100.0f * channel->LevelLocked());
    // The master gain comes after the sum, so a silent master gives silence
    // however loud the voices are.
    float master = masterVolume_ / 65535.0f;
    const float* mix = accumulator_.data();
    std::size_t i = 0;
#if defined(__SSE2__)
    // Four samples at a time, held to 16 bits before they are rounded rather
    // than after: the bounds are whole, so that gives the same. The
    // conversion rounds as nearbyint does, to the nearest and halves to even.
    const __m128 gain = _mm_set1_ps(master), low = _mm_set1_ps(-32768.0f), high = _mm_set1_ps(32767.0f);
    // With 441 frames there are 882 samples: this loop does 880 and the plain loop below the last
    // 2. Without SSE2 the plain loop does them all.
    for (; i + 4 <= frames * 2; i += 4) {
        const __m128 v = _mm_min_ps(_mm_max_ps(_mm_mul_ps(_mm_loadu_ps(mix + i), gain), low), high);
        const __m128i whole = _mm_cvtps_epi32(v);
        // The pack leaves four 16-bit samples in the low half, and just those 8 bytes are stored.
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + i), _mm_packs_epi32(whole, whole));
    }
#endif
    for (; i < frames * 2; ++i) {
        float v = std::nearbyint(mix[i] * master);
        out[i] = static_cast<std::int16_t>(std::clamp(v, -32768.0f, 32767.0f));
    }
}

void AudioMixer::SetMasterVolume(std::uint16_t volume)
{
    std::lock_guard lock(mutex_);
    masterVolume_ = volume;
}

std::uint16_t AudioMixer::MasterVolume() const
{
    std::lock_guard lock(mutex_);
    return masterVolume_;
}

void AudioMixer::SetMusicVolume(int volume)
{
    std::lock_guard lock(mutex_);
    musicVolume_ = std::clamp(volume, 0, 100);
}

int AudioMixer::MusicVolume() const
{
    std::lock_guard lock(mutex_);
    return musicVolume_;
}

std::size_t AudioMixer::VoiceCount() const
{
    std::lock_guard lock(mutex_);
    return voices_.size();
}

std::size_t AudioMixer::PlayingVoiceCount() const
{
    std::lock_guard lock(mutex_);
    return static_cast<std::size_t>(std::count_if(voices_.begin(), voices_.end(), [](SoundBuffer* v) { return v->playing_; }));
}

} // namespace platform
