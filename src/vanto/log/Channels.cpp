/*
 * Hands out the core library's log channels, each a function-local static made on its first call,
 * and calls them all once during static initialization. Channels that share a name but differ in
 * severity, such as the three of "vanto.io", share one record of thresholds and test different
 * entries in it.
 */
#include "vanto/log/Channels.h"

namespace vanto {

namespace {

// Neither object is ever deleted, so a static destructor can still trace. While no file is set the
// buffer's mode stays 0, and its overflow() turns text away before making any storage.
LogStream* trace_stream()
{
    static LogFileBuf* buffer = new LogFileBuf();
    static LogStream* stream = new LogStream(*buffer);
    return stream;
}

} // namespace

LogChannel& error_log()
{
    static LogChannel channel("", log_error_bit, 0);
    return channel;
}

LogChannel& warning_log()
{
    static LogChannel channel("", log_warning_bit, 0);
    return channel;
}

LogChannel& info_log()
{
    static LogChannel channel("", log_info_bit, 0);
    return channel;
}

LogChannel& exception_log()
{
    static LogChannel channel("exception", log_error_bit, 0);
    return channel;
}

LogChannel& io_error_log()
{
    static LogChannel channel("vanto.io", log_error_bit, 0);
    return channel;
}

LogChannel& io_warning_log()
{
    static LogChannel channel("vanto.io", log_warning_bit, 0);
    return channel;
}

LogChannel& io_info_log()
{
    static LogChannel channel("vanto.io", log_info_bit, 0);
    return channel;
}

LogChannel& assertion_log()
{
    static LogChannel channel("assertion", log_error_bit, 0);
    return channel;
}

LogChannel& assertion_info_log()
{
    static LogChannel channel("assertion", log_info_bit, 0);
    return channel;
}

LogChannel& object_trace_log()
{
    static LogChannel channel(trace_stream(), log_info_bit, 0);
    return channel;
}

namespace {

// The channels exist before the start-up code lowers the thresholds, so the
// named ones start from a "*" that still lets everything through.
const bool g_channels_made = [] {
    error_log();
    warning_log();
    info_log();
    exception_log();
    io_error_log();
    io_warning_log();
    io_info_log();
    assertion_log();
    assertion_info_log();
    object_trace_log();
    return true;
}();

} // namespace

} // namespace vanto
