// What the log file receives: prefixes, continuation lines, thresholds,
// the ".prev" copy, the debugger mirror and whole lines from many threads.

#include "vanto/log/Channels.h"
#include "vanto/log/LogChannel.h"
#include "vanto/util/SearchPath.h"

#include "platform/ScratchFolder.h"
#include "platform/files/FileSystem.h"
#include "platform/files/NoFollowFile.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace vanto;
using platform_test::ReadFileBytes;
using platform_test::ScratchFolder;
using platform_test::WriteFileBytes;

namespace {

// One log with its own thresholds and file, as the program's default log.
struct TestLog {
    // The order of the members matters: path is built from the folder, and stream from buffer and
    // path. Members are destroyed in reverse, so the folder outlasts the stream and the buffer
    // that write into it.
    ScratchFolder folder;
    LogLevelTable table;
    LogFileBuf buffer;
    std::string path = folder / "run.log";
    LogStream stream{buffer, path, file_out | file_trunc};
    std::string mirrored;

    TestLog()
    {
        // Stops everything first and then opens "!" and "*" through the settings, so a channel
        // made afterwards lets its lines through unless a test narrows it.
        table.lower_levels(log_all_bits, -2147483647);
        std::istringstream settings("[!] +* [*] +*");
        table.apply_settings(settings);
    }

    // The channel reaches the stream through a function that captures this object, so it must not
    // be used after the TestLog is gone. The tests declare their channels after the log, which
    // destroys them first.
    std::unique_ptr<LogChannel> channel(const std::string& name, int bits, std::int32_t level = 0)
    {
        return std::make_unique<LogChannel>(name, bits, level, table, [this] { return &stream; });
    }

    // The callback appends to a member of this object. Mirroring stays off unless a test calls
    // this.
    void mirror() { buffer.set_debugger_output([this](std::string_view text) { mirrored += text; }); }

    // Reads the file back while the stream is still open, so the tests depend on a line ended with
    // std::endl having reached the disk.
    std::string contents() const { return ReadFileBytes(path); }
};

} // namespace

TEST(LogOutput, PrefixesBySeverity)
{
    TestLog log;
    auto err = log.channel("", log_error_bit);
    auto warn = log.channel("", log_warning_bit);
    auto info = log.channel("", log_info_bit);
    auto io = log.channel("vanto.io", log_warning_bit);
    err->line() << "first " << 42 << std::endl;
    warn->line() << "second" << std::endl;
    info->line() << "third" << std::endl;
    io->line() << "'" << "a.txt" << "' open failed: gone" << std::endl;
    // Errors and warnings carry their severity as a word and info lines do not. An unnamed channel
    // still prints its empty brackets.
    EXPECT_EQ(log.contents(), "[] error: first 42\n"
                              "[] warning: second\n"
                              "[] third\n"
                              "[vanto.io] warning: 'a.txt' open failed: gone\n");
}

TEST(LogOutput, TheOpenedNameIsThePathOfTheFileOnDisk)
{
    TestLog log;
    // Setting the path opens nothing; the name stays empty until the first line is written.
    EXPECT_TRUE(log.buffer.opened_name().empty());
    log.channel("", log_error_bit)->line() << "opens the file" << std::endl;
    EXPECT_EQ(log.buffer.opened_name(), log.path);
    EXPECT_EQ(ReadFileBytes(log.buffer.opened_name()), "[] error: opens the file\n");
}

TEST(LogOutput, ContinuationLinesLineUpUnderTheFirstCharacter)
{
    TestLog log;
    auto err = log.channel("", log_error_bit);
    err->line() << "one\ntwo\nthree" << std::endl;
    auto named = log.channel("abc", log_info_bit);
    named->line() << "x\n\ny" << std::endl;
    // Continuation lines are indented by the width of the whole prefix: 10 for "[] error: " and 6
    // for "[abc] ". An empty line inside a message gets the indent as well.
    EXPECT_EQ(log.contents(), "[] error: one\n"
                              "          two\n"
                              "          three\n"
                              "[abc] x\n"
                              "      \n"
                              "      y\n");
}

TEST(LogOutput, LongMessagesAreWrittenWhole)
{
    TestLog log;
    auto info = log.channel("long", log_info_bit);
    const std::string text(10000, 'a');
    info->line() << text << "\n" << text << std::endl;
    // The width of "[long] ". The line break falls after 10000 characters, and the indent must
    // still follow it there.
    const std::string indent(7, ' ');
    EXPECT_EQ(log.contents(), "[long] " + text + "\n" + indent + text + "\n");
}

TEST(LogOutput, ThresholdsDecideWhatIsWritten)
{
    TestLog log;
    // A value without a severity word applies to all three severities, so -1 leaves "quiet" only
    // level 0 and below. "info -3" touches info alone and leaves levels up to 2.
    std::istringstream settings("[quiet] -1 [picky] info -3");
    log.table.apply_settings(settings);
    auto quiet = log.channel("quiet", log_error_bit);
    // The 2 is the channel's default level. It is used by line() without an argument and by direct
    // insertion, and it just passes the threshold of 2.
    auto picky = log.channel("picky", log_info_bit, 2);
    EXPECT_TRUE(quiet->is_enabled(0));
    EXPECT_FALSE(quiet->is_enabled(1));
    quiet->line(1) << "dropped" << std::endl;
    quiet->line(0) << "kept" << std::endl;
    picky->line() << "default level 2 passes" << std::endl;
    picky->line(3) << "level 3 does not" << std::endl;
    *picky << "inserted directly" << std::endl;
    EXPECT_EQ(log.contents(), "[quiet] error: kept\n"
                              "[picky] default level 2 passes\n"
                              "[picky] inserted directly\n");
}

TEST(LogOutput, NamedLinesUseTheRecordOfTheirName)
{
    TestLog log;
    std::istringstream settings("[sub.off] -*");
    log.table.apply_settings(settings);
    auto base = log.channel("base", log_warning_bit);
    // A named line takes its severity from the base channel but its threshold and prefix from the
    // given name. "sub.on" has no section of its own and follows "*", while "-*" puts "sub.off" at
    // -1, which stops level 0.
    base->named_line("sub.on", 0) << "shown" << std::endl;
    base->named_line("sub.off", 0) << "hidden" << std::endl;
    EXPECT_EQ(log.contents(), "[sub.on] warning: shown\n");
}

TEST(LogOutput, NothingEnabledMeansNoFileAndTheOldLogStays)
{
    TestLog log;
    ASSERT_TRUE(WriteFileBytes(log.path, "old run\n"));
    // A line must pass the master as well as its own channel, so -1 here stops level 0 errors
    // whatever the channel allows. As no line gets through, the file is not opened, and hence
    // neither cut nor moved aside.
    log.table.master().threshold[log_error] = -1;
    auto err = log.channel("", log_error_bit);
    err->line() << "not written" << std::endl;
    EXPECT_EQ(log.contents(), "old run\n");
    EXPECT_FALSE(platform::FileExists(log.folder / "run.prev.log"));
}

TEST(LogOutput, TheLogOfTheRunBeforeIsKeptAsPrev)
{
    ScratchFolder folder;
    const std::string path = folder / "game.log";
    ASSERT_TRUE(WriteFileBytes(path, "two runs ago\n"));
    ASSERT_TRUE(WriteFileBytes(folder / "game.prev.log", "older\n"));
    // Each round has its own buffer and stream, whose end closes that run's file. The first round
    // replaces "older" with "two runs ago" in the copy, the second replaces that with run one's
    // line: only one earlier run is kept.
    for (const char* run : {"run one", "run two"}) {
        LogLevelTable table;
        LogFileBuf buffer;
        LogStream stream(buffer, path, file_out | file_trunc);
        LogChannel info("", log_info_bit, 0, table, [&] { return &stream; });
        info.line() << run << std::endl;
    }
    EXPECT_EQ(ReadFileBytes(path), "[] run two\n");
    EXPECT_EQ(ReadFileBytes(folder / "game.prev.log"), "[] run one\n");
}

// A log that another program holds open is neither cut nor moved aside:
// this run's log takes the first unique name beside it.
TEST(LogOutput, ALogHeldByAnotherProgramGetsAUniqueNameBesideIt)
{
    ScratchFolder folder;
    const std::string path = folder / "game.log";
    // One run's log of one line; the name of the file it went to.
    const auto run = [&](const char* text) {
        LogLevelTable table;
        LogFileBuf buffer;
        LogStream stream(buffer, path, file_out | file_trunc);
        LogChannel info("", log_info_bit, 0, table, [&] { return &stream; });
        info.line() << text << std::endl;
        return buffer.opened_name();
    };
    ASSERT_TRUE(WriteFileBytes(path, "other run\n"));
    platform::NoFollowFile other;
    // Opening with out and locked keeps the contents, as the later read of "other run" shows, and
    // marks the file as held until close().
    ASSERT_TRUE(other.open(path, platform::NoFollowFile::out | platform::NoFollowFile::locked));
    EXPECT_TRUE(platform::IsLockedFile(path));
    // The number goes between the base name and the extension and starts at 000000. The usual path
    // is left alone, so no ".prev" copy appears either.
    EXPECT_EQ(run("this run"), folder / "game_000000.log");
    EXPECT_EQ(ReadFileBytes(path), "other run\n");
    EXPECT_FALSE(platform::FileExists(folder / "game.prev.log"));
    EXPECT_EQ(ReadFileBytes(folder / "game_000000.log"), "[] this run\n");

    // Once the other program has closed it, the next run moves it aside.
    other.close();
    EXPECT_FALSE(platform::IsLockedFile(path));
    // With the lock gone the run gets its usual name again, and the file moved aside holds the
    // other program's text, not that of this log's run before.
    EXPECT_EQ(run("next run"), path);
    EXPECT_EQ(ReadFileBytes(path), "[] next run\n");
    EXPECT_EQ(ReadFileBytes(folder / "game.prev.log"), "other run\n");
}

TEST(LogOutput, ErrorsAndWarningsAreMirroredToTheDebugger)
{
    TestLog log;
    log.mirror();
    auto err = log.channel("exception", log_error_bit);
    auto info = log.channel("x", log_info_bit);
    err->line() << "boom" << std::endl;
    info->line() << "quiet" << std::endl;
    // The mirror receives the same text as the file, prefix and line end included. The info line
    // reaches the file only.
    EXPECT_EQ(log.mirrored, "[exception] error: boom\n");
    EXPECT_EQ(log.contents(), "[exception] error: boom\n[x] quiet\n");
}

TEST(LogOutput, AStreamWithoutAFileWritesNothingEver)
{
    LogLevelTable table;
    LogFileBuf buffer;
    LogStream stream(buffer);
    // This form of channel takes a stream directly and has no name.
    LogChannel trace(&stream, log_info_bit, 0, table);
    trace.line() << "object" << std::endl;
    EXPECT_TRUE(stream.bad());
    // The stream is already bad here, and a second line must pass through without giving the
    // buffer a file name.
    trace.line() << "again" << std::endl;
    EXPECT_TRUE(buffer.file_name().empty());
}

TEST(LogOutput, ThreadsWriteWholeLines)
{
    TestLog log;
    auto a = log.channel("a", log_info_bit);
    auto b = log.channel("b", log_warning_bit);
    // Every message holds a line break, so a message torn apart by the other thread would show up
    // as a first line without its own second line behind it.
    auto worker = [](LogChannel* ch, char c) {
        for (int i = 0; i < 200; ++i)
            ch->line() << std::string(20, c) << " " << i << "\n" << std::string(5, c) << std::endl;
    };
    std::thread t1(worker, a.get(), 'x');
    std::thread t2(worker, b.get(), 'y');
    // Both threads must have ended before the file is read, and before the channels they point to
    // are destroyed.
    t1.join();
    t2.join();
    const std::string text = log.contents();
    std::istringstream lines(text);
    std::string first, second;
    int count = 0;
    // The order of the two threads' messages is free, so lines are read in pairs and the first
    // line's prefix says which thread to expect. The second must be indented to match: 4 blanks
    // for "[a] " and 13 for "[b] warning: ".
    while (std::getline(lines, first)) {
        ASSERT_TRUE(std::getline(lines, second));
        const bool is_a = first.rfind("[a] ", 0) == 0;
        const std::string prefix = is_a ? "[a] " : "[b] warning: ";
        const char c = is_a ? 'x' : 'y';
        // rfind with position 0 can match only at the start, which makes it a test for a prefix.
        ASSERT_EQ(first.rfind(prefix + std::string(20, c) + " ", 0), 0u) << first;
        ASSERT_EQ(second, std::string(prefix.size(), ' ') + std::string(5, c));
        ++count;
    }
    // Two threads with 200 messages each; a lost message would leave every remaining pair intact
    // and show only in this count.
    EXPECT_EQ(count, 400);
}

TEST(LogOutput, TheProgramsChannelsHaveTheirNamesAndSeverities)
{
    struct Case {
        LogChannel& channel;
        const char* name;
        int severity;
    };
    // Channels may share a name and differ only in severity, as the three unnamed ones and the
    // three of "vanto.io" do.
    const Case cases[] = {
        {error_log(), "", log_error},
        {warning_log(), "", log_warning},
        {info_log(), "", log_info},
        {exception_log(), "exception", log_error},
        {io_error_log(), "vanto.io", log_error},
        {io_warning_log(), "vanto.io", log_warning},
        {io_info_log(), "vanto.io", log_info},
        {assertion_log(), "assertion", log_error},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.channel.name(), c.name);
        EXPECT_EQ(c.channel.severity(), c.severity) << c.name;
        EXPECT_EQ(c.channel.default_level(), 0);
    }
    EXPECT_NE(levels_of("vanto.io"), nullptr);
    // "!" names the master record itself, not a copy, hence the comparison of addresses.
    EXPECT_EQ(levels_of("!"), &LogLevelTable::global().master());
    EXPECT_EQ(log_file_name(), platform::ExecutableBaseName() + ".log");
    EXPECT_EQ(log_settings_file_name(), platform::ExecutableBaseName() + ".log.ini");
}
