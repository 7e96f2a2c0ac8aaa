#pragma once
// One music stream: a WAV, Ogg Vorbis or MPEG audio file or a tracker module
// held in memory, decoded a piece at a time while the mixer plays it,
// resampled to the mixer's rate.
//
// Positions are bytes of the decoded 16-bit data at the file's own rate and
// channels (frames x channels x 2).  A tracker module is also positioned at
// a row of an entry of its order list, by the position OrderPosition makes.
// Every operation may be called from any thread.

#include <cstdint>
#include <memory>
#include <vector>

namespace platform {

class AudioMixer;
class MusicDecoder;

enum class MusicState { Stopped = 0, Playing = 1, Stalled = 2, Paused = 3 };

class MusicChannel {
public:
    ~MusicChannel();
    MusicChannel(const MusicChannel&) = delete;
    MusicChannel& operator=(const MusicChannel&) = delete;

    // Plays from the current position, or from the start with `restart`.
    void Play(bool restart);
    // Pauses a playing channel; Play continues it.
    void Pause();
    // Stops, keeping the position.
    void Stop();
    MusicState State() const;

    // At the end a looping channel starts over; another stops there.
    void SetLoop(bool loop);
    bool Loop() const;

    // 0..100 (clamped), linear; 100 is the default.
    void SetVolume(int volume);
    int Volume() const;

    // Amplification, 0..100 (clamped), default 50 (the module's own level;
    // 100 doubles it).  It scales tracker modules only; streams keep their
    // level.
    void SetAmplification(int amplification);
    int Amplification() const;

    // Moves to a decoded byte position (rounded down to a frame), or, for a
    // tracker module, to the order position that OrderPosition encodes;
    // false beyond the end, for an order or row the module lacks, or when
    // the decoder cannot seek.
    bool SetPosition(std::uint64_t bytes);
    // The position of row `row` of entry `order` of a module's order list:
    // the low 32 bits hold the order in bits 0-15, the row in bits 16-30 and
    // the top bit set; the high 32 bits are all ones.
    static std::uint64_t OrderPosition(int order, int row);
    // A module's tracker music (as opposed to a stream).
    bool IsModule() const;
    std::uint64_t Position() const;
    // The decoded length in bytes.
    std::uint64_t Length() const;
    int Channels() const;
    std::uint32_t Rate() const;

private:
    friend class AudioMixer;
    MusicChannel(std::shared_ptr<AudioMixer> mixer, std::unique_ptr<MusicDecoder> decoder,
                 std::shared_ptr<const std::vector<std::uint8_t>> data);
    bool SeekLocked(std::uint64_t frame);
    // Drops the decoded window and plays on from the decoder's frame.
    void RestartAtLocked(std::uint64_t frame);
    // Makes frames [frame, frame + 2) available in the window when the
    // stream has them; false at the end.
    bool Fill(std::uint64_t frame);
    // The amplification's factor for a module, 1 for a stream (under the
    // mixer lock).
    float LevelLocked() const;
    // Adds `frames` output frames scaled by `gain` (under the mixer lock).
    void MixInto(float* accumulator, std::size_t frames, float gain);

    std::shared_ptr<AudioMixer> mixer_;
    std::unique_ptr<MusicDecoder> decoder_;
    std::shared_ptr<const std::vector<std::uint8_t>> data_;
    int channels_ = 2;
    std::uint32_t rate_ = 44100;
    std::uint64_t lengthFrames_ = 0;
    std::uint64_t step_ = 0; // source frames per output frame, 32.32

    // Guarded by the mixer's lock.
    MusicState state_ = MusicState::Stopped;
    bool loop_ = false;
    int volume_ = 100;
    int amplification_ = 50;
    std::uint64_t frame_ = 0;   // current source frame
    std::uint32_t fraction_ = 0; // between frame_ and frame_ + 1
    std::vector<std::int16_t> window_; // decoded frames from windowStart_
    std::uint64_t windowStart_ = 0;
    std::uint64_t decodedTo_ = 0; // the decoder's next frame
    bool ended_ = false;          // the decoder had nothing more
};

} // namespace platform
