/*
 * Builds the text of an error box, shows it and turns the answer into a number; failed assertions
 * go through the same box. An assertion passes from assertion_box() through
 * show_assertion_message(), which holds a process-wide lock and a depth count, to report_error(),
 * which adds recent log lines. The answer is renumbered twice on the way back, and a failure
 * inside counts as Abort.
 */
#include "vanto/ErrorReport.h"

#include <array>
#include <cstdio>
#include <exception>
#include <sstream>

#include "platform/text/CodePage.h"
#include "platform/window/MessageBox.h"
#include "vanto/log/Channels.h"
#include "vanto/log/LogChannel.h"
#include "vanto/util/CriticalSection.h"

namespace vanto {

namespace {

constexpr std::size_t kLineChars = 258;

std::string location_text(const SourceLocation& location)
{
    std::string text;
    if (location.file != nullptr && location.file[0] != 0)
        text += std::string(location.file) + "(" + std::to_string(location.line) + ") : ";
    if (location.function != nullptr && location.function[0] != 0)
        text += std::string(location.function) + " : ";
    return text;
}

CriticalSection& assertion_lock()
{
    static CriticalSection section;
    return section;
}

// -1 while no box is open, 0 for the open one, 1 during a nested request; changed only under
// assertion_lock().
int g_depth = -1;

AssertionAnswer assertion_box(const SourceLocation& location, const char* text)
{
    switch (show_assertion_message(location, text)) {
    case 0: return AssertionAnswer::retry;
    case 1: return AssertionAnswer::ignore;
    default: return AssertionAnswer::abort;
    }
}

} // namespace

std::string recent_log_lines(const std::string& path)
{
    std::array<std::string, 10> ring;
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (file == nullptr)
        return {};
    std::size_t entry = 0;
    for (;;) {
        std::string& line = ring[entry];
        line.clear();
        bool ended = false;
        bool too_long = false;
        // An int, so that the byte 0xFF stays distinct from EOF.
        int c;
        while ((c = std::fgetc(file)) != EOF) {
            if (c == '\n') {
                ended = true;
                break;
            }
            // The line feed is tested first, so a line of exactly 258 characters still counts as
            // complete.
            if (line.size() == kLineChars) {
                too_long = true;
                break;
            }
            line.push_back(static_cast<char>(c));
        }
        if (too_long || (!ended && line.empty()))
            break;
        if (!ended)  // a last line without its line feed still counts
        {
            // Moves on to an emptied slot, as after a complete line, so the output order holds.
            entry = (entry + 1) % ring.size();
            ring[entry].clear();
            break;
        }
        entry = (entry + 1) % ring.size();
    }
    std::fclose(file);
    std::string text;
    for (std::size_t i = 1; i <= ring.size(); ++i) {
        const std::string& line = ring[(entry + i) % ring.size()];
        // Blank lines take up a slot in the ring but are dropped here, so fewer than nine may come
        // out.
        if (!line.empty())
            text += line + "\n";
    }
    return text;
}

int report_error(const char* message, const char* caption, int buttons, platform::WindowId,
                 const char* details)
{
    try {
        // Abort on its own is dropped: a request of 1 becomes 0, shows only OK and returns 0.
        if ((buttons & (report_retry | report_ignore)) == 0)
            buttons &= ~report_abort;
        std::ostringstream text;
        if (message != nullptr)
            text << message << "\n\n";
        if (std::optional<std::string> name = log_file_name_of(info_log())) {
            text << "Recent log entries (\"" << *name << "\"):\n";
            // The lines of the file the log went to: its own folder, beside
            // the executable or under a unique name, wherever it was opened.
            const std::string& opened = info_log().stream()->buffer().opened_name();
            if (!name->empty())
                text << recent_log_lines(opened.empty() ? *name : opened);
            text << "\n";
        }
        if (details != nullptr)
            text << details;
        platform::MessageBoxRequest request;
        request.text = platform::Cp1251ToWide(text.str());
        request.caption = platform::Cp1251ToWide(caption != nullptr ? caption : "");
        request.icon = platform::MessageBoxIcon::Error;
        request.topmost = true;
        if (buttons == (report_abort | report_retry)) {
            request.buttons = platform::MessageBoxButtons::RetryCancel;
        } else if (buttons == (report_abort | report_retry | report_ignore)) {
            request.buttons = platform::MessageBoxButtons::AbortRetryIgnore;
            request.defaultButton = 1;
        } else {
            request.buttons = platform::MessageBoxButtons::Ok;
        }
        switch (platform::ShowMessageBox(request)) {
        case platform::MessageBoxAbort:
        case platform::MessageBoxCancel: return 1;
        case platform::MessageBoxRetry: return 2;
        case platform::MessageBoxIgnore: return 4;
        default: return 0;
        }
    } catch (const std::exception& e) {
        error_log().line() << "v::report_error() failed with std::exception: " << e.what() << std::endl;
    } catch (...) {
        error_log().line() << "v::report_error() failed" << std::endl;
    }
    return 1;
}

std::string assertion_details(const SourceLocation& location)
{
    std::string details;
    if (location.file != nullptr && location.file[0] != 0)
        details += std::string("File:     ") + location.file + "\n";
    if (location.line != 0)
        details += "Line:     " + std::to_string(location.line) + "\n";
    if (location.function != nullptr)
        details += std::string("Function: ") + location.function + "\n";
    details += "\nPress 'Abort'  to stop program execution\nPress 'Retry'  to debug program\n"
               "Press 'Ignore' to continue program execution\n";
    return details;
}

int show_assertion_message(const SourceLocation& location, const char* message)
{
    ScopedLock lock(assertion_lock());
    // Other threads wait at the lock, so a depth above 0 means this thread asked again while its
    // own box was open.
    if (++g_depth > 0) {
        --g_depth;
        assertion_log() << "Nested failed assertion: \n    " << location_text(location)
                        << (message != nullptr ? message : "") << std::endl;
        return 1;
    }
    int result = 2;
    try {
        const std::string details = assertion_details(location);
        const int answer = report_error(message, "Assertion failed!", 7, 0, details.c_str());
        // The answers 4, 2 and 1 become 1, 0 and 2; an answer of 0 also becomes 2.
        result = answer == 4 ? 1 : answer == 2 ? 0 : 2;
    } catch (...) {
        try {
            assertion_log() << "\n    " << location_text(location)
                            << "\n    Unexpected exception within v::show_assertion_message()" << std::endl;
        } catch (...) {
        }
        result = 2;
    }
    // Both handlers above swallow what they catch, so the count is restored after a failure too.
    --g_depth;
    return result;
}

void install_assertion_box() noexcept { set_assertion_box(&assertion_box); }

} // namespace vanto
