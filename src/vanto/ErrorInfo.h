#pragma once

// Detail records from which error messages are composed: first what went
// wrong, then the object it concerns.  Every text() call writes at most `size`
// characters including the terminator and returns the characters written.

#include <cstddef>
#include <cstdint>
#include <string>

namespace vanto {

class ErrorInfo {
public:
    ErrorInfo() = default;
    explicit ErrorInfo(std::string name, const ErrorInfo* inner = nullptr)
        : name(std::move(name)), inner(inner)
    {
    }
    ErrorInfo(const ErrorInfo&) = default;
    ErrorInfo& operator=(const ErrorInfo&) = default;
    virtual ~ErrorInfo() = default;

    // The inner record's text, then " ('name')" when the name is not empty.
    virtual std::size_t text(char* buffer, std::size_t size) const;

    // The whole text as a string (for log lines; 4096 characters at most).
    std::string to_string() const;

    std::string name;                  // what the error concerns (may be empty)
    const ErrorInfo* inner = nullptr;  // the cause (not owned)

protected:
    // Appends this record's own ErrorInfo part after `used` characters.
    std::size_t append_base(char* buffer, std::size_t size, std::size_t used) const;
};

// A fixed text, then the ErrorInfo part.
class TextualErrorInfo : public ErrorInfo {
public:
    explicit TextualErrorInfo(std::string text, std::string name = {}, const ErrorInfo* inner = nullptr)
        : ErrorInfo(std::move(name), inner), fixed_text(std::move(text))
    {
    }
    std::size_t text(char* buffer, std::size_t size) const override;

    std::string fixed_text;
};

// The host's description of a system error code, then the ErrorInfo part.
class SystemErrorInfo : public ErrorInfo {
public:
    // 0 takes the calling thread's last error.
    explicit SystemErrorInfo(std::uint32_t code = 0);

    // Stores `code` (0: the calling thread's last error).
    void capture(std::uint32_t code = 0);

    std::size_t describe(char* buffer, std::size_t size) const;
    std::size_t text(char* buffer, std::size_t size) const override { return describe(buffer, size); }

    std::uint32_t code = 0;
};

// Appends `text` to the buffer after `used` characters, cutting it to fit;
// returns the new number of characters.  Shared by the records' text().
std::size_t append_text(char* buffer, std::size_t size, std::size_t used, const char* text, std::size_t length);

namespace io {

class InvalidFactoryNameLengthError : public ErrorInfo {
public:
    explicit InvalidFactoryNameLengthError(std::uint32_t length) : length(length) {}
    std::size_t text(char* buffer, std::size_t size) const override;
    std::uint32_t length;
};

class InvalidFactoryIdError : public ErrorInfo {
public:
    InvalidFactoryIdError(std::uint32_t id, std::uint32_t count) : id(id), count(count) {}
    std::size_t text(char* buffer, std::size_t size) const override;
    std::uint32_t id;
    std::uint32_t count;
};

} // namespace io
} // namespace vanto
