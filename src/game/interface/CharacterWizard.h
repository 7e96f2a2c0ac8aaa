#pragma once

// The new-character wizard as the main menu sees it: a control laid over the
// menu that tells when the player is done with it and what he chose.  The
// menu asks the table of screen makers for it by name, with the values
// below; the start registers the real wizard's maker.

#include "quobel/gui/Control.h"

#include <memory>
#include <string>

namespace vanto::quobel_game {
class GameResources;
}

namespace vanto::quobel_game::vor_lane {

class SubjectImage;

// What the wizard starts from: the hero's name and look set to begin with
// (empty for the wizard's own) and whether the player has played the
// tutorial.
struct CharacterWizardValues {
    std::shared_ptr<GameResources> resources;
    std::u16string default_name;
    std::string look_set;
    bool tutorial_played = false;
};

class CharacterWizard : public quobel::Control {
public:
    static constexpr const char* maker_name = "character_wizard";

    // The player has chosen everything and the wizard is gone from view.
    virtual bool is_finished() const = 0;
    virtual const std::u16string& player_name() const = 0;
    virtual const std::string& look_set_name() const = 0;
    virtual const std::shared_ptr<SubjectImage>& look_image() const = 0;
    virtual const std::string& faculty_name() const = 0;
    // 0 casual, 1 hardcore.
    virtual int game_mode() const = 0;
    virtual bool tutorial_enabled() const = 0;
};

} // namespace vanto::quobel_game::vor_lane
