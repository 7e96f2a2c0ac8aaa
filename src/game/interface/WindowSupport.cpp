/*
 * Gives full-screen windows their size, texts, loaders and hit tests, and sends their attach and
 * close requests to the scene. The lookups tolerate a missing skin, HUD, game or session by
 * returning a fallback or doing nothing. Placement relies on window_layout_size(), which returns a
 * positive size even before the skin has one, so tooltips can be kept on screen.
 */
#include "game/interface/WindowSupport.h"

#include "game/base/Options.h"
#include "game/scene/Helpers.h"
#include "game/scene/ActionScripts.h"
#include "game/scene/InterfaceSceneObject.h"
#include "game/scene/Scene.h"
#include "game/scene/SceneObject.h"
#include "game/hud/InterfaceControl.h"
#include "game_framework/NamedProperties.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/Actions.h"
#include "game_framework/logic/BaseGame.h"
#include "game_framework/logic/BaseGameSession.h"
#include "game_framework/gui/ResourceLoaders.h"
#include "game_framework/screens/GameResourceLoaders.h"
#include "quobel/PropertyManagers.h"
#include "quobel/gui/Control.h"
#include "quobel/gui/Skin.h"
#include "framework/display/MemoryImage.h"

#include <algorithm>
#include <cstdint>

#include <string>

namespace vanto::quobel_game::vor_lane {

namespace {

// Holds a plain pointer to the scene, which must outlive the loader. An empty name gives no
// picture and the scene is not asked.
class WindowPictures : public BaseImageLoader {
public:
    explicit WindowPictures(Scene& scene) : scene_(&scene) {}
    std::shared_ptr<Kivo::Image> load(const std::string& name) override
    {
        return name.empty() ? nullptr : scene_->scene_image(name);
    }

private:
    Scene* scene_;
};

} // namespace

bool windows_laid_out()
{
    const quobel::PropertyManagers* managers = quobel::PropertyManagers::instance();
    return managers != nullptr && managers->find(quobel::common_property_manager_id) != nullptr &&
           managers->find(quobel::lang_property_manager_id) != nullptr;
}

math::Dimensions2<int> window_layout_size()
{
    const math::Dimensions2<int> size = quobel::Skin::layout_size();
    // One bad side discards both: 1280 x 0 gives 1024 x 768, not 1280 x 768.
    if (size.width <= 0 || size.height <= 0)
        return {1024, 768};
    return size;
}

std::shared_ptr<BaseImageLoader> make_scene_picture_loader(Scene& scene)
{
    return std::make_shared<WindowPictures>(scene);
}

std::shared_ptr<BaseFontLoader> make_game_font_loader(Scene& scene)
{
    return gui::make_font_loader(get_game_resources(scene));
}

std::u16string window_text(const std::string& path)
{
    quobel::Skin* skin = quobel::Skin::instance();
    return skin ? skin->text(path) : widen(path);
}

std::u16string window_format(const std::string& path, const TextParams& params)
{
    quobel::Skin* skin = quobel::Skin::instance();
    return skin ? skin->format_text(path, params) : widen(path);
}

void put_int_param(TextParams& params, const std::u16string& key, int value)
{
    params[key] = widen(std::to_string(value));
}

bool on_hud_button(Scene& scene, const math::Point2<int>& point)
{
    // The HUD object and its control are checked separately, since either may be missing; in both
    // cases the point counts as off the buttons.
    const std::shared_ptr<InterfaceSceneObject>& hud = scene.interface_object();
    if (!hud || !hud->control())
        return false;
    return hud->control()->menu_and_buttons().inside_buttons(point);
}

void post_attach(Scene& scene, quobel::Control* control, int layer, int level)
{
    logic::BaseGame* game = scene.game();
    if (game == nullptr || game->session() == nullptr)
        return;
    // This goes to the session's own dispatcher, so the session check above also guards this call.
    game->session()->dispatcher().dispatch(logic::AttachControlAction(control, layer, level));
}

void run_close_screen(Scene& scene)
{
    NamedProperties close("close_screen");
    close.set_float("action_delay", -1.0f);
    run_actions(std::vector<NamedProperties>{close}, scene);
}

bool is_image_point_transparent(Kivo::Image* image, const math::Point2<int>& point)
{
    // The bounds test must come before the index below: a negative coordinate cast to size_t would
    // become a huge offset. A null picture counts as transparent everywhere.
    if (image == nullptr || point.x < 0 || point.y < 0 || point.x >= image->GetWidth() || point.y >= image->GetHeight())
        return true;
    auto* memory = dynamic_cast<Kivo::MemoryImage*>(image);
    if (memory == nullptr)
        return false;
    const std::uint32_t* bits = memory->GetBits();
    if (bits == nullptr)
        return false;
    // Pixels are stored row by row, one 32-bit value each: in a picture 100 wide, point (5, 2) is
    // element 205.
    const std::uint32_t pixel = bits[static_cast<std::size_t>(point.y) * static_cast<std::size_t>(image->GetWidth()) +
                                     static_cast<std::size_t>(point.x)];
    // Alpha is the top byte, and only 0 counts as transparent: 0x00FFFFFF is transparent, while
    // 0x01000000 is already solid.
    return (pixel >> 24) == 0;
}

void place_tooltip_above(const math::Point2<int>& point, quobel::Control& control)
{
    const math::Dimensions2<int> size = control.dimensions();
    const int screen_width = window_layout_size().width;
    int x = point.x - size.width / 2;
    if (x < 0)
        x = 0;
    // The right edge is corrected last and so wins. On a 1024 layout a 200 wide control at x 1000
    // starts at 900, would end at 1100, and is moved to 824. A control wider than the layout ends
    // up with a negative x.
    if (x + size.width > screen_width)
        x = screen_width - size.width;
    // The 2 lets the control reach slightly past the point: height 80 at y 300 gives 222, so its
    // bottom is at 302. At y 50 the result would be -28 and becomes 0.
    const int y = std::max(point.y - size.height + 2, 0);
    control.set_position({x, y});
}

quobel::AcceptResult accept_all(const quobel::events::Event&) { return quobel::AcceptResult(true); }

bool window_design_mode()
{
    return design_mode_value.value();
}

} // namespace vanto::quobel_game::vor_lane
