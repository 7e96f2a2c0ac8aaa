#pragma once

// The text parameters every screen fills its localized texts with.

#include <map>
#include <set>
#include <string>

namespace vanto::quobel_game::vor_lane {

// Placeholder with its percent signs ("%skill_name%") to the text that
// replaces it (Skin::format_text).
using TextParams = std::map<std::u16string, std::u16string>;

// Inserts or replaces the entry.
void set_text_param(TextParams& params, const char16_t* key, const char16_t* text);
void set_text_param_wstring(TextParams& params, const std::u16string& key, const std::u16string& text);
// The float as a stream prints it by default: six significant digits and no
// trailing zeros (2.5 gives "2.5", 3 gives "3").
void set_text_param_float(const std::u16string& key, TextParams& params, float value);
// Clears the set and inserts every item of the ";" list.
void set_from_list(std::set<std::string>& out, const std::string& list);

} // namespace vanto::quobel_game::vor_lane
