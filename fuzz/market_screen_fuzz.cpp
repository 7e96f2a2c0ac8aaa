// Arbitrary bytes read as one property file that is both the level file of
// the town scene "main" (the goods catalogue: groups, prices with NaN,
// negative and huge values, names, enabled flags, the morale bonus) and the
// layout of the market's screen "root/gui/game_screens/goods" (cols, button
// offsets, first positions, the cart's layout).  The market "market" is
// built on a headless application and plays a fixed script: updates, every
// shelf item picked into the cart, the middle cart entry put back, a buy
// refused and one paid, the tooltip over a grid of the screen, and draws
// into a memory image.
// Nothing may read out of bounds, wrap a total, loop without end or leak.
#include "framework/app/KivoAppBase.h"
#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "game/catalogues/DiscountsSceneObject.h"
#include "game/catalogues/GoodsSceneObject.h"
#include "game/hero/HeroSceneObject.h"
#include "game/scene/Scene.h"
#include "game/shops/GoodsButtonsControl.h"
#include "game_framework/logic/BaseGame.h"
#include "platform/Backend.h"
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
    "not_enough_money=\"Not enough money\"/></root>\n";

// The backend, the language skin and the application, made once.
struct Headless : FuzzHeadlessApp {
    Headless() : FuzzHeadlessApp("vorlane-fuzz-market-", skin) {}
};

void play(Scene& scene, HeroSceneObject& hero)
{
    auto market = std::make_shared<GoodsButtonsControl>(&scene, "market");
    market->close_callback = [] {};
    market->message_callback = [](const std::u16string&) {};
    market->show_go_sleep_callback = [] {};
    market->show_exit_callback = [](bool) {};
    Kivo::MemoryImage screen;
    screen.Create(1024, 768);
    Kivo::Graphics g(&screen);
    market->on_update(0.01f);
    // Every shelf item into the cart, a rebuild between picks.
    for (int round = 0; round < 64 && !market->shelf().empty(); ++round) {
        const std::string name = market->shelf().front()->name;
        market->on_goods_click(name);
        market->on_update(0.01f);
        (void)market->price_of(name);
    }
    market->update_buy_button();
    if (market->cart().entries().size() >= 3)
        market->cart().on_button_click(market->cart().entries()[1]->goods_name);
    market->on_update(0.01f);
    market->on_draw(g);
    hero.set_money(static_cast<float>(market->cart().total() / 2));
    market->buy();
    market->on_update(0.01f);
    hero.set_money(1e9f);
    market->buy();
    market->on_update(0.01f);
    // The tooltip over a grid of the screen, with a rebuild between points,
    // and picks of names the shelf may not hold.
    for (int y = -96; y < 864; y += 96)
        for (int x = -128; x < 1152; x += 128) {
            (void)market->update_tooltip({x, y});
            market->on_update(0.01f);
        }
    for (const char* name : {"", "market", "fire_amulet", "crystal_ball"}) {
        market->on_goods_click(name);
        market->on_update(0.01f);
    }
    market->on_draw(g);
    market->on_close();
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
        auto goods = std::make_shared<GoodsSceneObject>();
        auto discounts = std::make_shared<DiscountsSceneObject>();
        scene->add_object(hero);
        scene->add_object(goods);
        scene->add_object(discounts);
        const FuzzAttachedGame attached(std::make_shared<vanto::quobel_game::logic::BaseGame>(), scene);
        hero->set_money(100.0f);
        play(*scene, *hero);
    }
    return 0;
}
