// The call-stack walker on optimised code with full debugging information
// (this file is compiled so), and the fatal-signal handler's wait for it.

#include "platform/system/CallStackWalker.h"

#include "platform/ScratchFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>
#include <vector>

using platform_test::ReadFileBytes;
using platform_test::ScratchFolder;

// Outside any unnamed namespace and fed through volatiles, so that the
// compiler cannot fold the parameters into constants.
std::vector<platform::WalkedFrame> g_walked;
volatile long g_count = 7;
const char* volatile g_name = "seven";

[[gnu::noinline]] void walk_from_here()
{
    ucontext_t context;
    getcontext(&context);
    g_walked = platform::WalkCallStack(&context, 16);
}

// Both parameters are needed after the call, so optimised code keeps them
// in registers that the callee saves and restores.
[[gnu::noinline]] long keeps_in_registers(long count, const char* name)
{
    walk_from_here();
    asm volatile("" : : "r"(count), "r"(name));
    return count + name[0];
}

namespace {

// The parameter's value where it is in a register, else read where it lies.
bool parameter_word(const platform::WalkedParameter& p, std::uint64_t& word)
{
    if (p.hasValue) {
        word = p.value;
        return true;
    }
    return p.hasAddress && platform::ReadOwnMemory(p.address, &word, sizeof word);
}

void sleep_ms(long ms)
{
    timespec pause{ms / 1000, (ms % 1000) * 1000000};
    nanosleep(&pause, nullptr);
}

// The walk of the timeout test: its second frame hangs until let go.
std::atomic<int> g_printed{0};
std::atomic<bool> g_let_go{false};
int g_out = -1;
int g_done_descriptor = -1;
int g_asked_ms = 0;

void hanging_printer(const platform::WalkedFrame& frame, std::string& line)
{
    if (g_printed.fetch_add(1) == 1)
        for (int i = 0; i < 10000 && !g_let_go.load(); ++i)
            sleep_ms(1);
    line = frame.function.empty() ? "?" : frame.function;
}

void to_file(const char* text, std::size_t length)
{
    (void)!::write(g_out, text, length);
}

// Stands for the 5000 ms: the time is up once the walk hangs.
int wait_until_the_walk_hangs(int descriptor, int timeout_ms)
{
    g_asked_ms = timeout_ms;
    g_done_descriptor = descriptor;
    for (int i = 0; i < 10000 && g_printed.load() < 2; ++i)
        sleep_ms(1);
    return 0;
}

} // namespace

TEST(CallStackWalker, ParametersHeldInRegistersShowTheirValues)
{
    ASSERT_EQ(keeps_in_registers(g_count, g_name), 7 + 's');
    const platform::WalkedFrame* frame = nullptr;
    for (const platform::WalkedFrame& f : g_walked)
        if (f.function == "keeps_in_registers")
            frame = &f;
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->parameters.size(), 2u);
    const platform::WalkedParameter& count = frame->parameters[0];
    const platform::WalkedParameter& name = frame->parameters[1];
    EXPECT_EQ(count.name, "count");
    EXPECT_EQ(count.basicType, 13);
    std::uint64_t word = 0;
    ASSERT_TRUE(parameter_word(count, word));
    EXPECT_EQ(word, 7u);
    EXPECT_EQ(name.pointerDepth, 1);
    EXPECT_EQ(name.basicType, 2);
    ASSERT_TRUE(parameter_word(name, word));
    EXPECT_EQ(word, reinterpret_cast<std::uintptr_t>(g_name));
    // The frames below go on to this test's own.
    EXPECT_NE(g_walked.back().function, "keeps_in_registers");
}

TEST(CallStackWalker, AWalkPastItsTimeKeepsWhatItPrintedAndEndsInTheTimeoutLine)
{
    ScratchFolder dir;
    const std::string path = dir / "walk.txt";
    const pid_t child = fork();
    if (child == 0) {
        g_out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (g_out < 0 || !platform::StartCallStackWalker(&hanging_printer))
            _exit(2);
        platform::detail::SetCallStackWalkerWait(&wait_until_the_walk_hangs);
        ucontext_t context;
        getcontext(&context);
        if (!platform::detail::PrintCallStackThroughWalker(&context, &to_file))
            _exit(3);
        // The walk goes on to its end, but writes nothing more.
        g_let_go.store(true);
        if (platform::detail::WaitReadable(g_done_descriptor, 5000) <= 0)
            _exit(4);
        _exit(g_asked_ms == 5000 && g_printed.load() > 2 ? 0 : 5);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 0);

    const std::string text = ReadFileBytes(path);
    const std::string head = "\nCallStack:\n\n";
    const std::string tail = "\nCallStack - log timeout error ( 5000 ms )\n";
    ASSERT_GT(text.size(), head.size() + tail.size()) << text;
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;
    // One frame printed before the walk hung: this test's own.
    const std::string frames = text.substr(head.size(), text.size() - head.size() - tail.size());
    EXPECT_EQ(std::count(frames.begin(), frames.end(), '\n'), 1) << frames;
    EXPECT_NE(frames.find("AWalkPastItsTime"), std::string::npos) << frames;
}
