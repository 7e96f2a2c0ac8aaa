/*
 * Composes error messages in a caller's buffer as one growing text. A text() call empties the
 * buffer, appends the record's own words, if it has any, and leaves the cause and the name to
 * append_base(), which calls the inner record's text() and so walks the chain of causes. A chain
 * must therefore not lead back to itself, and inner records must outlive the call. The running
 * count `used` leaves out the terminator.
 */
#include "vanto/ErrorInfo.h"

#include "platform/system/SystemError.h"

#include <cstring>

namespace vanto {

std::size_t append_text(char* buffer, std::size_t size, std::size_t used, const char* text, std::size_t length)
{
    if (buffer == nullptr || size == 0 || used + 1 >= size)
        return used;
    // The check above keeps this from wrapping. With size 8, used 5 and length 4, room is 2: two
    // characters are copied, the terminator goes to index 7 and 7 is returned.
    const std::size_t room = size - 1 - used;
    const std::size_t n = length < room ? length : room;
    std::memcpy(buffer + used, text, n);
    buffer[used + n] = '\0';
    return used + n;
}

std::size_t ErrorInfo::append_base(char* buffer, std::size_t size, std::size_t used) const
{
    // The cause comes before this record's name: a cause "Read failed" named a, inside a plain
    // record named b, gives "Read failed ('a') ('b')".
    if (inner != nullptr && used + 1 < size)
        used += inner->text(buffer + used, size - used);
    if (!name.empty()) {
        used = append_text(buffer, size, used, " ('", 3);
        used = append_text(buffer, size, used, name.data(), name.size());
        used = append_text(buffer, size, used, "')", 2);
    }
    return used;
}

std::size_t ErrorInfo::text(char* buffer, std::size_t size) const
{
    if (buffer == nullptr || size == 0)
        return 0;
    buffer[0] = '\0';
    return append_base(buffer, size, 0);
}

std::string ErrorInfo::to_string() const
{
    char buffer[4096];
    const std::size_t n = text(buffer, sizeof buffer);
    return std::string(buffer, n);
}

std::size_t TextualErrorInfo::text(char* buffer, std::size_t size) const
{
    if (buffer == nullptr || size == 0)
        return 0;
    buffer[0] = '\0';
    std::size_t used = append_text(buffer, size, 0, fixed_text.data(), fixed_text.size());
    return append_base(buffer, size, used);
}

SystemErrorInfo::SystemErrorInfo(std::uint32_t code)
{
    capture(code);
}

void SystemErrorInfo::capture(std::uint32_t value)
{
    // Capture right after the failing call, since later system calls may replace the thread's last
    // error.
    code = value != 0 ? value : static_cast<std::uint32_t>(platform::LastSystemError());
}

std::size_t SystemErrorInfo::describe(char* buffer, std::size_t size) const
{
    if (buffer == nullptr || size == 0)
        return 0;
    buffer[0] = '\0';
    std::string message = code != 0 ? platform::SystemErrorText(static_cast<int>(code)) : std::string();
    if (message.size() > 4095)
        message.resize(4095);
    // A line break at the end of the message would push the name onto a line of its own.
    while (!message.empty() && (message.back() == '\r' || message.back() == '\n'))
        message.pop_back();
    std::size_t used = append_text(buffer, size, 0, message.data(), message.size());
    return append_base(buffer, size, used);
}

namespace io {

std::size_t InvalidFactoryNameLengthError::text(char* buffer, std::size_t size) const
{
    if (buffer == nullptr || size == 0)
        return 0;
    buffer[0] = '\0';
    const std::string t = "Invalid factory name length (" + std::to_string(length) + ").";
    return append_base(buffer, size, append_text(buffer, size, 0, t.data(), t.size()));
}

std::size_t InvalidFactoryIdError::text(char* buffer, std::size_t size) const
{
    if (buffer == nullptr || size == 0)
        return 0;
    buffer[0] = '\0';
    const std::string t = "Invalid factory id (" + std::to_string(id) + ") while loading object. There are " +
                          std::to_string(count) + " factories loaded at this time.";
    // append_text() runs first, as the argument, so the sentence precedes the cause and the name.
    return append_base(buffer, size, append_text(buffer, size, 0, t.data(), t.size()));
}

} // namespace io
} // namespace vanto
