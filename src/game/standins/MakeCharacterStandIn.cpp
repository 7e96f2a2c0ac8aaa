/*
 * Settles all of the new character's choices in its constructor, leaving the owner only getters to
 * read.
 */
#include "game/standins/MakeCharacterStandIn.h"

#include "game/session/CharacterImageSet.h"
#include "game/session/Game.h"
#include "game/subject/SubjectImage.h"
#include "game_framework/screens/GameResourceLoaders.h"

namespace vanto::quobel_game::vor_lane {

namespace {
constexpr const char16_t* default_name = u"Unonimous";
constexpr const char* stand_in_look_set = "boy_set";
} // namespace

// `look_set` is accepted but not used: the look is always the one named above. The tutorial
// setting is read once, so changing it later does not affect this object.
MakeCharacterStandIn::MakeCharacterStandIn(const std::shared_ptr<GameResources>& resources,
                                           const std::u16string& name, const std::string& look_set,
                                           bool tutorial_played)
    : name_(name), look_set_(stand_in_look_set), tutorial_(tutorial_in_new_games_on()),
      tutorial_played_(tutorial_played)
{
    (void)look_set;
    if (name_.empty())
        name_ = default_name;
    const CharacterImageSetBuilder& build_image = character_image_set_callback();
    if (build_image && resources) {
        // The builder fills an image that already exists, so look_image() is not null even if
        // nothing was drawn into it.
        image_ = std::make_shared<SubjectImage>();
        build_image(look_set_, std::make_shared<gui::GameResourcesImageLoader>(resources), *image_);
    }
}

MakeCharacterStandIn::~MakeCharacterStandIn() = default;

} // namespace vanto::quobel_game::vor_lane
