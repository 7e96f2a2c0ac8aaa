// Arbitrary bytes read as one property file that is both the level file of
// the town scene "main" (the clothing catalogue's group "atelie" under the
// boy's set and the pets catalogue's group "zooshop": names without a
// number, with huge numbers or 0, repeated names, sub-groups that are no
// picture part, prices and morale values of any kind) and the layout of the
// two screens (grids, columns, positions).  The clothing screen and the pet
// screen are built on a headless application over pictures whose parts
// are made by hand, and play a fixed script: every shelf item tried on,
// colour edits applied and cancelled, buys refused and paid, items taken
// off, every pet picked, coloured and bought, back, and leaving; the
// pictures must come back as they were whenever nothing was bought.
// Nothing may read out of bounds, loop without end or leak.
#include "framework/app/KivoAppBase.h"
#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "game/catalogues/ClothingsSceneObject.h"
#include "game/catalogues/DiscountsSceneObject.h"
#include "game/catalogues/HomeUpgradeSceneObject.h"
#include "game/catalogues/PetsSceneObject.h"
#include "game/hero/HeroSceneObject.h"
#include "game/interface/ColourCustomizer.h"
#include "game/scene/Scene.h"
#include "game/shops/ClothingButtonsControl.h"
#include "game/shops/ClothingGroupsControl.h"
#include "game/shops/ClothingShopCartControl.h"
#include "game/shops/PetButtonsControl.h"
#include "game/shops/SelectedClothingsControl.h"
#include "game/subject/SubjectImage.h"
#include "game_framework/logic/BaseGame.h"
#include "platform/Backend.h"
#include "quobel/gui/Skin.h"

#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FuzzHeadlessApp.h"

namespace {

using namespace vanto::quobel_game::vor_lane;
namespace quobel = vanto::quobel;

// Parts with a few variants of one to three colour layers, presets 0 and 1
// only for the third variant (a short preset list); no layer pictures.
class HandMadeParts : public SubjectData {
public:
    std::uint32_t variant_count(const std::string& part) const override
    {
        const auto found = parts_.find(part);
        return found == parts_.end() ? 0 : found->second;
    }
    PartColors default_colors(const std::string& part, std::uint32_t variant, std::uint32_t preset) const override
    {
        if (variant >= variant_count(part) || preset > 3 || (variant == 2 && preset > 1))
            return {};
        PartColors colors;
        for (std::uint32_t layer = 0; layer <= variant % 3; ++layer)
            colors.push_back({static_cast<float>(preset) / 4.0f, static_cast<float>(layer) / 4.0f, 0.25f});
        return colors;
    }
    std::vector<std::string> link_members(const std::string& name) const override
    {
        if (name == "clothes")
            return {"shirt", "pantaloons"};
        return {};
    }

private:
    std::map<std::string, std::uint32_t> parts_{{"hat", 3},  {"shirt", 3}, {"pantaloons", 2},
                                                {"ptic", 3}, {"pole", 1},  {"elem", 2}};
};

class HandMadeProvider : public SubjectDataProvider {
public:
    std::shared_ptr<SubjectData> create(const std::string&, const std::string&, const std::string&,
                                        const std::shared_ptr<vanto::quobel_game::BaseImageLoader>&) override
    {
        return data_;
    }
    void release(const std::string&, const std::string&, const std::string&) override {}

private:
    std::shared_ptr<HandMadeParts> data_ = std::make_shared<HandMadeParts>();
};

constexpr char skin[] =
    "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\n<root><common "
    "not_enough_money=\"Not enough money\" price=\"%price%\"/></root>\n";

// The backend, the language skin, the application and the pictures'
// provider, made once.
struct Headless : FuzzHeadlessApp {
    Headless() : FuzzHeadlessApp("vorlane-fuzz-shops-", skin)
    {
        if (ready)
            set_subject_data_provider(std::make_shared<HandMadeProvider>());
    }
};

void host(ButtonsBuildingScreenControl& screen)
{
    screen.close_callback = [] {};
    screen.message_callback = [](const std::u16string&) {};
    screen.show_go_sleep_callback = [] {};
    screen.show_exit_callback = [](bool) {};
}

void update(ClothingButtonsControl& shop)
{
    shop.on_update(0.01f);
    shop.groups().on_update(0.01f);
    shop.selected().on_update(0.01f);
}

void check(bool holds)
{
    if (!holds)
        std::abort();
}

void play_clothing(Scene& scene, HeroSceneObject& hero, Kivo::Graphics& g)
{
    const PartChoices before = hero.image->choices();
    auto shop = std::make_shared<ClothingButtonsControl>(&scene, "atelie");
    host(*shop);
    update(*shop);
    std::vector<std::string> sub_groups;
    scene.clothings()->sub_groups("atelie", sub_groups);
    int round = 0;
    for (const std::string& sub_group : sub_groups) {
        if (++round > 16)
            break;
        shop->groups().select_group(sub_group);
        std::vector<std::string> names;
        for (const auto& [name, button] : shop->shop_cart().item_buttons())
            names.push_back(name);
        for (std::size_t i = 0; i < names.size() && i < 16; ++i) {
            shop->shop_cart().on_item_click(names[i]);
            update(*shop);
            shop->on_edit_clothing();
            shop->open_palettes();
            shop->customizer().hue_slider().set_value(static_cast<float>(i) / 7.0f);
            update(*shop);
            if (i % 2 == 0)
                shop->apply_color_edit();
        }
        shop->on_draw(g);
        shop->subject_drawer().on_draw(g);
    }
    shop->on_start_leaving();
    check(hero.image->choices() == before);

    for (const std::string& sub_group : sub_groups) {
        shop->groups().select_group(sub_group);
        if (!shop->shop_cart().item_buttons().empty())
            shop->try_on(shop->shop_cart().item_buttons().begin()->first);
    }
    shop->remove_current();
    update(*shop);
    hero.set_money(0.0f);
    shop->buy();
    hero.set_money(1e6f);
    shop->buy();
    update(*shop);
    for (const char* name : {"", "hat", "hat_0", "hat_99999999999", "shirt_2", "nothing_1"}) {
        shop->try_on(name);
        update(*shop);
    }
    shop->on_close();
}

void play_pets(Scene& scene, HeroSceneObject& hero, HomeUpgradeSceneObject& home, Kivo::Graphics& g)
{
    const PartChoices before = home.home_image.choices();
    auto shop = std::make_shared<PetButtonsControl>(&scene, "zooshop");
    host(*shop);
    for (const auto& [sub_group, panel] : shop->pets_panels()) {
        shop->on_sub_group(sub_group);
        std::size_t i = 0;
        for (const auto& [name, button] : panel.buttons) {
            if (++i > 16)
                break;
            shop->on_pet_button(name);
            shop->on_colorize();
            shop->customizer().hue_slider().set_value(0.5f);
            shop->on_update(0.01f);
            if (i % 2 == 0)
                shop->on_cancel_colorize();
            shop->draw_interior(g, 1.5f, -2.5f);
        }
        shop->on_back();
        check(home.home_image.choices() == before);
    }
    for (const auto& [sub_group, panel] : shop->pets_panels()) {
        shop->on_sub_group(sub_group);
        for (const auto& [name, button] : panel.buttons) {
            shop->on_pet_button(name);
            hero.set_money(0.0f);
            shop->buy();
            hero.set_money(1e6f);
            shop->buy();
            break;
        }
    }
    shop->on_pet_button("ptic_99999999999");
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
        hero->look_set = "boy_set";
        hero->image = std::make_shared<SubjectImage>();
        hero->image->create("boy_set", "hero", "hero", nullptr);
        hero->image->set_part_set("shirt", 0);
        auto clothings = std::make_shared<ClothingsSceneObject>();
        auto pets = std::make_shared<PetsSceneObject>();
        auto home = std::make_shared<HomeUpgradeSceneObject>();
        home->home_image.create("home", "home", "home", nullptr);
        pets->pets_image().create("pets", "zooshop", "zooshop", nullptr);
        auto discounts = std::make_shared<DiscountsSceneObject>();
        for (const auto& object : std::vector<std::shared_ptr<SceneObject>>{hero, clothings, pets, home, discounts})
            scene->add_object(object);
        const FuzzAttachedGame attached(std::make_shared<vanto::quobel_game::logic::BaseGame>(), scene);
        hero->set_money(100.0f);
        Kivo::MemoryImage screen;
        screen.Create(1024, 768);
        Kivo::Graphics g(&screen);
        play_clothing(*scene, *hero, g);
        play_pets(*scene, *hero, *home, g);
    }
    return 0;
}
