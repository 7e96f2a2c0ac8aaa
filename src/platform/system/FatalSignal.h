#pragma once
// The report of a process that dies of a fatal signal (SIGSEGV, SIGBUS,
// SIGFPE, SIGILL, SIGABRT).  On the thread that installs it the handler
// runs on an alternate stack, so a stack overflow there is reported too; it
// writes only through write(2) from
// static storage: "CallStack:" and at most 512 frames of the failing thread,
// then the text of every registered writer, then the minidump (Minidump.h).
// It then lets the signal take its default action, so the host's core dump
// (where the host keeps one) records the rest.
//
// Where the call-stack walker runs (CallStackWalker.h), the frames come from
// it, with their parameters, and the handler waits for it at most 5000 ms.
//
// A frame reads "<symbol>[<module>+0x<offset>]();" with the symbol left
// mangled (demangling allocates); a frame in no known symbol shows its
// address as "0x" and 16 hexadecimal digits.  Executables export their own
// symbols so that their functions are named.
//
// The report goes to the report file when one is set, and always to the
// standard error.

#include <cstddef>
#include <cstdint>

namespace platform {

class NoFollowFile;

// Text written by the handler.  It never allocates: text is gathered in a
// fixed buffer and written out when that fills and at the end.
class FatalReport {
public:
    void Text(const char* text);
    void Text(const char* text, std::size_t length);
    void Char(char c) { Text(&c, 1); }
    // Without "0x"; at least `digits` digits, zeros in front.
    void Hex(std::uint64_t value, int digits = 1);
    void Flush();

private:
    friend struct FatalSignalAccess;
    FatalReport() = default;
    char buffer_[1024];
    std::size_t used_ = 0;
};

// Called by the handler after the call stack, in the order added.  It must
// not allocate, lock or throw.
using FatalReportWriter = void (*)(FatalReport& report);

// Installs the handler for the five signals (once: later calls only answer).
bool InstallFatalSignalHandler();
bool FatalSignalHandlerInstalled();

// The open file the report is written to as well, or null for none.  The
// file must stay open while it is set.
void SetFatalReportFile(const NoFollowFile* file);

// The host path the handler opens itself when no report file is set: a
// process that dies before its first log line still leaves the report in
// its log.  An existing file there is first moved to `hostPrevPath` (when
// not empty), as a normal open of the log does.  A file there that another
// program holds locked (NoFollowFile::locked: its log, while it runs) is
// left alone, and the report goes to `hostBusyPath` instead (none when
// that is empty).  Empty paths clear it; longer paths than the handler
// keeps (4095 bytes) are refused.
bool SetFatalReportFallback(const char* hostPath, const char* hostPrevPath, const char* hostBusyPath = "");

// At most 8 writers; adding one already added does nothing.  False when
// full.
bool AddFatalReportWriter(FatalReportWriter writer);
void RemoveFatalReportWriter(FatalReportWriter writer);

// For writers: all `bytes` to an open host descriptor; false on failure.
bool FatalWrite(int descriptor, const void* data, std::size_t bytes);
// For writers: the descriptor's file to disk, then `hostFrom` renamed to
// `hostTo` (host paths; an existing `hostTo` is replaced).
bool FatalSyncAndRename(int descriptor, const char* hostFrom, const char* hostTo);

// Ends the process with a write through a null pointer.
[[noreturn]] void CrashByNullWrite();

} // namespace platform
