#pragma once

// A file on disk read the way the C library's streams read it: modes "r",
// "rb", "rt", "w", "wb", "a", "a+" and the like; text mode drops a CR that
// comes right before an LF; characters can be pushed back (any number, at
// least the three the XML parser needs at the start of a file); wide
// characters are 16-bit little-endian units.  Paths are resolved by the
// platform layer ("\" or "/", any case).

#include "platform/files/File.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace Kivo {

class DiskStream {
public:
    // None when the file cannot be opened in that mode.
    static std::unique_ptr<DiskStream> Open(std::string_view path, std::string_view mode);

    // The C library's results: 0 or -1 for seeks, the position, element
    // counts, a byte 0-255 or -1, a 16-bit unit or 0xFFFF.
    int Seek(std::int64_t offset, int origin);
    std::int64_t Tell() const;
    std::size_t Read(void* buffer, std::size_t size, std::size_t count);
    std::size_t Write(const void* buffer, std::size_t size, std::size_t count);
    int GetC();
    int UnGetC(int c);
    int GetWC();
    char* GetS(char* buffer, int size);
    bool Eof() const { return eof_; }
    bool Error() const { return error_; }

private:
    DiskStream() = default;
    int RawByte();  // next byte of the file, -1 at the end
    int PeekRaw();  // the same without taking it

    platform::File file_;
    bool text_ = false;
    bool readable_ = false;
    bool writable_ = false;
    bool append_ = false;
    bool eof_ = false;
    bool error_ = false;
    std::vector<std::uint8_t> buffer_;
    std::size_t buffer_pos_ = 0;
    std::int64_t buffer_start_ = 0; // file position of buffer_[0]
    std::vector<std::uint8_t> pushed_; // read next, last pushed first
};

} // namespace Kivo
