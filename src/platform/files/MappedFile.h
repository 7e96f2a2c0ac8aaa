#pragma once

// A whole file mapped read-only into memory.  The bytes stay valid until the
// mapping is closed or destroyed; the file may be read by other processes
// meanwhile.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform {

class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // Maps an existing plain file (a windows-1251 path, see Path.h).  An
    // empty file maps to no bytes.  False when it cannot be opened or mapped.
    bool Open(std::string_view path);
    void Close();

    bool IsOpen() const { return open_; }
    const std::uint8_t* Data() const { return data_; }
    std::size_t Size() const { return size_; }

private:
    const std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    bool open_ = false;
};

} // namespace platform
