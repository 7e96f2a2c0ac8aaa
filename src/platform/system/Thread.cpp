/*
 * Runs a plain function on a std::thread and keeps the handle, the id and a finished flag in a
 * block shared by the Thread object and the running thread. Start returns once the new thread has
 * published its kernel id, which the priority and processor requests then use. A wait with a time
 * limit watches the finished flag through the condition variable before joining; a wait without
 * one simply joins. Starts and requests that the host refuses leave their error number for
 * LastSystemError.
 */
#include "platform/system/Thread.h"

#include "platform/system/SystemError.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <sched.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace platform {

// The running thread holds its own reference, so this block outlives a Thread object destroyed
// early. The mutex guards id and done, and a change of either is announced through the condition
// variable.
struct Thread::State {
    ThreadFunction function = nullptr;
    void* argument = nullptr;
    std::thread thread;
    std::mutex mutex;
    std::condition_variable changed;
    ThreadId id = 0;
    bool done = false;
};

namespace {

// A lower nice value gets more processor time. Values below 0 normally need a privilege, so the
// raised levels can be refused.
int NiceFor(ThreadPriority priority)
{
    switch (priority) {
    case ThreadPriority::Idle: return 19;
    case ThreadPriority::Normal: return 0;
    case ThreadPriority::AboveNormal: return -5;
    case ThreadPriority::TimeCritical: return -15;
    case ThreadPriority::RealTime: return -20;
    }
    return 0;
}

// Per-thread nice values: on this host setpriority with a thread id affects
// that thread only.
bool SetPriorityOf(ThreadId id, ThreadPriority priority)
{
    if (setpriority(PRIO_PROCESS, static_cast<id_t>(id), NiceFor(priority)) != 0) {
        SetLastSystemError(errno);
        return false;
    }
    return true;
}

bool SetAffinityOf(ThreadId id, std::uint64_t mask)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    // Bit n selects processor n, so mask 5 gives processors 0 and 2. A mask of 0 leaves the set
    // empty, which the kernel rejects.
    for (int cpu = 0; cpu < 64 && cpu < CPU_SETSIZE; ++cpu)
        if (mask & (std::uint64_t{1} << cpu))
            CPU_SET(cpu, &set);
    if (sched_setaffinity(static_cast<pid_t>(id), sizeof set, &set) != 0) {
        SetLastSystemError(errno);
        return false;
    }
    return true;
}

} // namespace

ThreadId CurrentThreadId()
{
    thread_local const ThreadId id = static_cast<ThreadId>(gettid());
    return id;
}

bool SetCurrentThreadPriority(ThreadPriority priority)
{
    return SetPriorityOf(CurrentThreadId(), priority);
}

bool SetCurrentThreadAffinity(std::uint64_t mask)
{
    return SetAffinityOf(CurrentThreadId(), mask);
}

Thread::Thread() = default;
Thread::Thread(Thread&&) noexcept = default;

Thread& Thread::operator=(Thread&& other) noexcept
{
    if (this != &other) {
        // Destroying a std::thread that is still joinable ends the program, so the old one is let
        // go first.
        if (state_ && state_->thread.joinable())
            state_->thread.detach();
        state_ = std::move(other.state_);
    }
    return *this;
}

Thread::~Thread()
{
    if (state_ && state_->thread.joinable())
        state_->thread.detach();
}

namespace {
std::atomic<bool> g_refuse_starts{false};
} // namespace

void RefuseThreadStarts(bool refuse) { g_refuse_starts.store(refuse); }

bool Thread::Start(ThreadFunction function, void* argument)
{
    if (state_ || !function)
        return false;
    if (g_refuse_starts.load()) {
        SetLastSystemError(EAGAIN);
        return false;
    }
    auto state = std::make_shared<State>();
    state->function = function;
    state->argument = argument;
    try {
        state->thread = std::thread([state] {
            {
                std::lock_guard<std::mutex> guard(state->mutex);
                state->id = CurrentThreadId();
            }
            state->changed.notify_all();
            state->function(state->argument);
            {
                std::lock_guard<std::mutex> guard(state->mutex);
                state->done = true;
            }
            state->changed.notify_all();
        });
    } catch (const std::system_error& e) {
        SetLastSystemError(e.code().value());
        return false;
    }
    std::unique_lock<std::mutex> lock(state->mutex);
    // The id stays 0 until the new thread stores its own, so the test also holds when the
    // notification came before this wait.
    state->changed.wait(lock, [&] { return state->id != 0; });
    lock.unlock();
    // Stored only after success: a failed start leaves this Thread empty, and Start can be called
    // again.
    state_ = std::move(state);
    return true;
}

ThreadId Thread::Id() const
{
    if (!state_)
        return 0;
    std::lock_guard<std::mutex> guard(state_->mutex);
    return state_->id;
}

bool Thread::IsRunning() const
{
    if (!state_)
        return false;
    std::lock_guard<std::mutex> guard(state_->mutex);
    return !state_->done;
}

bool Thread::Join()
{
    if (!state_ || state_->thread.get_id() == std::this_thread::get_id())
        return false;
    state_->thread.join();
    state_.reset();
    return true;
}

bool Thread::JoinFor(std::uint32_t ms)
{
    if (!state_ || state_->thread.get_id() == std::this_thread::get_id())
        return false;
    {
        std::unique_lock<std::mutex> lock(state_->mutex);
        if (!state_->changed.wait_for(lock, std::chrono::milliseconds(ms), [&] { return state_->done; }))
            return false;
    }
    // The lock must be released by now, because Join drops this object's hold on the state that
    // owns the mutex.
    return Join();
}

bool Thread::SetPriority(ThreadPriority priority)
{
    ThreadId id = Id();
    return id != 0 && SetPriorityOf(id, priority);
}

bool Thread::SetAffinity(std::uint64_t mask)
{
    ThreadId id = Id();
    return id != 0 && SetAffinityOf(id, mask);
}

} // namespace platform
