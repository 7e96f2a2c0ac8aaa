#pragma once

// Object streams over files.  Opening writes or reads the stream header;
// a failed open, and a failed final flush or close, set the stream's failure
// state (and throw under the exception mask), so a partial file is never
// taken for a good one.

#include "vanto/io/FileBuf.h"
#include "vanto/io/InputStream.h"
#include "vanto/io/OutputStream.h"

#include <string>

namespace vanto::io {

class FStreamMixin {
public:
    FileBuf& file_buffer() { return file_buf_; }
    bool is_open() const { return file_buf_.is_open(); }

protected:
    FileBuf file_buf_;
};

class IFStream : public FStreamMixin, public IStream {
public:
    IFStream();
    // Opens with the mode plus in and binary.
    explicit IFStream(const std::string& name, int mode = 0, std::uint32_t mask = default_exceptions);
    ~IFStream() override;

    void open(const std::string& name, int mode = 0, std::uint32_t mask = default_exceptions);
    void close();
};

class OFStream : public FStreamMixin, public OStream {
public:
    OFStream();
    // Opens with the mode plus out and binary; callers pass trunc to replace.
    explicit OFStream(const std::string& name, int mode = FileMode::trunc, std::uint32_t mask = default_exceptions);
    // Closes without throwing; call close() to learn whether the file is whole.
    ~OFStream() override;

    void open(const std::string& name, int mode = FileMode::trunc, std::uint32_t mask = default_exceptions);
    // Flushes and closes; a failure sets fail_bit and bad_bit (throwing under the mask).
    void close();
};

} // namespace vanto::io
