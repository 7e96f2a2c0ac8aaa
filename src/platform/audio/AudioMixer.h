#pragma once
// The software mixer: every playing voice and music channel is summed into
// 44100 Hz stereo 16-bit output, clamped to the 16-bit range, then scaled by
// the master volume.  One lock guards every voice, every channel and the
// mixing itself, so the device's callback and the main thread never see a
// half-changed voice.
//
// Voices and channels are made by the mixer and hold it alive; the mixer
// forgets each one when it is destroyed.

#include "platform/audio/PcmFormat.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

class SoundBuffer;
class MusicChannel;

class AudioMixer : public std::enable_shared_from_this<AudioMixer> {
public:
    static std::shared_ptr<AudioMixer> Create();
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // A new voice with its own `bytes` of sample data (zeroed), or null when
    // the format is not one the mixer plays or the size is 0 or not a whole
    // number of frames.
    std::shared_ptr<SoundBuffer> CreateBuffer(const PcmFormat& format, std::uint32_t bytes);

    // A music channel decoding the file held in `data` as it plays: WAV, Ogg
    // Vorbis or MPEG audio, and, since a tune's name does not always tell
    // its kind, a tracker module that none of those accept.  Null when no
    // decoder accepts the data.  The channel keeps the block alive.
    std::shared_ptr<MusicChannel> CreateMusic(std::shared_ptr<const std::vector<std::uint8_t>> data);

    // A music channel playing the tracker module in `data`, which the
    // channel copies (the caller may free the bytes at once); null when the
    // module library does not read it.
    std::shared_ptr<MusicChannel> CreateModuleMusic(const std::uint8_t* data, std::size_t size);

    // Mixes `frames` stereo frames (2 x frames samples) into `out`.
    void Render(std::int16_t* out, std::size_t frames);

    // The final gain, 0 (silent) to 65535 (unchanged).  It lives in the
    // process only: the host's own mixer is never touched.
    void SetMasterVolume(std::uint16_t volume);
    std::uint16_t MasterVolume() const;

    // The volume of all music channels together, 0 to 100 (the default).
    void SetMusicVolume(int volume);
    int MusicVolume() const;

    // Counts of the voices and channels in existence and playing.
    std::size_t VoiceCount() const;
    std::size_t PlayingVoiceCount() const;

private:
    friend class SoundBuffer;
    friend class MusicChannel;
    AudioMixer() = default;

    void AddVoice(SoundBuffer* voice);
    void RemoveVoice(SoundBuffer* voice);
    void AddMusic(MusicChannel* channel);
    void RemoveMusic(MusicChannel* channel);

    mutable std::mutex mutex_;
    std::vector<SoundBuffer*> voices_;
    std::vector<MusicChannel*> music_;
    std::vector<float> accumulator_;
    std::uint16_t masterVolume_ = 65535;
    int musicVolume_ = 100;
};

// Gain of a volume in hundredths of a decibel (0 = unchanged, -10000 and
// below = silence).
float GainFromHundredthsDb(int hundredths);

} // namespace platform
