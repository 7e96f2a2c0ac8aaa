// Arbitrary bytes read as one property file that is both the level file of
// the town scene "main" (the foods, performances, vehicles and potions of
// the groups "taverna", "theatre", "dealer" and "alchim": prices, times,
// morale and magic values, decays and thresholds, speeds, names) and the
// layouts of their screens under "root/gui/game_screens" (cols, offsets,
// first positions, the buy button and the item panels).  Each screen is
// built on a headless application and plays a fixed script: the pointer
// over a grid of the screen, presses, every item bought or watched a few
// times with plenty of money and with none, updates and draws into a
// memory image.
// Nothing may read out of bounds, divide by nothing, loop without end or
// leak.
#include "framework/app/KivoAppBase.h"
#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "game/catalogues/DiscountsSceneObject.h"
#include "game/catalogues/FoodsSceneObject.h"
#include "game/catalogues/PerformancesSceneObject.h"
#include "game/catalogues/SuperMarketSceneObject.h"
#include "game/catalogues/VehiclesSceneObject.h"
#include "game/hero/HeroSceneObject.h"
#include "game/scene/Scene.h"
#include "game/shops/FoodButtonsControl.h"
#include "game/shops/PerformanceButtonsControl.h"
#include "game/shops/SuperMarketButtonsControl.h"
#include "game/shops/VehicleButtonsControl.h"
#include "game_framework/gui/ButtonWithSpots.h"
#include "game_framework/logic/BaseGame.h"
#include "platform/Backend.h"
#include "quobel/gui/Events.h"
#include "quobel/gui/Skin.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "FuzzHeadlessApp.h"

namespace {

using namespace vanto::quobel_game::vor_lane;
namespace quobel = vanto::quobel;

constexpr char skin[] =
    "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<root><common "
    "not_enough_money=\"Not enough money\" price=\"%price%\"/></root>\n";

// The backend, the language skin and the application, made once.
struct Headless : FuzzHeadlessApp {
    Headless() : FuzzHeadlessApp("vorlane-fuzz-shops-", skin) {}
};

void host(ButtonsBuildingScreenControl& screen)
{
    screen.close_callback = [] {};
    screen.message_callback = [](const std::u16string&) {};
    screen.show_go_sleep_callback = [] {};
    screen.show_exit_callback = [](bool) {};
}

// The pointer over a grid of the screen, each move taken by the item
// button under it when there is one, and a press at every other point.
void sweep(quobel::Control& screen, const std::vector<quobel::Control*>& buttons)
{
    quobel::Input input;
    int n = 0;
    for (int y = -96; y < 864; y += 96)
        for (int x = -128; x < 1152; x += 128) {
            input.set_position({x, y});
            quobel::PositionEvent move(input, {0, 0});
            for (quobel::Control* button : buttons)
                if (button != nullptr && button->inside({x, y}))
                    move.set_handler(button);
            screen.handle(move);
            if (++n % 2 == 0) {
                quobel::SelectPressEvent press(input);
                press.set_handler(move.handler());
                screen.handle(press);
            }
            screen.on_update(0.05f);
        }
}

void play(Scene& scene, HeroSceneObject& hero, Kivo::Graphics& g)
{
    std::vector<std::string> names;
    {
        auto food = std::make_shared<FoodButtonsControl>(&scene, "taverna");
        host(*food);
        std::vector<quobel::Control*> buttons;
        for (const auto& entry : food->buttons())
            buttons.push_back(entry->button.get());
        sweep(*food, buttons);
        for (int round = 0; round < 3; ++round)
            for (const auto& entry : food->buttons()) {
                food->eat(entry->food_name);
                hero.params.ate_today = round == 1;
            }
        food->on_update(0.01f);
        food->on_draw(g);
    }
    {
        auto theatre = std::make_shared<PerformanceButtonsControl>(&scene, "theatre");
        host(*theatre);
        std::vector<quobel::Control*> buttons;
        for (const auto& entry : theatre->buttons())
            buttons.push_back(entry->button.get());
        sweep(*theatre, buttons);
        for (int round = 0; round < 7; ++round)
            for (const auto& entry : theatre->buttons())
                theatre->watch(entry->name);
        sweep(*theatre, buttons);
        theatre->on_draw(g);
    }
    {
        auto dealer = std::make_shared<VehicleButtonsControl>(&scene, "dealer");
        host(*dealer);
        dealer->on_update(0.01f);
        for (const auto& [name, entry] : dealer->buttons())
            names.push_back(name);
        for (const std::string& name : names) {
            dealer->on_select_vehicle(name, false);
            for (int i = 0; i < 20; ++i)
                dealer->on_update(0.05f);
            dealer->buy();
            dealer->on_update(0.01f);
        }
        dealer->on_select_vehicle("", false);
        dealer->buy();
        dealer->on_draw(g);
    }
    {
        auto potions = std::make_shared<SuperMarketButtonsControl>(&scene, "alchim");
        host(*potions);
        std::vector<quobel::Control*> buttons;
        for (const auto& panel : potions->items()) {
            buttons.push_back(&panel->count_button(1));
            buttons.push_back(&panel->count_button(7));
        }
        for (const auto& panel : potions->items()) {
            sweep(*panel, buttons);
            panel->buy(1);
            panel->buy(7);
            sweep(*panel, buttons);
            panel->on_draw(g);
        }
    }
    hero.set_money(0.0f);
    auto food = std::make_shared<FoodButtonsControl>(&scene, "taverna");
    host(*food);
    for (const auto& entry : food->buttons())
        food->eat(entry->food_name);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Headless headless;
    if (!headless.ready)
        return 0;
    const FuzzLevelInput input(headless.scratch, data, size);
    if (!input.ready)
        return 0;
    {
        auto scene = std::make_shared<Scene>("main");
        auto hero = std::make_shared<HeroSceneObject>();
        hero->needs_init = false;
        scene->add_object(hero);
        scene->add_object(std::make_shared<FoodsSceneObject>());
        scene->add_object(std::make_shared<PerformancesSceneObject>());
        scene->add_object(std::make_shared<VehiclesSceneObject>());
        scene->add_object(std::make_shared<SuperMarketSceneObject>());
        scene->add_object(std::make_shared<DiscountsSceneObject>());
        const FuzzAttachedGame attached(std::make_shared<vanto::quobel_game::logic::BaseGame>(), scene);
        hero->set_money(1000.0f);
        hero->params.time_units = 30.0f;
        hero->params.ate_today = true;
        Kivo::MemoryImage screen;
        screen.Create(1024, 768);
        Kivo::Graphics g(&screen);
        play(*scene, *hero, g);
    }
    return 0;
}
