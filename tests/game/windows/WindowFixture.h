#pragma once

// The day-end and task windows' tests: a headless application with the
// layout and language managers and skins, and a running session whose
// game holds the town scene "main" (pictures and animations from tables)
// with a hero.  The controls attached and the custom actions run are
// recorded in order.

#include "game/hero/HeroSceneObject.h"
#include "game/minigames/MiniGameFixture.h"
#include "game/session/Game.h"
#include "game_framework/gui/SpotTestSupport.h"
#include "game_framework/Identifiers.h"
#include "game_framework/logic/Actions.h"
#include "game_framework/logic/BaseGameSession.h"
#include "quobel/gui/Events.h"
#include "vanto/properties/PropertyValueSelecter.h"

#include <memory>
#include <string>
#include <vector>

namespace windows_test {

namespace logic = vanto::quobel_game::logic;
using namespace vanto::quobel_game::vor_lane;

struct WindowFixture : spot_test::SpotFixture {
    logic::BaseGameSession session;
    std::shared_ptr<Game> game = std::make_shared<Game>();
    std::shared_ptr<minigame_test::PictureScene> scene = std::make_shared<minigame_test::PictureScene>();
    std::shared_ptr<HeroSceneObject> hero = std::make_shared<HeroSceneObject>();
    std::vector<logic::AttachControlAction> attached;
    // "name" or "name key=value ..." of every custom action run.
    std::vector<std::string> customs;
    vanto::quobel::Input input;

    void SetUp() override
    {
        SpotFixture::SetUp();
        vanto::set_type_name(typeid(minigame_test::PictureScene), "class vanto::quobel_game::vor_lane::Scene");
        managers.add("main", "");
        hero->needs_init = false;
    }
    void TearDown() override
    {
        session.detach_game();
        scene->images.clear();
        scene->animations.clear();
        vanto::properties::clear_property_value_selecters();
        SpotFixture::TearDown();
    }

    // Adds the objects and runs the session.
    void start()
    {
        scene->add_object(hero);
        game->add_object(scene);
        session.attach_game(game, true);
        auto& d = session.dispatcher();
        d.add_handler(vanto::quobel_game::attach_control_id, [this](const logic::BaseAction& a) {
            attached.push_back(static_cast<const logic::AttachControlAction&>(a));
        });
        d.add_handler(logic::custom_action_id, [this](const logic::BaseAction& a) {
            const auto& record = static_cast<const logic::CustomAction&>(a).properties;
            customs.push_back(record.name());
        });
    }
    // The scene actions asked for since the last forget(), by name: the
    // windows run theirs with the delay -1, which the scene queues.
    std::vector<std::string> asked() const
    {
        std::vector<std::string> names;
        std::size_t i = 0;
        for (const DelayedAction& queued : scene->delayed_actions())
            if (i++ >= mark)
                names.push_back(queued.action.name());
        return names;
    }
    void forget() { mark = scene->delayed_actions().size(); }
    std::size_t mark = 0;

    void text(const std::string& key, const std::u16string& value)
    {
        vanto::quobel::Skin::instance()->set_text(key, value);
    }
    void picture(const std::string& name, int width, int height, std::uint32_t colour = 0xFFFFFFFFu)
    {
        scene->images[name] = spot_test::solid(width, height, colour);
    }

    void move_to(vanto::quobel::Control& control, int x, int y)
    {
        input.set_position({x, y});
        control.handle(vanto::quobel::PositionEvent(input, {0, 0}));
    }
    bool click(vanto::quobel::Control& control, int x, int y)
    {
        input.set_position({x, y});
        return control.handle(vanto::quobel::SelectPressEvent(input)).value();
    }
    bool key(vanto::quobel::Control& control, int code)
    {
        return control.handle(vanto::quobel::KeyPressEvent(input, code, false)).value();
    }
};

} // namespace windows_test
