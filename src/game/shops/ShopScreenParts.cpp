/*
 * Gives the shop screens their common steps: it reads texts and layout values with fallbacks for a
 * missing skin or layout manager, places item buttons in a grid, and builds tooltips, message
 * boxes and titles. Tooltips and boxes reach the screen through dispatch, which sends nothing
 * outside a session, so there they are built but not attached. A tooltip takes two steps:
 * make_panel_tooltip draws the panel into a picture, then show_tooltip_at places and attaches the
 * result. No state is kept between calls except a grid's running extent, which lives in its
 * ButtonGrid.
 */
#include "game/shops/ShopScreenParts.h"

#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "game/app/GamePaths.h"
#include "game/interface/ButtonGrid.h"
#include "game/interface/Helpers.h"
#include "game/scene/Scene.h"
#include "game/scene/SceneObject.h"
#include "game/screens/GameScreen.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/BaseGame.h"
#include "game_framework/logic/BaseGameSession.h"
#include "game_framework/screens/GameResourceLoaders.h"
#include "game_framework/screens/MessageBoxControl.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/gui/Skin.h"
#include "quobel/gui/StaticControls.h"
#include "quobel/gui/Tooltip.h"

#include <algorithm>

namespace vanto::quobel_game::vor_lane::shop_parts {

namespace {

const char* const manager = quobel::common_property_manager_id;
const std::string info_frame_path = "root/common/tooltips/info";

// The scene's pictures by resource name; the scene outlives the loader.
class ScenePictures : public BaseImageLoader {
public:
    explicit ScenePictures(const Scene& scene) : scene_(scene) {}
    std::shared_ptr<Kivo::Image> load(const std::string& name) override { return scene_.scene_image(name); }

private:
    const Scene& scene_;
};

} // namespace

// Tested before read, make_panel_tooltip and layout_point open a property holder on the common
// manager, and before add_title makes its spot, so these can run with no property managers at all.
bool has_common_layout()
{
    const quobel::PropertyManagers* managers = quobel::PropertyManagers::instance();
    return managers != nullptr && managers->find(manager) != nullptr;
}

std::u16string text(const std::string& key)
{
    quobel::Skin* skin = quobel::Skin::instance();
    return skin ? skin->text(key) : widen(key);
}

std::u16string format(const std::string& key, const TextParams& params)
{
    // Without a skin the params are dropped and the bare key comes back.
    quobel::Skin* skin = quobel::Skin::instance();
    return skin ? skin->format_text(key, params) : widen(key);
}

std::u16string decimal(long long value)
{
    // to_string yields only ASCII digits and a leading minus, so copying char by char into UTF-16
    // is exact, for -25 as well.
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

void dispatch(Scene& scene, const logic::BaseAction& action)
{
    if (scene.game() == nullptr || scene.game()->session() == nullptr)
        return;
    scene.dispatcher().dispatch(action);
}

std::shared_ptr<BaseImageLoader> image_loader(Scene& scene)
{
    return std::make_shared<ScenePictures>(scene);
}

std::shared_ptr<BaseFontLoader> font_loader(Scene& scene)
{
    return gui::make_font_loader(get_game_resources(scene));
}

ButtonGrid ButtonGrid::read(const std::string& screen_path, const std::string& panel_path)
{
    ButtonGrid grid;
    if (!has_common_layout())
        return grid;
    quobel::QuobelPropertyHolder screen(screen_path, manager);
    grid.offset = screen.get_vector("button_offset", grid.offset);
    const int cols = screen.get_int("cols", 3);
    // A column count of 0 cannot divide an index, hence the 1. A negative number wraps to a huge
    // unsigned one, which place cuts to 16384.
    grid.cols = cols == 0 ? 1u : static_cast<unsigned>(cols);
    quobel::QuobelPropertyHolder panel(panel_path, manager);
    grid.first = panel.get_point("first_position", grid.first);
    return grid;
}

math::Point2<int> ButtonGrid::place(unsigned index, const math::Dimensions2<int>& cell)
{
    // Sizes and gaps beyond any screen are cut so the grid's arithmetic
    // stays in range.
    const auto cut = [](int v) { return std::clamp(v, -16384, 16384); };
    // The index stays below 1024, so 16384 columns still give a single row. The farthest place is
    // 16384 + 1023 x (16384 + 16384) = 33538048, well inside an int.
    const int columns = cols > 16384u ? 16384 : static_cast<int>(cols);
    const math::Point2<int> at = grid_cell_position({cut(first.x), cut(first.y)}, index % 1024u, columns,
                                                    {cut(cell.width), cut(cell.height)},
                                                    {cut(offset.x), cut(offset.y)});
    // With first (10, 20), cells of 50 x 40, gaps of 5 and 3 columns, index 4 is column 1, row 1,
    // at (65, 65), and the extent grows to at least (115, 105).
    extent.x = std::max(extent.x, at.x + cut(cell.width));
    extent.y = std::max(extent.y, at.y + cut(cell.height));
    return at;
}

std::shared_ptr<quobel::Tooltip> make_panel_tooltip(Scene& scene, gui::SpotsPanel& panel)
{
    const math::Point2<int> extent = panel.extent();
    auto picture = std::make_shared<Kivo::MemoryImage>();
    // An empty panel still gets a picture of 1 x 1, and whatever a panel draws beyond 4096 is
    // lost.
    picture->Create(std::clamp(extent.x, 1, 4096), std::clamp(extent.y, 1, 4096));
    picture->Clear();
    {
        // The inner block ends the graphics object's life before the picture is handed on as the
        // tooltip's content.
        Kivo::Graphics g(picture.get());
        panel.draw(g);
    }
    auto content = std::make_shared<quobel::StaticImage>();
    content->set_shared_image(picture);
    content->set_dimensions({picture->GetWidth(), picture->GetHeight()});
    auto tooltip = std::make_shared<quobel::Tooltip>(info_frame_path);
    if (has_common_layout()) {
        quobel::QuobelPropertyHolder frame(info_frame_path, manager);
        const std::shared_ptr<Kivo::Image> background = scene.scene_image(frame.text("frame_image", ""));
        tooltip->set_background(background.get());
    }
    tooltip->set_content(content);
    return tooltip;
}

void show_tooltip_at(Scene& scene, quobel::Tooltip& tooltip, const math::Point2<int>& bottom_centre)
{
    const math::Dimensions2<int> size = tooltip.dimensions();
    // A tooltip of 200 x 100 at (512, 384) goes to (412, 284). The action below gets a plain
    // pointer, so the caller must keep the tooltip's owner.
    tooltip.set_position({bottom_centre.x - size.width / 2, bottom_centre.y - size.height});
    dispatch(scene, make_attach_control_action(&tooltip, 2, 0));
}

math::Point2<int> layout_point(const std::string& node, const std::string& key, math::Point2<int> fallback)
{
    if (!has_common_layout())
        return fallback;
    quobel::QuobelPropertyHolder layout(node, manager);
    return layout.get_point(key, fallback);
}

std::shared_ptr<gui::MessageBoxControl> show_centred_box(const std::string& kind, const std::string& buttons,
                                                         Scene& scene, const std::u16string& text)
{
    std::shared_ptr<gui::MessageBoxControl> box = make_message_box(kind, buttons, scene, text, nullptr);
    const math::Dimensions2<int> window = quobel::Skin::layout_size();
    const math::Dimensions2<int> size = box->box_dimensions();
    // The box is sized to its own measure first, then centred by the same numbers: 400 x 200 in a
    // window of 1024 x 768 stands at (312, 284). A box larger than the window gets a negative
    // position.
    box->set_dimensions(size);
    box->set_position({(window.width - size.width) / 2, (window.height - size.height) / 2});
    dispatch(scene, make_attach_control_action(box.get(), 2, 0));
    return box;
}

void add_title(gui::SpotsPanel& panel, Scene& scene, const std::string& node, const std::string& text_key)
{
    if (!has_common_layout())
        return;
    auto title = std::make_shared<gui::SpotsPanelTextSpot>(node, manager, font_loader(scene));
    title->set_text(text(text_key));
    title->set_style(title_text_style_path());
    title->load();
    panel.add_spot(title);
}

} // namespace vanto::quobel_game::vor_lane::shop_parts
