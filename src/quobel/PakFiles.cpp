/*
 * Gives access to files through the pak functions, and to disk folders through the platform's
 * search. PakIFStream owns a buffer that owns the file handle: open connects the handle, resets
 * the stream state and reads the header, after which block reads and seeks go to the pak
 * functions.
 */
#include "quobel/PakFiles.h"

#include <cstdio>

namespace vanto::quobel {

bool file_exists(const std::string& path)
{
    Kivo::PakFileHandle* file = PakFOpen(path, "r");
    if (!file)
        return false;
    PakFClose(file);
    return true;
}

bool disk_file_matches(const std::string& path)
{
    // A dot counts only after the last separator, so "data.v1/pic" is searched as "data.v1/pic.*",
    // while "data/pic.png" is searched as it is.
    const std::size_t dot = path.rfind('.');
    const std::size_t separator = path.find_last_of("\\/");
    const bool has_extension = dot != std::string::npos && (separator == std::string::npos || dot > separator);
    return !FileFinder(has_extension ? path : path + ".*", FileFinder::files).empty();
}

FileFinder::FileFinder(const std::string& pattern, int mode)
{
    std::vector<platform::FindData> found;
    if (!platform::FindFiles(pattern, found))
        return;
    for (platform::FindData& entry : found) {
        // The modes are bits: 1 keeps folders, 2 files and 3 both.
        const bool folder = (entry.attributes & platform::kAttributeFolder) != 0;
        if ((folder && (mode & directories)) || (!folder && (mode & files)))
            entries_.push_back(std::move(entry));
    }
}

bool PakIFStreamBuf::open(const std::string& path)
{
    // Releases a handle from an earlier open, even if the new file then fails to open.
    close();
    file_ = PakFOpen(path, "rb");
    return file_ != nullptr;
}

void PakIFStreamBuf::close()
{
    if (file_)
        PakFClose(file_);
    file_ = nullptr;
}

std::streamsize PakIFStreamBuf::xsgetn(char* bytes, std::streamsize n)
{
    if (!file_ || n <= 0)
        return 0;
    // Asks for one item of n bytes, so the result is all or nothing: 8 bytes wanted with 5 left
    // gives 0.
    return PakFRead(bytes, static_cast<std::size_t>(n), 1, file_) == 1 ? n : 0;
}

PakIFStreamBuf::pos_type PakIFStreamBuf::seekoff(off_type offset, std::ios_base::seekdir direction,
                                                 std::ios_base::openmode)
{
    if (!file_)
        return pos_type(off_type(-1));
    const int origin = direction == std::ios_base::beg ? SEEK_SET : direction == std::ios_base::cur ? SEEK_CUR : SEEK_END;
    if (PakFSeek(file_, static_cast<std::int32_t>(offset), origin) != 0)
        return pos_type(off_type(-1));
    // A seek of 0 from the current place thus reports the position.
    return pos_type(static_cast<off_type>(PakFTell(file_)));
}

PakIFStreamBuf::pos_type PakIFStreamBuf::seekpos(pos_type position, std::ios_base::openmode which)
{
    return seekoff(off_type(position), std::ios_base::beg, which);
}

PakIFStream::PakIFStream() { attach(&buffer_); }

PakIFStream::PakIFStream(const std::string& path)
{
    // Done in the body, since the member buffer_ is constructed after the base.
    attach(&buffer_);
    open(path);
}

PakIFStream::~PakIFStream() { buffer_.close(); }

void PakIFStream::open(const std::string& path)
{
    if (buffer_.open(path)) {
        clear(0);
        read_header();
    }
}

void PakIFStream::close()
{
    buffer_.close();
    reset_tables();
}

} // namespace vanto::quobel
