#pragma once

// One open file of the host, read and written at 64-bit positions.
//
// Paths are windows-1251 and written for Windows (see Path.h).  Failures never
// throw: they return false, -1 or a short count, and the file keeps the
// host's error code of its last failure (also recorded for the thread, see
// SystemError.h).  A File is used by one thread at a time.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

enum class OpenMode {
    ReadExisting,      // read; the file must exist; others may read and write it
    WriteOpenAlways,   // write; created when missing, contents kept
    WriteCreateAlways, // write; created when missing, cut to length 0
    ReadWriteOpenAlways, // read and write; created when missing, contents kept
    ReadWriteTruncate, // read and write; created when missing, cut to length 0
    Append,            // write; created when missing, every write goes to the end
    WriteCreateNew,    // write; always a new file: any entry under the name,
                       // a symbolic link too (never followed), fails (EEXIST)
};

enum class SeekOrigin { Begin = 0, Current = 1, End = 2 };

class File {
public:
    File() = default;
    ~File(); // closes an owned descriptor
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Opens a regular file; folders never open (EISDIR).  The open never
    // waits: a named pipe or device opens for no mode that reads (EINVAL),
    // and a pipe without a reader fails the writing ones (ENXIO).  Fails at
    // once, recording no error, when this file is already open.
    bool Open(std::string_view path, OpenMode mode);

    // Takes an open host descriptor without owning it: Close leaves it open.
    // Fails when this file is open or the descriptor is negative.
    bool Attach(int descriptor, OpenMode mode);

    // False when not open.  An owned descriptor is closed and the result of
    // that reported; an attached one stays open and the result is true.  The
    // file is closed afterwards in either case.
    bool Close();

    bool IsOpen() const { return fd_ >= 0; }
    OpenMode Mode() const { return mode_; }

    // The host descriptor, -1 when closed; for Attach by another File.
    int Descriptor() const { return fd_; }

    // Reads up to `count` bytes at the current position; fewer only at the
    // end of the file.  -1 on failure.
    std::int64_t Read(void* buffer, std::size_t count);

    // Writes all `count` bytes at the current position (at the end in Append
    // mode).  Returns the number written, less than `count` only on failure.
    std::int64_t Write(const void* buffer, std::size_t count);

    // The same at a position, leaving the current position alone.  WriteAt
    // is not available in Append mode.
    std::int64_t ReadAt(std::int64_t position, void* buffer, std::size_t count);
    std::int64_t WriteAt(std::int64_t position, const void* buffer, std::size_t count);

    // Moves the position; returns the new one, or -1 (a position before the
    // start fails).  Tell is Seek(0, Current).
    std::int64_t Seek(std::int64_t offset, SeekOrigin origin);
    std::int64_t Tell();

    // The file's size in bytes, -1 on failure.
    std::int64_t Size();
    // The size Open found when it looked at what it opened; -1 for an
    // attached descriptor or a closed file.
    std::int64_t OpenedSize() const { return openedSize_; }

    // Pushes the written data to the disk (fsync).  False when closed or on
    // failure; true for descriptors that have nothing to sync (pipes).
    bool Flush();

    // The host's code of this file's last failure (0 = none) and its text.
    int LastError() const { return error_; }
    std::string LastErrorText() const;

private:
    bool Fail(int code);

    // A failure the fault switch (FileFaults.h) asks for at this step.
    bool Faulted(int step);

    int fd_ = -1;
    std::int64_t openedSize_ = -1;
    bool owned_ = false;
    OpenMode mode_ = OpenMode::ReadExisting;
    int error_ = 0;
    std::string faultPath_; // the path opened while the fault switch was armed
};

} // namespace platform
