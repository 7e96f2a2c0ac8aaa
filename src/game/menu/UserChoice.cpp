#include "game/menu/UserChoice.h"

#include "game/app/StartUser.h"
#include "game/hero/HeroSceneObject.h"
#include "game/scene/Scene.h"
#include "game/session/CharacterImageSet.h"
#include "game/session/Game.h"
#include "game/session/GameSession.h"
#include "game/subject/SubjectImage.h"
#include "game_framework/logic/User.h"
#include "game_framework/screens/GameResourceLoaders.h"

namespace vanto::quobel_game::vor_lane {

StartChoice choose_start_user(GameSession& session)
{
    if (session.user())
        return StartChoice::show_menu;
    logic::UserManager& users = session.user_manager();
    if (log_in_last_user(users, session) || !users.names().empty())
        return StartChoice::show_menu;
    create_default_user(users, session);
    return StartChoice::start_new_game;
}

bool start_new_game(GameSession& session, const std::shared_ptr<Game>& game, const std::u16string& hero_name)
{
    if (!game || !game->start_main_scene())
        return false;
    if (game->pending_scene) {
        if (const std::shared_ptr<HeroSceneObject>& hero = game->pending_scene->hero()) {
            hero->name = hero_name;
            std::shared_ptr<SubjectImage> picture;
            const CharacterImageSetBuilder& build_image = character_image_set_callback();
            if (build_image && session.resources()) {
                picture = std::make_shared<SubjectImage>();
                build_image(new_hero_look_set,
                            std::make_shared<gui::GameResourcesImageLoader>(session.resources()), *picture);
            }
            hero->set_appearance(std::move(picture), new_hero_look_set);
        }
    }
    session.attach_game(game, true);
    return true;
}

} // namespace vanto::quobel_game::vor_lane
