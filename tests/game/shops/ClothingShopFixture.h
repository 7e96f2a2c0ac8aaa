#pragma once

// The clothing shop's tests: the shop fixture with a clothing catalogue
// whose group "atelie" the test stocks, and a hero whose picture has the
// parts hat (3 variants), shirt (3 variants of 2 colour layers) and
// pantaloons (2 variants), on subject data made by hand.

#include "game/catalogues/ClothingsSceneObject.h"
#include "game/shops/ClothingButtonsControl.h"
#include "game/shops/ClothingGroupsControl.h"
#include "game/shops/SelectedClothingsControl.h"
#include "game/shops/ShopFixture.h"
#include "game/subject/FakeSubjectData.h"
#include "game/subject/SubjectImage.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace shop_test {

struct ClothingShopFixture : ShopFixture {
    subject_test::ProviderScope provider;
    std::shared_ptr<ClothingsSceneObject> clothings = std::make_shared<ClothingsSceneObject>();
    std::shared_ptr<ClothingButtonsControl> shop;
    std::string list;

    void TearDown() override
    {
        shop.reset();
        ShopFixture::TearDown();
    }

    // An item of the group "atelie" under the boy's set.
    void item(const std::string& name, const std::string& sub_group, float price,
              const std::map<std::string, float>& skills = {}, const std::map<std::string, float>& defence = {})
    {
        const std::string node = "clothings/atelie/boy_set/" + name;
        list += (list.empty() ? "" : "; ") + name;
        level(node, "sub_group", sub_group);
        level(node, "price", std::to_string(price));
        std::string names;
        for (const auto& [skill, value] : skills) {
            names += (names.empty() ? "" : "; ") + skill;
            level(node + "/skills/" + skill, "value", std::to_string(value));
        }
        level(node, "skills", names);
        names.clear();
        for (const auto& [element, value] : defence) {
            names += (names.empty() ? "" : "; ") + element;
            level(node + "/defence/" + element, "value", std::to_string(value));
        }
        level(node, "defence", names);
    }

    // The hero in the boy's set wearing shirt set 0 and pantaloons set 0;
    // the shop made and hosted, not yet updated.
    void open(float morale_bonus = 3.0f)
    {
        provider.provider->data->add_part("hat", {1, 1, 1});
        provider.provider->data->add_part("shirt", {2, 2, 2});
        provider.provider->data->add_part("pantaloons", {1, 1});
        hero->look_set = "boy_set";
        hero->image = std::make_shared<SubjectImage>();
        ASSERT_TRUE(hero->image->create("boy_set", "hero", "characters", nullptr));
        hero->image->set_part_set("shirt", 0);
        hero->image->set_part_set("pantaloons", 0);
        level("clothings", "groups", "atelie");
        level("clothings", "morale_bonus", std::to_string(morale_bonus));
        level("clothings/atelie/boy_set", "clothings", list);
        text("root/common/@not_enough_money", u"Not enough money");
        text("root/clothings/info/@improve_skill", u"%skill_name% +%value%");
        text("root/common/@goods_tooltip_defence", u"%type% %value%");
        scene->add_object(clothings);
        start();
        hero->params.base_max_morale = 100.0f;
        hero->params.morale = 50.0f;
        shop = std::make_shared<ClothingButtonsControl>(scene.get(), "atelie");
        host.install(*shop);
    }
    void update(int frames = 1)
    {
        for (int i = 0; i < frames; ++i) {
            shop->on_update(0.01f);
            shop->groups().on_update(0.01f);
            shop->selected().on_update(0.01f);
        }
    }
    std::vector<std::string> selection() const
    {
        std::vector<std::string> names;
        for (const auto& entry : shop->selected().entries())
            names.push_back(entry->name);
        return names;
    }
    std::int32_t shown(const std::string& part) const { return hero->image->get_part_set(part); }
    PartColors colors(const std::string& part) const
    {
        PartColors out;
        hero->image->get_part_colors(part, out);
        return out;
    }
};

} // namespace shop_test
