#pragma once

// The text form of the framework colour: "red; green; blue; alpha".

#include "framework/graphics/Color.h"
#include "vanto/properties/ValueText.h"

#include <string>

namespace vanto::quobel {

std::string color_text(const Kivo::Color& color);

} // namespace vanto::quobel

namespace vanto::properties {

template <>
struct ValueText<Kivo::Color> {
    // Fields: exactly three or four integers, each component its low 8 bits.
    static bool parse(const std::string& text, Kivo::Color& out)
    {
        const std::vector<int> v = parse_int_list(text);
        if (v.size() != 3 && v.size() != 4)
            return false;
        out = Kivo::Color(v[0] & 0xff, v[1] & 0xff, v[2] & 0xff, v.size() == 4 ? v[3] & 0xff : 255);
        return true;
    }
    // Setters: at least three integers; more than four are ignored.
    static bool parse_argument(const std::string& text, Kivo::Color& out)
    {
        const std::vector<int> v = parse_int_list(text);
        if (v.size() < 3)
            return false;
        out = Kivo::Color(v[0] & 0xff, v[1] & 0xff, v[2] & 0xff, v.size() >= 4 ? v[3] & 0xff : 255);
        return true;
    }
};

} // namespace vanto::properties
