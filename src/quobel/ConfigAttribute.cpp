/*
 * Converts a setting between its stored text and the typed values, using the locale-independent
 * charconv functions. Reading a number goes through one strict parser, and a failure there or in
 * formatting ends in a logic error that names the operator. Booleans and plain text convert
 * without a failure case.
 */
#include "quobel/ConfigAttribute.h"

#include "vanto/Exception.h"

#include <charconv>

namespace vanto::quobel {

namespace {

// The line is passed in because __LINE__ here would name this helper instead of the operator that
// failed.
[[noreturn]] void conversion_failed(int line, const char* function, const char* text)
{
    throw_logic_error(SourceLocation{"ConfigAttribute", line, function}, text);
}

template <typename T>
bool parse_whole(const std::string& text, T& out)
{
    const char* first = text.data();
    const char* last = first + text.size();
    if (first == last)
        return false;
    const auto [end, error] = std::from_chars(first, last, out);
    // Both tests are needed: "12x" parses as 12 but stops before the end, while a number too large
    // for T consumes its digits and reports an error.
    return error == std::errc() && end == last;
}

template <typename T>
std::string integer_text(T value)
{
    // The longest 32-bit value, "-2147483648", takes 11 characters; to_chars adds no terminating
    // null.
    char buffer[16];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc())
        conversion_failed(__LINE__, "vanto::quobel::ConfigAttribute::operator =", "Cannot convert value to string");
    return std::string(buffer, end);
}

} // namespace

ConfigAttribute::operator int() const
{
    int value = 0;
    if (!parse_whole(text_, value))
        conversion_failed(__LINE__, "vanto::quobel::ConfigAttribute::operator int", "Cannot convert value to Int");
    return value;
}

ConfigAttribute::operator unsigned int() const
{
    unsigned int value = 0;
    if (!parse_whole(text_, value))
        conversion_failed(__LINE__, "vanto::quobel::ConfigAttribute::operator unsigned int",
                          "Cannot convert value to UInt");
    return value;
}

ConfigAttribute::operator float() const
{
    float value = 0.0f;
    if (!parse_whole(text_, value))
        conversion_failed(__LINE__, "vanto::quobel::ConfigAttribute::operator float", "Cannot convert value to float");
    return value;
}

ConfigAttribute::operator bool() const { return text_ == "true" || text_ == "1"; }

ConfigAttribute& ConfigAttribute::operator=(int value)
{
    text_ = integer_text(value);
    return *this;
}

ConfigAttribute& ConfigAttribute::operator=(unsigned int value)
{
    text_ = integer_text(value);
    return *this;
}

ConfigAttribute& ConfigAttribute::operator=(float value)
{
    // The "%.9g" form, whatever the locale.
    char buffer[32];
    // 0.1f is written as "0.100000001", which parses back to the same float.
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 9);
    if (error != std::errc())
        conversion_failed(__LINE__, "vanto::quobel::ConfigAttribute::operator =", "Cannot convert value to string");
    text_.assign(buffer, end);
    return *this;
}

ConfigAttribute& ConfigAttribute::operator=(bool value)
{
    text_ = value ? "true" : "false";
    return *this;
}

ConfigAttribute& ConfigAttribute::operator=(const std::string& text)
{
    text_ = text;
    return *this;
}

// Without this overload a string literal would pick the bool one, since pointer to bool is a
// built-in conversion. Null is stored as empty text.
ConfigAttribute& ConfigAttribute::operator=(const char* text)
{
    text_ = text ? text : "";
    return *this;
}

} // namespace vanto::quobel
