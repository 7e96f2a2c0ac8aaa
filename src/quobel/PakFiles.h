#pragma once

// The layer's access to files that may lie inside the pak archives: an
// existence test, a disk matcher, a folder search and an object input
// stream over such a file.  The Pak* functions are the framework's.

#include "framework/pak/PakInterface.h"
#include "platform/files/FileSystem.h"
#include "vanto/io/InputStream.h"

#include <streambuf>
#include <string>
#include <vector>

namespace vanto::quobel {

using Kivo::PakFClose;
using Kivo::PakFOpen;
using Kivo::PakFRead;
using Kivo::PakFSeek;
using Kivo::PakFTell;

// True when the file opens, from an archive or from the disk.
bool file_exists(const std::string& path);
// True when a file (not a folder) on disk matches the path, or, when the
// path's file name has no extension, the path followed by ".*".
bool disk_file_matches(const std::string& path);

// The entries of a disk search ('*' and '?' wildcards, letter case ignored).
class FileFinder {
public:
    enum Mode { directories = 1, files = 2 };

    FileFinder(const std::string& pattern, int mode);

    using const_iterator = std::vector<platform::FindData>::const_iterator;
    const_iterator begin() const { return entries_.begin(); }
    const_iterator end() const { return entries_.end(); }
    bool empty() const { return entries_.empty(); }

private:
    std::vector<platform::FindData> entries_;
};

// A stream buffer reading a pak file in blocks: a block read gets the whole
// block or nothing.
class PakIFStreamBuf : public std::streambuf {
public:
    PakIFStreamBuf() = default;
    ~PakIFStreamBuf() override { close(); }
    PakIFStreamBuf(const PakIFStreamBuf&) = delete;
    PakIFStreamBuf& operator=(const PakIFStreamBuf&) = delete;

    bool open(const std::string& path);
    bool is_open() const { return file_ != nullptr; }
    void close();

protected:
    std::streamsize xsgetn(char* bytes, std::streamsize n) override;
    pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode which) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override;

private:
    Kivo::PakFileHandle* file_ = nullptr;
};

// The core library's object input stream over a pak file; opening reads
// the stream header.  A missing file leaves the stream closed.
class PakIFStream : public io::IStream {
public:
    PakIFStream();
    explicit PakIFStream(const std::string& path);
    ~PakIFStream() override;

    void open(const std::string& path);
    bool is_open() const { return buffer_.is_open(); }
    void close();

private:
    PakIFStreamBuf buffer_;
};

} // namespace vanto::quobel
