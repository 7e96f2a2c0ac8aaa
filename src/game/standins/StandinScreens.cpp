/*
 * Fills message boxes with plain text in place of richer screens. A screen's text is composed
 * first, from labels and numbers, and handed to StandinScreen, which keeps a copy and passes it to
 * load_town_box to build the box.
 */
#include "game/standins/StandinScreens.h"

#include "game/catalogues/DiscountsSceneObject.h"
#include "game/interface/Helpers.h"
#include "game/scene/Scene.h"
#include "game/scene/SceneResources.h"
#include "game_framework/NamedProperties.h"
#include "game_framework/screens/GameResourceLoaders.h"
#include "quobel/PropertyManagers.h"
#include "framework/display/MemoryImage.h"
#include "framework/display/SharedImageRef.h"
#include "framework/graphics/Font.h"
#include "quobel/gui/Skin.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

namespace vanto::quobel_game::vor_lane {

namespace {

// The language's text of the key, or the key itself.
std::u16string label(const std::string& key)
{
    const std::string path = "root/stand_in/@" + key;
    quobel::Skin* skin = quobel::Skin::instance();
    // The node is checked before its attribute, so a skin without any of these texts falls back to
    // the key as well.
    if (skin && skin->text_exists("root/stand_in") && skin->attribute_text_exists("root/stand_in", key))
        return skin->text(path);
    return widen(key);
}

// At most one decimal, none for a whole number.
std::string number(float value)
{
    const float tenths = std::round(value * 10.0f);
    const long long whole = static_cast<long long>(tenths);
    std::string text = std::to_string(whole / 10);
    // Works in whole tenths: 12.34 gives 123 and so "12.3". Between -1 and 0 the whole part is 0
    // and loses its sign, so -0.46, which rounds to -5 tenths, needs the "-" added to become
    // "-0.5".
    if (whole % 10 != 0)
        text = (whole < 0 && whole > -10 ? "-" : "") + text + "." + std::to_string(std::llabs(whole % 10));
    return text;
}

std::u16string item(const std::string& key, float value)
{
    return label(key) + u" " + widen(number(value));
}

// Without a scene, discounts or an offer for today, only the heading remains.
std::u16string news_text(Scene* scene)
{
    std::u16string text = label("news_screen") + u"\n";
    DiscountsSceneObject* discounts = scene ? scene->discounts().get() : nullptr;
    if (const DiscountData* offer = discounts ? discounts->today_discount() : nullptr) {
        if (!offer->place.empty())
            text += item(offer->place, offer->discount);
    }
    return text;
}

} // namespace

void load_town_box(gui::MessageBoxControl& box, const std::string& kind, const std::string& buttons, Scene* scene,
                   const std::u16string& text)
{
    // Set before the layout is loaded, and kept even when the missing manager ends the call below.
    if (!text.empty())
        box.set_text_param("text", text);
    if (quobel::PropertyManagers::find_by_id(quobel::common_property_manager_id) == nullptr)
        return;
    box.load_layout("root/gui/message_box/" + kind, quobel::common_property_manager_id, buttons,
                    make_town_box_image_loader(scene), make_town_box_font_loader(scene), false);
    box.set_dimensions(box.box_dimensions());
}

StandinScreen::StandinScreen(Scene* scene, const std::u16string& text) : text_(text)
{
    load_town_box(*this, "stand_in", "ok", scene, text_);
}

// The text is composed before the base class is constructed, so news_text has to stay a free
// function that needs no object.
NewsControl::NewsControl(Scene* scene) : StandinScreen(scene, news_text(scene)) {}

} // namespace vanto::quobel_game::vor_lane
