/*
 * Writes a minidump into an open file while a fatal signal is handled, keeping its own data in
 * static buffers and on the stack. Setup calls store the paths, the executable's path and the
 * processor count, and install the snapshot handler; at the signal, the first path that opens is
 * handed to WriteMinidump. One running offset, `at`, moves through the file: contexts and stacks
 * first, then the records that refer to them, with directory and header written at the end. Other
 * threads are taken one at a time through the single g_snapshot. SetMinidumpPath must come before
 * any fallback path.
 */
#include "platform/system/Minidump.h"

#include "platform/files/Folders.h"
#include "platform/files/Path.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::size_t kPathSize = 4096;
// The dump's path and its fallbacks, each with the name the earlier dump
// moves to.
constexpr std::size_t kPaths = 4;
// Static so that a signal handler can read them without allocating. Entry i of one array belongs
// to entry i of the other, and only entries below g_pathCount are in use.
char g_dumpPaths[kPaths][kPathSize];
char g_prevPaths[kPaths][kPathSize];
std::atomic<std::size_t> g_pathCount{0};
char g_exePath[kPathSize];
std::atomic<bool> g_dumpSet{false};
std::uint32_t g_processors = 1;

// The streams of the file and their numbers in the format.
constexpr std::uint32_t kThreadListStream = 3;
constexpr std::uint32_t kModuleListStream = 4;
constexpr std::uint32_t kMemoryListStream = 5;
constexpr std::uint32_t kExceptionStream = 6;
constexpr std::uint32_t kSystemInfoStream = 7;
constexpr std::uint32_t kMiscInfoStream = 15;
constexpr std::uint32_t kStreamCount = 6;

constexpr std::uint32_t kHeaderSize = 32;
constexpr std::uint32_t kDirectoryEntrySize = 12;
constexpr std::uint32_t kSystemInfoSize = 56;
constexpr std::uint32_t kExceptionStreamSize = 168;
constexpr std::uint32_t kContextAmd64Size = 1232;
constexpr std::uint32_t kThreadSize = 48;
constexpr std::uint32_t kModuleSize = 108;
constexpr std::uint32_t kMemoryDescriptorSize = 16;
constexpr std::uint32_t kMiscInfoSize = 24;

constexpr std::size_t kMaxModules = 256;
constexpr std::size_t kMaxBuildId = 32;
// The failing thread's stack is kept from just below its stack pointer up
// to this many bytes, or to the first page that cannot be read.
constexpr std::uint64_t kMaxStackBytes = 1u << 20;

// One loaded image as CollectModule finds it. `name` is borrowed from the loader or g_exePath, so
// an entry serves only the dump that collected it.
struct Module {
    std::uint64_t base;
    std::uint64_t size;
    const char* name;
    unsigned char buildId[kMaxBuildId];
    std::uint32_t buildIdSize;
};
Module g_modules[kMaxModules];
std::size_t g_moduleCount = 0;

// Little-endian fields into a fixed buffer.
class Bytes {
public:
    explicit Bytes(std::size_t size) : size_(size) { std::memset(data_, 0, sizeof data_); }
    void U16(std::size_t at, std::uint16_t v) { Put(at, &v, 2); }
    void U32(std::size_t at, std::uint32_t v) { Put(at, &v, 4); }
    void U64(std::size_t at, std::uint64_t v) { Put(at, &v, 8); }
    // A field that would cross the end of the 1232-byte array is dropped whole. The bound is the
    // array, not size_, so callers have to keep their offsets inside the size they asked for;
    // unset fields go out as zero.
    void Put(std::size_t at, const void* from, std::size_t n)
    {
        if (at + n <= sizeof data_)
            std::memcpy(data_ + at, from, n);
    }
    const unsigned char* Data() const { return data_; }
    std::size_t Size() const { return size_; }

private:
    unsigned char data_[kContextAmd64Size];
    std::size_t size_;
};

// pwrite may accept only part of the data, so the loop goes on from where it stopped; an error or
// a zero return gives false. The explicit offset lets records be written in any order.
bool WriteAt(int fd, std::uint64_t offset, const void* data, std::size_t size)
{
    const auto* at = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, at, size, static_cast<off_t>(offset));
        if (n <= 0)
            return false;
        at += n;
        offset += static_cast<std::uint64_t>(n);
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool WriteBytes(int fd, std::uint64_t offset, const Bytes& b)
{
    return WriteAt(fd, offset, b.Data(), b.Size());
}

// Rounds up to a multiple of `to`, which must be a power of two: Align(1336, 16) is 1344, and 1344
// stays 1344.
constexpr std::uint64_t Align(std::uint64_t v, std::uint64_t to)
{
    return (v + to - 1) & ~(to - 1);
}

// A string of the format: its byte length, then UTF-16 characters and a
// terminator (the bytes of an 8-bit name widened one by one).
bool WriteString(int fd, std::uint64_t offset, const char* text, std::uint64_t& end)
{
    // Goes out in pieces of 128 characters to keep the stack buffer small. A 200-character name at
    // offset 1000 takes 4 bytes of length (400), pieces of 128 and 72, and a 2-byte terminator the
    // length leaves out, so `end` becomes 1406. On failure `end` is not set.
    const std::size_t length = std::strlen(text);
    const std::uint32_t bytes = static_cast<std::uint32_t>(length * 2);
    if (!WriteAt(fd, offset, &bytes, 4))
        return false;
    std::uint64_t at = offset + 4;
    std::uint16_t chunk[128];
    std::size_t done = 0;
    while (done < length) {
        const std::size_t n = length - done < 128 ? length - done : 128;
        for (std::size_t i = 0; i < n; ++i)
            chunk[i] = static_cast<unsigned char>(text[done + i]);
        if (!WriteAt(fd, at, chunk, n * 2))
            return false;
        at += n * 2;
        done += n;
    }
    const std::uint16_t zero = 0;
    if (!WriteAt(fd, at, &zero, 2))
        return false;
    end = at + 2;
    return true;
}

// Byte by byte and unchecked: note areas may hold other objects' guard
// bytes, which a sanitizer would refuse to let the copy read.
__attribute__((no_sanitize("address"))) void CopyLoaded(void* to, const unsigned char* from, std::size_t n)
{
    // Writing through volatile keeps the compiler from turning the loop into a memcpy call, which
    // a sanitizer would intercept and check.
    auto* out = static_cast<volatile unsigned char*>(to);
    for (std::size_t i = 0; i < n; ++i)
        out[i] = from[i];
}

// Walks the notes of the image as it lies in memory and takes the first GNU build id, cut to 32
// bytes if longer; buildIdSize stays 0 without one.
__attribute__((no_sanitize("address"))) void FindBuildId(const dl_phdr_info* info, Module& module)
{
    module.buildIdSize = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_NOTE)
            continue;
        const auto* at = reinterpret_cast<const unsigned char*>(info->dlpi_addr + ph.p_vaddr);
        const unsigned char* end = at + ph.p_memsz;
        while (at + sizeof(ElfW(Nhdr)) <= end) {
            ElfW(Nhdr) note;
            CopyLoaded(&note, at, sizeof note);
            const unsigned char* name = at + sizeof note;
            // Name and descriptor are each padded to 4 bytes: a 5-byte name takes 8, a 20-byte id
            // takes 20. `next` is tested against the segment's end before either is read.
            const unsigned char* desc = name + ((note.n_namesz + 3) & ~3u);
            const unsigned char* next = desc + ((note.n_descsz + 3) & ~3u);
            if (next > end)
                break;
            if (note.n_type == NT_GNU_BUILD_ID && note.n_namesz == 4 && name[0] == 'G' && name[1] == 'N' &&
                name[2] == 'U' && name[3] == 0) {
                const std::uint32_t n = note.n_descsz < kMaxBuildId ? note.n_descsz : kMaxBuildId;
                CopyLoaded(module.buildId, desc, n);
                module.buildIdSize = n;
                return;
            }
            at = next;
        }
    }
}

// Callback of dl_iterate_phdr: 0 goes on to the next image, nonzero stops the walk, here once the
// table is full. The span covers the loadable segments, relative to dlpi_addr.
int CollectModule(dl_phdr_info* info, std::size_t, void*)
{
    if (g_moduleCount >= kMaxModules)
        return 1;
    std::uint64_t low = ~std::uint64_t{0}, high = 0;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD)
            continue;
        low = ph.p_vaddr < low ? ph.p_vaddr : low;
        high = ph.p_vaddr + ph.p_memsz > high ? ph.p_vaddr + ph.p_memsz : high;
    }
    if (high == 0)
        return 0;
    // The loader reports the main program first and with an empty name, so the path stored by
    // SetMinidumpPath is used for it; a later nameless image is skipped.
    const bool main = g_moduleCount == 0 && (!info->dlpi_name || !*info->dlpi_name);
    const char* name = main ? g_exePath : info->dlpi_name;
    // The kernel's own page has no file to read symbols from.
    if (!name || !*name || std::strncmp(name, "linux-vdso", 10) == 0 || std::strncmp(name, "linux-gate", 10) == 0)
        return 0;
    low &= ~std::uint64_t{0xFFF};
    // An image reported twice (the main program, once without its name) is
    // listed once.
    for (std::size_t i = 0; i < g_moduleCount; ++i)
        if (g_modules[i].base == info->dlpi_addr + low)
            return 0;
    Module& m = g_modules[g_moduleCount++];
    m.base = info->dlpi_addr + low;
    // With segments from 0x1234 to 0x5678, low was cut to 0x1000 and the end rounds up to 0x6000,
    // so the size is 0x5000.
    m.size = Align(high, 0x1000) - low;
    m.name = name;
    FindBuildId(info, m);
    return 0;
}

#if defined(__x86_64__)
void FillContext(Bytes& c, const ucontext_t* uc)
{
    const greg_t* r = uc->uc_mcontext.gregs;
    // The AMD64 record: control, integer, segment and floating-point parts.
    c.U32(48, 0x0010000Fu);
    const std::uint64_t segments = static_cast<std::uint64_t>(r[REG_CSGSFS]);
    c.U16(56, static_cast<std::uint16_t>(segments & 0xFFFF));          // cs
    c.U16(64, static_cast<std::uint16_t>((segments >> 16) & 0xFFFF));  // gs
    c.U16(62, static_cast<std::uint16_t>((segments >> 32) & 0xFFFF));  // fs
    c.U32(68, static_cast<std::uint32_t>(r[REG_EFL]));
    // The record's own order, which differs from that of gregs: index 4, the stack pointer, lands
    // at 120 + 32 = 152, and R15 at 240, just before the instruction pointer at 248.
    const int order[] = {REG_RAX, REG_RCX, REG_RDX, REG_RBX, REG_RSP, REG_RBP, REG_RSI, REG_RDI,
                         REG_R8,  REG_R9,  REG_R10, REG_R11, REG_R12, REG_R13, REG_R14, REG_R15};
    for (std::size_t i = 0; i < 16; ++i)
        c.U64(120 + 8 * i, static_cast<std::uint64_t>(r[order[i]]));
    c.U64(248, static_cast<std::uint64_t>(r[REG_RIP]));
    if (uc->uc_mcontext.fpregs) {
        // The 512 bytes are the FXSAVE area, which both layouts share; mxcsr is given a second
        // time in its own field.
        c.Put(256, uc->uc_mcontext.fpregs, 512);
        c.U32(52, uc->uc_mcontext.fpregs->mxcsr);
    }
}
std::uint64_t StackPointer(const ucontext_t* uc)
{
    return static_cast<std::uint64_t>(uc->uc_mcontext.gregs[REG_RSP]);
}
constexpr std::uint16_t kArchitecture = 9;  // AMD64
#endif

#if defined(__x86_64__)
// The other threads' registers: each is sent a signal whose handler copies
// its context here and holds still until its stack is written.
constexpr std::size_t kMaxThreads = 64;
// 63 such stacks and the failing thread's 1 MiB come to about 17 MiB, so file offsets stay well
// within the format's 32-bit fields.
constexpr std::uint64_t kMaxOtherStackBytes = 256u << 10;
// The hand-over between the dumping thread and one other thread. The dumper sets `thread`, then
// state 1; the handler fills the copies and sets 2; the dumper reads them and sets 3; the handler
// returns the state to 0. The copies may be read only in state 2.
struct Snapshot {
    std::atomic<int> state{0};  // 0 idle, 1 asked, 2 taken (held), 3 let go
    std::atomic<pid_t> thread{0};
    ucontext_t context;
    _libc_fpstate fpregs;
    bool haveFpregs = false;
};
Snapshot g_snapshot;
int g_snapshotSignal = 0;

void PauseBriefly()
{
    timespec pause{0, 1000000};
    ::nanosleep(&pause, nullptr);
}

void OnSnapshotSignal(int, siginfo_t*, void* contextPointer)
{
    const auto self = static_cast<pid_t>(::syscall(SYS_gettid));
    // Drops a signal that nobody is waiting for: one that arrives after the dumper gave up finds
    // another state, or another thread's id in `thread`.
    if (g_snapshot.state.load() != 1 || g_snapshot.thread.load() != self || !contextPointer)
        return;
    const auto* uc = static_cast<const ucontext_t*>(contextPointer);
    std::memcpy(&g_snapshot.context, uc, sizeof g_snapshot.context);
    g_snapshot.haveFpregs = uc->uc_mcontext.fpregs != nullptr;
    if (g_snapshot.haveFpregs)
        std::memcpy(&g_snapshot.fpregs, uc->uc_mcontext.fpregs, sizeof g_snapshot.fpregs);
    // The copied pointer still refers to the signal frame; it is turned to the copy of the
    // floating-point state, so that FillContext reads the snapshot alone.
    g_snapshot.context.uc_mcontext.fpregs = g_snapshot.haveFpregs ? &g_snapshot.fpregs : nullptr;
    g_snapshot.state.store(2);
    // Held while the stack is written; never longer than two seconds.
    for (int i = 0; i < 2000 && g_snapshot.state.load() == 2; ++i)
        PauseBriefly();
    g_snapshot.state.store(0);
}

void InstallSnapshotHandler()
{
    // Each successful SetMinidumpPath comes here, and one installation is enough. If sigaction
    // fails, g_snapshotSignal stays 0 and WriteMinidump lists only the failing thread.
    if (g_snapshotSignal != 0)
        return;
    const int signal = SIGRTMAX - 3;
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_sigaction = &OnSnapshotSignal;
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&action.sa_mask);
    if (sigaction(signal, &action, nullptr) == 0)
        g_snapshotSignal = signal;
}

// The process's threads but `self`, from /proc/self/task.
std::size_t OtherThreads(pid_t self, pid_t* out, std::size_t max)
{
    // Listed with the raw system call, as opendir would allocate. A failure to open or read gives
    // fewer threads or none, not an error.
    const int fd = ::open("/proc/self/task", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return 0;
    std::size_t count = 0;
    alignas(8) char buffer[4096];
    for (;;) {
        const long n = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer);
        if (n <= 0)
            break;
        for (long at = 0; at < n;) {
            // In a getdents64 entry the entry's length is at byte 16 and the null-terminated name
            // at byte 19, after the one-byte type.
            std::uint16_t length = 0;
            std::memcpy(&length, buffer + at + 16, 2);
            const char* name = buffer + at + 19;
            pid_t tid = 0;
            bool digits = *name != '\0';
            for (const char* c = name; *c; ++c) {
                digits = digits && *c >= '0' && *c <= '9';
                tid = tid * 10 + (*c - '0');
            }
            if (digits && tid != self && count < max)
                out[count++] = tid;
            if (length == 0)
                break;
            at += length;
        }
    }
    ::close(fd);
    return count;
}

#endif

} // namespace

// Appends to the list SetMinidumpPath started, and is refused without a primary path. The strings
// are copied before the count is raised, so a handler that reads the new count finds the entry
// complete.
bool AddMinidumpFallbackPath(const std::string& hostPath, const std::string& hostPrevPath)
{
    const std::size_t at = g_pathCount.load();
    if (!g_dumpSet.load() || at >= kPaths || hostPath.empty() || hostPath.size() >= kPathSize ||
        hostPrevPath.size() >= kPathSize)
        return false;
    std::memcpy(g_dumpPaths[at], hostPath.c_str(), hostPath.size() + 1);
    std::memcpy(g_prevPaths[at], hostPrevPath.c_str(), hostPrevPath.size() + 1);
    g_pathCount.store(at + 1);
    return true;
}

// Gathers in advance what the handler later reads from static storage. The flag goes down first
// and up last, so a signal that checks it in between writes no dump. A path that is too long also
// leaves the earlier setting cleared.
bool SetMinidumpPath(const std::string& hostPath, const std::string& hostPrevPath)
{
    g_dumpSet.store(false);
    g_pathCount.store(0);
    if (hostPath.empty())
        return true;
    if (hostPath.size() >= kPathSize || hostPrevPath.size() >= kPathSize)
        return false;
    std::memcpy(g_dumpPaths[0], hostPath.c_str(), hostPath.size() + 1);
    std::memcpy(g_prevPaths[0], hostPrevPath.c_str(), hostPrevPath.size() + 1);
    g_pathCount.store(1);
    const std::string exe = ToHostPath(ExecutablePath());
    const std::size_t n = exe.size() < kPathSize ? exe.size() : kPathSize - 1;
    std::memcpy(g_exePath, exe.data(), n);
    g_exePath[n] = '\0';
    const long processors = ::sysconf(_SC_NPROCESSORS_ONLN);
    g_processors = processors > 0 ? static_cast<std::uint32_t>(processors) : 1;
#if defined(__x86_64__)
    InstallSnapshotHandler();
#endif
    g_dumpSet.store(true);
    return true;
}

// The last dot splits the name: "app.dmp" becomes "app.prev.dmp", and a name without a dot just
// gains ".prev". The folder is joined as it comes, so it has to end in its separator.
void MinidumpPathsBesideExecutable(const std::string& name, std::string& hostPath, std::string& hostPrevPath)
{
    const std::string folder = ToHostPath(ExecutableFolder());
    const std::size_t dot = name.find_last_of('.');
    const std::string stem = dot == std::string::npos ? name : name.substr(0, dot);
    const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
    hostPath = folder + name;
    hostPrevPath = folder + stem + ".prev" + extension;
}

// Each section notes its file offset before writing, so that later records can refer to it. After
// a failed write `ok` stays false and the later checked writes are skipped. The static thread
// tables and g_snapshot serve one dump at a time, so calls must not overlap.
bool WriteMinidump(int fd, int signal, const void* infoPointer, const void* contextPointer)
{
#if !defined(__x86_64__)
    (void)fd;
    (void)signal;
    (void)infoPointer;
    (void)contextPointer;
    return false;
#else
    if (fd < 0 || !contextPointer)
        return false;
    const auto* info = static_cast<const siginfo_t*>(infoPointer);
    const auto* uc = static_cast<const ucontext_t*>(contextPointer);
    const auto threadId = static_cast<std::uint32_t>(::syscall(SYS_gettid));

    g_moduleCount = 0;
    dl_iterate_phdr(&CollectModule, nullptr);

    bool ok = true;
    // Room is left for the header and six directory entries: 32 + 6 * 12 = 104, so the first
    // context runs from 104 to 1336.
    std::uint64_t at = kHeaderSize + kStreamCount * kDirectoryEntrySize;
    at = Align(at, 8);

    // The register context, shared by the exception and the thread.
    const std::uint64_t contextRva = at;
    {
        Bytes c(kContextAmd64Size);
        FillContext(c, uc);
        ok = ok && WriteBytes(fd, contextRva, c);
        at += kContextAmd64Size;
    }

    // The failing thread's stack, page by page until one cannot be read.
    const std::uint64_t stackStart = (StackPointer(uc) - 128) & ~std::uint64_t{15};
    const std::uint64_t stackRva = Align(at, 16);
    std::uint64_t stackBytes = 0;
    while (stackBytes < kMaxStackBytes) {
        const std::uint64_t from = stackStart + stackBytes;
        // The first piece ends at the next page boundary, later ones are whole pages: from
        // 0x7ffe11b0 it is 0xE50 bytes, then 0x1000 each. An unreadable page therefore costs none
        // of the readable bytes before it.
        const std::uint64_t pageEnd = (from | 0xFFF) + 1;
        const std::size_t n = static_cast<std::size_t>(pageEnd - from);
        // Straight to the kernel: it refuses an unmapped page (EFAULT), and
        // no sanitizer's check of the stack's guard bytes comes in between.
        const long written = ::syscall(SYS_pwrite64, fd, reinterpret_cast<const void*>(from), n,
                                       static_cast<off_t>(stackRva + stackBytes));
        // Stopping here leaves `ok` alone: a shorter stack still makes a usable dump.
        if (written != static_cast<long>(n))
            break;
        stackBytes += n;
    }
    at = stackRva + stackBytes;

    // The other threads, each held in its snapshot handler while its
    // context and stack are written.
    struct DumpedThread {
        std::uint32_t id;
        std::uint64_t contextRva, stackStart, stackRva, stackBytes;
    };
    static DumpedThread threads[kMaxThreads];
    std::size_t threadCount = 0;
    // Entry 0 is the failing thread; OtherThreads is given room for 63 more, so the table of 64
    // cannot overflow.
    threads[threadCount++] = {threadId, contextRva, stackStart, stackRva, stackBytes};
    static pid_t others[kMaxThreads];
    const std::size_t otherCount =
        g_snapshotSignal != 0 ? OtherThreads(static_cast<pid_t>(threadId), others, kMaxThreads - 1) : 0;
    for (std::size_t k = 0; k < otherCount; ++k) {
        g_snapshot.thread.store(others[k]);
        g_snapshot.state.store(1);
        if (::syscall(SYS_tgkill, ::getpid(), others[k], g_snapshotSignal) != 0) {
            g_snapshot.state.store(0);
            continue;
        }
        for (int i = 0; i < 100 && g_snapshot.state.load() == 1; ++i)
            PauseBriefly();
        int expected = 1;
        // After 100 pauses of 1 ms the request is withdrawn, but only if it is still unanswered.
        // If the exchange fails, the handler has answered in the meantime and its snapshot is
        // used.
        if (g_snapshot.state.compare_exchange_strong(expected, 0))
            continue;  // it did not answer (its signals blocked, or stopped)
        DumpedThread& t = threads[threadCount];
        t.id = static_cast<std::uint32_t>(others[k]);
        at = Align(at, 8);
        t.contextRva = at;
        Bytes c(kContextAmd64Size);
        FillContext(c, &g_snapshot.context);
        ok = ok && WriteBytes(fd, t.contextRva, c);
        at += kContextAmd64Size;
        t.stackStart = (StackPointer(&g_snapshot.context) - 128) & ~std::uint64_t{15};
        t.stackRva = Align(at, 16);
        t.stackBytes = 0;
        while (t.stackBytes < kMaxOtherStackBytes) {
            const std::uint64_t from = t.stackStart + t.stackBytes;
            const std::size_t n = static_cast<std::size_t>(((from | 0xFFF) + 1) - from);
            const long written = ::syscall(SYS_pwrite64, fd, reinterpret_cast<const void*>(from), n,
                                           static_cast<off_t>(t.stackRva + t.stackBytes));
            if (written != static_cast<long>(n))
                break;
            t.stackBytes += n;
        }
        at = t.stackRva + t.stackBytes;
        ++threadCount;
        // Lets the thread run on and waits for it to set 0, so that the next request finds the
        // snapshot free; the limit keeps a stuck thread from blocking the dump.
        g_snapshot.state.store(3);
        for (int i = 0; i < 100 && g_snapshot.state.load() == 3; ++i)
            PauseBriefly();
    }

    // System information and its (empty) service-pack text.
    at = Align(at, 8);
    const std::uint64_t systemRva = at;
    const std::uint64_t versionTextRva = systemRva + kSystemInfoSize;
    {
        Bytes s(kSystemInfoSize);
        s.U16(0, kArchitecture);
        s.Put(6, &g_processors, 1);  // NumberOfProcessors is one byte, ProductType the next
        s.Put(7, "\x01", 1);         // a workstation
        s.U32(20, 0x8201);           // Linux
        s.U32(24, static_cast<std::uint32_t>(versionTextRva));
        ok = ok && WriteBytes(fd, systemRva, s);
        std::uint64_t end = 0;
        ok = ok && WriteString(fd, versionTextRva, "", end);
        at = end;
    }

    // The exception.
    at = Align(at, 8);
    const std::uint64_t exceptionRva = at;
    {
        Bytes e(kExceptionStreamSize);
        e.U32(0, threadId);
        e.U32(8, static_cast<std::uint32_t>(signal));
        // Without `info` the code and the address are written as 0.
        e.U32(12, info ? static_cast<std::uint32_t>(info->si_code) : 0);
        e.U64(24, info ? reinterpret_cast<std::uint64_t>(info->si_addr) : 0);
        e.U32(160, kContextAmd64Size);
        e.U32(164, static_cast<std::uint32_t>(contextRva));
        ok = ok && WriteBytes(fd, exceptionRva, e);
        at += kExceptionStreamSize;
    }

    // The process's id (the other fields of the record are not given).
    at = Align(at, 8);
    const std::uint64_t miscRva = at;
    {
        Bytes m(kMiscInfoSize);
        m.U32(0, kMiscInfoSize);
        m.U32(4, 1);  // the process id is given
        m.U32(8, static_cast<std::uint32_t>(::getpid()));
        ok = ok && WriteBytes(fd, miscRva, m);
        at += kMiscInfoSize;
    }

    // The thread list: the failing thread first.
    at = Align(at, 8);
    const std::uint64_t threadsRva = at;
    // A 4-byte count with the records straight after it, unpadded: record i starts at threadsRva +
    // 4 + 48 * i, so the third is 100 bytes in.
    const std::uint64_t threadsSize = 4 + kThreadSize * threadCount;
    {
        const auto count = static_cast<std::uint32_t>(threadCount);
        ok = ok && WriteAt(fd, threadsRva, &count, 4);
        for (std::size_t i = 0; i < threadCount; ++i) {
            const DumpedThread& d = threads[i];
            Bytes t(kThreadSize);
            t.U32(0, d.id);
            t.U64(24, d.stackStart);
            t.U32(32, static_cast<std::uint32_t>(d.stackBytes));
            t.U32(36, static_cast<std::uint32_t>(d.stackRva));
            t.U32(40, kContextAmd64Size);
            t.U32(44, static_cast<std::uint32_t>(d.contextRva));
            ok = ok && WriteBytes(fd, threadsRva + 4 + kThreadSize * i, t);
        }
        at += threadsSize;
    }

    // The memory list: the threads' stacks.
    at = Align(at, 8);
    const std::uint64_t memoryRva = at;
    // The descriptors point at the stack bytes already in the file; nothing is copied again. Each
    // must give the same range as its thread's record.
    const std::uint64_t memorySize = 4 + kMemoryDescriptorSize * threadCount;
    {
        const auto count = static_cast<std::uint32_t>(threadCount);
        ok = ok && WriteAt(fd, memoryRva, &count, 4);
        for (std::size_t i = 0; i < threadCount; ++i) {
            Bytes m(kMemoryDescriptorSize);
            m.U64(0, threads[i].stackStart);
            m.U32(8, static_cast<std::uint32_t>(threads[i].stackBytes));
            m.U32(12, static_cast<std::uint32_t>(threads[i].stackRva));
            ok = ok && WriteBytes(fd, memoryRva + 4 + kMemoryDescriptorSize * i, m);
        }
        at += memorySize;
    }

    // The module list, then each module's name and build-id record.
    at = Align(at, 8);
    const std::uint64_t modulesRva = at;
    const std::uint64_t modulesSize = 4 + kModuleSize * g_moduleCount;
    // Names and build ids vary in length, so they go behind the fixed-size records, with `extra`
    // running through that area. Two modules take 4 + 2 * 108 = 220 bytes, so the first name
    // starts 224 bytes after modulesRva, itself a multiple of 8.
    std::uint64_t extra = Align(modulesRva + modulesSize, 8);
    {
        const auto count = static_cast<std::uint32_t>(g_moduleCount);
        ok = ok && WriteAt(fd, modulesRva, &count, 4);
    }
    for (std::size_t i = 0; i < g_moduleCount && ok; ++i) {
        const Module& mod = g_modules[i];
        const std::uint64_t nameRva = extra;
        ok = WriteString(fd, nameRva, mod.name, extra);
        extra = Align(extra, 4);
        std::uint64_t cvRva = 0;
        std::uint32_t cvSize = 0;
        if (mod.buildIdSize > 0) {
            cvRva = extra;
            // The size counts the signature too: a 20-byte id gives 24. Without an id, size and
            // offset stay 0.
            cvSize = 4 + mod.buildIdSize;
            const std::uint32_t signature = 0x4c457042;  // "BpEL": an ELF build id
            ok = ok && WriteAt(fd, cvRva, &signature, 4) && WriteAt(fd, cvRva + 4, mod.buildId, mod.buildIdSize);
            extra = Align(cvRva + cvSize, 4);
        }
        Bytes m(kModuleSize);
        m.U64(0, mod.base);
        m.U32(8, static_cast<std::uint32_t>(mod.size));
        m.U32(20, static_cast<std::uint32_t>(nameRva));
        m.U32(24, 0xFEEF04BD);  // the fixed file information's signature
        m.U32(76, cvSize);
        m.U32(80, static_cast<std::uint32_t>(cvRva));
        ok = ok && WriteBytes(fd, modulesRva + 4 + kModuleSize * i, m);
    }
    // Header and stream directory last: a dump cut short reads as none.
    {
        Bytes d(kStreamCount * kDirectoryEntrySize);
        // The three arrays are matched by index, so a stream has to keep the same place in each.
        // Entry 3, the exception, lands at 32 + 3 * 12 = 68.
        const std::uint32_t types[kStreamCount] = {kThreadListStream, kModuleListStream, kMemoryListStream,
                                                   kExceptionStream,  kSystemInfoStream, kMiscInfoStream};
        const std::uint64_t sizes[kStreamCount] = {threadsSize,          modulesSize,     memorySize,
                                                   kExceptionStreamSize, kSystemInfoSize, kMiscInfoSize};
        const std::uint64_t rvas[kStreamCount] = {threadsRva,   modulesRva, memoryRva,
                                                  exceptionRva, systemRva,  miscRva};
        for (std::uint32_t i = 0; i < kStreamCount; ++i) {
            d.U32(i * 12, types[i]);
            d.U32(i * 12 + 4, static_cast<std::uint32_t>(sizes[i]));
            d.U32(i * 12 + 8, static_cast<std::uint32_t>(rvas[i]));
        }
        ok = ok && WriteBytes(fd, kHeaderSize, d);
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        // In a freshly truncated file offset 0 reads as zeros until this write, without the
        // signature readers look for.
        Bytes h(kHeaderSize);
        h.U32(0, 0x504d444d);  // "MDMP"
        h.U32(4, 0xa793);
        h.U32(8, kStreamCount);
        h.U32(12, kHeaderSize);
        h.U32(20, static_cast<std::uint32_t>(now.tv_sec));
        ok = ok && WriteBytes(fd, 0, h);
    }
    return ok;
#endif
}

// The context is a local of this frame, so the pointer given to `use` must not be kept after the
// call. `use` also runs when getcontext fails.
void WithCurrentContext(ContextUser use, void* argument)
{
    ucontext_t context;
    if (getcontext(&context) != 0) {
        use(nullptr, argument);
        return;
    }
    use(&context, argument);
}

namespace detail {

// Tries the paths in the order added and writes to the first that opens; a write that fails later
// does not move on to the next path.
bool WriteMinidumpFromSignal(int signal, const void* infoPointer, const void* contextPointer)
{
    if (!g_dumpSet.load() || !contextPointer)
        return false;
    int fd = -1;
    for (std::size_t i = 0; i < g_pathCount.load() && fd < 0; ++i) {
        // Renamed before the open, which would truncate the earlier dump. The result is not
        // checked: with no earlier dump there is nothing to move.
        if (g_prevPaths[i][0] != '\0')
            ::rename(g_dumpPaths[i], g_prevPaths[i]);
        fd = ::open(g_dumpPaths[i], O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    }
    if (fd < 0)
        return false;
    const bool ok = WriteMinidump(fd, signal, infoPointer, contextPointer);
    ::fsync(fd);
    ::close(fd);
    return ok;
}

} // namespace detail

} // namespace platform
