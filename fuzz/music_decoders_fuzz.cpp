// Arbitrary bytes as music: the stream decoders (WAV, Ogg Vorbis, MP3) and
// the tracker-module decoder, each opened, read a little, positioned and
// read again.

#include "platform/audio/MusicDecoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

void Play(platform::MusicDecoder& decoder)
{
    if (decoder.Channels() < 1 || decoder.Channels() > 2 || decoder.Rate() == 0)
        std::abort();
    std::vector<std::int16_t> out(2 * 4096);
    std::size_t total = 0;
    for (int i = 0; i < 8; ++i) {
        std::size_t n = decoder.Read(out.data(), 4096);
        if (n > 4096)
            std::abort();
        total += n;
        if (n == 0)
            break;
    }
    decoder.Seek(decoder.LengthFrames() / 2);
    decoder.Read(out.data(), 1024);
    std::uint64_t frame = 0;
    if (decoder.SeekOrder(1, 0, frame))
        decoder.Read(out.data(), 1024);
    (void)total;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (auto stream = platform::OpenMusicDecoder(data, size))
        Play(*stream);
    if (auto module = platform::OpenModuleDecoder(data, size))
        Play(*module);
    return 0;
}
