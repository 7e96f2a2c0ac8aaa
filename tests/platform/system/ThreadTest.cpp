/*
 * Exercises starting, joining, priority and affinity of a thread wrapper, and a mutex that its
 * holder may lock again. Thread bodies get a pointer to a structure on the test's stack and leave
 * their results there, so a test joins before it reads them or lets the structure go. A body that
 * waits on a flag needs the flag set before a plain join, or that join would not return.
 */
#include "platform/system/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace platform;

namespace {

struct Job {
    std::atomic<ThreadId> ranOn{0};
    std::atomic<bool> release{false};
    int argumentSeen = 0;
};

void RecordThread(void* argument)
{
    auto* job = static_cast<Job*>(argument);
    // A plain int is enough: the test reads it after Join, which orders this write before the
    // read.
    job->argumentSeen = 42;
    job->ranOn = CurrentThreadId();
}

void WaitForRelease(void* argument)
{
    auto* job = static_cast<Job*>(argument);
    while (!job->release)
        std::this_thread::yield();
}

} // namespace

TEST(Thread, RunsTheFunctionWithItsArgumentAndJoins)
{
    Job job;
    Thread thread;
    EXPECT_EQ(thread.Id(), 0u);
    EXPECT_FALSE(thread.Join());
    ASSERT_TRUE(thread.Start(RecordThread, &job));
    // Taken while the thread is still held, because Id() goes back to 0 after the join.
    const ThreadId id = thread.Id();
    EXPECT_NE(id, 0u);
    EXPECT_NE(id, CurrentThreadId());
    EXPECT_TRUE(thread.Join());
    EXPECT_EQ(job.ranOn.load(), id);
    EXPECT_EQ(job.argumentSeen, 42);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(thread.Id(), 0u);
    // A joined Thread can start again.
    ASSERT_TRUE(thread.Start(RecordThread, &job));
    EXPECT_TRUE(thread.Join());
}

TEST(Thread, BoundedJoinTimesOutWhileTheThreadRuns)
{
    Job job;
    Thread thread;
    ASSERT_TRUE(thread.Start(WaitForRelease, &job));
    EXPECT_FALSE(thread.Start(WaitForRelease, &job)); // still holds a thread
    // A join that times out leaves the thread attached, so it can still be queried and joined
    // later.
    EXPECT_FALSE(thread.JoinFor(20));
    EXPECT_TRUE(thread.IsRunning());
    EXPECT_NE(thread.Id(), 0u);
    job.release = true;
    EXPECT_TRUE(thread.JoinFor(60'000));
    EXPECT_FALSE(thread.IsRunning());
}

TEST(Thread, AThreadCannotJoinItself)
{
    struct Self {
        Thread thread;
        std::atomic<bool> started{false};
        // -1 means the body has not answered yet, 0 that its join was refused, 1 that it
        // succeeded.
        std::atomic<int> result{-1};
    } self;
    ASSERT_TRUE(self.thread.Start(
        [](void* argument) {
            auto* s = static_cast<Self*>(argument);
            // Waits until Start has returned in the test, so the thread object is filled in before
            // the body uses it.
            while (!s->started)
                std::this_thread::yield();
            s->result = s->thread.Join() ? 1 : 0;
        },
        &self));
    self.started = true;
    EXPECT_TRUE(self.thread.Join());
    EXPECT_EQ(self.result.load(), 0);
}

TEST(Thread, PriorityAndAffinityRequestsAreBestEffort)
{
    Job job;
    Thread thread;
    EXPECT_FALSE(thread.SetPriority(ThreadPriority::Idle)); // no thread yet
    ASSERT_TRUE(thread.Start(WaitForRelease, &job));
    EXPECT_TRUE(thread.SetPriority(ThreadPriority::Idle)); // lowering is always granted
    thread.SetPriority(ThreadPriority::TimeCritical);      // may be refused; must not harm
    EXPECT_FALSE(thread.SetAffinity(0));                   // no processor at all
    thread.SetAffinity(1);                                 // CPU 0 may be outside our set
    job.release = true;
    EXPECT_TRUE(thread.Join());
    // After the join there is no thread left to apply a mask to.
    EXPECT_FALSE(thread.SetAffinity(1));
}

TEST(RecursiveMutex, TheHolderMayReenterOthersWait)
{
    RecursiveMutex mutex;
    std::atomic<int> otherGot{-1};
    // The holder's own try would succeed, so a fresh thread makes it. Joining before the return
    // keeps arg alive for as long as the body uses it.
    auto tryFromOtherThread = [&] {
        Thread other;
        struct Arg {
            RecursiveMutex* mutex;
            std::atomic<int>* got;
        } arg{&mutex, &otherGot};
        other.Start(
            [](void* a) {
                auto* p = static_cast<Arg*>(a);
                bool got = p->mutex->TryLock();
                if (got)
                    p->mutex->Unlock();
                *p->got = got ? 1 : 0;
            },
            &arg);
        other.Join();
        return otherGot.load();
    };
    {
        RecursiveLockGuard outer(mutex);
        {
            RecursiveLockGuard inner(mutex); // re-entered, no deadlock
            EXPECT_EQ(tryFromOtherThread(), 0);
        }
        // The inner guard gave back one of two levels.
        EXPECT_EQ(tryFromOtherThread(), 0); // still held once
    }
    EXPECT_EQ(tryFromOtherThread(), 1);
}
