#pragma once

// The game-wide resources of the packed sample content, loaded whole, as
// the game's start-up loads them.

#include "framework/content/SampleContent.h"
#include "game_framework/resources/GameResources.h"

#include <memory>
#include <string>

namespace game_content_test {

inline std::shared_ptr<vanto::quobel_game::GameResources> loaded_game_resources()
{
    auto game = std::make_shared<vanto::quobel_game::GameResources>(
        "data", "data_" + std::string(sample_content::kLanguage), "fonts", "gui", "sounds");
    game->load();
    game->load_all();
    return game;
}

} // namespace game_content_test
