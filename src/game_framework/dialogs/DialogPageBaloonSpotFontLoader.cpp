/*
 * Gives a balloon's editable text its font by name, and drops the balloon's built picture at each
 * load so that the next one built uses the new font.
 */
#include "game_framework/dialogs/DialogPageBaloonSpotFontLoader.h"

#include "game_framework/dialogs/DialogPageBaloonSpot.h"
#include "game_framework/dialogs/DialogResources.h"

#include "framework/graphics/Font.h"

namespace vanto::quobel_game::gui {

DialogPageBaloonSpotFontLoader::DialogPageBaloonSpotFontLoader(DialogResources* resources,
                                                               DialogPageBaloonSpot* balloon)
    : resources_(resources), balloon_(balloon)
{
}

DialogPageBaloonSpotFontLoader::~DialogPageBaloonSpotFontLoader() = default;

Kivo::Font* DialogPageBaloonSpotFontLoader::load(const std::string& name)
{
    if (balloon_)
        balloon_->drop_picture();
    // The caller gets a raw pointer, so this member keeps the font alive; a later load replaces
    // it.
    font_ = resources_ ? resources_->font(name, true) : nullptr;
    return font_.get();
}

} // namespace vanto::quobel_game::gui
