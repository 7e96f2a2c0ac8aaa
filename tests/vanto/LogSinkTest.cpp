// The core library's log lines reach the program's channels and the default
// log, with the channels' thresholds deciding.

#include "vanto/LogSink.h"
#include "vanto/log/Channels.h"
#include "vanto/util/SearchPath.h"

#include "platform/ScratchFolder.h"

#include <gtest/gtest.h>

using namespace vanto;

TEST(LogSink, LinesGoToTheDefaultLog)
{
    platform_test::ScratchFolder scratch;
    LogStream* stream = default_log_stream();
    // The default log is shared by the whole process. Its file can be redirected here only while
    // nothing has been opened, so the test stops at once if an earlier line has been written.
    ASSERT_TRUE(stream->buffer().opened_name().empty()) << "the default log was written before this test";
    const std::string path = scratch / "sink.log";
    stream->buffer().set_file(path, file_out | file_trunc);

    LogLevelTable& table = LogLevelTable::global();
    // Copies, not references: the global table is changed below, and these values put it back for
    // the tests that follow.
    const LogLevels master = table.master();
    const LogLevels defaults = table.defaults();
    // "info -5" leaves info levels up to 4, so the level 5 line below is dropped while the level 1
    // warning passes.
    std::istringstream settings("[!] +* [*] +* [vanto.io] info -5");
    table.apply_settings(settings);

    log_sink("vanto.io", LogSeverity::warning, 1, "'x.txt' open failed: No such file");
    log_sink("vanto.io", LogSeverity::info, 5, "'x.txt' file opened."); // above the info threshold
    log_sink("exception", LogSeverity::error, 0, "class vanto::Exception\nat File.cpp(12)");
    log_sink("", LogSeverity::error, 0, "plain");
    log_sink("other.channel", LogSeverity::info, 0, "made on first use");

    // Restores both records first; spread_defaults() then carries the restored "*" over to the
    // channels' records, so it has to come last.
    table.master() = master;
    table.defaults() = defaults;
    table.spread_defaults();
    EXPECT_EQ(platform_test::ReadFileBytes(path), "[vanto.io] warning: 'x.txt' open failed: No such file\n"
                                                  "[exception] error: class vanto::Exception\n"
                                                  "                   at File.cpp(12)\n"
                                                  "[] error: plain\n"
                                                  "[other.channel] made on first use\n");
}
