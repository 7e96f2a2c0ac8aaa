#pragma once

// Text forms of property values and the rules that read them back.

#include "vanto/math/Dimensions2.h"
#include "vanto/math/Point2.h"
#include "vanto/math/Vector2.h"

#include <string>
#include <string_view>
#include <vector>

namespace vanto::properties {

// Integers read one after another from the start of the text, each as a
// stream extraction reads it (blanks skipped, optional sign, digits), each
// followed by exactly one separator character of any kind, until one cannot
// be read.  "10; 20", "10;20" and "10,20" give 10 and 20; "10 ; 20" gives 10.
std::vector<int> parse_int_list(std::string_view text);

// As atoi and atof, without their undefined overflow: garbage gives 0, a
// leading number is taken; integers beyond the range saturate.
int text_to_int(std::string_view text);
float text_to_float(const std::string& text);

std::string int_text(int value);
// General notation, 6 significant digits.
std::string float_text(float value);
inline std::string bool_text(bool value) { return value ? "true" : "false"; }

// "x; y" (and "width; height").
std::string pair_text(int first, int second);
// "width; height".
inline std::string format_dimensions2(const math::Dimensions2<int>& size)
{
    return pair_text(size.width, size.height);
}

// Splits at every ";" (empty pieces kept) and trims blanks around each piece.
std::vector<std::string> split_list(std::string_view text);

// The value a text holds, for the updaters.  Each specialisation gives
// parse (the updater rule for fields) and parse_argument (for setters).
template <class T>
struct ValueText;

template <>
struct ValueText<std::string> {
    static bool parse(const std::string& text, std::string& out) { out = text; return true; }
    static bool parse_argument(const std::string& text, std::string& out) { return parse(text, out); }
};

template <>
struct ValueText<bool> {
    static bool parse(const std::string& text, bool& out) { out = text == "true"; return true; }
    static bool parse_argument(const std::string& text, bool& out) { return parse(text, out); }
};

template <>
struct ValueText<int> {
    static bool parse(const std::string& text, int& out) { out = text_to_int(text); return true; }
    static bool parse_argument(const std::string& text, int& out) { return parse(text, out); }
};

template <>
struct ValueText<unsigned int> {
    static bool parse(const std::string& text, unsigned int& out)
    {
        out = static_cast<unsigned int>(text_to_int(text));
        return true;
    }
    static bool parse_argument(const std::string& text, unsigned int& out) { return parse(text, out); }
};

template <>
struct ValueText<float> {
    static bool parse(const std::string& text, float& out) { out = text_to_float(text); return true; }
    static bool parse_argument(const std::string& text, float& out) { return parse(text, out); }
};

// Exactly two integers.
bool parse_exact_pair(const std::string& text, int& first, int& second);

template <>
struct ValueText<math::Point2<int>> {
    static bool parse(const std::string& text, math::Point2<int>& out) { return parse_exact_pair(text, out.x, out.y); }
    static bool parse_argument(const std::string& text, math::Point2<int>& out) { return parse(text, out); }
};

template <>
struct ValueText<math::Vector2<int>> {
    static bool parse(const std::string& text, math::Vector2<int>& out) { return parse_exact_pair(text, out.x, out.y); }
    static bool parse_argument(const std::string& text, math::Vector2<int>& out) { return parse(text, out); }
};

template <>
struct ValueText<math::Dimensions2<int>> {
    static bool parse(const std::string& text, math::Dimensions2<int>& out)
    {
        return parse_exact_pair(text, out.width, out.height);
    }
    static bool parse_argument(const std::string& text, math::Dimensions2<int>& out) { return parse(text, out); }
};

} // namespace vanto::properties
