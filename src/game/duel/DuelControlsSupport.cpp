/*
 * Small helpers for the duel's controls: pictures by name through the scene, skin text, a tooltip
 * drawn from a panel, and action dispatch. The tooltip is made by drawing the panel once into a
 * memory image, so it shows the panel as it was at that moment. Dispatch goes through only while
 * the scene has a game with a session.
 */
#include "game/duel/DuelControlsSupport.h"

#include "game/scene/Scene.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/BaseGame.h"
#include "game_framework/screens/SpotsPanel.h"

#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/gui/Skin.h"
#include "quobel/gui/StaticControls.h"
#include "quobel/gui/Tooltip.h"

#include <algorithm>

namespace vanto::quobel_game::vor_lane {

namespace {

const std::string info_tooltip_path = "root/common/tooltips/info";

class ScenePictureLoader : public BaseImageLoader {
public:
    // Keeps a reference, not a copy, so the scene must outlive the loader, though the loader
    // itself is handed out as a shared pointer.
    explicit ScenePictureLoader(const Scene& scene) : scene_(scene) {}
    std::shared_ptr<Kivo::Image> load(const std::string& name) override { return scene_.scene_image(name); }

private:
    const Scene& scene_;
};

std::u16string widen_key(const std::string& key)
{
    // Each byte becomes one UTF-16 unit, with no decoding: the key "charm" gives five units.
    return std::u16string(key.begin(), key.end());
}

} // namespace

std::shared_ptr<BaseImageLoader> scene_picture_loader(const Scene& scene)
{
    return std::make_shared<ScenePictureLoader>(scene);
}

std::u16string skin_text_or_key(const std::string& key)
{
    quobel::Skin* skin = quobel::Skin::instance();
    return skin ? skin->text(key) : widen_key(key);
}

std::shared_ptr<quobel::Tooltip> make_info_tooltip(const Scene& scene, gui::SpotsPanel& panel)
{
    const math::Point2<int> extent = panel.extent();
    auto picture = std::make_shared<Kivo::MemoryImage>();
    // An empty panel's extent is negative: a 1 x 1 clear picture then.
    picture->Create(std::max(extent.x, 1), std::max(extent.y, 1));
    picture->Clear();
    {
        // The inner block ends the drawing context before the picture is passed on as the
        // tooltip's content.
        Kivo::Graphics g(picture.get());
        panel.draw(g);
    }
    auto content = std::make_shared<quobel::StaticImage>();
    content->set_shared_image(picture);

    quobel::QuobelPropertyHolder frame(info_tooltip_path, quobel::common_property_manager_id);
    auto tooltip = std::make_shared<quobel::Tooltip>(info_tooltip_path);
    const std::shared_ptr<Kivo::Image> background = scene.scene_image(frame.text("frame_image", ""));
    tooltip->set_background(background.get());
    tooltip->set_content(content);
    return tooltip;
}

void dispatch_scene_action(const Scene& scene, const logic::BaseAction& action)
{
    // Without a game or a session the action is dropped silently; callers get no sign of it.
    if (scene.game() == nullptr || scene.game()->session() == nullptr)
        return;
    scene.dispatcher().dispatch(action);
}

} // namespace vanto::quobel_game::vor_lane
