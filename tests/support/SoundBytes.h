#pragma once

// Sound files made in the tests: RIFF WAVE and Sun audio bytes, and PCM
// sample helpers.

#include <cstdint>
#include <string>
#include <vector>

namespace sound_test {

using Bytes = std::vector<std::uint8_t>;

inline void Put16(Bytes& b, std::uint32_t v)
{
    b.push_back(std::uint8_t(v));
    b.push_back(std::uint8_t(v >> 8));
}

inline void Put32(Bytes& b, std::uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

inline void PutBe32(Bytes& b, std::uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        b.push_back(std::uint8_t(v >> shift));
}

inline void PutText(Bytes& b, const std::string& s)
{
    for (char c : s)
        b.push_back(std::uint8_t(c));
}

// 16-bit samples as little-endian bytes.
inline Bytes Pcm16(const std::vector<std::int16_t>& samples)
{
    Bytes b;
    for (std::int16_t s : samples)
        Put16(b, static_cast<std::uint16_t>(s));
    return b;
}

struct WavLayout {
    std::uint16_t formatTag = 1;
    std::uint16_t channels = 1;
    std::uint32_t rate = 44100;
    std::uint16_t bits = 16;
    bool withFormat = true;
    // Written in the "data" header; -1 means the real size.
    std::int64_t statedDataSize = -1;
};

// A RIFF WAVE file with a "fmt " chunk (unless left out) and a "data" chunk.
inline Bytes MakeWav(const WavLayout& layout, const Bytes& data)
{
    Bytes b;
    PutText(b, "RIFF");
    Put32(b, 0);
    PutText(b, "WAVE");
    if (layout.withFormat) {
        PutText(b, "fmt ");
        Put32(b, 16);
        Put16(b, layout.formatTag);
        Put16(b, layout.channels);
        Put32(b, layout.rate);
        std::uint32_t align = std::uint32_t(layout.channels) * layout.bits / 8;
        Put32(b, align * layout.rate);
        Put16(b, align);
        Put16(b, layout.bits);
    }
    PutText(b, "data");
    Put32(b, layout.statedDataSize < 0 ? std::uint32_t(data.size()) : std::uint32_t(layout.statedDataSize));
    b.insert(b.end(), data.begin(), data.end());
    std::uint32_t riff = std::uint32_t(b.size() - 8);
    b[4] = std::uint8_t(riff);
    b[5] = std::uint8_t(riff >> 8);
    b[6] = std::uint8_t(riff >> 16);
    b[7] = std::uint8_t(riff >> 24);
    return b;
}

// A Sun audio file: ".snd", offset 24, size, encoding, rate, channels.
inline Bytes MakeAu(std::uint32_t encoding, std::uint32_t rate, std::uint32_t channels, const Bytes& data,
                    std::uint32_t statedSize)
{
    Bytes b;
    PutText(b, ".snd");
    PutBe32(b, 24);
    PutBe32(b, statedSize);
    PutBe32(b, encoding);
    PutBe32(b, rate);
    PutBe32(b, channels);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

inline std::string AsString(const Bytes& b)
{
    return std::string(b.begin(), b.end());
}

} // namespace sound_test
