// The software mixer against real time: 32 voices at different rates, pans
// and volumes plus one music stream (WAV, or the Ogg Vorbis test tone, both
// looping), rendered in 1024-frame blocks as the device callback asks.  The
// "realtime" counter is seconds of sound mixed per second of time: it must
// stay far above 1.

#include "platform/files/FileSystem.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/MusicChannel.h"
#include "platform/audio/SoundBuffer.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

// Builds a 44-byte header and 16-bit stereo samples in memory, so the WAV case needs no file. A
// frame is 4 bytes: 44,100 frames give 176,400 bytes of data and a RIFF size of 176,436, which
// leaves out the first 8 bytes.
std::vector<std::uint8_t> WavFile(std::uint32_t frames)
{
    std::vector<std::uint8_t> b;
    // Appends the low n bytes of v, lowest first, as WAV expects.
    auto put = [&](std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i)
            b.push_back(std::uint8_t(v >> (8 * i)));
    };
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    put(36 + frames * 4, 4);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put(16, 4);
    put(1, 2);
    put(2, 2);
    put(44100, 4);
    put(176400, 4);
    put(4, 2);
    put(16, 2);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    put(frames * 4, 4);
    // Two samples per frame, left then right. Going through int16_t first keeps negative values
    // defined: -1 is written as FF FF.
    for (std::uint32_t i = 0; i < frames * 2; ++i)
        put(std::uint16_t(std::int16_t(8000 * std::sin(i * 0.01))), 2);
    return b;
}

void MixVoicesAndMusic(benchmark::State& state, bool ogg)
{
    auto mixer = platform::AudioMixer::Create();
    std::vector<std::shared_ptr<platform::SoundBuffer>> voices;
    for (int v = 0; v < 32; ++v) {
        // The remainders mix the formats: voice 0 is mono, 8-bit at 44,100 and voice 1 stereo,
        // 16-bit at 22,050. Lengths run from 20,000 to 51,000 frames, so the voices do not all
        // reach their ends together.
        platform::PcmFormat format{std::uint16_t(v % 2 + 1), std::uint16_t(v % 3 == 0 ? 8 : 16), v % 4 == 0 ? 44100u : 22050u};
        std::uint32_t frames = 20000 + 1000 * std::uint32_t(v);
        auto voice = mixer->CreateBuffer(format, frames * format.BlockAlign());
        std::uint8_t* data = voice->Lock();
        for (std::uint32_t i = 0; i < voice->Size(); ++i)
            data[i] = std::uint8_t(i * 37 + v);
        voice->Unlock();
        voice->SetVolume(-100 * v);
        voice->SetPan(600 * (v - 16));
        // Every voice but the first plays off its format's own rate, voice 1 at 22,187 for
        // example.
        voice->SetFrequency(format.samplesPerSecond + 137 * std::uint32_t(v));
        voice->Play(true);
        voices.push_back(voice);
    }
    auto file = std::make_shared<std::vector<std::uint8_t>>();
    if (ogg)
        platform::ReadWholeFile(std::string(VORLANE_FIXTURES_DIR) + "/sound/tone_mono_44100_1s.ogg", *file);
    else
        *file = WavFile(44100);
    auto song = mixer->CreateMusic(file);
    // Stopping here keeps a run without music from reporting a figure for voices alone.
    if (!song) {
        state.SkipWithError("the music stream did not open");
        return;
    }
    song->SetLoop(true);
    song->Play(true);
    std::vector<std::int16_t> out(1024 * 2);
    for (auto _ : state) {
        mixer->Render(out.data(), 1024);
        benchmark::DoNotOptimize(out.data());
    }
    // kIsRate divides by the measured time. 1,000 blocks are about 23.2 seconds of sound, so
    // mixing them in 0.1 seconds reads about 232.
    state.counters["realtime"] =
        benchmark::Counter(double(state.iterations()) * 1024 / 44100.0, benchmark::Counter::kIsRate);
}

void BM_Mix32VoicesAndWavStream(benchmark::State& state)
{
    MixVoicesAndMusic(state, false);
}

void BM_Mix32VoicesAndOggStream(benchmark::State& state)
{
    MixVoicesAndMusic(state, true);
}

// The physical floor of the same output: copying one block.
void BM_CopyOneBlock(benchmark::State& state)
{
    // 2,048 samples are 1,024 stereo frames, the block Render fills above, so the two counters
    // compare directly.
    std::vector<std::int16_t> from(2048, 1), to(2048);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), to.size() * 2);
        benchmark::DoNotOptimize(to.data());
    }
    state.counters["realtime"] =
        benchmark::Counter(double(state.iterations()) * 1024 / 44100.0, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_Mix32VoicesAndWavStream);
BENCHMARK(BM_Mix32VoicesAndOggStream);
BENCHMARK(BM_CopyOneBlock);

} // namespace
