#pragma once

// A plain file opened without ever following a symbolic link in its last
// component, for files made in shared folders (the temporary folder above
// all) under predictable names.  Paths are narrow system paths (windows-1251,
// "\" or "/" separators); they are converted at this boundary.

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// What a path names, without following a final symbolic link.
enum class EntryKind { none, file, folder, link, other };
EntryKind EntryKindOf(std::string_view path);

class NoFollowFile {
public:
    // Open-mode bits, the same values the core library uses.
    enum : int { in = 0x01, out = 0x02, ate = 0x04, app = 0x08, trunc = 0x10, binary = 0x20 };
    // Also: holds the file with an exclusive lock while it is open, so that
    // another process's open with this bit fails (cutting nothing) until it
    // is closed.
    static constexpr int locked = 0x80;

    NoFollowFile() = default;
    ~NoFollowFile();
    NoFollowFile(const NoFollowFile&) = delete;
    NoFollowFile& operator=(const NoFollowFile&) = delete;

    // in: must exist; out: created when missing, kept otherwise; out+trunc:
    // cut to 0; app: every write goes to the end.  Fails when the path is a
    // symbolic link or anything but a plain file.
    bool open(std::string_view path, int mode);
    bool is_open() const { return fd_ >= 0; }
    // The host descriptor, -1 when closed (for the fatal-signal report).
    int descriptor() const { return fd_; }
    bool close();

    // Bytes moved, or -1 on failure.
    std::int64_t read(void* buffer, std::int64_t count);
    std::int64_t write(const void* buffer, std::int64_t count);
    std::int64_t size() const;

    // The host's text for the last failure.
    const std::string& error_text() const { return error_; }

private:
    int fd_ = -1;
    std::string error_;
};

// Whether another open holds the file with the `locked` bit.
bool IsLockedFile(std::string_view path);
// Removes a file (a symbolic link itself, never its target).
bool RemoveEntry(std::string_view path);
// Moves a file; fails when the target exists.
bool MoveNoReplace(std::string_view from, std::string_view to);

} // namespace platform
