/*
 * Turns a laid-out spots panel into a still picture and wraps it as the content of an info
 * tooltip. The picture is painted once, so later changes to the panel do not reach a tooltip
 * already made; a new one has to be built.
 */
#include "game/interface/PanelTooltip.h"

#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "game/interface/SkinLookups.h"
#include "game/scene/Scene.h"
#include "game_framework/screens/SpotsPanel.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/gui/StaticControls.h"
#include "quobel/gui/Tooltip.h"

#include <algorithm>
#include <string>

namespace vanto::quobel_game::vor_lane {

namespace {

const std::string info_frame_path = "root/common/tooltips/info";

} // namespace

std::shared_ptr<Kivo::MemoryImage> draw_panel_picture(gui::SpotsPanel& panel, const math::Point2<int>& extent)
{
    auto picture = std::make_shared<Kivo::MemoryImage>();
    // An extent of -5 x 5000 becomes 1 x 4096, so the picture always has a drawable size.
    picture->Create(std::clamp(extent.x, 1, panel_picture_limit), std::clamp(extent.y, 1, panel_picture_limit));
    picture->Clear();
    Kivo::Graphics g(picture.get());
    panel.draw(g);
    return picture;
}

std::shared_ptr<Kivo::MemoryImage> draw_panel_picture(gui::SpotsPanel& panel)
{
    return draw_panel_picture(panel, panel.extent());
}

std::shared_ptr<quobel::Tooltip> make_panel_tooltip(const Scene& scene, gui::SpotsPanel& panel)
{
    auto content = std::make_shared<quobel::StaticImage>();
    content->set_shared_image(draw_panel_picture(panel));
    auto tooltip = std::make_shared<quobel::Tooltip>(info_frame_path);
    // Without the common layout the frame node is not read and no background is set; the tooltip
    // still gets its content.
    if (has_common_layout()) {
        quobel::QuobelPropertyHolder frame(info_frame_path, quobel::common_property_manager_id);
        const std::shared_ptr<Kivo::Image> background = scene.scene_image(frame.text("frame_image", ""));
        tooltip->set_background(background.get());
    }
    tooltip->set_content(content);
    return tooltip;
}

} // namespace vanto::quobel_game::vor_lane
