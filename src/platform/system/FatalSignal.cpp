#include "platform/system/FatalSignal.h"

#include "platform/files/NoFollowFile.h"
#include "platform/system/CallStackWalker.h"
#include "platform/system/Minidump.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/file.h>
#include <execinfo.h>
#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

namespace platform {

struct FatalSignalAccess {
    static FatalReport& Report()
    {
        static FatalReport report;
        return report;
    }
};

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
constexpr int kMaxFrames = 512;
// Room for the handler's own frames above the failing one.
constexpr int kCapturedFrames = kMaxFrames + 32;
constexpr int kMaxWriters = 8;

std::atomic<bool> g_installed{false};
std::atomic<int> g_reportFd{-1};
std::atomic<FatalReportWriter> g_writers[kMaxWriters];
// The thread making the report; others that fail meanwhile wait for the end.
std::atomic<bool> g_reporting{false};
pthread_t g_reporter;

// The log the handler opens when none is open (see SetFatalReportFallback).
constexpr std::size_t kFallbackPathSize = 4096;
char g_fallbackPath[kFallbackPathSize];
char g_fallbackPrevPath[kFallbackPathSize];
char g_fallbackBusyPath[kFallbackPathSize];
std::atomic<bool> g_fallbackSet{false};

// Whether another open holds the file with an exclusive lock (only calls
// that are safe in a signal handler).
bool HeldByAnotherOpen(const char* path)
{
    const int fd = ::open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

void OpenFallbackReportFile()
{
    if (g_reportFd.load() >= 0 || !g_fallbackSet.load())
        return;
    const char* path = g_fallbackPath;
    if (HeldByAnotherOpen(g_fallbackPath)) {
        if (g_fallbackBusyPath[0] == '\0')
            return;
        path = g_fallbackBusyPath;
    } else if (g_fallbackPrevPath[0] != '\0') {
        ::rename(g_fallbackPath, g_fallbackPrevPath);
    }
    int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0)
        g_reportFd.store(fd);
}

alignas(16) char g_alternateStack[1 << 18];
void* g_frames[kCapturedFrames];

// The program counter of the failing instruction, 0 where this host's
// context layout is not known.
std::uintptr_t FailingAddress(void* context)
{
    auto* uc = static_cast<ucontext_t*>(context);
    if (!uc)
        return 0;
#if defined(__x86_64__)
    return static_cast<std::uintptr_t>(uc->uc_mcontext.gregs[REG_RIP]);
#elif defined(__aarch64__)
    return static_cast<std::uintptr_t>(uc->uc_mcontext.pc);
#else
    return 0;
#endif
}

// `returnAddress`: the frame is a caller's, whose address follows its call;
// the call itself is looked up, as it may be a function's last instruction.
void WriteFrame(FatalReport& report, void* frame, bool returnAddress)
{
    auto pc = reinterpret_cast<std::uintptr_t>(frame) - (returnAddress ? 1 : 0);
    void* address = reinterpret_cast<void*>(pc);
    Dl_info info;
    std::memset(&info, 0, sizeof info);
    bool known = dladdr(address, &info) != 0;
    if (known && info.dli_sname) {
        report.Text(info.dli_sname);
    } else {
        report.Text("0x");
        report.Hex(pc, 16);
    }
    if (known && info.dli_fname) {
        report.Char('[');
        report.Text(info.dli_fname);
        report.Text("+0x");
        report.Hex(pc - reinterpret_cast<std::uintptr_t>(info.dli_fbase));
        report.Char(']');
    }
    report.Text("();\n");
}

void WriteCallStack(FatalReport& report, void* context)
{
    int count = backtrace(g_frames, kCapturedFrames);
    // The handler's own frames come first: start at the failing one.
    std::uintptr_t failing = FailingAddress(context);
    int first = 0;
    bool found = false;
    for (int i = 0; i < count && !found; ++i) {
        found = failing != 0 && reinterpret_cast<std::uintptr_t>(g_frames[i]) == failing;
        if (found)
            first = i;
    }
    report.Text("\nCallStack:\n\n");
    report.Flush();
    for (int i = first; i < count && i - first < kMaxFrames; ++i) {
        if (g_frames[i] == nullptr)
            continue; // counted, not shown
        WriteFrame(report, g_frames[i], !(found && i == first));
    }
    report.Text("\n");
    report.Flush();
}

// Text of the walking thread, straight to the report file and the standard
// error.
void WriteWalkedText(const char* text, std::size_t length)
{
    int fd = g_reportFd.load();
    if (fd >= 0)
        FatalWrite(fd, text, length);
    FatalWrite(STDERR_FILENO, text, length);
}

void EndWithDefaultAction(int signal)
{
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    raise(signal);
    // A signal the host ignores even by default: end as a failure anyway.
    _exit(128 + signal);
}

void OnFatalSignal(int signal, siginfo_t* info, void* context)
{
    bool expected = false;
    if (!g_reporting.compare_exchange_strong(expected, true)) {
        // A fault inside the report itself ends the process at once.
        if (pthread_equal(g_reporter, pthread_self()))
            EndWithDefaultAction(signal);
        // Another thread reports; it ends the process when it is done.
        for (;;) {
            timespec pause{1, 0};
            nanosleep(&pause, nullptr);
        }
    }
    g_reporter = pthread_self();
    OpenFallbackReportFile();
    FatalReport& report = FatalSignalAccess::Report();
    // With its parameters through the walking thread where one runs, else
    // the frames' names alone.
    if (!detail::PrintCallStackThroughWalker(context, &WriteWalkedText))
        WriteCallStack(report, context);
    for (auto& slot : g_writers) {
        if (FatalReportWriter writer = slot.load())
            writer(report);
    }
    report.Flush();
    detail::WriteMinidumpFromSignal(signal, info, context);
    EndWithDefaultAction(signal);
}

} // namespace

void FatalReport::Text(const char* text)
{
    Text(text, std::strlen(text));
}

void FatalReport::Text(const char* text, std::size_t length)
{
    while (length > 0) {
        if (used_ == sizeof buffer_)
            Flush();
        std::size_t n = std::min(length, sizeof buffer_ - used_);
        std::memcpy(buffer_ + used_, text, n);
        used_ += n;
        text += n;
        length -= n;
    }
}

void FatalReport::Hex(std::uint64_t value, int digits)
{
    char text[16];
    int n = 0;
    do {
        text[15 - n] = "0123456789abcdef"[value & 15];
        value >>= 4;
        ++n;
    } while (value != 0 && n < 16);
    for (; n < digits && n < 16; ++n)
        text[15 - n] = '0';
    Text(text + 16 - n, static_cast<std::size_t>(n));
}

void FatalReport::Flush()
{
    int fd = g_reportFd.load();
    if (fd >= 0)
        FatalWrite(fd, buffer_, used_);
    FatalWrite(STDERR_FILENO, buffer_, used_);
    used_ = 0;
}

bool InstallFatalSignalHandler()
{
    if (g_installed.exchange(true))
        return true;
    // The first walk loads the unwinder, which allocates: never in the handler.
    void* warm[4];
    backtrace(warm, 4);
    stack_t stack;
    std::memset(&stack, 0, sizeof stack);
    stack.ss_sp = g_alternateStack;
    stack.ss_size = sizeof g_alternateStack;
    sigaltstack(&stack, nullptr);
    for (int signal : kSignals) {
        struct sigaction action;
        std::memset(&action, 0, sizeof action);
        action.sa_sigaction = &OnFatalSignal;
        action.sa_flags = SA_SIGINFO | SA_ONSTACK;
        sigemptyset(&action.sa_mask);
        for (int other : kSignals)
            sigaddset(&action.sa_mask, other);
        sigaction(signal, &action, nullptr);
    }
    return true;
}

bool FatalSignalHandlerInstalled()
{
    return g_installed.load();
}

void SetFatalReportFile(const NoFollowFile* file)
{
    g_reportFd.store(file ? file->descriptor() : -1);
}

bool SetFatalReportFallback(const char* hostPath, const char* hostPrevPath, const char* hostBusyPath)
{
    g_fallbackSet.store(false);
    if (!hostPath || !*hostPath)
        return true;
    const char* prev = hostPrevPath ? hostPrevPath : "";
    const char* busy = hostBusyPath ? hostBusyPath : "";
    if (std::strlen(hostPath) >= kFallbackPathSize || std::strlen(prev) >= kFallbackPathSize ||
        std::strlen(busy) >= kFallbackPathSize)
        return false;
    std::strcpy(g_fallbackPath, hostPath);
    std::strcpy(g_fallbackPrevPath, prev);
    std::strcpy(g_fallbackBusyPath, busy);
    g_fallbackSet.store(true);
    return true;
}

bool AddFatalReportWriter(FatalReportWriter writer)
{
    for (auto& slot : g_writers)
        if (slot.load() == writer)
            return true;
    for (auto& slot : g_writers) {
        FatalReportWriter empty = nullptr;
        if (slot.compare_exchange_strong(empty, writer))
            return true;
    }
    return false;
}

void RemoveFatalReportWriter(FatalReportWriter writer)
{
    for (auto& slot : g_writers) {
        FatalReportWriter expected = writer;
        slot.compare_exchange_strong(expected, nullptr);
    }
}

bool FatalWrite(int descriptor, const void* data, std::size_t bytes)
{
    const char* at = static_cast<const char*>(data);
    while (bytes > 0) {
        ssize_t n = ::write(descriptor, at, bytes);
        if (n <= 0)
            return false;
        at += n;
        bytes -= static_cast<std::size_t>(n);
    }
    return true;
}

bool FatalSyncAndRename(int descriptor, const char* hostFrom, const char* hostTo)
{
    ::fsync(descriptor);
    return ::rename(hostFrom, hostTo) == 0;
}

__attribute__((no_sanitize("address", "undefined"))) void CrashByNullWrite()
{
    // The compiler is not told that the pointer is null: an optimiser that
    // knows it may drop the write as undefined.
    int* target = nullptr;
    asm volatile("" : "+r"(target));
    *target = 1;
    // Where a write to page zero does not fault, fail all the same.
    raise(SIGSEGV);
    _exit(128 + SIGSEGV);
}

} // namespace platform
