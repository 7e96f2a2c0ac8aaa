#pragma once

// Threads, their ids, priorities and processors, and the recursive lock.
//
// There is no way to kill a thread: a thread ends when its function returns,
// so callers stop one with a flag (std::atomic) and join it.

#include <cstdint>
#include <memory>
#include <mutex>

namespace platform {

// A thread's id: unique among the threads alive in the system, never 0.
using ThreadId = std::uint32_t;

using ThreadFunction = void (*)(void* argument);

enum class ThreadPriority {
    Idle,
    Normal,
    AboveNormal,
    TimeCritical,
    RealTime, // the highest the host grants; never a scheduling class that could starve the machine
};

// While set, every Thread::Start is refused as the host would refuse it
// (tests of what a program does without its worker threads).
void RefuseThreadStarts(bool refuse);

class Thread {
public:
    Thread();
    // A thread still running is left to run to its end on its own.
    ~Thread();
    Thread(Thread&&) noexcept;
    Thread& operator=(Thread&&) noexcept;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts `function(argument)` on a new thread.  False when this Thread
    // still holds one that was not joined, or the host refuses.  Id() is
    // valid when Start returns.
    bool Start(ThreadFunction function, void* argument);

    // 0 before Start and after a join.
    ThreadId Id() const;

    // True from Start until the function has returned.
    bool IsRunning() const;

    // Waits for the end of the thread.  False when there is none, or when
    // called on the thread itself.
    bool Join();

    // Waits at most `ms` milliseconds of real time; true (and joined) when the
    // thread ended in time, false when it still runs (it is not joined).
    bool JoinFor(std::uint32_t ms);

    // Best-effort priority and processor requests: false when the host
    // refuses or there is no thread, and then nothing changed.  `mask` has
    // bit n set for processor n.
    bool SetPriority(ThreadPriority priority);
    bool SetAffinity(std::uint64_t mask);

private:
    struct State;
    std::shared_ptr<State> state_;
};

// The calling thread's id.
ThreadId CurrentThreadId();

// The same requests for the calling thread (SetCurrentThreadAffinity(1) pins
// it to the first processor).
bool SetCurrentThreadPriority(ThreadPriority priority);
bool SetCurrentThreadAffinity(std::uint64_t mask);

// A lock that the thread holding it may take again; each Lock needs its Unlock.
class RecursiveMutex {
public:
    void Lock() { mutex_.lock(); }
    bool TryLock() { return mutex_.try_lock(); }
    void Unlock() { mutex_.unlock(); }

private:
    std::recursive_mutex mutex_;
};

// Holds a RecursiveMutex for its scope.
class RecursiveLockGuard {
public:
    explicit RecursiveLockGuard(RecursiveMutex& mutex) : mutex_(mutex) { mutex_.Lock(); }
    ~RecursiveLockGuard() { mutex_.Unlock(); }
    RecursiveLockGuard(const RecursiveLockGuard&) = delete;
    RecursiveLockGuard& operator=(const RecursiveLockGuard&) = delete;

private:
    RecursiveMutex& mutex_;
};

} // namespace platform
