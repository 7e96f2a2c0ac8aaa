#pragma once

// A named table of text parameters: one scripted action with its
// parameters, the keys that locate a conditions list, the payload of a
// custom action or one object's layer-position entry.  Typed values are
// kept as text ("true"/"false", "%0.2f" floats) and converted on reading;
// conversions never depend on the C locale.

#include "vanto/math/Point2.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vanto::io {
class OStream;
class IStream;
}

namespace vanto::quobel_game {

class NamedProperties {
public:
    using Params = std::map<std::string, std::string>;

    NamedProperties() = default;
    explicit NamedProperties(std::string name) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }
    const Params& params() const { return params_; }
    Params& params() { return params_; }

    // Each getter returns false for an absent key and leaves `out` as it
    // was; a present value always converts (unparsable text gives 0 or
    // false), except that get_point needs two integers.
    bool get_string(const std::string& key, std::string& out) const;
    bool get_int(const std::string& key, int& out) const;
    bool get_float(const std::string& key, float& out) const;
    bool get_bool(const std::string& key, bool& out) const;
    bool get_point(const std::string& key, vanto::math::Point2<int>& out) const;

    void set_string(const std::string& key, std::string value);
    void set_bool(const std::string& key, bool value);
    void set_float(const std::string& key, float value);

    // Version 0, the name, the count, then key and value per entry in key
    // order.  Reading keeps the pairs read before a failure.
    static void write(vanto::io::OStream& stream, const NamedProperties& record);
    static void read(vanto::io::IStream& stream, NamedProperties& record);

private:
    const std::string* find(const std::string& key) const;

    std::string name_;
    Params params_;
};

// The ";"-separated items of a text, each trimmed of white space; a trailing
// separator adds no item, two adjacent separators an empty one.
std::vector<std::string> split_list(std::string_view text);

// The integers of a text, each followed by one separating character that is
// not white space: "10, 20" and "10;20" give 10 and 20, "10 20" gives 10, 0.
void parse_int_list(std::string_view text, std::vector<int>& out);

// The first two integers of the text as x and y; false (and `out` unchanged)
// with fewer than two.
bool parse_point2(std::string_view text, vanto::math::Point2<int>& out);

// Below lo gives lo, otherwise above hi gives hi (lo is tested first).
void clamp_float(float& value, float lo, float hi);

// C conversions without the locale: leading ASCII white space skipped, the
// longest numeric prefix used, 0 when there is none; an int out of range
// saturates.
int text_to_int(std::string_view text);
float text_to_float(std::string_view text);
// printf "%0.2f".
std::string float_to_text(float value);

} // namespace vanto::quobel_game
