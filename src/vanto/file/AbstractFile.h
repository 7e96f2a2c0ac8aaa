#pragma once

// The core library's small file interface.  Failures never throw: they give
// false, -1 or 0, and the file's error record keeps the system error.

#include <cstdint>

namespace vanto {

class ErrorInfo;

// Open-mode bits.
struct FileMode {
    static constexpr int in = 0x01;
    static constexpr int out = 0x02;
    static constexpr int ate = 0x04;     // move to the end after opening
    static constexpr int app = 0x08;     // every write goes to the end
    static constexpr int trunc = 0x10;   // cut to length 0
    static constexpr int binary = 0x20;  // no text translation on reading
    static constexpr int noreplace = 0x40; // with out: a new file, failing on any entry of the name
};

// Size of the default file buffers.
constexpr std::uint32_t buffer_unit = 4096;

class AbstractFile {
public:
    AbstractFile() = default;
    AbstractFile(const AbstractFile&) = delete;
    AbstractFile& operator=(const AbstractFile&) = delete;
    virtual ~AbstractFile() = default;

    bool open(const char* name, int mode)
    {
        if (!do_open(name, mode))
            return false;
        mode_ = mode;
        return true;
    }
    bool close()
    {
        if (mode_ == 0 || !do_close())
            return false;
        mode_ = 0;
        return true;
    }
    bool is_open() const { return mode_ != 0; }
    int mode() const { return mode_; }

    virtual bool do_open(const char* name, int mode) = 0;
    virtual bool do_close() = 0;
    virtual std::int32_t size() = 0;
    virtual bool flush() = 0;
    virtual std::int32_t read(void* buffer, std::int32_t count) = 0;
    virtual std::int32_t write(const void* buffer, std::int32_t count) = 0;
    // origin 0 begin, 1 current, 2 end; the new position or -1.
    virtual std::int32_t seek(std::int32_t offset, int origin) = 0;
    virtual const ErrorInfo* error_info() const = 0;

protected:
    void set_mode(int mode) { mode_ = mode; }

private:
    int mode_ = 0;
};

} // namespace vanto
