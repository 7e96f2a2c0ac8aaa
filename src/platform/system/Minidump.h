#pragma once
// The minidump a process that dies of a fatal signal leaves beside its
// executable, in the standard minidump file format that crash readers
// (lldb -c, the usual minidump tools) open: a header and a stream directory;
// the system information (processor and operating system); the exception
// (the signal as its code, the signal's code as its flags, the faulting
// address); the thread list with the failing thread, its register context
// and its stack; the module list (every loaded image with its base, size,
// name and build id); and the memory list of the stack's bytes.
//
// The handler of FatalSignal.h writes it after the call stack, without
// allocating; an earlier dump is first moved to the ".prev" name.

#include <string>

namespace platform {

// The dump's host path and the name the earlier one moves to (empty: not
// kept).  Empty `hostPath` writes no dump.  False for paths longer than the
// handler keeps (4095 bytes).
bool SetMinidumpPath(const std::string& hostPath, const std::string& hostPrevPath);

// The paths a bare dump name has beside the executable: "<folder>/<name>"
// and "<folder>/<stem>.prev<extension>".
void MinidumpPathsBesideExecutable(const std::string& name, std::string& hostPath, std::string& hostPrevPath);

namespace detail {
// For the handler: writes the dump for the signal delivered with `info` and
// the thread context `context` (a siginfo_t and a ucontext_t); false when no
// path is set, the file cannot be made or the host's context layout is not
// known.
bool WriteMinidumpFromSignal(int signal, const void* info, const void* context);
} // namespace detail

} // namespace platform
