/*
 * Maps a regular file into memory with mmap and hands out a pointer to its bytes. Open sets the
 * pointer, size and open flag together once every step has succeeded. Close and both moves reset
 * all three, so one object at a time owns a mapping.
 */
#include "platform/files/MappedFile.h"

#include "platform/files/Path.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>

namespace platform {

MappedFile::~MappedFile()
{
    Close();
}

MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
      open_(std::exchange(other.open_, false))
{
}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept
{
    if (this != &other) {
        // Unmaps what this object held before taking over the other mapping; the test above keeps
        // a self-move from unmapping its own bytes.
        Close();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        open_ = std::exchange(other.open_, false);
    }
    return *this;
}

bool MappedFile::Open(std::string_view path)
{
    if (open_)
        return false;
    const std::string host = ToHostPath(path);
    const int fd = ::open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    const std::size_t size = static_cast<std::size_t>(st.st_size);
    const void* data = nullptr;
    // mmap refuses a length of 0, so an empty file skips it and ends up open with a null pointer
    // and size 0.
    if (size > 0) {
        data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (data == MAP_FAILED) {
            ::close(fd);
            return false;
        }
    }
    ::close(fd);
    data_ = static_cast<const std::uint8_t*>(data);
    size_ = size;
    open_ = true;
    return true;
}

void MappedFile::Close()
{
    if (open_ && data_)
        ::munmap(const_cast<std::uint8_t*>(data_), size_);
    data_ = nullptr;
    size_ = 0;
    open_ = false;
}

} // namespace platform
