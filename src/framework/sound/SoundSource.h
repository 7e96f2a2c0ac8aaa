#pragma once
// The bytes of one sound file, read from memory or from a data file.
//
// Data files are opened through the pak layer, so sounds inside the loaded
// archives are found before files on disk.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Kivo {

class SoundSource {
public:
    virtual ~SoundSource() = default;
    // Up to `bytes` bytes; fewer only at the end.
    virtual std::size_t Read(void* buffer, std::size_t bytes) = 0;
    // origin 0 = start, 1 = current, 2 = end.  Positions past the end are
    // allowed (reads there give nothing); before the start fail.
    virtual bool Seek(std::int64_t offset, int origin) = 0;
    virtual std::int64_t Tell() = 0;
    virtual std::int64_t Size() = 0;
    bool AtEnd() { return Tell() >= Size(); }
};

class MemorySoundSource final : public SoundSource {
public:
    MemorySoundSource(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::size_t Read(void* buffer, std::size_t bytes) override;
    bool Seek(std::int64_t offset, int origin) override;
    std::int64_t Tell() override { return position_; }
    std::int64_t Size() override { return static_cast<std::int64_t>(size_); }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::int64_t position_ = 0;
};

// Opens a data file for reading; null when it cannot be opened.
std::unique_ptr<SoundSource> OpenSoundFile(const std::string& path);
// Reads a whole data file; false when it cannot be read.
bool ReadSoundFile(const std::string& path, std::vector<std::uint8_t>& out);

} // namespace Kivo
