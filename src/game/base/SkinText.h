#pragma once

#include <string>

namespace vanto::quobel_game::vor_lane {

// A text of the skin; the key itself when there is no skin.
std::u16string skin_text_or_key(const std::string& key);

} // namespace vanto::quobel_game::vor_lane
