#pragma once
// The minidump a process that dies of a fatal signal leaves beside its
// executable, in the standard minidump file format that crash readers
// (lldb -c, the usual minidump tools) open: a header and a stream directory;
// the system information (processor and operating system); the exception
// (the signal as its code, the signal's code as its flags, the faulting
// address); the thread list, the failing thread first, each with its
// register context and stack; the module list (every loaded image with its
// base, size, name and build id); the memory list of the stacks' bytes; and
// the process's id.
// The other threads give their registers through a real-time signal
// (SIGRTMAX - 3) whose handler holds them while their stacks are written; a
// thread that does not answer within 100 ms is left out.
//
// The handler of FatalSignal.h writes it after the call stack, without
// allocating; an earlier dump is first moved to the ".prev" name.

#include <string>

namespace platform {

// The dump's host path and the name the earlier one moves to (empty: not
// kept).  Empty `hostPath` writes no dump.  False for paths longer than the
// handler keeps (4095 bytes).
bool SetMinidumpPath(const std::string& hostPath, const std::string& hostPrevPath);

// Where the dump goes when the path above cannot be made, tried in the
// order added (at most three; SetMinidumpPath clears them).  False when
// full or too long.
bool AddMinidumpFallbackPath(const std::string& hostPath, const std::string& hostPrevPath);

// The paths a bare dump name has beside the executable: "<folder>/<name>"
// and "<folder>/<stem>.prev<extension>".
void MinidumpPathsBesideExecutable(const std::string& name, std::string& hostPath, std::string& hostPrevPath);

// Writes the dump into the open file `descriptor` (from its start; the file
// stays open) for the thread context `context` (a ucontext_t) of the calling
// thread, with the signal delivered with `info` as its exception (0 and null
// for none).  Does not allocate.  False when a write fails or the host's
// context layout is not known.
bool WriteMinidump(int descriptor, int signal, const void* info, const void* context);

// Calls `use(context, argument)` with the calling thread's context (a
// ucontext_t) taken in a frame that stays while `use` runs, so that a walk
// or a dump from it reaches the caller's frames; null when it cannot be had.
using ContextUser = void (*)(const void* context, void* argument);
void WithCurrentContext(ContextUser use, void* argument);

namespace detail {
// For the handler: writes the dump for the signal delivered with `info` and
// the thread context `context` (a siginfo_t and a ucontext_t); false when no
// path is set, the file cannot be made or the host's context layout is not
// known.
bool WriteMinidumpFromSignal(int signal, const void* info, const void* context);
} // namespace detail

} // namespace platform
