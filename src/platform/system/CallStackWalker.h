#pragma once
// The call stack of a thread with every parameter of every frame, read from
// the executable's and the libraries' debugging information (DWARF, through
// elfutils' libdw).  The fatal-signal handler hands the failing thread's
// saved context to a walking thread started beforehand and waits for it at
// most 5000 ms; the walk follows the frame-pointer chain from that context.
//
// What a parameter's text is (its type's display name, its value) is left to
// the printer given at start: the core library's.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The basic-type codes of the debugging-help interface the printers use:
// 0 none, 1 void, 2 char, 3 wide char, 6 int, 7 unsigned int, 8 float,
// 10 bool, 13 long, 14 unsigned long (and 9, 25-31, never given here).
// Eight-byte integers are given as long and unsigned long, doubles as 8.
struct WalkedParameter {
    std::string name;
    // The final type's full name (namespaces and classes with "::"), after
    // the pointer levels; empty for a basic type.
    std::string typeName;
    int pointerDepth = 0;
    // 11 a user-defined type, 16 a basic type, 0 any other.
    int tag = 0;
    int basicType = 0;
    // The size in bytes of the final type (8 for a double).
    std::size_t byteSize = 0;
    // Where the value lies; false where the debugging information gives no
    // place in memory at the frame's address.
    bool hasAddress = false;
    std::uintptr_t address = 0;
    // The value itself where it has no place in memory but is held in a
    // register of the frame (or computed from them): its bytes, little
    // end first, at most eight.  False where the frame's registers do not
    // give it (a register the frame's callees may have changed).
    bool hasValue = false;
    std::uint64_t value = 0;
};

struct WalkedFrame {
    std::uintptr_t pc = 0;
    // The function's qualified name; empty when no symbol covers the address.
    std::string function;
    std::vector<WalkedParameter> parameters;
};

// Writes one frame's text (without its line end) into `line`.
using CallStackPrinter = void (*)(const WalkedFrame& frame, std::string& line);

// Starts the walking thread of this process (again in a forked child);
// false when it cannot start.  The printer must not be null.
bool StartCallStackWalker(CallStackPrinter printer);

// The frames from a saved thread context (a ucontext_t), at most
// `maxFrames`, frames of address 0 counted but not given.  Runs on the
// calling thread (tests, and the walking thread).
std::vector<WalkedFrame> WalkCallStack(const void* context, int maxFrames);

// Copies bytes of this process's memory; false when any of them cannot be
// read.  Never faults.
bool ReadOwnMemory(std::uintptr_t address, void* out, std::size_t size);

namespace detail {
// For the handler: prints the failing thread's stack through the walker;
// false (nothing written) when no walker runs in this process.  Writes the
// timeout line itself when the walk takes longer than 5000 ms.
using FatalTextSink = void (*)(const char* text, std::size_t length);
bool PrintCallStackThroughWalker(const void* context, FatalTextSink sink);

// How the handler waits for the walk: until the descriptor is readable or
// `timeoutMs` have passed; above 0 when it is readable.  Tests give their
// own to reach the timeout without waiting for it; null is the default,
// WaitReadable.
using WalkerWait = int (*)(int descriptor, int timeoutMs);
int WaitReadable(int descriptor, int timeoutMs);
void SetCallStackWalkerWait(WalkerWait wait);
} // namespace detail

} // namespace platform
