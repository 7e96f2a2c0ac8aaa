/*
 * Gives buffered, stdio-like reading and writing over a platform file. Open turns the mode string
 * into flags; reads then take bytes from three places in order: the pushed-back stack, the
 * read-ahead buffer, and the file through RawByte, which refills that buffer. The stream's
 * position is not the file's own, since the buffer runs ahead of it; Tell works it out from
 * buffer_start_, buffer_pos_ and the pushed bytes. Write and Seek therefore throw the read-ahead
 * away and set the file's position themselves.
 */
#include "framework/pak/DiskStream.h"

#include "platform/files/FileSystem.h"

#include <algorithm>
#include <cstring>

namespace Kivo {

namespace {

constexpr std::size_t kChunk = 4096;

} // namespace

std::unique_ptr<DiskStream> DiskStream::Open(std::string_view path, std::string_view mode)
{
    if (mode.empty())
        return nullptr;
    // Both flags are searched for in the whole mode, so "rb+" and "r+b" mean the same; without a
    // 'b' the stream is in text mode.
    const bool plus = mode.find('+') != std::string_view::npos;
    const bool binary = mode.find('b') != std::string_view::npos;
    platform::OpenMode open_mode;
    std::unique_ptr<DiskStream> s(new DiskStream());
    switch (mode[0]) {
    case 'r':
        open_mode = plus ? platform::OpenMode::ReadWriteOpenAlways : platform::OpenMode::ReadExisting;
        s->readable_ = true;
        s->writable_ = plus;
        if (plus && !platform::FileExists(path))
            return nullptr; // "r+" needs the file
        break;
    case 'w':
        open_mode = plus ? platform::OpenMode::ReadWriteTruncate : platform::OpenMode::WriteCreateAlways;
        s->writable_ = true;
        s->readable_ = plus;
        break;
    case 'a':
        open_mode = plus ? platform::OpenMode::ReadWriteOpenAlways : platform::OpenMode::Append;
        s->writable_ = true;
        s->readable_ = plus;
        s->append_ = true;
        break;
    default:
        return nullptr;
    }
    s->text_ = !binary;
    if (!s->file_.Open(path, open_mode))
        return nullptr;
    return s;
}

int DiskStream::RawByte()
{
    if (buffer_pos_ >= buffer_.size()) {
        if (!readable_)
            return -1;
        // The old buffer's size is added before the resize, so buffer_start_ moves past the bytes
        // used up: after a first full chunk it goes from 0 to 4096. If the read then gives nothing
        // the buffer is cleared, so a later call adds 0.
        buffer_start_ += static_cast<std::int64_t>(buffer_.size());
        buffer_.resize(kChunk);
        const std::int64_t n = file_.Read(buffer_.data(), kChunk);
        buffer_pos_ = 0;
        if (n <= 0) {
            if (n < 0)
                error_ = true;
            buffer_.clear();
            return -1;
        }
        buffer_.resize(static_cast<std::size_t>(n));
    }
    return buffer_[buffer_pos_++];
}

int DiskStream::PeekRaw()
{
    const int c = RawByte();
    // RawByte has just taken its byte from the buffer, also after a refill, so stepping back by
    // one is enough to give it again.
    if (c >= 0)
        --buffer_pos_;
    return c;
}

int DiskStream::GetC()
{
    if (!pushed_.empty()) {
        // Pushed bytes come back as they are, without the CR test below.
        const int c = pushed_.back();
        pushed_.pop_back();
        return c;
    }
    int c = RawByte();
    if (c < 0) {
        eof_ = true;
        return -1;
    }
    // c is a copy, so PeekRaw may refill the buffer when the CR was the last byte of a chunk. A CR
    // at the end of the file is returned itself.
    if (text_ && c == '\r' && PeekRaw() == '\n')
        c = RawByte();
    return c;
}

int DiskStream::UnGetC(int c)
{
    if (c < 0)
        return -1;
    pushed_.push_back(static_cast<std::uint8_t>(c));
    eof_ = false;
    return c & 0xFF;
}

int DiskStream::GetWC()
{
    const int lo = GetC();
    if (lo < 0)
        return 0xFFFF;
    const int hi = GetC();
    if (hi < 0)
        return 0xFFFF;
    return lo | (hi << 8);
}

std::size_t DiskStream::Read(void* buffer, std::size_t size, std::size_t count)
{
    if (size == 0 || count == 0)
        return 0;
    // Keeps size * count from wrapping round.
    if (count > SIZE_MAX / size)
        count = SIZE_MAX / size;
    const std::size_t wanted = size * count;
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::size_t done = 0;
    if (!text_) {
        while (done < wanted && !pushed_.empty()) {
            out[done++] = pushed_.back();
            pushed_.pop_back();
        }
        while (done < wanted) {
            if (buffer_pos_ < buffer_.size()) {
                const std::size_t n = std::min(wanted - done, buffer_.size() - buffer_pos_);
                std::memcpy(out + done, buffer_.data() + buffer_pos_, n);
                buffer_pos_ += n;
                done += n;
                continue;
            }
            if (RawByte() < 0) {
                eof_ = true;
                break;
            }
            // RawByte was called for its refill; giving its byte back lets the memcpy above take
            // the whole chunk.
            --buffer_pos_;
        }
    } else {
        while (done < wanted) {
            // Runs without a carriage return are copied whole; the rest goes
            // through GetC, which knows what a CR before an LF means.
            if (pushed_.empty() && buffer_pos_ < buffer_.size()) {
                const std::uint8_t* from = buffer_.data() + buffer_pos_;
                const std::size_t n = std::min(wanted - done, buffer_.size() - buffer_pos_);
                const void* cr = std::memchr(from, '\r', n);
                const std::size_t run = cr ? static_cast<std::size_t>(static_cast<const std::uint8_t*>(cr) - from) : n;
                std::memcpy(out + done, from, run);
                buffer_pos_ += run;
                done += run;
                if (done == wanted)
                    break;
            }
            const int c = GetC();
            if (c < 0)
                break;
            out[done++] = static_cast<std::uint8_t>(c);
        }
    }
    // A last partial element has been copied and consumed but is not counted: 10 bytes read with
    // size 4 give 2.
    return done / size;
}

std::size_t DiskStream::Write(const void* buffer, std::size_t size, std::size_t count)
{
    if (!writable_ || size == 0 || count == 0 || count > SIZE_MAX / size)
        return 0;
    // Drop what was read ahead so the file position is the stream's.
    const std::int64_t position = Tell();
    // Tell needed the old buffer and pushed bytes, so they are cleared only after it.
    pushed_.clear();
    buffer_.clear();
    buffer_pos_ = 0;
    if (append_)
        file_.Seek(0, platform::SeekOrigin::End);
    else
        file_.Seek(position, platform::SeekOrigin::Begin);
    // Asked from the file, because in append mode the write lands at the end and not at the old
    // position.
    buffer_start_ = file_.Tell();
    const std::int64_t n = file_.Write(buffer, size * count);
    if (n < 0) {
        error_ = true;
        return 0;
    }
    buffer_start_ += n;
    return static_cast<std::size_t>(n) / size;
}

char* DiskStream::GetS(char* buffer, int size)
{
    if (!buffer || size <= 0)
        return nullptr;
    int stored = 0;
    while (stored < size - 1) {
        const int c = GetC();
        if (c < 0)
            break;
        buffer[stored++] = static_cast<char>(c);
        if (c == '\n')
            break;
    }
    // With size 1 there is room for the terminator alone, so the result is an empty string, also
    // at the end of the file.
    if (stored == 0 && size > 1)
        return nullptr;
    buffer[stored] = '\0';
    return buffer;
}

std::int64_t DiskStream::Tell() const
{
    // A pushed byte counts as unread: a buffer starting at 4096, read up to 10, with one byte
    // pushed gives 4105. Pushing back more than was read could go below 0, hence the clamp.
    const std::int64_t position =
        buffer_start_ + static_cast<std::int64_t>(buffer_pos_) - static_cast<std::int64_t>(pushed_.size());
    return position < 0 ? 0 : position;
}

int DiskStream::Seek(std::int64_t offset, int origin)
{
    std::int64_t target = 0;
    switch (origin) {
    case 0: target = offset; break;
    case 1: target = Tell() + offset; break;
    case 2: {
        const std::int64_t size = file_.Size();
        if (size < 0)
            return -1;
        target = size + offset;
        break;
    }
    default: return -1;
    }
    if (target < 0)
        return -1;
    // The file moves first, so a failed seek leaves the buffer and the pushed bytes untouched.
    if (file_.Seek(target, platform::SeekOrigin::Begin) < 0)
        return -1;
    pushed_.clear();
    buffer_.clear();
    buffer_pos_ = 0;
    buffer_start_ = target;
    eof_ = false;
    return 0;
}

} // namespace Kivo
