#pragma once

// The font loader of a balloon's editable text: a new font makes the
// balloon build its picture again, and fonts always come from the game-wide
// resources, whatever the balloon's own lookups use.

#include "quobel/gui/TextSpotProp.h"

#include <memory>
#include <string>

namespace Kivo {
class Font;
}

namespace vanto::quobel_game::gui {

class DialogPageBaloonSpot;
class DialogResources;

class DialogPageBaloonSpotFontLoader : public quobel::TextSpotProp::FontLoader {
public:
    // Neither is owned; both must outlive the loader's use.
    DialogPageBaloonSpotFontLoader(DialogResources* resources, DialogPageBaloonSpot* balloon);
    ~DialogPageBaloonSpotFontLoader() override;

    // Null for a name the resources do not hold.  The font stays valid until
    // the next load, also when the resources let it go meanwhile.
    Kivo::Font* load(const std::string& name) override;

private:
    DialogResources* resources_;
    DialogPageBaloonSpot* balloon_;
    std::shared_ptr<Kivo::Font> font_;
};

} // namespace vanto::quobel_game::gui
