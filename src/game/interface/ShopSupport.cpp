/*
 * Turns prices, icon names and titles into what a shop screen can show, and passes its actions on
 * to the scene. Price texts go through one skin format and fall back to the bare number when no
 * skin exists. Pictures and animations come from the scene by name, and actions reach its
 * dispatcher only while a game session is present.
 */
#include "game/interface/ShopSupport.h"

#include "game/base/GamePaths.h"
#include "game/interface/RequirementTexts.h"
#include "game/scene/Scene.h"
#include "game/scene/SceneObject.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/BaseGame.h"
#include "game_framework/screens/GameResourceLoaders.h"
#include "game_framework/screens/SpotsPanel.h"

#include "framework/display/Image.h"
#include "quobel/PropertyManagers.h"
#include "quobel/gui/Skin.h"

namespace vanto::quobel_game::vor_lane {

namespace {

// Adapts the scene to the loader interface. It keeps a reference, not a copy, so a loader used
// after its scene is gone would read a dead object.
class SceneAnimations : public BaseAnimationLoader {
public:
    explicit SceneAnimations(const Scene& scene) : scene_(scene) {}
    std::shared_ptr<quobel::a3d::Animation> load(const std::string& name) override
    {
        return scene_.scene_animation(name);
    }

private:
    const Scene& scene_;
};

} // namespace

std::u16string price_text(int price)
{
    const std::string digits = std::to_string(price);
    const std::u16string value(digits.begin(), digits.end());
    quobel::Skin* skin = quobel::Skin::instance();
    // Without a skin the player still sees the number itself, not the text key as in skin_text().
    return skin ? skin->format_text("root/common/@price", {{u"%price%", value}}) : value;
}

std::u16string float_price_text(float price)
{
    TextParams params;
    // The number is written into the map first so that both branches below use the same text; the
    // fallback reads back the entry set here.
    set_text_param_float(u"%price%", params, price);
    quobel::Skin* skin = quobel::Skin::instance();
    return skin ? skin->format_text("root/common/@price", params) : params[u"%price%"];
}

void dispatch_action(Scene& scene, const logic::BaseAction& action)
{
    if (scene.game() == nullptr || scene.game()->session() == nullptr)
        return;
    scene.dispatcher().dispatch(action);
}

std::shared_ptr<BaseAnimationLoader> make_scene_animations(Scene& scene)
{
    return std::make_shared<SceneAnimations>(scene);
}

void state_icon_images(Scene& scene, const std::string& normal_name, const std::string& active_name,
                       const std::string& selected_name, std::shared_ptr<Kivo::Image>& normal,
                       std::shared_ptr<Kivo::Image>& active, std::shared_ptr<Kivo::Image>& selected)
{
    // The order matters, since each look falls back to the one resolved before it. With only the
    // normal picture present all three share it; with normal and active present, selected takes
    // active. A missing normal picture is not replaced and stays null.
    normal = scene.scene_image(normal_name);
    active = scene.scene_image(active_name);
    if (!active)
        active = normal;
    selected = scene.scene_image(selected_name);
    if (!selected)
        selected = active;
}

std::shared_ptr<gui::SpotsPanelTextSpot> make_title_spot(const std::u16string& text, const std::string& path,
                                                         std::shared_ptr<BaseFontLoader> fonts)
{
    // The font loader is taken by value and moved into the spot, so fonts is empty from here on.
    auto title = std::make_shared<gui::SpotsPanelTextSpot>(path, quobel::common_property_manager_id, std::move(fonts));
    title->set_text(text);
    title->set_style(title_text_style_path());
    title->load();
    return title;
}

} // namespace vanto::quobel_game::vor_lane
