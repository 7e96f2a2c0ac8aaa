/*
 * Reads a text from the current skin, or widens the key char by char without one.
 */
#include "game/base/SkinText.h"

#include "quobel/gui/Skin.h"

namespace vanto::quobel_game::vor_lane {

std::u16string skin_text_or_key(const std::string& key)
{
    quobel::Skin* skin = quobel::Skin::instance();
    return skin ? skin->text(key) : std::u16string(key.begin(), key.end());
}

} // namespace vanto::quobel_game::vor_lane
