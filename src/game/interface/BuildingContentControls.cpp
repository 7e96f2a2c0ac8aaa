#include "game/interface/BuildingContentControls.h"

#include "framework/graphics/Font.h"
#include "framework/graphics/Graphics.h"
#include "game/app/GameEvents.h"
#include "game/app/GamePaths.h"
#include "game/catalogues/DiscountsSceneObject.h"
#include "game/catalogues/JobsSceneObject.h"
#include "game/hero/HeroSceneObject.h"
#include "game/interface/Helpers.h"
#include "game/interface/NotEatAlarm.h"
#include "game/interface/SkinLookups.h"
#include "game/scene/Scene.h"
#include "game/scene/SceneActions.h"
#include "game/scene/SceneObject.h"
#include "game/town/MapCharacterSceneObject.h"
#include "game_framework/gui/StringPushButtonProp.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/BaseGame.h"
#include "game_framework/resources/GameResources.h"
#include "quobel/ControlPropertyHolder.h"
#include "quobel/PropertyManagers.h"
#include "quobel/gui/Skin.h"
#include "quobel/gui/StaticControls.h"
#include "quobel/gui/StringButton.h"

#include <algorithm>
#include <cmath>

namespace vanto::quobel_game::vor_lane {

namespace {

const std::string building_animation_prefix = "gui/windows/building_screen_anims/";

const std::string& main_building_layout_path()
{
    static const std::string path = "root/gui/building_screen";
    return path;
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

// ---- The stand-in panel of the home ----------

namespace {

const std::string standin_path = "root/gui/standin_buttons/";

void post(Scene* scene, const logic::BaseAction& action)
{
    if (scene != nullptr && scene->game() != nullptr && scene->game()->session() != nullptr)
        scene->dispatcher().dispatch(action);
}

HeroSceneObject* hero_of(Scene* scene) { return scene != nullptr ? scene->hero().get() : nullptr; }

} // namespace

StandinButtonsControl::StandinButtonsControl(Scene* scene, std::string building, const std::string& kind,
                                             const std::string& layout_key)
    : BuildingContentControl(scene, std::move(building), layout_key), path_(standin_path + kind)
{
    set_position({0, 0});
    set_dimensions({400, 210});
    message_ = std::make_unique<quobel::StaticText>(this);
    message_->set_position({20, 170});
    message_->set_dimensions({360, 24});
    if (!has_common_layout())
        return;
    layout_ = std::make_unique<quobel::PropertyControlHolder>(this, path_, quobel::common_property_manager_id);
    vanto::quobel::QuobelPropertyHolder layout(path_ + "/message", quobel::common_property_manager_id);
    message_->set_position(layout.get_point("position", {20, 170}));
    message_->set_dimensions(layout.get_dimensions("dimensions", {360, 24}));
    const std::shared_ptr<GameResources> resources = scene ? get_game_resources(*scene) : nullptr;
    vanto::quobel::QuobelPropertyHolder texts(path_ + "/message", quobel::lang_property_manager_id);
    message_->set_color(texts.get_color("color", Kivo::Color(255, 255, 255, 255)));
    if (std::shared_ptr<Kivo::Font> font = resources ? resources->get_font(texts.text("font", "")) : nullptr) {
        message_font_ = font;
        message_->set_font(font.get());
    }
}

StandinButtonsControl::~StandinButtonsControl() = default;

quobel::StringPushButton& StandinButtonsControl::add_button(const std::string& slot, const std::u16string& label,
                                                            std::function<void()> on_click)
{
    std::unique_ptr<quobel::StringPushButton> button;
    if (has_common_layout()) {
        const std::shared_ptr<GameResources> resources = scene() ? get_game_resources(*scene()) : nullptr;
        button = make_menu_button(*this, backs_, path_ + "/" + slot, menu_button_style_path(), label, resources);
    } else {
        button = std::make_unique<quobel::StringPushButton>(this);
    }
    set_label(*button, label);
    button->set_on_click(std::move(on_click));
    buttons_.push_back(std::move(button));
    return *buttons_.back();
}

void StandinButtonsControl::set_label(quobel::StringPushButton& button, const std::u16string& label)
{
    button.set_label(label);
    if (auto* laid_out = dynamic_cast<gui::StringPushButtonProp*>(&button))
        laid_out->center_in_area();
}

void StandinButtonsControl::show_message(const std::u16string& text) { message_->set_text(text); }

const std::u16string& StandinButtonsControl::message() const { return message_->text(); }

// -- Home

HomeScreenControl::HomeScreenControl(Scene* scene) : StandinButtonsControl(scene, "dom", "home", "home")
{
    add_button("sleep", skin_text("root/buttons/@sleep"), [this] { sleep(); });
}

void HomeScreenControl::close_panels()
{
    show_message({});
}

void HomeScreenControl::sleep()
{
    Scene* town = scene();
    HeroSceneObject* hero = hero_of(town);
    if (hero == nullptr)
        return;
    // The night's rest counts the time left as time at home.
    hero->unspent_time_units = hero->params.time_units;
    hero->params.time_units = 0.0f;
    town->run_actions({NamedProperties("close_screen")});
    post(town, logic::BaseAction(sleepped_id));
}

} // namespace vanto::quobel_game::vor_lane
