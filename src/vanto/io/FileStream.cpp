/*
 * Opens and closes object streams over the FileBuf each one carries. Opening closes any file still
 * open, clears the state, opens the new file and only then reads or writes the header; to skip the
 * header, no_header must be in the flags before that. Closing also resets the stream's tables.
 */
#include "vanto/io/FileStream.h"

#include "vanto/ErrorInfo.h"

namespace vanto::io {

namespace {

template <class S>
bool open_buffer(S& stream, FileBuf& buffer, const std::string& name, int mode, std::uint32_t mask)
{
    if (buffer.is_open()) {
        buffer.close();
        stream.reset_tables();
    }
    // Cleared before the mask is set, so that the new mask does not meet an old failure.
    stream.clear(0);
    stream.exceptions(mask);
    if (buffer.open(name.c_str(), mode) == nullptr) {
        ErrorInfo record(name, buffer.error_info());
        stream.setstate(Stream::fail_bit, &record);
        return false;
    }
    return true;
}

} // namespace

IFStream::IFStream()
{
    attach(&file_buf_);
}

IFStream::IFStream(const std::string& name, int mode, std::uint32_t mask)
{
    attach(&file_buf_);
    open(name, mode, mask);
}

IFStream::~IFStream()
{
    file_buf_.close();
}

void IFStream::open(const std::string& name, int mode, std::uint32_t mask)
{
    if (open_buffer(*this, file_buf_, name, mode | FileMode::in | FileMode::binary, mask) &&
        (flags() & no_header) == 0)
        read_header();
}

void IFStream::close()
{
    file_buf_.close();
    reset_tables();
}

OFStream::OFStream()
{
    attach(&file_buf_);
}

OFStream::OFStream(const std::string& name, int mode, std::uint32_t mask)
{
    attach(&file_buf_);
    open(name, mode, mask);
}

OFStream::~OFStream()
{
    // Closes the buffer directly, since close() may throw through setstate().
    file_buf_.close();
}

void OFStream::open(const std::string& name, int mode, std::uint32_t mask)
{
    if (open_buffer(*this, file_buf_, name, mode | FileMode::out | FileMode::binary, mask) &&
        (flags() & no_header) == 0)
        write_header();
}

void OFStream::close()
{
    // Asked first because the buffer's close() also returns null when no file was open, which is
    // no failure here.
    const bool was_open = file_buf_.is_open();
    const bool ok = file_buf_.close() != nullptr;
    // Done before setstate(), which may throw and would leave the tables as they were.
    reset_tables();
    if (was_open && !ok) {
        TextualErrorInfo detail("i/o error: ", "", file_buf_.error_info());
        setstate(bad_bit | fail_bit, &detail);
    }
}

} // namespace vanto::io
