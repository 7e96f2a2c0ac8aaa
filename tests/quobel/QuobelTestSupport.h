#pragma once

// Helpers of the layer's tests: the lines of the default log, collected
// while a capture lives.

#include "vanto/log/LogChannel.h"
#include "vanto/log/LogFileBuf.h"

#include <memory>
#include <sstream>
#include <string>

namespace quobel_test {

class LogCapture {
public:
    LogCapture()
    {
        std::istringstream settings("[!] +* [*] +*");
        vanto::LogLevelTable::global().apply_settings(settings);
        vanto::default_log_stream()->buffer().set_debugger_output(
            [text = text_](std::string_view line) { *text += line; });
    }
    ~LogCapture()
    {
        vanto::default_log_stream()->flush();
        vanto::default_log_stream()->buffer().set_debugger_output([](std::string_view) {});
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::string text() const
    {
        vanto::default_log_stream()->flush();
        return *text_;
    }

private:
    std::shared_ptr<std::string> text_ = std::make_shared<std::string>();
};

} // namespace quobel_test
