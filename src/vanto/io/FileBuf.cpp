/*
 * Moves bytes between a stream's get or put area and one file, with a single buffer serving both
 * directions, so reading_ and writing_ are never both set. The first read or write picks the
 * direction, through enter_read() or enter_write(), and the other is refused until a seek or
 * close() empties the areas. A failed write sets failed_, which blocks both until a seek or
 * close(). The cached position and size spare calls to the file and are forgotten before it is
 * moved or written.
 */
#include "vanto/io/FileBuf.h"

#include <cstring>

namespace vanto::io {

// Only stores the pointer: FileBuf passes the address of its own File member, which is not
// constructed yet at this point.
BasicFileBuf::BasicFileBuf(AbstractFile* file, std::string name) : StreamBufEx(std::move(name)), file_(file) {}

// Does not touch file_: in a FileBuf that member is already destroyed by now, which is why FileBuf
// closes in its own destructor.
BasicFileBuf::~BasicFileBuf()
{
    if (owns_buffer_)
        delete[] buffer_;
}

bool BasicFileBuf::ensure_buffer()
{
    if (buffer_ != nullptr)
        return true;
    buffer_ = new (std::nothrow) char[buffer_unit];
    if (buffer_ == nullptr)
        return false;
    size_ = buffer_unit;
    owns_buffer_ = true;
    return true;
}

// Takes effect only before a buffer exists, and returns `this` either way. A caller's array is not
// freed here and must outlive its use; (nullptr, 0) selects the one-byte buffer, so the file is
// read or written a byte at a time.
std::streambuf* BasicFileBuf::setbuf(char* buffer, std::streamsize size)
{
    if (reading_ || writing_ || failed_ || buffer_ != nullptr)
        return this;
    if (buffer != nullptr && size > 0) {
        buffer_ = buffer;
        size_ = static_cast<std::size_t>(size);
        owns_buffer_ = false;
    } else if (buffer == nullptr && size == 0) {
        buffer_ = &unbuffered_;
        size_ = 1;
        owns_buffer_ = false;
    }
    return this;
}

bool BasicFileBuf::enter_read()
{
    if (reading_)
        return true;
    if (!is_open() || (file_->mode() & FileMode::in) == 0 || writing_ || failed_ || !ensure_buffer())
        return false;
    reading_ = true;
    return true;
}

bool BasicFileBuf::enter_write()
{
    if (writing_)
        return true;
    if (!is_open() || (file_->mode() & FileMode::out) == 0 || reading_ || failed_ || !ensure_buffer())
        return false;
    // The last byte is held back so that overflow() can store its character there and write a full
    // buffer in one call. With the one-byte buffer the put area is empty from the start.
    setp(buffer_, buffer_ + size_ - 1);
    writing_ = true;
    return true;
}

void BasicFileBuf::empty_areas()
{
    keep_area_end(-1);
    setg(nullptr, nullptr, nullptr);
    setp(nullptr, nullptr);
    in_putback_ = false;
}

std::int32_t BasicFileBuf::file_position()
{
    if (known_at_ < 0)
        known_at_ = file_->seek(0, 1);
    return known_at_;
}

std::int32_t BasicFileBuf::file_size()
{
    if (known_size_ < 0)
        known_size_ = file_->size();
    return known_size_;
}

void BasicFileBuf::reset_all()
{
    forget_file_state();
    empty_areas();
    reading_ = writing_ = failed_ = false;
    saved_first_ = saved_next_ = saved_end_ = nullptr;
}

bool BasicFileBuf::flush_put()
{
    if (!writing_)
        return true;
    const std::int32_t n = static_cast<std::int32_t>(pptr() - pbase());
    const char* data = pbase();
    // The area is emptied before the write, so a failure drops these bytes rather than offering
    // them again; `data` still points at them.
    setp(buffer_, buffer_ + size_ - 1);
    if (n > 0)
        forget_file_state();
    if (n > 0 && file_->write(data, n) != n) {
        keep_area_end(-1);
        failed_ = true;
        reading_ = writing_ = false;
        setp(nullptr, nullptr);
        return false;
    }
    return true;
}

BasicFileBuf::int_type BasicFileBuf::overflow(int_type c)
{
    if (!enter_write())
        return traits_type::eof();
    const bool no_char = traits_type::eq_int_type(c, traits_type::eof());
    if (!no_char && pptr() < epptr()) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
        return c;
    }
    if (!no_char) {
        *pptr() = traits_type::to_char_type(c);  // the reserved last byte
        pbump(1);
    }
    if (!flush_put())
        return traits_type::eof();
    return traits_type::eq_int_type(c, traits_type::eof()) ? 0 : c;
}

int BasicFileBuf::sync()
{
    return flush_put() ? 0 : -1;
}

BasicFileBuf::int_type BasicFileBuf::underflow()
{
    // Once the put-back characters are used up, the area they interrupted comes back, and it may
    // still hold unread characters.
    if (in_putback_) {
        in_putback_ = false;
        setg(saved_first_, saved_next_, saved_end_);
    }
    if (gptr() != nullptr && gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    if (!enter_read())
        return traits_type::eof();
    // A binary read moves a known position by what it read (a text read
    // may have taken more bytes than it gave).  A full read that goes no
    // further than the known end keeps the size (bytes added past it are
    // seen by the fill after); a short one has found the end.
    const std::int32_t at = (file_->mode() & FileMode::binary) != 0 ? known_at_ : -1;
    const std::int32_t size = known_size_;
    forget_file_state();
    const std::int32_t n = file_->read(buffer_, static_cast<std::int32_t>(size_));
    if (n >= 0 && at >= 0) {
        // Say the buffer holds 512 bytes and the file stands at 1000: a read of 200 gives position
        // and size 1200, while a full read with size 5000 known gives position 1512 and keeps
        // 5000.
        known_at_ = at + n;
        if (static_cast<std::size_t>(n) < size_)
            known_size_ = at + n;
        else if (size >= 0 && at + n <= size)
            known_size_ = size;
    }
    if (n <= 0) {
        setg(buffer_, buffer_, buffer_);
        return traits_type::eof();
    }
    setg(buffer_, buffer_, buffer_ + n);
    // A binary fill from a known position knows where its bytes end, as
    // telling does, until the area or the position changes.
    if (at >= 0)
        keep_area_end(known_at_);
    return traits_type::to_int_type(*gptr());
}

BasicFileBuf::int_type BasicFileBuf::pbackfail(int_type c)
{
    if (!reading_)
        return traits_type::eof();
    const bool no_char = traits_type::eq_int_type(c, traits_type::eof());
    // Stepping back inside the area may overwrite the buffered byte, never the file. Only a
    // character with no room before it goes to putback_, and the real area is saved for
    // underflow(), leave_mode() and bytes_left().
    if (gptr() != nullptr && eback() < gptr()) {
        gbump(-1);
        if (!no_char)
            *gptr() = traits_type::to_char_type(c);
        return traits_type::not_eof(c);
    }
    if (no_char)
        return traits_type::eof();
    keep_area_end(-1);
    if (!in_putback_) {
        saved_first_ = eback();
        saved_next_ = gptr();
        saved_end_ = egptr();
        in_putback_ = true;
        putback_[sizeof putback_ - 1] = traits_type::to_char_type(c);
        setg(putback_ + sizeof putback_ - 1, putback_ + sizeof putback_ - 1, putback_ + sizeof putback_);
        return c;
    }
    // Before the characters already put back: the storage grows towards
    // its start, and refuses a character once it is full rather than lose
    // one of those still to be read.
    if (eback() == putback_)
        return traits_type::eof();
    char* first = eback() - 1;
    *first = traits_type::to_char_type(c);
    setg(first, first, egptr());
    return c;
}

std::streamsize BasicFileBuf::showmanyc()
{
    if (!is_open() || writing_ || failed_)
        return -1;
    if (in_putback_)
        return egptr() - gptr();
    const std::int32_t at = file_position();
    const std::int32_t size = file_size();
    return (at >= 0 && at < size) ? size - at : 0;
}

std::int64_t BasicFileBuf::bytes_left()
{
    if (!is_open() || writing_ || failed_)
        return -1;
    // Three parts add up: the current area, the area set aside during put-back, and what the file
    // has past its position. With 2 characters put back, 10 saved and the file at 100 of 130, that
    // is 42.
    std::int64_t left = 0;
    if (gptr() != nullptr)
        left += egptr() - gptr();
    if (in_putback_ && saved_next_ != nullptr)
        left += saved_end_ - saved_next_;
    const std::int32_t at = file_position();
    const std::int32_t size = file_size();
    if (at >= 0 && at < size)
        left += size - at;
    return left;
}

// Prepares a seek: writes out pending bytes, drops put-back characters and lifts an earlier
// failure, so a seek can revive the buffer after a failed write. The mode flags are left for the
// caller to clear once the file has moved.
bool BasicFileBuf::leave_mode()
{
    failed_ = false;
    if (writing_ && !flush_put())
        return false;
    if (in_putback_) {
        in_putback_ = false;
        setg(saved_first_, saved_next_, saved_end_);
    }
    return true;
}

BasicFileBuf::pos_type BasicFileBuf::seekoff(off_type offset, std::ios_base::seekdir origin, std::ios_base::openmode)
{
    const pos_type fail = pos_type(off_type(-1));
    if (!is_open())
        return fail;
    // Telling the reading position of a binary file whose position is known
    // (the usual question between two reads) needs nothing else.
    if (offset == 0 && origin == std::ios_base::cur && reading_ && !in_putback_ && known_at_ >= 0 &&
        (file_->mode() & FileMode::binary) != 0)
        return pos_type(off_type(known_at_ - static_cast<std::int64_t>(buffered())));
    if (origin != std::ios_base::beg && origin != std::ios_base::cur && origin != std::ios_base::end)
        return fail;
    const bool binary = (file_->mode() & FileMode::binary) != 0;
    if (offset != 0 && !binary)
        return fail;
    if (offset < INT32_MIN || offset > INT32_MAX)
        return fail;
    // Comes after the argument checks, so a refused request neither flushes nor discards put-back
    // characters.
    if (!leave_mode())
        return fail;
    if (origin != std::ios_base::cur || !reading_) {
        const int from = origin == std::ios_base::beg ? 0 : origin == std::ios_base::cur ? 1 : 2;
        // Where the file stands is known while nothing was written since,
        // and then so is its size, if it was: telling moves nothing.
        const std::int32_t known = origin == std::ios_base::cur && offset == 0 ? known_at_ : -1;
        const std::int32_t known_size = known >= 0 ? known_size_ : -1;
        forget_file_state();
        const std::int32_t at = known >= 0 ? known : file_->seek(static_cast<std::int32_t>(offset), from);
        if (at < 0)
            return fail;
        empty_areas();
        reading_ = writing_ = false;
        known_at_ = at;
        known_size_ = known_size;
        return pos_type(off_type(at));
    }
    // Relative to the reading position: count the unread characters back.
    std::int64_t unread = 0;
    if (gptr() != nullptr) {
        unread = egptr() - gptr();
        // In text mode each '\n' counts twice, for a line end stored as two bytes: "a\nb" unread
        // counts as 4.
        if (!binary)
            for (const char* p = gptr(); p < egptr(); ++p)
                unread += *p == '\n';
    }
    const std::int32_t file_at = file_position();
    if (file_at < 0)
        return fail;
    if (offset == 0)
        return pos_type(off_type(file_at - unread));
    // A target inside the area only moves gptr(): with 10 characters read and 20 unread, offsets
    // -10 to 20 need no file seek, and known_at_ stays right because it marks the area's end.
    if (gptr() != nullptr && offset >= eback() - gptr() && offset <= egptr() - gptr()) {
        gbump(static_cast<int>(offset));
        return pos_type(off_type(file_at - (egptr() - gptr())));
    }
    forget_file_state();
    // The file stands at the area's end, so the unread part is taken off: offset 50 with 20 unread
    // moves the file by 30.
    const std::int32_t at = file_->seek(static_cast<std::int32_t>(offset - unread), 1);
    if (at < 0)
        return fail;
    empty_areas();
    reading_ = false;
    known_at_ = at;
    return pos_type(off_type(at));
}

// Goes to the file even when the target lies in the get area, so the next read refills the buffer;
// a relative seekoff() in a binary file can avoid that.
BasicFileBuf::pos_type BasicFileBuf::seekpos(pos_type position, std::ios_base::openmode)
{
    const pos_type fail = pos_type(off_type(-1));
    const off_type target = off_type(position);
    if (!is_open() || target < 0 || target > INT32_MAX || !leave_mode())
        return fail;
    forget_file_state();
    const std::int32_t at = file_->seek(static_cast<std::int32_t>(target), 0);
    if (at < 0)
        return fail;
    empty_areas();
    reading_ = writing_ = false;
    known_at_ = at;
    return pos_type(off_type(at));
}

// The file is closed even when the flush fails, and reset_all() leaves the buffer in place for a
// later open.
BasicFileBuf* BasicFileBuf::close()
{
    const bool was_open = is_open();
    bool flushed = true;
    if (writing_)
        flushed = flush_put();
    reading_ = false;
    const bool closed = file_ != nullptr && file_->close();
    reset_all();
    return (was_open && flushed && closed) ? this : nullptr;
}

} // namespace vanto::io
