// Feeds outside bytes to the WAV, Ogg Vorbis and Sun audio readers.

#include "framework/sound/SoundReaders.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// Stands in for a playback buffer: it checks what a reader asks for, then hands out memory it
// owns. A further Allocate replaces the contents, so the earlier pointer must not be used after
// it.
class BoundedTarget final : public Kivo::PcmTarget {
public:
    std::uint8_t* Allocate(const platform::PcmFormat& format, std::uint32_t bytes) override
    {
        if (!format.IsValid() || bytes == 0 || bytes % format.BlockAlign() != 0)
            __builtin_trap(); // the readers promise a playable format
        // Refusing more than 16 MiB keeps a huge length in a header from exhausting memory, and
        // takes the readers through their failed allocation path.
        if (bytes > (16u << 20))
            return nullptr;
        data.assign(bytes, 0);
        return data.data();
    }
    bool Commit() override { return true; }
    std::vector<std::uint8_t> data;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    {
        Kivo::MemorySoundSource source(data, size);
        BoundedTarget target;
        Kivo::ReadWavSound(source, target, [](const std::string&) { return std::uint64_t(0); });
    }
    {
        Kivo::MemorySoundSource source(data, size);
        BoundedTarget target;
        Kivo::ReadAuSound(source, target);
    }
    {
        Kivo::MemorySoundSource source(data, size);
        BoundedTarget target;
        Kivo::ReadOggSound(source, target);
    }
    return 0;
}
