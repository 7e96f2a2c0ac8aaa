#pragma once

// A byte stream buffer that can describe its last failure, has a name for
// failure texts, and may know how many bytes are left to read.

#include <cstdint>
#include <cstring>
#include <streambuf>
#include <string>

namespace vanto {
class ErrorInfo;
}

namespace vanto::io {

class StreamBufEx : public std::streambuf {
public:
    explicit StreamBufEx(std::string name = {}) : name_(std::move(name)) {}

    virtual const ErrorInfo* error_info() const { return nullptr; }
    virtual std::string name() const { return name_; }
    // Bytes that reading can still deliver; -1 when the medium does not know.
    virtual std::int64_t bytes_left() { return -1; }
    // Told by a writing stream: the put position may still be moved back to
    // `position` and the bytes from there rewritten, so they must stay at
    // hand; -1: no position before the put position will be sought again.
    virtual void keep_from(std::int64_t position) { static_cast<void>(position); }

    // Bytes the get area holds.  Without a get area both its ends are null:
    // it holds none, and every view of it below is null.
    std::size_t buffered() const { return static_cast<std::size_t>(egptr() - gptr()); }

    // Copies n bytes straight out of the get area when it holds them all, as
    // sgetn would, without its virtual call; false (nothing taken) otherwise.
    bool take_buffered(void* bytes, std::size_t n)
    {
        // The get area's size alone answers: an area that holds n bytes
        // has a start (and no bytes are copied for none).
        if (buffered() < n)
            return false;
        if (n != 0)
            std::memcpy(bytes, gptr(), n);
        gbump(static_cast<int>(n));
        return true;
    }
    // The next n bytes in the get area, taken, when it holds them all; null
    // (nothing taken) otherwise.  They stay valid until the buffer is next
    // used.
    const char* take_view(std::size_t n)
    {
        if (buffered() < n)
            return nullptr;
        const char* from = gptr();
        gbump(static_cast<int>(n));
        return from;
    }

    // The next n bytes in the get area when it holds them all, left there;
    // null otherwise.
    const char* peek_view(std::size_t n) const
    {
        return buffered() < n ? nullptr : gptr();
    }
    // Takes n bytes that a view just seen showed (the area holds them):
    // nothing is asked again.
    void take_seen(std::size_t n) { gbump(static_cast<int>(n)); }

    // The reading position, as pubseekoff(0, cur, in) tells it, while the
    // buffer keeps the position of its get area's end; -1 otherwise (ask
    // pubseekoff).
    std::int64_t known_read_position() const
    {
        return area_end_ < 0 ? -1 : area_end_ - static_cast<std::int64_t>(buffered());
    }

protected:
    // The stream position of egptr(), kept by a buffer that knows it for
    // the get area it set; -1 whenever the area or the position may change
    // otherwise.
    void keep_area_end(std::int64_t position) { area_end_ = position; }

private:
    std::string name_;
    std::int64_t area_end_ = -1;
};

} // namespace vanto::io
