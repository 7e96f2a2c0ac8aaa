#pragma once

// One value of a configuration file, kept as its text (windows-1251) and
// converted to and from the typed settings.  A text that does not convert
// raises a logic error with its source place.

#include <string>

namespace vanto::quobel {

class ConfigAttribute {
public:
    ConfigAttribute() = default;
    explicit ConfigAttribute(std::string text) : text_(std::move(text)) {}
    explicit ConfigAttribute(const char* text) : text_(text ? text : "") {}
    explicit ConfigAttribute(int value) { *this = value; }
    explicit ConfigAttribute(unsigned int value) { *this = value; }
    explicit ConfigAttribute(float value) { *this = value; }
    explicit ConfigAttribute(bool value) { *this = value; }

    // A decimal number that fills the whole text, no blanks around it.
    explicit operator int() const;
    explicit operator unsigned int() const;
    explicit operator float() const;
    // "true" and "1" are true, every other text false.
    explicit operator bool() const;

    ConfigAttribute& operator=(int value);
    ConfigAttribute& operator=(unsigned int value);
    // Nine significant digits, so the float reads back unchanged.
    ConfigAttribute& operator=(float value);
    ConfigAttribute& operator=(bool value);
    ConfigAttribute& operator=(const std::string& text);
    ConfigAttribute& operator=(const char* text);

    const std::string& text() const { return text_; }

private:
    std::string text_;
};

} // namespace vanto::quobel
