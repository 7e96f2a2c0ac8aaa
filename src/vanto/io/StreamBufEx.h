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

    // Copies n bytes straight out of the get area when it holds them all, as
    // sgetn would, without its virtual call; false (nothing taken) otherwise.
    bool take_buffered(void* bytes, std::size_t n)
    {
        if (gptr() == nullptr || static_cast<std::size_t>(egptr() - gptr()) < n)
            return false;
        std::memcpy(bytes, gptr(), n);
        gbump(static_cast<int>(n));
        return true;
    }

private:
    std::string name_;
};

} // namespace vanto::io
