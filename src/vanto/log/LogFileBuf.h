#pragma once

// The stream buffer behind the log: gathers the text of one message, puts
// the channel's prefix ("[name] error: ") before its first line and lines up
// its continuation lines under the first text character, and writes it to the
// log file at each line end.  Errors and warnings also go to the debugger's
// output when a debugger was attached when the buffer was made.

#include "vanto/log/LogLevels.h"
#include "vanto/util/CriticalSection.h"

#include "platform/files/NoFollowFile.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <streambuf>
#include <string>
#include <string_view>

namespace vanto {

class LogFileBuf : public std::streambuf {
public:
    // Storage of the put area: one buffer unit, of which two bytes are kept
    // back (one for an overflowing character, one for a terminator).
    static constexpr std::size_t kBufferSize = 4096;

    LogFileBuf();
    ~LogFileBuf() override;

    // A non-empty name becomes the file, opened at the first written text
    // through the folder search (see vanto/util/SearchPath.h) with `mode`; an
    // empty name clears both.  A file already open is closed first.
    void set_file(std::string_view name, int mode);
    // Empty once the file failed to open everywhere.
    const std::string& file_name() const { return file_name_; }
    // The host path of the opened file ("<folder>/run.log"), empty until then.
    const std::string& opened_name() const { return opened_name_; }

    // Starts a message of a channel; flushes text of another channel first.
    void begin_message(const char* channel, int severity, std::int32_t level);

    CriticalSection& lock() { return lock_; }

    // Once its file is open, the report of a fatal signal goes there too.
    // Before the file opens, a fatal signal opens it itself.
    void report_fatal_signals()
    {
        report_fatal_signals_ = true;
        if (!file_name_.empty())
            set_fatal_fallback();
    }
    // Opens the file now rather than at the first text.
    void open_now();

    // Replaces the debugger's output (tests); mirroring is switched on.
    void set_debugger_output(std::function<void(std::string_view)> output);

protected:
    int_type overflow(int_type c) override;
    int sync() override;

private:
    // Writes the waiting text; false when neither the debugger nor the file
    // took it.
    bool flush_text(int_type c);
    void set_fatal_fallback();

    CriticalSection lock_;
    bool mirror_to_debugger_;
    std::function<void(std::string_view)> debugger_output_;
    platform::NoFollowFile file_;
    int mode_ = 0;
    std::string file_name_;
    std::string opened_name_;
    std::unique_ptr<char[]> buffer_;
    bool has_channel_ = false;
    std::string message_channel_;
    int message_severity_ = 2;
    std::int32_t message_level_ = 0;
    std::string prefix_;
    bool prefix_pending_ = true;
    bool at_line_start_ = false;
    bool report_fatal_signals_ = false;
};

} // namespace vanto
