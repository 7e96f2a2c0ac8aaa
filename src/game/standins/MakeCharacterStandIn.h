#pragma once

// The new-character wizard until the real one comes: it asks nothing and is
// finished at once.  The hero keeps the given name ("Unonimous" when it is
// empty, as the wizard fills an empty name box), the boy's look with the
// picture the game's image set builder makes, the faculty the main scene
// gave him, and plays casual.  The tutorial choice is the one new games
// start with (see set_tutorial_in_new_games), so the road into a new game
// plays as it did before the wizard stood here.

#include "quobel/gui/Control.h"

#include <memory>
#include <string>

namespace vanto::quobel_game {
class GameResources;
}

namespace vanto::quobel_game::vor_lane {

class SubjectImage;

class MakeCharacterStandIn : public quobel::Control {
public:
    MakeCharacterStandIn(const std::shared_ptr<GameResources>& resources, const std::u16string& name,
                         const std::string& look_set, bool tutorial_played);
    ~MakeCharacterStandIn() override;

    // Finished, faded and with no step or box left open: always.
    bool is_finished() const { return true; }

    const std::u16string& player_name() const { return name_; }
    const std::string& look_set_name() const { return look_set_; }
    // Null when no image set builder is installed or there are no resources.
    const std::shared_ptr<SubjectImage>& look_image() const { return image_; }
    // Empty: the hero keeps the faculty he has.
    const std::string& faculty_name() const { return faculty_; }
    // 0 casual, 1 hardcore.
    int game_mode() const { return 0; }
    bool tutorial_enabled() const { return tutorial_; }
    bool tutorial_played() const { return tutorial_played_; }

private:
    std::u16string name_;
    std::string look_set_;
    std::shared_ptr<SubjectImage> image_;
    std::string faculty_;
    bool tutorial_;
    bool tutorial_played_;
};

} // namespace vanto::quobel_game::vor_lane
