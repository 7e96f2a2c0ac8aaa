#include "game/interface/BuildingContentControls.h"

#include "game/app/GamePaths.h"
#include "game/interface/Helpers.h"
#include "game/scene/Scene.h"

#include "game_framework/gui/StringPushButtonProp.h"
#include "quobel/ControlPropertyHolder.h"
#include "quobel/PropertyManagers.h"
#include "quobel/gui/Skin.h"
#include "quobel/gui/StringButton.h"

namespace vanto::quobel_game::vor_lane {

namespace {

const std::string& main_building_layout_path()
{
    static const std::string path = "root/gui/building_screen";
    return path;
}

bool has_common_layout()
{
    const quobel::PropertyManagers* managers = quobel::PropertyManagers::instance();
    return managers && managers->find(quobel::common_property_manager_id);
}

} // namespace

MainBuildingScreenControl::MainBuildingScreenControl(Scene* scene) : scene_(scene)
{
    set_position({0, 0});
    set_dimensions(quobel::Skin::layout_size());
    const std::string& path = main_building_layout_path();
    if (!has_common_layout()) {
        close_ = std::make_unique<quobel::StringPushButton>(this);
        close_->set_label(u"Close");
    } else {
        const std::shared_ptr<GameResources> resources = scene ? get_game_resources(*scene) : nullptr;
        layout_ = std::make_unique<quobel::PropertyControlHolder>(this, path, quobel::common_property_manager_id);
        back_ = load_back_image(path, resources);
        close_ = make_menu_button(*this, backs_, path + "/close", menu_button_style_path(), u"Close", resources);
    }
    close_->set_on_click([this] {
        if (scene_ != nullptr)
            scene_->run_actions({NamedProperties("close_screen")});
    });
}

MainBuildingScreenControl::~MainBuildingScreenControl() = default;

void MainBuildingScreenControl::create(std::shared_ptr<quobel::Control> content, bool flag,
                                       const std::u16string& shop_button_text)
{
    if (content_)
        content_->detach();
    content_ = std::move(content);
    flag_ = flag;
    shop_button_text_ = shop_button_text;
    if (content_)
        add_child(content_.get());
}

void MainBuildingScreenControl::start_leaving()
{
    leaving_ = true;
    detach();
}

void MainBuildingScreenControl::on_draw(Kivo::Graphics& graphics)
{
    draw_back_image(graphics, back_.get(), dimensions());
}

} // namespace vanto::quobel_game::vor_lane
