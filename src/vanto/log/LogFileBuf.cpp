#include "vanto/log/LogFileBuf.h"

#include "vanto/util/Paths.h"
#include "vanto/util/SearchPath.h"

#include "platform/files/Folders.h"

#include "platform/files/Path.h"
#include "platform/system/DebugOutput.h"
#include "platform/system/FatalSignal.h"

#include <cstring>

namespace vanto {

LogFileBuf::LogFileBuf()
    : mirror_to_debugger_(platform::DebuggerAttached()),
      debugger_output_(&platform::WriteDebugOutput)
{
}

LogFileBuf::~LogFileBuf()
{
    if (report_fatal_signals_) {
        platform::SetFatalReportFile(nullptr);
        platform::SetFatalReportFallback(nullptr, nullptr);
    }
    file_.close();
}

void LogFileBuf::set_file(std::string_view name, int mode)
{
    // A file already open is closed: the next text opens the new name.
    if (file_.is_open()) {
        if (report_fatal_signals_)
            platform::SetFatalReportFile(nullptr);
        file_.close();
        opened_name_.clear();
    }
    if (name.empty()) {
        file_name_.clear();
        mode_ = 0;
        return;
    }
    file_name_.assign(name);
    mode_ = mode;
    if (report_fatal_signals_)
        set_fatal_fallback();
}

void LogFileBuf::set_fatal_fallback()
{
    // Where the first open would put the file: its own folder, or beside
    // the executable for a bare name.  A crash before the first line opens
    // it there itself (and moves an earlier log aside the same way).
    const SplitPath parts = split_path(CharRange(std::string_view(file_name_)));
    std::string folder(parts.folder.view());
    if (folder.empty()) {
        const std::string exe = platform::ExecutablePath();
        const std::size_t cut = exe.find_last_of("\\/");
        if (cut == std::string::npos)
            return;
        folder = exe.substr(0, cut + 1);
    } else {
        folder += '/';
    }
    const std::string name(parts.name.view());
    const std::string extension(parts.extension.view());
    const std::string path = platform::ToHostPath(folder + name + extension);
    const bool writing = (mode_ & (file_out | file_trunc)) != 0;
    const std::string prev = writing ? platform::ToHostPath(folder + name + ".prev" + extension) : std::string();
    // Where a crash writes while another program's log holds the name: the
    // first unique name, as an open would try next.
    const std::string busy =
        writing ? platform::ToHostPath(folder + name + "_" + unique_name_counter(0) + extension) : std::string();
    platform::SetFatalReportFallback(path.c_str(), prev.c_str(), busy.c_str());
}

void LogFileBuf::set_debugger_output(std::function<void(std::string_view)> output)
{
    debugger_output_ = std::move(output);
    mirror_to_debugger_ = true;
}

void LogFileBuf::begin_message(const char* channel, int severity, std::int32_t level)
{
    const bool waiting = pptr() != pbase();
    if (waiting && (severity != message_severity_ || !has_channel_ || channel == nullptr ||
                    message_channel_ != channel))
        flush_text(traits_type::eof());
    has_channel_ = channel != nullptr;
    message_channel_ = channel ? channel : "";
    message_severity_ = severity;
    message_level_ = level;
    prefix_.clear();
    if (channel != nullptr) {
        prefix_ += '[';
        prefix_ += channel;
        prefix_ += "] ";
    }
    if (severity == log_error)
        prefix_ += "error: ";
    else if (severity == log_warning)
        prefix_ += "warning: ";
    prefix_pending_ = true;
    at_line_start_ = false;
}

void LogFileBuf::open_now()
{
    if (file_.is_open() || file_name_.empty())
        return;
    // The file layer's own reports must not come back in here.
    const LogSuppressScope quiet;
    std::string opened;
    const bool ok = open_in_search_path(
        [this, &opened](const std::string& name, int mode) {
            // Locked while open: a second program logging beside this one
            // neither cuts nor moves this log, and writes one of its own.
            if (!file_.open(name, mode | platform::NoFollowFile::locked))
                return false;
            opened = name;
            return true;
        },
        file_name_, mode_);
    if (ok) {
        opened_name_ = platform::ToHostPath(opened);  // as the file lies on disk
        if (report_fatal_signals_)
            platform::SetFatalReportFile(&file_);
    } else {
        file_name_.clear();
    }
}

LogFileBuf::int_type LogFileBuf::overflow(int_type c)
{
    if (!(mode_ & file_out))
        return traits_type::eof();
    if (!buffer_) {
        buffer_ = std::make_unique<char[]>(kBufferSize);
        setp(buffer_.get(), buffer_.get() + kBufferSize - 2);
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(c);
            pbump(1);
        }
        return traits_type::not_eof(c);
    }
    if (!flush_text(c))
        return traits_type::eof();
    return traits_type::not_eof(c);
}

int LogFileBuf::sync()
{
    return flush_text(traits_type::eof()) ? 0 : -1;
}

bool LogFileBuf::flush_text(int_type c)
{
    if (!buffer_)
        return true;
    char* end = pptr();
    if (!traits_type::eq_int_type(c, traits_type::eof()))
        *end++ = traits_type::to_char_type(c);
    if (end == pbase())
        return true;
    *end = '\0';
    const std::string_view text(pbase(), static_cast<std::size_t>(end - pbase()));

    open_now();

    std::string out;
    out.reserve(text.size() + prefix_.size() * 2);
    const std::string indent(prefix_.size(), ' ');
    if (prefix_pending_) {
        out += prefix_;
        prefix_pending_ = false;
    } else if (at_line_start_) {
        out += indent;
        at_line_start_ = false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        if (text[i] == '\n' && i + 1 < text.size())
            out += indent;
    }
    at_line_start_ = text.back() == '\n';

    bool ok = false;
    if (mirror_to_debugger_) {
        if (message_severity_ == log_error || message_severity_ == log_warning)
            debugger_output_(out);
        ok = true;
    }
    if (file_.is_open() && file_.write(out.data(), static_cast<std::int64_t>(out.size())) > 0)
        ok = true;
    setp(buffer_.get(), buffer_.get() + kBufferSize - 2);
    return ok;
}

} // namespace vanto
