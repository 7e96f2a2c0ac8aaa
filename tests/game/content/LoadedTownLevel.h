#pragma once

// The packed town level, loaded to its end before each test: the game-wide
// resources loaded whole and handed to a session whose game holds the scene
// "main" with the level's resources object.

#include "game/base/GamePaths.h"
#include "game/samples/PackedSampleScreens.h"
#include "game/scene/Scene.h"
#include "game/scene/SceneResources.h"
#include "game_framework/logic/BaseGame.h"
#include "game_framework/logic/BaseGameSession.h"

#include "LoadedGameResources.h"

#include <gtest/gtest.h>

#include <memory>

namespace game_content_test {

struct LoadedTownLevel : sample_fixture::PackedSampleScreens {
    vanto::quobel_game::logic::BaseGameSession session;
    std::shared_ptr<vanto::quobel_game::GameResources> resources;
    std::shared_ptr<vanto::quobel_game::logic::BaseGame> game;
    std::shared_ptr<vanto::quobel_game::vor_lane::Scene> scene;
    std::shared_ptr<vanto::quobel_game::vor_lane::SceneResourcesObject> level;

    void SetUp() override
    {
        PackedSampleScreens::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The game's fonts and pictures reach the controls through the session.
        resources = loaded_game_resources();
        session.set_resources(resources);
        game = std::make_shared<vanto::quobel_game::logic::BaseGame>();
        scene = std::make_shared<vanto::quobel_game::vor_lane::Scene>("main");
        level = std::make_shared<vanto::quobel_game::vor_lane::SceneResourcesObject>();
        scene->add_object(level);
        game->add_object(scene);
        session.attach_game(game, true);
        level->ensure_loader();
        ASSERT_TRUE(level->loader());
        while (level->loader()->load_next()) {
        }
    }
    void TearDown() override
    {
        if (game)
            session.detach_game();
        session.set_resources(nullptr);
        scene.reset();
        game.reset();
        level.reset();
        resources.reset();
        PackedSampleScreens::TearDown();
    }
};

// The same with the level file read, as the game reads it when the town
// loads.
struct LoadedTownLevelFile : LoadedTownLevel {
    void SetUp() override
    {
        LoadedTownLevel::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        vanto::quobel_game::vor_lane::load_level_properties("main");
    }
    void TearDown() override
    {
        vanto::quobel_game::vor_lane::unload_level_properties("main");
        LoadedTownLevel::TearDown();
    }
};

} // namespace game_content_test
