/*
 * Runs the screen of a building: a window that slides down from above, a fader behind it, and
 * panels and buttons that one shared mover slides in and out. The constructor builds what does not
 * depend on the building; create then supplies the list screen. on_update plays the arrival in
 * order: the window, the first page through arrive, the fader, and last the exit or back button.
 * start_leaving turns this round. Button clicks and the list screen's callbacks drive named places
 * in controls_mover_, while work_shift and go_to_sleep also change the hero.
 */
#include "game/interface/MainBuildingScreenControl.h"

#include "framework/display/Image.h"
#include "framework/display/MemoryImage.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/IntConvert.h"
#include "game/base/CommonManager.h"
#include "game/base/GameEvents.h"
#include "game/base/GamePaths.h"
#include "game/scene/SceneResources.h"
#include "game_framework/resources/ResourcesLoader.h"
#include "game/base/Options.h"
#include "game/catalogues/DiscountsSceneObject.h"
#include "game/catalogues/JobsSceneObject.h"
#include "game/hero/HeroSceneObject.h"
#include "game/scene/Helpers.h"
#include "game/scene/NotEatAlarm.h"
#include "game/interface/OperationImpossibleTextControl.h"
#include "game/interface/ScrolledListControl.h"
#include "game/interface/WorkStatControl.h"
#include "game/scene/InterfaceSceneObject.h"
#include "game/scene/Scene.h"
#include "game/scene/SceneActions.h"
#include "game/scene/SceneObject.h"
#include "game_framework/gui/ButtonWithSpots.h"
#include "game_framework/gui/ImageButtonSpot.h"
#include "game_framework/gui/TextButtonSpot.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/BaseGame.h"
#include "game_framework/logic/BaseGameSession.h"
#include "game_framework/render/ImageRenderable.h"
#include "game_framework/screens/GameResourceLoaders.h"
#include "quobel/ControlPropertyHolder.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/RectanglePropertyHolder.h"
#include "quobel/gui/Events.h"
#include "quobel/gui/Skin.h"
#include "vanto/ScopeProfiler.h"
#include "quobel/ColorText.h"
#include "vanto/properties/ValueUpdater.h"

#include <algorithm>

namespace vanto::quobel_game::vor_lane {

namespace {

const std::string animation_prefix = "gui/windows/building_screen_anims/";
const std::string mover_path = "root/common/arrive_controllers/common";
const std::string exit_mover_path = "root/common/arrive_controllers/exit_button";
// Names of two places, not of controls: create records the layout's place of the exit under them,
// and show and hide take them as the start and end of a slide.
const std::string exit_shown_at = "orig_exit_showed_position";
const std::string exit_hidden_at = "orig_exit_hidden_position";

// Guards the layout reads. Without the manager the screen is still built, but with the fields'
// default values and with buttons that have no picture or caption.
bool has_common_manager()
{
    const quobel::PropertyManagers* managers = quobel::PropertyManagers::instance();
    return managers != nullptr && managers->find(manager) != nullptr;
}

std::u16string building_skin_text(const std::string& key)
{
    quobel::Skin* skin = quobel::Skin::instance();
    return skin ? skin->text(key) : widen(key);
}

// The scene's pictures by resource name; the scene outlives the loader.
class BuildingScreenPictures : public BaseImageLoader {
public:
    explicit BuildingScreenPictures(const Scene& scene) : scene_(scene) {}
    std::shared_ptr<Kivo::Image> load(const std::string& name) override { return scene_.scene_image(name); }

private:
    const Scene& scene_;
};

// Reaches the dispatcher only when scene, game and session are all there, so work_shift can report
// its events without checking.
void building_screen_dispatch(Scene* scene, const logic::BaseAction& action)
{
    if (scene != nullptr && scene->game() != nullptr && scene->game()->session() != nullptr)
        scene->dispatcher().dispatch(action);
}

// Places moved along one axis; layout values of any size stay within the
// layout's range, so neither this sum nor the movers' slides overflow.
math::Point2<int> with_x(math::Point2<int> at, long long x) { return {ScrolledListControl::clamp_layout(x), at.y}; }
math::Point2<int> with_y(math::Point2<int> at, long long y) { return {at.x, ScrolledListControl::clamp_layout(y)}; }

} // namespace

// The order of the steps matters. Buttons are built before their positions are read, the mover
// then gets each shown and hidden place, and the controls are put at the hidden places last; a
// position read after that would be the hidden one.
MainBuildingScreenControl::MainBuildingScreenControl(Scene* scene)
    : scene_(scene), path_(game_screen_layout_path("main")), controls_mover_(mover_path, manager)
{
    const math::Dimensions2<int> screen = quobel::Skin::layout_size();
    // One layout height above the view: with a height of 768 the window starts at -768 and slides
    // down to 0.
    offset_y_ = -static_cast<float>(screen.height);
    set_position({0, 0});
    set_dimensions(screen);
    const bool laid_out = has_common_manager();
    if (laid_out) {
        layout_holder_ =
            std::make_unique<quobel::PropertyControlHolder>(this, path_, manager, math::Point2<int>{0, 0}, screen);
        title_holder_ = std::make_unique<quobel::QuobelPropertyHolder>(path_ + "/title", manager);
        // The origin is set from the value read now, and the updater sets it again whenever the
        // layout calls it.
        title_panel_.set_origin(title_holder_->get_point(
            "position", {0, 0},
            properties::make_property_value_updater<const math::Point2<int>&>(
                [this](const math::Point2<int>& origin) { title_panel_.set_origin(origin); })));
        node_holder_ = std::make_unique<quobel::QuobelPropertyHolder>(path_, manager);
        main_arrive_speed_ = node_holder_->get_float("main_arrive_speed", main_arrive_speed_,
                                                     properties::make_value_updater(main_arrive_speed_));
        main_delta_arrive_speed_ = node_holder_->get_float("main_delta_arrive_speed", main_delta_arrive_speed_,
                                                           properties::make_value_updater(main_delta_arrive_speed_));
        fader_alpha_speed_ = node_holder_->get_float("fader_alpha_speed", fader_alpha_speed_,
                                                     properties::make_value_updater(fader_alpha_speed_));
        fader_color_ = node_holder_->get_color("fader_color", fader_color_, properties::make_value_updater(fader_color_));
    }
    // Taken after the layout was read, so that the first arrival starts at the laid out speed and
    // not at the field's default.
    arrive_speed_ = main_arrive_speed_;
    work_stat_panel_ = std::make_shared<WorkStatControl>(*this);
    add_child(work_stat_panel_.get());
    if (scene_ != nullptr)
        window_image_ = scene_->scene_image("gui/windows/main_window");

    do_work_ = std::make_shared<gui::ButtonWithSpots>();
    work_ = std::make_shared<gui::ButtonWithSpots>();
    shop_ = std::make_shared<gui::ButtonWithSpots>();
    back_ = std::make_shared<gui::ButtonWithSpots>();
    go_sleep_ = std::make_shared<gui::ButtonWithSpots>();
    exit_ = std::make_shared<gui::ButtonWithSpots>();
    build_button(*do_work_, "do_work", building_skin_text("root/building_screens/do_work/@do_work_button"));
    build_button(*work_, "work", building_skin_text("root/building_screens/do_work/@work_button"));
    build_button(*back_, "back", building_skin_text("root/building_screens/do_work/@back_button"));
    build_button(*go_sleep_, "go_sleep", building_skin_text("root/building_screens/do_work/@go_sleep_button"));
    build_button(*exit_, "exit", building_skin_text("root/building_screens/do_work/@exit_button"));
    // The shop button is not among them: its caption comes with the building, so create builds it
    // and adds it as a child.
    for (gui::ButtonWithSpots* button : {do_work_.get(), work_.get(), back_.get(), go_sleep_.get(), exit_.get()})
        add_child(button);
    do_work_->set_on_click([this] { work_shift(); });
    work_->set_on_click([this] { open_work_panel(); });
    shop_->set_on_click([this] { open_shop(); });
    back_->set_on_click([this] { go_back(); });
    go_sleep_->set_on_click([this] { go_to_sleep(); });
    exit_->set_on_click([this] { close(); });

    const math::Point2<int> panel = work_stat_panel_->position();
    const int panel_width = work_stat_panel_->dimensions().width;
    const math::Point2<int> do_work = do_work_->position();
    // Button and panel go left by the same distance and so move as one. With the panel at x 40 and
    // 300 wide and the button at x 100, the hidden places are -300 and 100 - 40 - 300 = -240, both
    // 340 to the left. The 0LL widens the sum before with_x clamps it; in int it could overflow
    // first.
    controls_mover_.add_control("do_work", do_work_.get(), do_work,
                                with_x(do_work, 0LL + do_work.x - panel.x - panel_width));
    controls_mover_.add_control("work_stat", work_stat_panel_.get(), panel, with_x(panel, -(0LL + panel_width)));
    const math::Point2<int> sleep = go_sleep_->position();
    // Sleep waits just below the lower edge and moves by the exit button's mover settings instead
    // of the common ones.
    controls_mover_.add_control_with_config("go_sleep", go_sleep_.get(), sleep, with_y(sleep, screen.height),
                                            exit_mover_path, manager);
    // These repeat the hidden places given to the mover above, so that nothing stands in view
    // before its first show. A change to one has to be made to the other.
    do_work_->set_position(with_x(do_work, 0LL + do_work.x - panel.x - panel_width));
    work_stat_panel_->set_position(with_x(panel, -(0LL + panel_width)));
    go_sleep_->set_position(with_y(sleep, screen.height));
}

MainBuildingScreenControl::~MainBuildingScreenControl()
{
    // The previews are held by the scene's interface object and not by this control, so they would
    // stay up after it is gone.
    if (preview_shown_)
        clear_previews();
    if (list_screen_) {
        // The building's animation goes back to the scene's loader.
        if (scene_ != nullptr && scene_->resources())
            if (const std::shared_ptr<ResourcesLoader>& loader = scene_->resources()->loader())
                loader->load(animation_prefix + list_screen_->building_name());
        // The callbacks capture this, and the list screen is shared, so it may live longer than
        // this control.
        list_screen_->close_callback = nullptr;
        list_screen_->message_callback = nullptr;
        list_screen_->show_go_sleep_callback = nullptr;
        list_screen_->show_exit_callback = nullptr;
        list_screen_->detach();
    }
}

// Gives a button its back picture, its caption and, for "do_work" alone, an icon, all from the
// layout node named by key. It may be called again for the same button, as create does for the
// shop: old spots are removed first, while the holder is made once and kept. Without a manager or
// a scene the button ends up with no spots.
void MainBuildingScreenControl::build_button(gui::ButtonWithSpots& button, const std::string& key,
                                             const std::u16string& text)
{
    button.remove_spots();
    if (!has_common_manager() || scene_ == nullptr)
        return;
    const std::string path = path_ + "/" + key;
    if (!button.holder())
        button.set_holder(std::make_shared<quobel::PropertyControlHolder>(&button, path, manager));
    const auto images = std::make_shared<BuildingScreenPictures>(*scene_);
    const auto fonts = gui::make_font_loader(get_game_resources(*scene_));
    button.add_spot(gui::make_image_button_spot(path + "/back", manager, images), 0);
    // The layout editor shows the button as large as its picture.
    if (design_mode_value.value())
        if (auto holder = std::dynamic_pointer_cast<quobel::RectanglePropertyHolderBase>(button.holder())) {
            const math::Point2<int> extent = button.extent();
            holder->set_dimensions({std::max(extent.x, 0), std::max(extent.y, 0)});
        }
    button.add_spot(gui::make_text_button_spot_with_text(text, path + "/text", manager, fonts), 0);
    if (key == "do_work")
        button.add_spot(gui::make_image_button_spot(path + "/icon", manager, images), 0);
}

// Takes in a building's list screen and prepares what depends on it: animation, title, callbacks,
// the mover's places, the shop button and the discount sign. The old animation, message line and
// list are let go first, and a null list screen ends the call right after that. As in the
// constructor, a control's place is registered with the mover before the control is put at its
// hidden place.
void MainBuildingScreenControl::create(std::shared_ptr<ButtonsBuildingScreenControl> list_screen,
                                       const std::shared_ptr<quobel::Control>& main_screen, bool works_here,
                                       const std::u16string& shop_caption)
{
    vanto::ScopeProfiler scope("MainBuildingScreenControl::create");
    works_here_ = works_here;
    shop_caption_ = shop_caption;
    building_animation_.set_animation(nullptr);
    if (message_line_) {
        message_line_->detach();
        message_line_.reset();
    }
    if (list_screen_)
        list_screen_->detach();
    list_screen_ = std::move(list_screen);
    if (!list_screen_)
        return;
    const std::string& building = list_screen_->building_name();
    const math::Dimensions2<int> screen = quobel::Skin::layout_size();

    if (scene_ != nullptr) {
        // A building without an animation simply keeps none; on_update and on_draw both ask
        // has_animation first.
        if (quobel::a3d::AnimationRef animation = scene_->scene_animation(animation_prefix + building)) {
            building_animation_.set_animation(animation);
            const math::Point2<int>& at = list_screen_->back_anim_pos();
            building_animation_.set_position(static_cast<float>(at.x), static_cast<float>(at.y));
        }
    }

    title_panel_.clear();
    title_ = building_skin_text("root/building_names/@" + building);
    if (has_common_manager() && scene_ != nullptr) {
        const auto images = std::make_shared<BuildingScreenPictures>(*scene_);
        const auto fonts = gui::make_font_loader(get_game_resources(*scene_));
        // The icon stands in the middle of the frame's round boss (64 px),
        // whatever its size.
        const std::shared_ptr<Kivo::Image> icon = scene_->scene_image("gui/icons/job/" + building + "_normal");
        auto icon_spot = gui::make_image_spot_with_image(icon, path_ + "/title/back", manager, images);
        if (icon && icon_spot) {
            const int boss = 64;
            // A 40 x 48 icon is moved by (64 - 40) / 2 = 12 and (64 - 48) / 2 = 8. One larger than
            // the boss gets a negative offset and sticks out on both sides alike.
            icon_spot->set_offset({(boss - icon->GetWidth()) / 2, (boss - icon->GetHeight()) / 2});
        }
        title_panel_.add_spot(icon_spot);
        title_panel_.add_spot(gui::make_text_spot_with_text(title_, path_ + "/title/name", manager, fonts));
    }

    list_screen_->close_callback = [this] { close(); };
    list_screen_->message_callback = [this](const std::u16string& text) { set_message(text); };
    list_screen_->show_go_sleep_callback = [this] { show_go_sleep_button(); };
    list_screen_->show_exit_callback = [this](bool show) { show_exit_button(show); };

    const math::Point2<int> list_at = list_screen_->position();
    // The list's own position is its shown place; it waits just past the right edge until arrive,
    // open_shop or go_back shows it.
    controls_mover_.add_control("buttons", list_screen_.get(), list_at, with_x(list_at, screen.width));
    list_screen_->set_position(with_x(list_at, screen.width));
    add_child(list_screen_.get());

    message_line_ = std::make_shared<OperationImpossibleTextControl>(scene_, path_ + "/operation_impossible", manager);
    message_line_->set_dimensions(dimensions());
    add_child(message_line_.get());

    math::Point2<int> own{0, 0};
    const bool has_own = list_screen_->own_exit_button_pos(own);
    // Erased first, so that a list without an exit place of its own does not inherit the places
    // recorded for the list before.
    controls_mover_.positions.erase(exit_shown_at);
    controls_mover_.positions.erase(exit_hidden_at);
    // When the list brings its own exit place, the layout's place is kept under the two orig
    // names, and "exit" and "back" are registered at the list's place. Slides that name the orig
    // pair then use the layout's place, plain ones the list's.
    if (has_own) {
        const math::Point2<int> exit = exit_->position();
        controls_mover_.positions[exit_shown_at] = exit;
        controls_mover_.positions[exit_hidden_at] = with_y(exit, screen.height);
        exit_->set_position(own);
    }
    const math::Point2<int> exit = exit_->position();
    controls_mover_.add_control_with_config("exit", exit_.get(), exit, with_y(exit, screen.height), exit_mover_path,
                                            manager);
    exit_->set_position(with_y(exit, screen.height));
    // Back gets the same place as the exit, since the two buttons take turns there.
    if (has_own)
        back_->set_position(own);
    const math::Point2<int> back = back_->position();
    controls_mover_.add_control_with_config("back", back_.get(), back, with_y(back, screen.height), exit_mover_path,
                                            manager);
    back_->set_position(with_y(back, screen.height));

    // Must come before register_list_controls, which reads the shop button's position as its shown
    // place.
    build_button(*shop_, "shop", shop_caption_);
    // The button is kept from one call to the next, so it may be a child already.
    if (shop_->parent() != this)
        add_child(shop_.get());
    register_list_controls();

    // Told last, when the list is a child with its callbacks set and the work and shop buttons are
    // registered. Without a main screen this control stands in for it.
    list_screen_->on_open(main_screen ? *main_screen : *this);
    build_discount_sign();
}

// Registers the work and shop buttons twice, because they leave by two ways: to the right when the
// work panel opens, to the left when the list comes in. Both entries share the shown place, read
// here before the buttons are moved away. They start on the left, the side from which arrive shows
// them.
void MainBuildingScreenControl::register_list_controls()
{
    const math::Dimensions2<int> screen = quobel::Skin::layout_size();
    const math::Point2<int> work = work_->position();
    const math::Point2<int> shop = shop_->position();
    controls_mover_.add_control("work_right", work_.get(), work, with_x(work, screen.width));
    // The shop keeps its distance from the work button. With work at x 100, shop at x 130 and a
    // layout width of 1024, they end at 1024 and 1054.
    controls_mover_.add_control("shop_right", shop_.get(), shop, with_x(shop, 0LL + screen.width + shop.x - work.x));
    controls_mover_.add_control("shop", shop_.get(), shop, with_x(shop, shop.x - 1024LL));
    controls_mover_.add_control("work", work_.get(), work, with_x(work, work.x - 1024LL));
    shop_->set_position(with_x(shop, shop.x - 1024LL));
    work_->set_position(with_x(work, work.x - 1024LL));
}

// Paints today's discount into a single picture if this building is the place it applies to. The
// old sign is dropped before the checks, so whichever of them ends the call, no sign from another
// building remains.
void MainBuildingScreenControl::build_discount_sign()
{
    discount_sign_.reset();
    if (scene_ == nullptr || !scene_->discounts() || !list_screen_ || !has_common_manager())
        return;
    const DiscountData* today = scene_->discounts()->today_discount();
    const std::string& building = list_screen_->building_name();
    // The negated comparison turns away a NaN discount together with zero and negative ones.
    if (today == nullptr || !(today->discount > 0.0f) || today->place != building)
        return;
    std::shared_ptr<Kivo::Image> back = scene_->scene_image("gui/windows/newspaper/discount_sign");
    if (!back)
        return;
    const auto images = std::make_shared<BuildingScreenPictures>(*scene_);
    const auto fonts = gui::make_font_loader(get_game_resources(*scene_));
    const std::string path = path_ + "/discount_sign";
    gui::SpotsPanel panel;
    panel.add_spot(gui::make_image_spot_with_image(back, path + "/back", manager, images));
    panel.add_spot(gui::make_text_spot_with_text(building_skin_text("root/common/@disount_sign_text"), path + "/text", manager,
                                                 fonts));
    // The discount is a share and is shown as a whole percentage: 0.15 becomes 15. Without a skin
    // the bare number is the text.
    std::u16string value = widen(std::to_string(round_to_int(today->discount * 100.0f)));
    if (quobel::Skin* skin = quobel::Skin::instance())
        value = skin->format_text("root/common/@disount_sign_value", {{u"%value%", value}});
    panel.add_spot(gui::make_text_spot_with_text(value, path + "/value", manager, fonts));
    const math::Point2<int> top_left = panel.top_left();
    const math::Point2<int> extent = panel.extent();
    // extent is used as the lower right corner here, so a panel from (-10, 5) to (110, 65)
    // measures 120 x 60. The differences are taken in long long because those of two int corners
    // can overflow; an empty panel or a side above 4096 gives no sign.
    const long long width = static_cast<long long>(extent.x) - top_left.x;
    const long long height = static_cast<long long>(extent.y) - top_left.y;
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096)
        return;
    auto image = std::make_shared<Kivo::MemoryImage>();
    image->Create(static_cast<int>(width), static_cast<int>(height));
    image->Clear();
    {
        // The inner block ends the Graphics before the finished image is handed to the renderable.
        Kivo::Graphics g(image.get());
        // Moves the panel's top left corner to pixel 0, 0: one that starts at (-10, 5) gets the
        // origin (10, -5), so nothing is cut off at the left or top.
        panel.set_origin({-top_left.x, -top_left.y});
        panel.draw(g);
    }
    discount_sign_ = std::make_shared<ImageRenderable>(image);
    if (node_holder_)
        discount_sign_pos_ = node_holder_->get_point("discount_sign_pos", discount_sign_pos_);
    discount_sign_->set_position(discount_sign_pos_);
}

// --- The building's questions ------------------------------------------------------

bool MainBuildingScreenControl::is_hidden() const
{
    // Asks whether the departure is complete. Comparing floats for equality works because
    // on_update clamps the offset to this same hidden_y and the fader to 0. The back, sleep and
    // work panel slides are not waited for.
    const float hidden_y = -static_cast<float>(quobel::Skin::layout_size().height);
    if (!leaving_ || offset_y_ != hidden_y || fader_alpha_ != 0.0f)
        return false;
    for (const char* name : {"buttons", "work", "shop", "exit"})
        if (controls_mover_.is_hiding(name))
            return false;
    return true;
}

// The counterpart of is_hidden; on_update sets the offset to exactly 0 and the fader to exactly 1
// on arrival, so equality can be tested here too.
bool MainBuildingScreenControl::is_shown() const
{
    if (leaving_ || offset_y_ != 0.0f || fader_alpha_ != 1.0f)
        return false;
    // The back button stands in for the exit when the arrival ends at the
    // work panel or the list screen.
    for (const char* name : {"buttons", "exit", "work", "shop", "back"})
        if (controls_mover_.is_showing(name))
            return false;
    return true;
}

// Turns the arrival round; the movement itself is done by on_update. The speed goes back to its
// first value because the arrival has raised it step by step.
void MainBuildingScreenControl::start_leaving()
{
    if (list_screen_)
        list_screen_->on_start_leaving();
    arrive_speed_ = main_arrive_speed_;
    leaving_ = true;
    for (const char* name : {"buttons", "exit", "back", "go_sleep", "work_stat", "do_work", "shop", "work"})
        controls_mover_.hide(name);
}

// --- Operations ----------------------------------------------------------------------

bool MainBuildingScreenControl::work_shift()
{
    // Works one shift at the hero's current job. The checks come before the changes: a job must be
    // found, the alarm must stay quiet, then morale and time must suffice, and a refusal returns
    // false with the hero's params as they were. After that time, morale, money and the shift
    // count change, and then the panel, the list, the actions and the sound follow.
    HeroSceneObject* hero = scene_ ? scene_->hero().get() : nullptr;
    JobsSceneObject* jobs = scene_ ? scene_->jobs().get() : nullptr;
    const JobsSceneObject::JobDataProp* job = jobs && hero ? jobs->find_job(hero->params.job) : nullptr;
    if (job == nullptr)
        return false;
    if (scene_->not_eat_alarm().alarm(job->time)) {
        building_screen_dispatch(scene_, logic::BaseAction(not_eat_alarm_id));
        return false;
    }
    HeroParams& params = hero->params;
    const float morale = params.morale + job->morale;
    // In game mode 0 low morale does not stop the shift. Morale 5 with a job of -8 gives -3: other
    // modes refuse, while mode 0 goes on and the clamp below leaves 0.
    if (hero->game_mode() != 0 && morale < 0.0f) {
        building_screen_dispatch(scene_, logic::BaseAction(cant_job_low_morale_id));
        set_message(building_skin_text("root/common/@not_enough_morale"));
        return false;
    }
    const float remaining = params.time_units - job->time;
    // A job of 8 with 6 units left gives -2 and ends here; this is the refusal that also brings in
    // the sleep button.
    if (remaining < 0.0f) {
        set_message(building_skin_text("root/common/@not_enough_time_units"));
        show_go_sleep_button();
        return false;
    }
    const float morale_before = params.morale;
    params.time_units = std::max(remaining, 0.0f);
    // The inner max keeps the upper bound from falling below 0, since std::clamp is undefined when
    // its bounds are crossed.
    params.morale = std::clamp(morale, 0.0f, std::max(hero->max_morale(), 0.0f));
    float wage = jobs->wage(job->name);
    // A halved wage is paid as a whole amount: 20.8 becomes 10.4 and then 10.
    if (params.gains_halved)
        wage = static_cast<float>(round_to_int(wage * 0.5f));
    hero->set_money(params.money + wage);
    // Asked before the shift is counted and again at the end, so the expert sound plays for the
    // shift at which the answer turns from no to yes.
    const bool was_expert = jobs->is_expert(job->name);
    const std::string name = job->name;
    ++jobs->shifts_worked[name];
    work_stat_panel_->refresh();
    // The list's plates tell how far the hero is from an expert: they show
    // the new count when the list comes back.
    if (auto* list = dynamic_cast<ScrolledListControl*>(list_screen_.get()))
        list->set_buttons_dirty();
    building_screen_dispatch(scene_, JobMakedAction(wage));
    building_screen_dispatch(scene_, make_spend_stat_param_effect(time_units_stat));
    // Needs both a job that costs morale and some morale to lose. The value from before the shift
    // is tested because params.morale already holds the new one.
    if (morale_before > 0.0f && job->morale < 0.0f)
        building_screen_dispatch(scene_, make_spend_stat_param_effect(morale_stat));
    last_sound_ = !was_expert && jobs->is_expert(name) ? "expert_now" : "do_job";
    play_scene_sound(last_sound_, *scene_);
    return true;
}

// Brings the work panel and its button in from the left while work and shop leave to the right.
// work_panel_open_ later tells go_back to fetch those two from the right again.
void MainBuildingScreenControl::open_work_panel()
{
    work_panel_open_ = true;
    // The job may have changed in the list since the panel was built.
    if (work_stat_panel_)
        work_stat_panel_->refresh();
    controls_mover_.show("work_stat");
    controls_mover_.show("do_work");
    controls_mover_.hide("work_right");
    controls_mover_.hide("shop_right");
    controls_mover_.hide("buttons");
    // Back comes up as the exit goes down, both between the same two recorded places, so one
    // replaces the other on the spot.
    controls_mover_.show("back", exit_hidden_at, exit_shown_at);
    controls_mover_.hide("exit", exit_shown_at, exit_hidden_at);
}

// Work and shop leave to the left as the list comes in from the right. work_panel_open_ is not set
// here, which is how go_back knows that it returns from the list.
void MainBuildingScreenControl::open_shop()
{
    controls_mover_.hide("go_sleep");
    controls_mover_.hide("work");
    controls_mover_.hide("shop");
    controls_mover_.show("buttons");
    controls_mover_.show("back");
    controls_mover_.hide("exit", exit_shown_at, exit_hidden_at);
}

// Undoes open_work_panel or open_shop: the open page leaves, and work and shop slide in from the
// side they left by. In a building without work the list is the first page, so it is shown
// instead.
void MainBuildingScreenControl::go_back()
{
    set_message({});
    controls_mover_.hide("work_stat");
    controls_mover_.hide("do_work");
    if (works_here_) {
        if (work_panel_open_) {
            controls_mover_.show("work_right");
            controls_mover_.show("shop_right");
        } else {
            controls_mover_.show("work");
            controls_mover_.show("shop");
            controls_mover_.hide("buttons");
        }
    } else {
        controls_mover_.show("buttons");
    }
    controls_mover_.hide("back");
    // With work here the exit returns between the orig places it was hidden by; otherwise it uses
    // the pair registered under its own name.
    if (works_here_)
        controls_mover_.show("exit", exit_hidden_at, exit_shown_at);
    else
        controls_mover_.show("exit");
    // Cleared last, because the choice of side above still reads it.
    work_panel_open_ = false;
}

void MainBuildingScreenControl::go_to_sleep()
{
    close();
    // The time left moves into the night's rest, as the home's Sleep does.
    if (HeroSceneObject* hero = scene_ ? scene_->hero().get() : nullptr) {
        // Added before it is set to 0: 30 unspent units and 12 left become 42 and 0.
        hero->unspent_time_units += hero->params.time_units;
        hero->params.time_units = 0.0f;
    }
}

// Tells the list screen first, then runs the scene's "close_screen" action. The slide out is not
// started directly here; that is the work of start_leaving.
void MainBuildingScreenControl::close()
{
    if (list_screen_)
        list_screen_->on_close();
    if (scene_ != nullptr) {
        NamedProperties record("close_screen");
        record.set_float("action_delay", -1.0f);
        scene_->run_actions({record});
    }
    if (preview_shown_)
        clear_previews();
}

void MainBuildingScreenControl::show_go_sleep_button() { controls_mover_.show("go_sleep"); }

// In a building with work the list is a page one goes back from, so the button that comes and goes
// there is back and not the exit.
void MainBuildingScreenControl::show_exit_button(bool show)
{
    const char* name = works_here_ ? "back" : "exit";
    if (show)
        controls_mover_.show(name);
    else
        controls_mover_.hide(name);
}

void MainBuildingScreenControl::set_message(const std::u16string& text)
{
    if (message_line_)
        message_line_->set_text(text);
}

// --- Previews ------------------------------------------------------------------------

void MainBuildingScreenControl::clear_previews()
{
    // Dropped before the interface object is looked up, so the flag also falls when there is none.
    preview_shown_ = false;
    const std::shared_ptr<InterfaceSceneObject> hud = scene_ ? scene_->interface_object() : nullptr;
    if (!hud)
        return;
    hud->clear_stat_preview(time_units_stat);
    hud->clear_stat_preview(morale_stat);
}

bool MainBuildingScreenControl::preview_shift()
{
    // Shows on the interface what would be left after one shift, by the same sums as work_shift
    // but without changing the hero. Returns false, and sets no preview, when there is no job or
    // when time or morale would not suffice.
    HeroSceneObject* hero = scene_ ? scene_->hero().get() : nullptr;
    const JobsSceneObject* jobs = scene_ ? scene_->jobs().get() : nullptr;
    const JobsSceneObject::JobDataProp* job = jobs && hero ? jobs->find_job(hero->params.job) : nullptr;
    if (job == nullptr)
        return false;
    const float remaining = hero->params.time_units - job->time;
    const float morale = hero->params.morale + job->morale;
    // The negated form also refuses a NaN time. Morale below zero passes in game mode 0, as it
    // does in work_shift, and is then shown as 0.
    if (!(remaining >= 0.0f) || !(morale >= 0.0f || hero->game_mode() == 0))
        return false;
    if (const std::shared_ptr<InterfaceSceneObject> hud = scene_->interface_object()) {
        hud->set_stat_preview(time_units_stat, std::clamp(remaining, 0.0f, std::max(hero->max_time_units(), 0.0f)));
        hud->set_stat_preview(morale_stat, std::clamp(morale, 0.0f, std::max(hero->max_morale(), 0.0f)));
    }
    // Set even when the scene has no interface object; clear_previews then merely drops the flag.
    preview_shown_ = true;
    return true;
}

// Takes every event, since handle has to see pointer events anywhere on the screen to know when to
// withdraw the preview.
quobel::AcceptResult MainBuildingScreenControl::accepts(const quobel::events::Event&) { return true; }

// Keeps the preview in step with the pointer. An event that already has a handler shows the
// preview if that handler is the do_work button and withdraws it otherwise, and is answered with
// false. Of the rest, a position event withdraws it, and all of them are answered with true.
quobel::HandleResult MainBuildingScreenControl::handle(const quobel::events::Event& event)
{
    if (event.handler() != nullptr) {
        // preview_shift runs only for the do_work button. If it fails there, for instance after a
        // shift that used up the time, the older preview is withdrawn as well, so no outdated
        // numbers stay up.
        const bool set = event.handler() == do_work_.get() && preview_shift();
        if (!set && preview_shown_)
            clear_previews();
        return false;
    }
    if (dynamic_cast<const quobel::PositionEvent*>(&event) != nullptr && preview_shown_)
        clear_previews();
    return true;
}

// --- Update and drawing --------------------------------------------------------------

void MainBuildingScreenControl::arrive()
{
    // Runs when the window has come to rest and brings in the first page: the work panel, the
    // list, or the work and shop buttons. The two open_at flags count only in a building with
    // work, and the work panel wins if both are set. arrived_with_back_ is kept for
    // show_exit_at_arrival, which runs later, when the fader is full.
    if (open_at_work_panel_ && works_here_) {
        arrived_with_back_ = true;
        work_panel_open_ = true;
        controls_mover_.show("work_stat");
        controls_mover_.show("do_work");
    } else if (open_at_buttons_ && works_here_) {
        arrived_with_back_ = true;
        controls_mover_.show("buttons");
    } else if (works_here_) {
        controls_mover_.show("work");
        controls_mover_.show("shop");
    } else {
        controls_mover_.show("buttons");
    }
}

void MainBuildingScreenControl::show_exit_at_arrival()
{
    // The page chosen in arrive decides the button: back on a page that has another behind it,
    // else the exit, by the orig places where there is work.
    if (arrived_with_back_)
        controls_mover_.show("back", exit_hidden_at, exit_shown_at);
    else if (works_here_)
        controls_mover_.show("exit", exit_hidden_at, exit_shown_at);
    else
        controls_mover_.show("exit");
}

// On the way in the window moves first and the fader rises only once offset_y_ is exactly 0. On
// the way out both wait until the list has slid away and then go together. The mover is updated
// first, so is_hiding below answers for this very step.
void MainBuildingScreenControl::on_update(float dt)
{
    controls_mover_.update(dt);
    const float hidden_y = -static_cast<float>(quobel::Skin::layout_size().height);
    if (!leaving_) {
        // Tested before the window is moved, so the fader starts one step after the landing, when
        // arrive has already chosen the page.
        if (fader_alpha_ < 1.0f && offset_y_ == 0.0f) {
            fader_alpha_ += fader_alpha_speed_ * dt;
            if (fader_alpha_ >= 1.0f) {
                fader_alpha_ = 1.0f;
                show_exit_at_arrival();
            }
        }
        if (offset_y_ != 0.0f) {
            // The step uses the speed before it is raised: with a first speed of 100, a delta of
            // 20 and a dt of 0.1 the window moves 10, then 12, then 14.
            offset_y_ += dt * arrive_speed_;
            // Once per step, whatever the step's length.
            arrive_speed_ += main_delta_arrive_speed_;
            if (offset_y_ >= 0.0f) {
                offset_y_ = 0.0f;
                arrive();
            }
        }
    } else {
        const bool list_leaving = controls_mover_.is_hiding("buttons");
        if (fader_alpha_ > 0.0f && !list_leaving)
            fader_alpha_ = std::max(fader_alpha_ - fader_alpha_speed_ * dt, 0.0f);
        if (!list_leaving) {
            offset_y_ -= dt * arrive_speed_;
            arrive_speed_ += main_delta_arrive_speed_;
            offset_y_ = std::max(offset_y_, hidden_y);
            // The message line is a child control and not among the things on_draw shifts, so its
            // position follows the leaving window here.
            if (message_line_)
                message_line_->set_position({round_to_int(offset_x_), round_to_int(offset_y_)});
        }
    }
    // The list screen's factor scales the time step: at 0.5 a dt of 0.1 moves the animation on by
    // 0.05.
    if (building_animation_.has_animation())
        building_animation_.update(dt * (list_screen_ ? list_screen_->back_anim_speed_k() : 1.0f));
    if (discount_sign_)
        discount_sign_->update(dt);
}

// Draws from back to front: fader, building animation, the list's interior, the window, then title
// and discount sign. The fader fills the control where it stands, while the others are moved by
// offset_x_ and offset_y_ and so slide over it.
void MainBuildingScreenControl::on_draw(Kivo::Graphics& graphics)
{
    vanto::ScopeProfiler scope("MainBuildingScreenControl::on_draw");
    const Kivo::Color old = graphics.GetColor();
    Kivo::Color fader = fader_color_;
    // The colour's own alpha is the upper limit: 200 at a fader_alpha_ of 0.5 gives 100.
    fader.alpha = Kivo::TruncToInt(static_cast<double>(fader_alpha_) * fader_color_.alpha);
    graphics.SetColor(fader);
    const math::Dimensions2<int> size = dimensions();
    graphics.FillRect(0, 0, size.width, size.height);
    graphics.SetColor(old);

    if (building_animation_.has_animation()) {
        const math::Vector2<float> at = building_animation_.get_position();
        // The offset is added for this one drawing and taken out again; left in, it would add up
        // from frame to frame.
        building_animation_.set_position(at.x + offset_x_, at.y + offset_y_);
        building_animation_.draw(graphics);
        building_animation_.set_position(at);
    }
    if (list_screen_)
        list_screen_->draw_interior(graphics, offset_x_, offset_y_);
    if (window_image_)
        graphics.DrawImage(window_image_.get(), Kivo::TruncToInt(offset_x_), Kivo::TruncToInt(offset_y_));
    const int dx = round_to_int(offset_x_);
    const int dy = round_to_int(offset_y_);
    graphics.Translate(dx, dy);
    title_panel_.draw(graphics);
    if (discount_sign_)
        discount_sign_->draw(graphics);
    // Takes back the shift, so that whatever is drawn next with these graphics finds the
    // coordinates as they were.
    graphics.Translate(-dx, -dy);
}

} // namespace vanto::quobel_game::vor_lane
