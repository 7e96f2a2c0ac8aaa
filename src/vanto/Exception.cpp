/*
 * Keeps exception text in a fixed buffer inside the object, and turns a raise into a log entry
 * followed by the throw. An empty buffer means that no message is set, and what() then fills it
 * through the virtual default_message(). The throw helpers that take a location, and the factory
 * ones, go through raise(), which calls report_exception() first; throw_exception() throws
 * directly and leaves no entry.
 */
#include "vanto/Exception.h"

#include "vanto/ErrorInfo.h"
#include "vanto/LogSink.h"
#include "vanto/TypeName.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <typeinfo>

namespace vanto {

namespace {

// The buffer must hold message_size bytes. Longer text is cut to leave room for the terminator:
// 3000 characters give m = 2047 and a zero at buffer[2047]. Null text leaves an empty message.
void copy_cut(char* buffer, const char* text) noexcept
{
    buffer[0] = '\0';
    if (text == nullptr)
        return;
    const std::size_t n = std::strlen(text);
    const std::size_t m = n < Exception::message_size - 1 ? n : Exception::message_size - 1;
    std::memcpy(buffer, text, m);
    buffer[m] = '\0';
}

AssertionBox g_assertion_box = nullptr;

} // namespace

Exception::Exception() noexcept
{
    message_[0] = '\0';
}

Exception::Exception(const char* text) noexcept
{
    copy_cut(message_, text);
}

Exception::Exception(const ErrorInfo& info) noexcept
{
    message_[0] = '\0';
    // The constructor is noexcept, so an exception leaving text() would end the program. A
    // half-written message is dropped, and what() falls back to the default text.
    try {
        info.text(message_, message_size);
    } catch (...) {
        message_[0] = '\0';
    }
}

Exception::Exception(const Exception& other) noexcept : std::exception(other)
{
    std::memcpy(message_, other.message_, message_size);
}

Exception& Exception::operator=(const Exception& other) noexcept
{
    if (this != &other)
        std::memcpy(message_, other.message_, message_size);
    return *this;
}

Exception::~Exception() = default;

const char* Exception::what() const noexcept
{
    // Filled here and not in the constructors, where a virtual call would not reach a derived
    // class's override.
    if (message_[0] == '\0')
        default_message(message_);
    return message_;
}

void Exception::default_message(char* buffer) const noexcept
{
    // typeid sees the dynamic type, so a derived class reports its own name. Making the string can
    // throw, hence the fixed text as a fallback.
    try {
        copy_cut(buffer, runtime_type_name(typeid(*this)).c_str());
    } catch (...) {
        copy_cut(buffer, "vanto::Exception");
    }
}

void Exception::set_message(const char* text) noexcept
{
    copy_cut(message_, text);
}

FactoryExc::FactoryExc(std::string factory_name) noexcept
{
    try {
        name_ = std::move(factory_name);
    } catch (...) {
    }
}

void FactoryExc::default_message(char* buffer) const noexcept
{
    try {
        const std::string text = "Factory<" + name_ + "> not found";
        copy_cut(buffer, text.c_str());
    } catch (...) {
        copy_cut(buffer, "Factory<> not found");
    }
}

namespace io {

// Null and empty text both become "i/o error", so what() does not fall back to the type name here.
Failure::Failure(const char* text) noexcept : Exception(text != nullptr && text[0] != '\0' ? text : "i/o error") {}

} // namespace io

std::string format_exception_report(const SourceLocation& location, const std::exception& error)
{
    std::string entry = runtime_type_name(typeid(error));
    entry += "\n    ";
    if (location.file != nullptr && location.file[0] != '\0') {
        entry += location.file;
        entry += "(" + std::to_string(location.line) + ") : ";
    }
    if (location.function != nullptr && location.function[0] != '\0') {
        entry += location.function;
        entry += " : ";
    }
    entry += "\n    ";
    entry += error.what();
    return entry;
}

bool& assertion_switch() noexcept
{
    static bool on = false;
    return on;
}

void set_assertion_box(AssertionBox box) noexcept
{
    g_assertion_box = box;
}

bool report_exception(const SourceLocation& location, const std::exception& error) noexcept
{
    bool break_now = false;
    try {
        if (assertion_switch() && g_assertion_box != nullptr) {
            switch (g_assertion_box(location, error.what())) {
            case AssertionAnswer::retry:
                break_now = true;
                break;
            case AssertionAnswer::ignore:
                break;
            // The abort answer, like any unknown value, ends the process before the entry is
            // logged; retry and ignore both go on to the log.
            default:
                std::abort();
            }
        }
        // A failure while logging is swallowed, so that raise() still throws the exception it was
        // given.
        log_sink("exception", LogSeverity::error, 0, format_exception_report(location, error));
    } catch (...) {
    }
    return break_now;
}

void throw_exception(const char* text)
{
    throw Exception(text);
}

void throw_logic_error(const SourceLocation& location, const std::string& text)
{
    raise(location, std::logic_error(text));
}

void throw_domain_error(const SourceLocation& location, const std::string& text)
{
    raise(location, std::domain_error(text));
}

void throw_runtime_error(const SourceLocation& location, const std::string& text)
{
    raise(location, std::runtime_error(text));
}

void throw_factory_exception(const std::string& name)
{
    raise(SourceLocation{"AbstractFactory", 302, "vanto::throw_factory_exception"}, FactoryExc(name));
}

void throw_factory_exception(const char* name)
{
    // A std::string must not be built from null, so null becomes an empty name and what() reads
    // "Factory<> not found".
    raise(SourceLocation{"AbstractFactory", 297, "vanto::throw_factory_exception"}, FactoryExc(name ? name : ""));
}

} // namespace vanto
