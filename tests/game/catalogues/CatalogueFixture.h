#pragma once

// A running scene "main" over a small level: one of each filled catalogue
// and a hero, active in a session so that the catalogues hear its actions.

#include "game/catalogues/Catalogues.h"
#include "game/hero/HeroSceneObject.h"
#include "game/scene/Scene.h"
#include "game/ways/WayPointsFixture.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/BaseGame.h"
#include "game_framework/logic/BaseGameSession.h"
#include "vanto/io/MemoryStream.h"
#include "vanto/properties/PropertyValueSelecter.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace catalogue_fixture {

using namespace vanto::quobel_game::vor_lane;
namespace logic = vanto::quobel_game::logic;

inline const std::string kScene = "root/scenes/main";

struct Town : way_points_fixture::Level {
    logic::BaseGameSession session;
    std::shared_ptr<logic::BaseGame> game = std::make_shared<logic::BaseGame>();
    std::shared_ptr<Scene> scene = std::make_shared<Scene>("main");
    std::shared_ptr<HeroSceneObject> hero = std::make_shared<HeroSceneObject>();
    std::shared_ptr<JobsSceneObject> jobs = std::make_shared<JobsSceneObject>();
    std::shared_ptr<FoodsSceneObject> foods = std::make_shared<FoodsSceneObject>();
    std::shared_ptr<VehiclesSceneObject> vehicles = std::make_shared<VehiclesSceneObject>();
    std::shared_ptr<FurnituresSceneObject> furnitures = std::make_shared<FurnituresSceneObject>();
    std::shared_ptr<SuperMarketSceneObject> super_market = std::make_shared<SuperMarketSceneObject>();
    std::shared_ptr<PerformancesSceneObject> performances = std::make_shared<PerformancesSceneObject>();

    // Keys under the scene's node: {"jobs/cook", "wage", "100"}.
    void keys(const std::vector<std::vector<std::string>>& rows)
    {
        for (const auto& row : rows)
            set(kScene + "/" + row[0], row[1], row[2]);
    }

    // Adds the objects and starts the session (which activates them).
    void start()
    {
        for (const std::shared_ptr<logic::BaseSceneObject>& o :
             std::vector<std::shared_ptr<logic::BaseSceneObject>>{hero, jobs, foods, vehicles, furnitures,
                                                                   super_market, performances})
            scene->add_object(o);
        game->add_object(scene);
        session.attach_game(game, true);
    }
    ~Town() override
    {
        session.detach_game();
        vanto::properties::clear_property_value_selecters();
    }
    void post(const logic::BaseAction& action) { session.dispatcher().dispatch(action); }
    // The object's saved block, and an object read from such bytes.
    std::string saved(const vanto::io::Object& object)
    {
        vanto::io::OMemoryStream out(false);
        object.write(out);
        return out.data();
    }
    template <class T>
    void read(T& object, const std::string& bytes)
    {
        vanto::io::IMemoryStream in(bytes, false, 0);
        object.read(in);
    }
};

} // namespace catalogue_fixture
