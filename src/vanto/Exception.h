#pragma once

// The library's exceptions and the raise functions that log every exception
// on the "exception" channel before throwing it.

#include <exception>
#include <string>

namespace vanto {

class ErrorInfo;

class Exception : public std::exception {
public:
    static constexpr std::size_t message_size = 2048;

    Exception() noexcept;
    explicit Exception(const char* text) noexcept;
    explicit Exception(const std::string& text) noexcept : Exception(text.c_str()) {}
    explicit Exception(const ErrorInfo& info) noexcept;
    Exception(const Exception& other) noexcept;
    Exception& operator=(const Exception& other) noexcept;
    ~Exception() override;

    // Fills an empty message through default_message() first.
    const char* what() const noexcept override;

protected:
    // Writes the text of an exception without message: its run-time type name.
    virtual void default_message(char* buffer) const noexcept;
    void set_message(const char* text) noexcept;

private:
    mutable char message_[message_size];
};

// Where a raise happened.
struct SourceLocation {
    const char* file = "";
    int line = 0;
    const char* function = "";

    // The caller's place.
    static SourceLocation current(const char* file = __builtin_FILE(), int line = __builtin_LINE(),
                                  const char* function = __builtin_FUNCTION()) noexcept
    {
        return {file, line, function};
    }
};

class FactoryExc : public Exception {
public:
    explicit FactoryExc(std::string factory_name) noexcept;
    const std::string& factory_name() const noexcept { return name_; }

protected:
    void default_message(char* buffer) const noexcept override;

private:
    std::string name_;
};

namespace io {

// Stream failures.
class Failure : public Exception {
public:
    Failure() noexcept : Failure(static_cast<const char*>(nullptr)) {}
    explicit Failure(const char* text) noexcept;
    explicit Failure(const std::string& text) noexcept : Failure(text.c_str()) {}
    explicit Failure(const ErrorInfo& info) noexcept : Exception(info) {}
};

} // namespace io

// The entry written to the "exception" channel (without its final line break).
std::string format_exception_report(const SourceLocation& location, const std::exception& error);

// Logs the exception; returns whether the raise should break into a debugger.
bool report_exception(const SourceLocation& location, const std::exception& error) noexcept;

// The assertion switch: while on, report_exception asks the assertion box
// (installed by the assertion layer) before logging.  Off at start.
bool& assertion_switch() noexcept;
enum class AssertionAnswer { abort, retry, ignore };
using AssertionBox = AssertionAnswer (*)(const SourceLocation& location, const char* text);
void set_assertion_box(AssertionBox box) noexcept;

// Throws vanto::Exception without a log entry (states that must not occur).
[[noreturn]] void throw_exception(const char* text);

[[noreturn]] void throw_logic_error(const SourceLocation& location, const std::string& text);
[[noreturn]] void throw_domain_error(const SourceLocation& location, const std::string& text);
[[noreturn]] void throw_runtime_error(const SourceLocation& location, const std::string& text);

// Raises FactoryExc for the name.
[[noreturn]] void throw_factory_exception(const std::string& name);
[[noreturn]] void throw_factory_exception(const char* name);

// Reports and throws any exception object (the common raise pattern).
template <class E>
[[noreturn]] void raise(const SourceLocation& location, const E& error)
{
    report_exception(location, error);
    throw error;
}

} // namespace vanto
