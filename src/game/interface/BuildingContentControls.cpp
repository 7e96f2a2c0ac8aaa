#include "game/interface/BuildingContentControls.h"

#include "game/app/GamePaths.h"
#include "game/interface/Helpers.h"
#include "game/catalogues/DiscountsSceneObject.h"
#include "game/scene/Scene.h"
#include "game/scene/SceneObject.h"
#include "game_framework/resources/GameResources.h"
#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"

#include "game_framework/gui/StringPushButtonProp.h"
#include "quobel/ControlPropertyHolder.h"
#include "quobel/PropertyManagers.h"
#include "quobel/gui/Skin.h"
#include "quobel/gui/StringButton.h"

#include <cmath>

namespace vanto::quobel_game::vor_lane {

namespace {

const std::string building_animation_prefix = "gui/windows/building_screen_anims/";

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
        message_pos_ = layout_->get_point("message_pos", message_pos_);
        title_pos_ = layout_->get_point("title_pos", title_pos_);
        discount_pos_ = layout_->get_point("discount_sign_pos", discount_pos_);
        if (resources)
            font_ = resources->get_font(layout_->text("font", ""));
    }
    exit_shown_pos_ = close_->position();
    // The exit button closes at once; a content's close request waits for
    // the next update (it comes from inside the content's own click).
    close_->set_on_click([this] {
        if (content_)
            content_->on_close();
        if (scene_ != nullptr)
            scene_->run_actions({NamedProperties("close_screen")});
    });
}

MainBuildingScreenControl::~MainBuildingScreenControl()
{
    if (content_) {
        content_->close_callback = nullptr;
        content_->message_callback = nullptr;
        content_->show_go_sleep_callback = nullptr;
        content_->show_exit_callback = nullptr;
    }
}

void MainBuildingScreenControl::create(std::shared_ptr<ButtonsBuildingScreenControl> content, bool flag,
                                       const std::u16string& shop_button_text)
{
    if (content_)
        content_->detach();
    content_ = std::move(content);
    flag_ = flag;
    shop_button_text_ = shop_button_text;
    message_.clear();
    animation_.set_animation(nullptr);
    discount_shown_ = false;
    if (!content_)
        return;
    add_child(content_.get());
    install_callbacks();

    const std::string& building = content_->building_name();
    if (scene_ != nullptr) {
        if (quobel::a3d::AnimationRef animation = scene_->scene_animation(building_animation_prefix + building)) {
            animation_.set_animation(animation);
            const math::Point2<int>& at = content_->back_anim_pos();
            animation_.set_position(static_cast<float>(at.x), static_cast<float>(at.y));
        }
        if (scene_->discounts()) {
            const DiscountData* today = scene_->discounts()->today_discount();
            if (today != nullptr && today->place == building && today->discount > 0.0f) {
                discount_shown_ = true;
                discount_ = today->discount;
            }
        }
    }
    const std::string title_key = "root/building_names/@" + building;
    vanto::quobel::Skin* skin = vanto::quobel::Skin::instance();
    title_ = skin ? skin->text(title_key) : widen(title_key);

    math::Point2<int> own{0, 0};
    if (content_->own_exit_button_pos(own)) {
        exit_shown_pos_ = own;
        close_->set_position(own);
    }
    content_->on_open(*this);
}

void MainBuildingScreenControl::install_callbacks()
{
    content_->close_callback = [this] { close(); };
    content_->message_callback = [this](const std::u16string& text) { set_message(text); };
    content_->show_go_sleep_callback = [this] { go_sleep_requested_ = true; };
    content_->show_exit_callback = [this](bool show) { show_exit(show); };
}

void MainBuildingScreenControl::close()
{
    if (content_)
        content_->on_close();
    if (scene_ != nullptr) {
        NamedProperties record("close_screen");
        record.set_float("action_delay", -1.0f);
        scene_->run_actions({record});
    }
}

void MainBuildingScreenControl::set_message(const std::u16string& text)
{
    message_ = text;
}

void MainBuildingScreenControl::show_exit(bool show)
{
    close_->set_visible(show);
    close_->set_position(exit_shown_pos_);
}

void MainBuildingScreenControl::start_leaving()
{
    if (content_)
        content_->on_start_leaving();
    leaving_ = true;
    detach();
}

void MainBuildingScreenControl::on_update(float dt)
{
    if (animation_.has_animation())
        animation_.update(dt * (content_ ? content_->back_anim_speed_k() : 1.0f));
}

void MainBuildingScreenControl::on_draw(Kivo::Graphics& graphics)
{
    draw_back_image(graphics, back_.get(), dimensions());
    if (animation_.has_animation())
        animation_.draw(graphics);
    if (content_)
        content_->draw_interior(graphics, 0.0f, 0.0f);
    if (font_ == nullptr)
        return;
    graphics.SetFont(font_.get());
    graphics.SetColor(Kivo::Color(255, 255, 255, 255));
    if (!title_.empty())
        graphics.DrawString(title_, title_pos_.x, title_pos_.y + font_->GetAscent());
    if (!message_.empty())
        graphics.DrawString(message_, message_pos_.x, message_pos_.y + font_->GetAscent());
    if (discount_shown_) {
        const long long percent = std::llround(static_cast<double>(discount_) * 100.0);
        graphics.DrawString(u"-" + widen(std::to_string(percent)) + u"%", discount_pos_.x,
                            discount_pos_.y + font_->GetAscent());
    }
}

} // namespace vanto::quobel_game::vor_lane
