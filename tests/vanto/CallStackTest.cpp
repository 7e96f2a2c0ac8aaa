// The record of a process that dies of a fatal signal: its minidump and its
// call stack with the parameters of every frame.

#include "vanto/CallStack.h"

#include "MinidumpReader.h"
#include "platform/ScratchFolder.h"
#include "platform/files/FileSystem.h"
#include "platform/files/Folders.h"
#include "platform/files/NoFollowFile.h"
#include "platform/system/Clock.h"
#include "platform/system/FatalSignal.h"
#include "platform/system/Minidump.h"
#include "vanto/math/Vector3.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <sstream>
#include <optional>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

using platform_test::ReadFileBytes;
using platform_test::ScratchFolder;

namespace {

int g_number = 41;

// The frame the test looks for, its parameters in memory as the compiler
// keeps them without optimisation.
[[gnu::noinline]] void crash_with_parameters(int count, const char* name, const std::string& title,
                                             vanto::math::Vector3<float> position, int* missing, int* number,
                                             bool flag)
{
    (void)count, (void)name, (void)title, (void)position, (void)missing, (void)number, (void)flag;
    platform::CrashByNullWrite();
}

// Runs a child that crashes in crash_with_parameters with its dump and log
// in `dir` (the log falling back to `busy` while another program holds it);
// the child's end status, and its process id in `pid`.
int crash_child(const ScratchFolder& dir, pid_t* pid = nullptr, const std::string& busy = "")
{
    const pid_t child = fork();
    if (child == 0) {
        // A first folder that is not there: the dump goes to the next one.
        platform::SetMinidumpPath(dir / "gone/crash.dmp", dir / "gone/crash.prev.dmp");
        platform::AddMinidumpFallbackPath(dir / "crash.dmp", dir / "crash.prev.dmp");
        platform::SetFatalReportFile(nullptr);
        platform::SetFatalReportFallback((dir / "crash.log").c_str(), (dir / "crash.prev.log").c_str(), busy.c_str());
        vanto::start_call_stack_walker();
        const std::string title = "the title";
        crash_with_parameters(7, "seven", title, {1.5f, 2.0f, -3.0f}, nullptr, &g_number, true);
        _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (pid)
        *pid = child;
    return status;
}

// Prints the calling thread's stack from a named frame with a parameter.
[[gnu::noinline]] std::string print_here(int depth)
{
    if (depth > 0)
        return print_here(depth - 1);
    std::ostringstream out;
    vanto::CallStack().print(out);
    return out.str();
}

// The frame lines of a printed stack (between the head and the last line).
std::vector<std::string> frame_lines(const std::string& printed)
{
    std::vector<std::string> lines;
    std::istringstream in(printed);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line != "CallStack:")
            lines.push_back(line);
    return lines;
}

std::atomic<int> g_frames_seen{0};
std::atomic<bool> g_release{false};

// Holds the walk before its third frame until released.
void hold_third_frame()
{
    if (++g_frames_seen == 3)
        while (!g_release.load())
            platform::Sleep(5);
}

} // namespace

TEST(CallStack, PrintsTheCallingThreadsFramesWithParameters)
{
    const std::string printed = print_here(2);
    EXPECT_EQ(printed.rfind("\nCallStack:\n\n", 0), 0u) << printed;
    ASSERT_GE(printed.size(), 3u);
    EXPECT_EQ(printed.substr(printed.size() - 3), ";\n\n") << printed;
    const std::vector<std::string> lines = frame_lines(printed);
    int named = 0;
    for (const std::string& line : lines) {
        EXPECT_EQ(line.substr(line.size() - 2), ");") << line;
        if (line.find("print_here") != std::string::npos && line.find("(int depth = ") != std::string::npos)
            ++named;
    }
    // The three calls, innermost first.
    EXPECT_EQ(named, 3) << printed;
    EXPECT_NE(printed.find("(int depth = 0);"), std::string::npos) << printed;
    EXPECT_LT(printed.find("(int depth = 0);"), printed.find("(int depth = 2);"));

    // A saved context prints the stack it describes.
    struct Printed {
        std::string text;
    } saved;
    platform::WithCurrentContext(
        [](const void* context, void* out) {
            ASSERT_NE(context, nullptr);
            std::ostringstream stream;
            vanto::CallStack(context).print(stream);
            static_cast<Printed*>(out)->text = stream.str();
        },
        &saved);
    EXPECT_EQ(saved.text.rfind("\nCallStack:\n\n", 0), 0u);
    EXPECT_NE(saved.text.find("PrintsTheCallingThreadsFramesWithParameters"), std::string::npos) << saved.text;
}

TEST(CallStack, AtMost512FramesArePrinted)
{
    // Naming 600 frames under the sanitizers can outlast the walk's 5000 ms
    // on a loaded machine; a walk cut off for that is tried again, since the
    // count is what this test is about.
    std::string printed;
    for (int attempt = 0; attempt < 3; ++attempt) {
        printed = print_here(600);
        if (printed.find("CallStack - log timeout error") == std::string::npos)
            break;
    }
    EXPECT_EQ(frame_lines(printed).size(), 512u);
}

TEST(CallStack, AWalkThatHangsIsCutOffAfter5000Ms)
{
    g_frames_seen = 0;
    g_release = false;
    vanto::detail::set_call_stack_frame_hook(&hold_third_frame);
    const std::string printed = print_here(1);
    vanto::detail::set_call_stack_frame_hook(nullptr);
    g_release = true;
    // The two frames written before the hold, then the timeout line.
    const std::vector<std::string> lines = frame_lines(printed);
    ASSERT_EQ(lines.size(), 3u) << printed;
    EXPECT_EQ(lines[2], "CallStack - log timeout error ( 5000 ms )");
    const std::string end = ");\n\nCallStack - log timeout error ( 5000 ms )\n";
    ASSERT_GE(printed.size(), end.size());
    EXPECT_EQ(printed.substr(printed.size() - end.size()), end) << printed;
}

TEST(CallStack, WriteMinidumpKeepsTheEarlierDump)
{
    ScratchFolder dir;
    const std::string path = dir / "tidewell.dmp";
    ASSERT_TRUE(vanto::write_minidump(path));
    const std::string first = ReadFileBytes(path);
    const std::optional<vanto_test::Minidump> dump = vanto_test::read_minidump(first);
    ASSERT_TRUE(dump) << first.size();
    EXPECT_EQ(dump->processId, static_cast<std::uint32_t>(getpid()));
    EXPECT_EQ(dump->exceptionCode, 0u) << "no signal";
    ASSERT_GE(dump->threads.size(), 1u);
    EXPECT_EQ(dump->threads[0].id, dump->exceptionThread);
    EXPECT_NE(dump->module_at(dump->threads[0].instructionPointer), nullptr);

    ASSERT_TRUE(vanto::write_minidump(path));
    EXPECT_EQ(ReadFileBytes(dir / "tidewell.prev.dmp"), first);
    EXPECT_TRUE(vanto_test::read_minidump(ReadFileBytes(path)));
}

TEST(CallStack, ACrashedChildLeavesADumpAndTypedParametersInItsLog)
{
    ScratchFolder dir;
    pid_t pid = 0;
    const int status = crash_child(dir, &pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);

    const std::string log = ReadFileBytes(dir / "crash.log");
    EXPECT_EQ(log.rfind("\nCallStack:\n\n", 0), 0u) << log;
    const std::size_t at = log.find("crash_with_parameters(");
    ASSERT_NE(at, std::string::npos) << log;
    const std::string frame = log.substr(at, log.find('\n', at) - at);
    for (const char* part : {"(int count = 7, ", "char* name = \"seven\", ", "string* title = 0x",
                             "(\"the title\"), ", "Vector3F position = {1.5, 2, -3}, ",
                             "int* missing = 0x00000000(<bad ptr>), ", "(41), ", "bool flag = true);"})
        EXPECT_NE(frame.find(part), std::string::npos) << part << " in " << frame;
    // The frames below it go on to the test's own.
    EXPECT_NE(log.find("crash_child("), std::string::npos) << log;

    const std::string bytes = ReadFileBytes(dir / "crash.dmp");
    const std::optional<vanto_test::Minidump> dump = vanto_test::read_minidump(bytes);
    ASSERT_TRUE(dump) << bytes.size();
    EXPECT_EQ(dump->platformId, 0x8201u);
    EXPECT_EQ(dump->processId, static_cast<std::uint32_t>(pid));
    EXPECT_EQ(dump->exceptionCode, static_cast<std::uint32_t>(SIGSEGV));
    EXPECT_EQ(dump->exceptionAddress, 0u) << "the write through a null pointer";
    // The failing thread first, then the others (the walking thread).
    ASSERT_GE(dump->threads.size(), 2u);
    const vanto_test::DumpThread& thread = dump->threads[0];
    EXPECT_EQ(thread.id, dump->exceptionThread);
    EXPECT_LE(thread.stackStart, thread.stackPointer);
    EXPECT_GT(thread.stackStart + thread.stackSize, thread.stackPointer + 256);
    const vanto_test::DumpModule* faulting = dump->module_at(thread.instructionPointer);
    ASSERT_NE(faulting, nullptr);
    const std::string exe = platform::ExecutablePath();
    bool has_exe = false;
    for (const vanto_test::DumpModule& m : dump->modules)
        has_exe |= m.name == exe;
    EXPECT_TRUE(has_exe) << "the test program among the modules";
    ASSERT_EQ(dump->memory.size(), dump->threads.size());
    for (std::size_t i = 0; i < dump->threads.size(); ++i) {
        EXPECT_EQ(dump->memory[i].first, dump->threads[i].stackStart);
        EXPECT_EQ(dump->memory[i].second.size(), dump->threads[i].stackSize);
        EXPECT_GT(dump->threads[i].stackSize, 0u);
        EXPECT_NE(dump->module_at(dump->threads[i].instructionPointer), nullptr) << i;
    }
    EXPECT_NE(dump->threads[1].id, thread.id);

    // A second crash keeps the first dump under the ".prev" name.
    ASSERT_TRUE(WIFSIGNALED(crash_child(dir)));
    EXPECT_EQ(ReadFileBytes(dir / "crash.prev.dmp"), bytes);
    EXPECT_TRUE(vanto_test::read_minidump(ReadFileBytes(dir / "crash.dmp")));
}

// A crash before the first log line, while another program holds the log
// open, leaves that log where and as it is and reports beside it.
TEST(CallStack, ACrashBesideALogHeldByAnotherProgramLeavesThatLogAlone)
{
    ScratchFolder dir;
    ASSERT_TRUE(platform_test::WriteFileBytes(dir / "crash.log", "other run\n"));
    platform::NoFollowFile other;
    ASSERT_TRUE(other.open(dir / "crash.log", platform::NoFollowFile::out | platform::NoFollowFile::locked));
    const int status = crash_child(dir, nullptr, dir / "crash_000000.log");
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(ReadFileBytes(dir / "crash.log"), "other run\n");
    EXPECT_FALSE(platform::FileExists(dir / "crash.prev.log"));
    EXPECT_EQ(ReadFileBytes(dir / "crash_000000.log").rfind("\nCallStack:\n\n", 0), 0u);

    // Without the lock the log of the run before is kept as ".prev".
    other.close();
    ASSERT_TRUE(WIFSIGNALED(crash_child(dir)));
    EXPECT_EQ(ReadFileBytes(dir / "crash.prev.log"), "other run\n");
    EXPECT_EQ(ReadFileBytes(dir / "crash.log").rfind("\nCallStack:\n\n", 0), 0u);
}

TEST(CallStack, ParameterTextsFollowTheirTypes)
{
    int value = -12;
    int* to_value = &value;
    const char* text = "abc";
    const vanto::TypeNameTable& names = vanto::call_stack_type_names();
    auto parameter = [](const char* name, int tag, int basic, int depth, const void* at, std::size_t size = 4) {
        platform::WalkedParameter p;
        p.name = name;
        p.tag = tag;
        p.basicType = basic;
        p.pointerDepth = depth;
        p.byteSize = size;
        p.hasAddress = at != nullptr;
        p.address = reinterpret_cast<std::uintptr_t>(at);
        return p;
    };
    // A value held in a register: its bytes, no address.
    auto held = [&](const char* name, int tag, int basic, int depth, std::uint64_t value, std::size_t size = 4) {
        platform::WalkedParameter p = parameter(name, tag, basic, depth, nullptr, size);
        if (tag == 11)
            p.typeName = "vanto::math::Vector3<float>";
        p.hasValue = true;
        p.value = value;
        return p;
    };
    struct Case {
        platform::WalkedParameter parameter;
        std::string expected;
    };
    const std::string pointer = vanto::TypeAndValue(parameter("p", 16, 6, 1, &to_value), names).values().at(0);
    const Case cases[] = {
        {parameter("n", 16, 6, 0, &value), "int n = -12"},
        {parameter("p", 16, 6, 1, &to_value), "int* p = " + pointer + "(-12)"},
        {parameter("pp", 16, 6, 2, nullptr), "int** pp"},
        {parameter("s", 16, 2, 1, &text), "char* s = \"abc\""},
        {parameter("bad", 16, 6, 0, reinterpret_cast<const void*>(8)), "int bad = <bad ptr>"},
        {parameter("odd", 16, 29, 0, &value), "bit odd"},
        {parameter("thing", 0, 0, 0, &value), " thing"},
        {held("n", 16, 6, 0, 0xFFFFFFF4u), "int n = -12"},
        {held("big", 16, 14, 0, 1ull << 40, 8), "ULONG big = 1099511627776"},
        {held("on", 16, 10, 0, 1, 1), "bool on = true"},
        {held("p", 16, 6, 1, reinterpret_cast<std::uintptr_t>(&value)), "int* p = " + pointer + "(-12)"},
        {held("s", 16, 2, 1, reinterpret_cast<std::uintptr_t>(text)), "char* s = \"abc\""},
        {held("none", 16, 6, 1, 0), "int* none = 0x00000000(<bad ptr>)"},
        // A whole object never fits a register's word: no value.
        {held("v", 11, 0, 0, 0, 12), "Vector3F v"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vanto::TypeAndValue(c.parameter, names).text(), c.expected);
    EXPECT_NE(pointer.find("0x"), std::string::npos);

    platform::WalkedFrame unnamed;
    unnamed.pc = 0x1234567890abcdefull;
    EXPECT_EQ(vanto::call_stack_frame_text(unnamed), "0x90ABCDEF();");
    EXPECT_STREQ(vanto::basic_type_name(31), "HRESULT");
    EXPECT_STREQ(vanto::basic_type_name(4), "unknown_type");
}

TEST(CallStack, TheDumpIsNamedAfterTheExecutable)
{
    const std::string exe = platform::ExecutablePath();
    std::string base = exe.substr(exe.find_last_of('/') + 1);
    base = base.substr(0, base.find_last_of('.'));
    EXPECT_EQ(vanto::minidump_file_name(), base + ".dmp");
    EXPECT_EQ(vanto::minidump_filter_install_count(), 1) << "made once with the static objects";
    EXPECT_TRUE(vanto::install_minidump_filter());
    EXPECT_EQ(vanto::minidump_filter_install_count(), 2);
    std::string dump, prev;
    platform::MinidumpPathsBesideExecutable("tidewell.dmp", dump, prev);
    EXPECT_EQ(dump, platform::ExecutableFolder() + "tidewell.dmp");
    EXPECT_EQ(prev, platform::ExecutableFolder() + "tidewell.prev.dmp");
}
