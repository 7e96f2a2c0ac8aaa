#pragma once

// The shops' tests: a headless application with the layout and language
// managers, the level manager "main" and a running session whose town
// scene "main" (pictures from a table) holds a hero, the goods and the
// discounts catalogues filled from level keys the test writes first.  The
// purchase actions dispatched are recorded in order, and a test host
// installs a shop's four callbacks and records what they were asked.

#include "game/app/GameEvents.h"
#include "game/catalogues/DiscountsSceneObject.h"
#include "game/catalogues/GoodsSceneObject.h"
#include "game/hero/HeroSceneObject.h"
#include "game/interface/ButtonsBuildingScreenControl.h"
#include "game/interface/Helpers.h"
#include "game/minigames/MiniGameFixture.h"
#include "game/scene/SceneActions.h"
#include "game/screens/GameScreen.h"
#include "game_framework/gui/SpotTestSupport.h"
#include "game_framework/logic/BaseGame.h"
#include "game_framework/logic/BaseGameSession.h"
#include "vanto/properties/PropertyValueSelecter.h"

#include "quobel/gui/Events.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace shop_test {

namespace logic = vanto::quobel_game::logic;
using namespace vanto::quobel_game::vor_lane;

inline const std::string kScene = "root/scenes/main";

// One dispatched purchase action as text: "goods_buyed market/cup",
// "get_stat_param_effect morale", "money_spent market 30".
inline std::string describe(const logic::BaseAction& a)
{
    if (a.id == money_spent_id) {
        const auto& m = static_cast<const MoneySpentAction&>(a);
        return "money_spent " + m.place + " " + std::to_string(static_cast<long long>(m.amount));
    }
    if (a.id == get_stat_param_effect_id || a.id == spend_stat_param_effect_id)
        return a.id.name() + " " + static_cast<const StatParamEffectAction&>(a).stat;
    const auto& item = static_cast<const ItemEventAction&>(a);
    return a.id.name() + " " + item.group + "/" + item.name;
}

// Installs the four callbacks and records them.
struct TestHost {
    std::vector<std::u16string> messages;
    int closes = 0;
    int go_sleeps = 0;
    std::vector<bool> exits;

    void install(ButtonsBuildingScreenControl& shop)
    {
        shop.close_callback = [this] { ++closes; };
        shop.message_callback = [this](const std::u16string& text) { messages.push_back(text); };
        shop.show_go_sleep_callback = [this] { ++go_sleeps; };
        shop.show_exit_callback = [this](bool show) { exits.push_back(show); };
    }
    // The message line: the last text shown, empty when cleared or never set.
    std::u16string line() const { return messages.empty() ? std::u16string() : messages.back(); }
};

struct ShopFixture : spot_test::SpotFixture {
    logic::BaseGameSession session;
    std::shared_ptr<logic::BaseGame> game = std::make_shared<logic::BaseGame>();
    std::shared_ptr<minigame_test::PictureScene> scene = std::make_shared<minigame_test::PictureScene>();
    std::shared_ptr<HeroSceneObject> hero = std::make_shared<HeroSceneObject>();
    std::shared_ptr<GoodsSceneObject> goods = std::make_shared<GoodsSceneObject>();
    std::shared_ptr<DiscountsSceneObject> discounts = std::make_shared<DiscountsSceneObject>();
    std::vector<std::string> actions;
    std::vector<logic::AttachControlAction> attached;
    TestHost host;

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

    void level(const std::string& node, const std::string& name, const std::string& value)
    {
        set("main", kScene + "/" + node, name, value);
    }
    void text(const std::string& key, const std::u16string& value) { vanto::quobel::Skin::instance()->set_text(key, value); }

    // Adds the objects and runs the session, which reads the catalogues.
    void start()
    {
        scene->add_object(hero);
        scene->add_object(goods);
        scene->add_object(discounts);
        game->add_object(scene);
        session.attach_game(game, true);
        auto& d = session.dispatcher();
        for (vanto::NameId id : {goods_buyed_id, get_stat_param_effect_id, money_spent_id, clothing_buyed_id,
                                 furniture_buyed_id, pet_buyed_id, vehicle_buyed_id, super_market_item_buyed_id})
            d.add_handler(id, [this](const logic::BaseAction& a) { actions.push_back(describe(a)); });
        d.add_handler(vanto::quobel_game::attach_control_id, [this](const logic::BaseAction& a) {
            attached.push_back(static_cast<const logic::AttachControlAction&>(a));
        });
    }
    // Today's offer: the share off at the place.
    void offer(const std::string& place, float discount)
    {
        level("discounts", "discounts", "today");
        level("discounts/today", "place", place);
        level("discounts/today", "discount", std::to_string(discount));
        level("discounts/today", "probability", "1");
        discounts->discounts_enabled = true;
    }
    // A picture of the size for the resource name.
    void picture(const std::string& name, int width, int height)
    {
        scene->images[name] = spot_test::solid(width, height);
    }
};

} // namespace shop_test
