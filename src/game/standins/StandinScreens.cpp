#include "game/standins/StandinScreens.h"

#include "game/catalogues/DiscountsSceneObject.h"
#include "game/hero/HeroSceneObject.h"
#include "game/interface/Helpers.h"
#include "game/scene/Scene.h"
#include "game/scene/SceneResources.h"
#include "game_framework/NamedProperties.h"
#include "game_framework/screens/GameResourceLoaders.h"
#include "quobel/PropertyManagers.h"
#include "quobel/gui/Skin.h"

#include <string>
#include <utility>

namespace vanto::quobel_game::vor_lane {

namespace {

const std::string stand_in_layout = "root/gui/message_box/stand_in";

// The language's text of the key, or the key itself.
std::u16string label(const std::string& key)
{
    const std::string path = "root/stand_in/@" + key;
    quobel::Skin* skin = quobel::Skin::instance();
    if (skin && skin->text_exists("root/stand_in") && skin->attribute_text_exists("root/stand_in", key))
        return skin->text(path);
    return widen(key);
}

std::u16string line(const std::string& key, float value)
{
    return label(key) + u": " + widen(float_to_text(value)) + u"\n";
}

std::u16string line(const std::string& key, const std::string& value)
{
    return label(key) + u": " + widen(value) + u"\n";
}

std::u16string night_text(float rest_morale, float rest_magic, float pets_morale, float furniture_magic,
                          float not_eat_morale, float not_eat_time_penalty, float morale_time_penalty)
{
    return label("night_report") + u"\n" + line("auto_relax_morale", rest_morale) +
           line("auto_relax_mana", rest_magic) + line("pets_morale", pets_morale) +
           line("furnitures_mana", furniture_magic) + line("not_eat", not_eat_morale) +
           line("not_eat_time_penalty", not_eat_time_penalty) + line("morale_time_penalty", morale_time_penalty);
}

std::u16string stat_text(Scene* scene)
{
    std::u16string text = label("stat_screen") + u"\n";
    const HeroSceneObject* hero = scene ? scene->hero().get() : nullptr;
    if (scene)
        text += line("day", std::to_string(scene->day_number() + 1));
    if (hero) {
        text += line("money", hero->money()) + line("money_earned", hero->money_earned()) +
                line("time_units", hero->params.time_units) + line("morale", hero->params.morale) +
                line("magic_units", hero->params.magic_units);
        for (const std::string& skill : hero->skills.names())
            text += line(skill, hero->skills.value(skill));
    }
    return text;
}

std::u16string news_text(Scene* scene)
{
    std::u16string text = label("news_screen") + u"\n";
    DiscountsSceneObject* discounts = scene ? scene->discounts().get() : nullptr;
    if (const DiscountData* offer = discounts ? discounts->today_discount() : nullptr) {
        if (!offer->place.empty())
            text += line(offer->place, offer->discount);
    }
    return text;
}

} // namespace

StandinScreen::StandinScreen(Scene* scene, const std::u16string& text) : text_(text)
{
    set_text_param("text", text_);
    if (quobel::PropertyManagers::find_by_id(quobel::common_property_manager_id) == nullptr)
        return;
    std::shared_ptr<BaseImageLoader> images;
    std::shared_ptr<BaseFontLoader> fonts;
    if (scene) {
        images = make_scene_image_loader(scene->resources());
        fonts = gui::make_font_loader(get_game_resources(*scene));
    }
    load_layout(stand_in_layout, quobel::common_property_manager_id, "ok", images, fonts, false);
    set_dimensions(box_dimensions());
}

SleepScreenControl::SleepScreenControl(Scene* scene, float rest_morale, float rest_magic, float pets_morale,
                                       float furniture_magic, float not_eat_morale, float not_eat_time_penalty,
                                       float morale_time_penalty)
    : StandinScreen(scene, night_text(rest_morale, rest_magic, pets_morale, furniture_magic, not_eat_morale,
                                      not_eat_time_penalty, morale_time_penalty))
{
}

StatScreenControl::StatScreenControl(Scene* scene) : StandinScreen(scene, stat_text(scene)) {}

NewsControl::NewsControl(Scene* scene) : StandinScreen(scene, news_text(scene)) {}

} // namespace vanto::quobel_game::vor_lane
