#pragma once

// Thresholds that decide which log messages are written.
//
// Every message passes the master record "!" first and then the record of its
// channel (or the default record "*" for channels without one of their own).
// A message of level L and severity S passes a record when the record is not
// suppressed and its threshold for S is at least L.

#include <cstdint>
#include <istream>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vanto {

// Severity indices; a set of severities is a bit set of 1 << index.
enum LogSeverityIndex : int { log_error = 0, log_warning = 1, log_info = 2 };
enum LogSeverityBits : int { log_error_bit = 1, log_warning_bit = 2, log_info_bit = 4, log_all_bits = 7 };

struct LogLevels {
    std::int32_t suppress = 0;
    std::int32_t threshold[3] = {std::numeric_limits<std::int32_t>::max(),
                                 std::numeric_limits<std::int32_t>::max(),
                                 std::numeric_limits<std::int32_t>::max()};

    bool passes(int severity, std::int32_t level) const
    {
        return suppress <= 0 && threshold[severity] >= level;
    }
};

// The set of threshold records: "!", "*" and one record per channel name.
// Records are never removed and keep their address for the table's life.
class LogLevelTable {
public:
    LogLevelTable();
    LogLevelTable(const LogLevelTable&) = delete;
    LogLevelTable& operator=(const LogLevelTable&) = delete;

    // The table every channel of the program uses.
    static LogLevelTable& global();

    LogLevels& master() { return *master_; }
    LogLevels& defaults() { return *defaults_; }

    // "!" and "*" for those names, otherwise the record of the name or null.
    LogLevels* levels_of(const std::string& name);
    // levels_of, creating a copy of "*" under the name when there is none.
    LogLevels& levels_for(const std::string& name);

    // Each selected threshold of "!" and "*" becomes min(threshold, value - 1).
    void lower_levels(int severity_bits, std::int32_t value);

    // Copies "*" into every named record.
    void spread_defaults();

    // Reads a settings text (the grammar of ".log.ini") and applies it.
    // Returns notes about tokens that were ignored (for the caller to log).
    std::vector<std::string> apply_settings(std::istream& in);

private:
    std::unique_ptr<LogLevels> master_;
    std::unique_ptr<LogLevels> defaults_;
    std::map<std::string, LogLevels> named_;
};

// Keeps the calling thread's messages out of the log while it opens the log
// file or reads the settings file, so that the file layer never reports into
// the log it is opening.  Other threads log on meanwhile.
class LogSuppressScope {
public:
    LogSuppressScope();
    ~LogSuppressScope();
    LogSuppressScope(const LogSuppressScope&) = delete;
    LogSuppressScope& operator=(const LogSuppressScope&) = delete;

    static bool active();
};

// Applies one value of the settings grammar to a threshold.
void apply_log_value(std::int32_t& threshold, std::int32_t value);

} // namespace vanto
