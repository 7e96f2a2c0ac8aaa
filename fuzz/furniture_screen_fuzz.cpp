// Arbitrary bytes read as one property file that is both the level file of
// the town scene "main" (the furniture catalogue: groups, items with and
// without trailing digits and underscores, sub-groups, prices with NaN,
// negative and huge values, the morale bonus) and the layout of the
// furniture screen "root/gui/game_screens/furnitures" (cols, offsets, first
// positions).  The room and the kitchen are pictures over subject data whose
// parts have 0 to 3 sets of 0 to 2 colours, chosen by the part's name.  The
// wonder shop "lavka_chudes" is built on a headless application and plays a
// fixed script for every sub-group: opened, every item picked, the colour
// step with a colour changed, a refused and a paid buy, back from each
// step, the tooltip over a grid of the screen, draws, and the building left.
// Nothing may read out of bounds, loop without end or leak.
#include "framework/app/KivoAppBase.h"
#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "game/catalogues/DiscountsSceneObject.h"
#include "game/catalogues/FurnituresSceneObject.h"
#include "game/catalogues/HomeUpgradeSceneObject.h"
#include "game/hero/HeroSceneObject.h"
#include "game/interface/ColourCustomizer.h"
#include "game/scene/Scene.h"
#include "game/shops/FurnitureButtonsControl.h"
#include "game/subject/SubjectImage.h"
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

// Every part has sets and colour channels by its name's bytes.
class NamedParts : public SubjectData {
public:
    std::uint32_t variant_count(const std::string& part) const override { return seed(part) % 4; }
    PartColors default_colors(const std::string& part, std::uint32_t variant, std::uint32_t preset) const override
    {
        if (variant >= variant_count(part) || preset >= 4)
            return {};
        PartColors colors((seed(part) / 4 + variant) % 3);
        for (std::size_t i = 0; i < colors.size(); ++i)
            colors[i] = PartColor{static_cast<float>(i) / 3.0f, static_cast<float>(preset) / 4.0f, 0.5f};
        return colors;
    }
    std::vector<std::string> link_members(const std::string&) const override { return {}; }

private:
    static std::uint32_t seed(const std::string& name)
    {
        std::uint32_t h = 7;
        for (const char c : name)
            h = h * 31 + static_cast<unsigned char>(c);
        return h;
    }
};

class NamedPartsProvider : public SubjectDataProvider {
public:
    std::shared_ptr<SubjectData> create(const std::string&, const std::string&, const std::string&,
                                        const std::shared_ptr<vanto::quobel_game::BaseImageLoader>&) override
    {
        return data_;
    }
    void release(const std::string&, const std::string&, const std::string&) override {}

private:
    std::shared_ptr<NamedParts> data_ = std::make_shared<NamedParts>();
};

constexpr char skin[] =
    "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<root><common "
    "not_enough_money=\"Not enough money\" price=\"%price% gold\"/></root>\n";

// The backend, the language skin and the application, made once.
struct Headless : FuzzHeadlessApp {
    Headless() : FuzzHeadlessApp("vorlane-fuzz-furniture-", skin)
    {
        if (ready)
            set_subject_data_provider(std::make_shared<NamedPartsProvider>());
    }
};

void settle(FurnitureButtonsControl& shop)
{
    for (int i = 0; i < 8; ++i)
        shop.on_update(0.5f);
}

void hover_grid(FurnitureButtonsControl& shop)
{
    quobel::Input input;
    for (int y = -96; y < 864; y += 96)
        for (int x = -128; x < 1152; x += 128) {
            input.set_position({x, y});
            shop.handle(quobel::PositionEvent(input, {0, 0}));
        }
}

void play(Scene& scene, HeroSceneObject& hero)
{
    auto shop = std::make_shared<FurnitureButtonsControl>(&scene, "lavka_chudes");
    shop->close_callback = [] {};
    shop->message_callback = [](const std::u16string&) {};
    shop->show_go_sleep_callback = [] {};
    shop->show_exit_callback = [](bool) {};
    Kivo::MemoryImage screen;
    screen.Create(1024, 768);
    Kivo::Graphics g(&screen);
    std::vector<std::string> sub_groups;
    for (const auto& [name, button] : shop->sub_groups_panel().entries)
        sub_groups.push_back(name);
    for (std::size_t round = 0; round < sub_groups.size() && round < 16; ++round) {
        const std::string& sub_group = sub_groups[round];
        shop->on_sub_group(sub_group);
        settle(*shop);
        hover_grid(*shop);
        const auto panel = shop->furnitures_panels().find(sub_group);
        std::vector<std::string> names;
        if (panel != shop->furnitures_panels().end())
            for (const auto& [name, button] : panel->second.entries)
                names.push_back(name);
        for (std::size_t i = 0; i < names.size() && i < 16; ++i) {
            shop->on_furniture_button(names[i]);
            shop->on_colorize();
            if (shop->colorizing()) {
                shop->customizer().select_color();
                shop->customizer().hue_slider().set_value(static_cast<float>(i % 5) / 4.0f);
            }
            shop->on_update(0.01f);
            shop->draw_interior(g, 1.5f, -2.5f);
            hero.set_money(0.0f);
            shop->buy();
            if (i % 2 == 0) {
                hero.set_money(1e9f);
                shop->buy();
                shop->on_sub_group(sub_group);
            }
            shop->on_back();
        }
        shop->on_back();
        shop->on_back();
        shop->on_draw(g);
        shop->draw_interior(g, 0.0f, 0.0f);
    }
    for (const char* name : {"", "lavka_chudes", "divan_1", "divan", "alchim_9999999999"}) {
        shop->on_furniture_button(name);
        shop->buy();
        shop->on_back();
    }
    shop->on_close();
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
        auto furnitures = std::make_shared<FurnituresSceneObject>();
        auto discounts = std::make_shared<DiscountsSceneObject>();
        auto home = std::make_shared<HomeUpgradeSceneObject>();
        home->home_image.create("home", "home", "home", nullptr);
        home->kitchen_image.create("home", "kitchen", "home", nullptr);
        scene->add_object(hero);
        scene->add_object(furnitures);
        scene->add_object(discounts);
        scene->add_object(home);
        const FuzzAttachedGame attached(std::make_shared<vanto::quobel_game::logic::BaseGame>(), scene);
        hero->set_money(100.0f);
        play(*scene, *hero);
    }
    return 0;
}
