#pragma once

// The headless backend, a language skin read from a small document of the
// driver's own and the application, made once for the screen fuzzers, with
// the screens the start registers. The scratch folder holds the skin and
// each input the driver writes.

#include "FuzzScratch.h"

#include "framework/app/KivoAppBase.h"
#include "framework/util/MTRand.h"
#include "game/app/RegisteredScreens.h"
#include "game_framework/logic/BaseGame.h"
#include "game_framework/logic/BaseGameSession.h"
#include "platform/Backend.h"
#include "quobel/PropertyManagers.h"
#include "quobel/gui/Skin.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct FuzzHeadlessApp {
    FuzzScratch scratch;
    std::unique_ptr<Kivo::KivoAppBase> app;
    bool ready = false;

    // `skin` is the document of both property paths; with `as_language_document`
    // it is the language document too.
    FuzzHeadlessApp(const char* prefix, std::string_view skin, bool as_language_document = false)
        : scratch(prefix)
    {
        namespace quobel = vanto::quobel;
        const std::string path =
            scratch.Write("skin.xml", reinterpret_cast<const std::uint8_t*>(skin.data()), skin.size());
        if (path.empty() || !platform::StartBackend("headless"))
            return;
        quobel::Skin::set_language_id("en");
        quobel::Skin::set_data_folder("");
        quobel::Skin::set_layout_size(1024, 768);
        quobel::Skin::set_language_properties_path(path);
        quobel::Skin::set_common_properties_path(path);
        quobel::Skin::set_language_document_path(as_language_document ? path : "");
        quobel::Skin::create_instance(nullptr);
        quobel::Skin::create_common_instance(nullptr);
        app = std::make_unique<Kivo::KivoAppBase>();
        vanto::quobel_game::vor_lane::register_screen_makers();
        ready = true;
    }
};

// One input written as the level file of the scene "main", which is read as
// the common layouts too, with the random numbers started from a fixed seed;
// the property managers stand for the life of this object. `ready` is false
// when the input could not be written.
struct FuzzLevelInput {
    vanto::quobel::PropertyManagers managers;
    std::string path;
    bool ready = false;

    FuzzLevelInput(const FuzzScratch& scratch, const std::uint8_t* data, std::size_t size)
        : path(scratch.Write("main.xml", data, size))
    {
        namespace quobel = vanto::quobel;
        if (path.empty())
            return;
        Kivo::SRand(1);
        quobel::PropertyManagers::set_instance(&managers);
        managers.disable_saving();
        managers.add("main", path);
        managers.add(quobel::common_property_manager_id, path);
        managers.add(quobel::lang_property_manager_id, "");
        ready = true;
    }
    ~FuzzLevelInput()
    {
        if (ready)
            vanto::quobel::PropertyManagers::set_instance(nullptr);
    }
    FuzzLevelInput(const FuzzLevelInput&) = delete;
    FuzzLevelInput& operator=(const FuzzLevelInput&) = delete;
};

// A game holding the scene, attached to a session for the life of this
// object.
struct FuzzAttachedGame {
    vanto::quobel_game::logic::BaseGameSession session;

    FuzzAttachedGame(std::shared_ptr<vanto::quobel_game::logic::BaseGame> game,
                     const std::shared_ptr<vanto::quobel_game::logic::BaseGameObject>& scene)
    {
        game->add_object(scene);
        session.attach_game(game, true);
    }
    ~FuzzAttachedGame() { session.detach_game(); }
    FuzzAttachedGame(const FuzzAttachedGame&) = delete;
    FuzzAttachedGame& operator=(const FuzzAttachedGame&) = delete;
};
