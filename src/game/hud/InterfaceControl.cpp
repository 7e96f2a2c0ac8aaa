/*
 * Builds the town HUD, steps it once a frame and turns its clicks into scene actions, screens or
 * message boxes. The constructor creates the button row, the mini windows, the corner, the money,
 * the task line and the stat bars. update then advances them, settles closed boxes and the
 * newspaper, and feeds the hero's values to the bars last. The scene and the hero are looked up
 * afresh and may be absent. Two movers slide controls in and out by name and are given raw
 * pointers, while the controls stay owned by the members here.
 */
#include "game/hud/InterfaceControl.h"

#include "framework/display/Image.h"
#include "framework/app/KivoAppBase.h"
#include "framework/graphics/Graphics.h"
#include "framework/widgets/WidgetManager.h"
#include "game/base/GameEvents.h"
#include "game/catalogues/SpellsSceneObject.h"
#include "game/scene/SceneSupport.h"
#include "game/hero/HeroSceneObject.h"
#include "game/hud/HudSupport.h"
#include "game/scene/Helpers.h"
#include "game/minigames/MiniGameSupport.h"
#include "game/scene/InterfaceSceneObject.h"
#include "game/catalogues/DiscountsSceneObject.h"
#include "game/base/MenuIds.h"
#include "game/interface/SkinLookups.h"
#include "game/base/GamePaths.h"
#include "game/scene/Scene.h"
#include "game/session/ScreenMakers.h"
#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "game/scene/SceneObject.h"
#include "game/tasks/BaseTaskSceneObject.h"
#include "game/tasks/TasksSceneObject.h"
#include "game_framework/gui/ImageButtonSpot.h"
#include "game_framework/gui/TextButtonSpot.h"
#include "game_framework/screens/MessageBoxControl.h"
#include "quobel/gui/Events.h"
#include "quobel/gui/Tooltip.h"
#include "vanto/ScopeProfiler.h"
#include "vanto/properties/ValueUpdater.h"
#include "game_framework/screens/GameResourceLoaders.h"
#include "game/base/Options.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/BaseAction.h"
#include "game_framework/logic/BaseGameSession.h"
#include "game_framework/screens/GameApp.h"
#include "game_framework/screens/GameScreenSystem.h"
#include "quobel/PropertyManagers.h"
#include "quobel/gui/Skin.h"
#include "quobel/ContentNumbers.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>

namespace vanto::quobel_game::vor_lane {

namespace {

bool ends_with(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Walks from the running application to its session's resources; any missing link gives null,
// which the constructor without a resources argument passes on to the button row.
std::shared_ptr<GameResources> running_game_resources()
{
    auto* app = dynamic_cast<gui::App*>(Kivo::gApp);
    if (!app || !app->game_screen_system())
        return nullptr;
    const std::shared_ptr<logic::BaseGameSession> session = app->game_screen_system()->session();
    return session ? session->resources() : nullptr;
}

// Covers the whole layout at (0, 0), the defaults of the layout path when
// there is a layout; null without one.
std::unique_ptr<quobel::PropertyControlHolder> cover_layout(quobel::Control& control, const std::string& path)
{
    control.set_position({0, 0});
    control.set_dimensions(quobel::Skin::layout_size());
    if (!has_common_layout())
        return nullptr;
    return std::make_unique<quobel::PropertyControlHolder>(&control, path, quobel::common_property_manager_id);
}

} // namespace

void MenuAndButtonsControl::write_background_size()
{
    // The layout holder takes the size, so both it and the picture are needed; without either the
    // size stays as it is.
    if (background_ && layout_)
        layout_->set_dimensions({background_->GetWidth(), background_->GetHeight()});
}

// Each name is at once a layout node below the row's path and, with a slash in front, the suffix
// that button looks for. The click handlers set in InterfaceControl's constructor count on all six
// being here.
const std::vector<std::string>& MenuAndButtonsControl::button_names()
{
    static const std::vector<std::string> names{"stat", "spells", "tasks", "task_progress", "read_news", "menu"};
    return names;
}

MenuAndButtonsControl::MenuAndButtonsControl(const std::string& layout_path,
                                             const std::shared_ptr<GameResources>& resources)
    : layout_(cover_layout(*this, layout_path)), node_(layout_path)
{
    const std::string& manager = quobel::common_property_manager_id;
    images_ = gui::make_image_loader(resources);
    const std::shared_ptr<BaseFontLoader> fonts = gui::make_font_loader(resources);
    const bool design = design_mode_value.value();
    // layout_names_ and buttons_ grow together, one entry each per name, because button uses the
    // index found in one for the other. A button is made even without a layout; it then has no
    // spots and no holder, but can still take a click handler.
    for (const std::string& name : button_names()) {
        const std::string path = layout_path + "/" + name;
        layout_names_.push_back(path);
        auto button = std::make_unique<gui::ButtonWithSpots>();
        if (layout_) {
            auto holder = std::make_shared<quobel::PropertyControlHolder>(button.get(), path, manager);
            button->set_holder(holder);
            button->add_spot(gui::make_image_button_spot(path + "/back", manager, images_), 0);
            // The menu button carries text and the others an icon. The news button gets neither
            // here, since its icon depends on the subscription and is added by set_news_icon after
            // the loop.
            if (name == "menu")
                button->add_spot(gui::make_text_button_spot_with_text(skin_text_or_key("root/interface/@menu"),
                                                                      path + "/text", manager, fonts),
                                 0);
            else if (name != "read_news")
                button->add_spot(gui::make_image_button_spot(path + "/icon", manager, images_), 0);
            // In design mode the button's size is taken from the spots just added, so this must
            // follow them. It is at least 1 by 1, also when the spots have no extent.
            if (design) {
                const math::Point2<int> extent = button->extent();
                holder->set_dimensions({std::max(extent.x, 1), std::max(extent.y, 1)});
            }
        }
        add_child(button.get());
        buttons_.push_back(std::move(button));
    }
    set_news_icon(false);
}

void MenuAndButtonsControl::set_news_icon(bool subscribed)
{
    gui::ButtonWithSpots* news = button("/read_news");
    if (news == nullptr || !layout_)
        return;
    const std::string path = node_ + "/read_news";
    const std::string& manager = quobel::common_property_manager_id;
    // Clearing the spots removes the back as well as the icon, so both are added again.
    news->remove_spots();
    news->add_spot(gui::make_image_button_spot(path + "/back", manager, images_), 0);
    news->add_spot(gui::make_image_button_spot(path + (subscribed ? "/icon_subscribed" : "/icon_not_subscribed"),
                                               manager, images_),
                   0);
}

MenuAndButtonsControl::~MenuAndButtonsControl() = default;

void MenuAndButtonsControl::on_draw(Kivo::Graphics& g)
{
    if (background_)
        g.DrawImage(background_.get(), 0, 0);
}

// Called from InterfaceControl::on_draw, which first moves the origin to this row, and not from
// on_draw above.
void MenuAndButtonsControl::draw_hero_name(Kivo::Graphics& g) { hero_name_panel_.draw(g); }

// The slash in a suffix such as "/stat" makes it match a whole node name and not just the tail of
// a longer one. The pointer stays owned by buttons_; an unknown suffix gives null.
gui::ButtonWithSpots* MenuAndButtonsControl::button(const std::string& suffix) const
{
    for (std::size_t i = 0; i < layout_names_.size(); ++i)
        if (ends_with(layout_names_[i], suffix))
            return buttons_[i].get();
    return nullptr;
}

// Until this has run there is no mover, and handle and on_update do nothing. It needs the HUD
// because the windows become the HUD's children, not the row's.
void MenuAndButtonsControl::add_mini_windows(InterfaceControl& hud, Scene* scene)
{
    hud_ = &hud;
    scene_ = scene;
    const std::string& manager = quobel::common_property_manager_id;
    mini_mover_ =
        std::make_unique<MoveControlsController>("root/common/arrive_controllers/interface_mini_window", manager);
    stat_window_ = std::make_unique<StatMiniWindowControl>(scene, node_ + "/stat_mini_window", manager);
    tasks_window_ = std::make_unique<TasksMiniWindowControl>(scene, node_ + "/tasks_mini_window", manager);
    task_progress_window_ =
        std::make_unique<TaskProgressMiniWindowControl>(scene, node_ + "/task_progress_mini_window", manager);
    const std::pair<const char*, quobel::Control*> windows[] = {{stat_window_name, stat_window_.get()},
                                                               {tasks_window_name, tasks_window_.get()},
                                                               {task_progress_window_name, task_progress_window_.get()}};
    for (const auto& [name, window] : windows) {
        hud.add_child(window);
        const math::Point2<int> shown = window->position();
        // The hidden place is one window width to the left of the layout's place: shown at x 20
        // with a width of 200, it hides at -180. The shown place has to be read before the window
        // is moved away.
        const math::Point2<int> hidden{shown.x - window->dimensions().width, shown.y};
        mini_mover_->add_control(name, window, shown, hidden);
        window->set_position(hidden);
    }
    for (const auto& [name, window] : windows) {
        (void)window;
        // Every ordered pair of different windows is registered, six in all, so each window has
        // the two others as its show blockers. The names are compared as strings, not as pointers.
        for (const auto& [other, other_window] : windows) {
            (void)other_window;
            if (std::string(other) != name)
                mini_mover_->add_show_blocker(name, other);
        }
    }
    // The starting state is set here, so update rebuilds the news icon only when the subscription
    // changes later.
    subscribed_ = scene != nullptr && scene->discounts() && scene->discounts()->is_subscribed();
    set_news_icon(subscribed_);
    if (scene != nullptr && has_property_manager(quobel::common_property_manager_id)) {
        const int width = 300;
        for (const auto& [name, key] : {std::pair<const char*, const char*>{"/spells", "root/interface/tooltips/@spells"},
                                        {"/read_news", "root/interface/tooltips/@read_news"}}) {
            const std::shared_ptr<quobel::Tooltip> tooltip = make_tooltip(*scene, skin_text_or_key(key), width);
            place_below_row(*button(name), *tooltip);
            button(name)->set_tooltip(tooltip);
            // The pair is kept so that offer_row_tooltips can take the tooltip off the button and
            // later put the same one back.
            row_tooltips_.emplace_back(button(name), tooltip);
        }
    }
}

void MenuAndButtonsControl::place_below_row(const gui::ButtonWithSpots& button, quobel::Tooltip& tooltip) const
{
    // A tooltip stands over the resting pointer, the pointer 2 px above its
    // bottom edge.  Over the row's buttons it would hide the button it is
    // about, its neighbours and the bars' ends, and it stays while the
    // pointer moves within it, over a bar whose own tooltip then opens too.
    // Where there is room, the row's tooltips open below it instead; the
    // first move of the pointer then closes them.
    int bottom = 0;
    for (const std::unique_ptr<gui::ButtonWithSpots>& each : buttons_)
        // Pressed, a button's picture drops by two.
        bottom = std::max(bottom, each->absolute_position().y + each->dimensions().height + 2);
    constexpr int gap = 4;
    const int height = tooltip.dimensions().height;
    if (bottom + gap + height > hud_application_size().height)
        return;
    // Where the pointer on the button's top row puts the tooltip's top: the
    // highest place it takes from anywhere on the button.
    const int placed = std::max(0, button.absolute_position().y - (height - 2));
    // The offset counts upwards, so a negative one moves the tooltip down. With a button at y 10
    // and 48 high, the bottom is 60; a tooltip 40 high would be placed at 0, and the offset of 0 -
    // 64 puts its top at 64, a gap of 4 below the row.
    tooltip.set_offset({0, placed - (bottom + gap)});
}

void MenuAndButtonsControl::update()
{
    vanto::ScopeProfiler scope("InterfaceControl::MenuAndButtonsControl::update");
    const bool subscribed = scene_ != nullptr && scene_->discounts() && scene_->discounts()->is_subscribed();
    if (subscribed != subscribed_) {
        subscribed_ = subscribed;
        set_news_icon(subscribed_);
    }
    const HeroSceneObject* hero = scene_ != nullptr ? scene_->hero().get() : nullptr;
    // The name shown last is remembered, so the text spot is rebuilt only for a new name. Without
    // a hero the old panel stays.
    if (hero == nullptr || hero->name == hero_name_)
        return;
    hero_name_ = hero->name;
    hero_name_panel_.clear();
    if (has_property_manager(quobel::common_property_manager_id))
        hero_name_panel_.add_spot(gui::make_text_spot_with_text(hero_name_, node_ + "/hero_name/text",
                                                                quobel::common_property_manager_id,
                                                                scene_font_loader(*scene_)));
}

// Tells whether something is open that the mini windows must not stand beside. handle and
// on_update both ask it, the first when the pointer moves and the second every frame. Without a
// scene the answer is false.
bool MenuAndButtonsControl::screens_open() const
{
    if (scene_ == nullptr)
        return false;
    if (const TasksSceneObject* tasks = scene_->tasks().get())
        if (tasks->task_screen_shown_or_due() || tasks->task_progress_screen_shown() || tasks->winner_screen_shown())
            return true;
    if (const HeroSceneObject* hero = scene_->hero().get())
        if (hero->stat_screen || hero->news_shown())
            return true;
    if (hud_ != nullptr && hud_->newspaper_open())
        return true;
    return scene_->spells() && scene_->spells()->use_spell_control();
}

void MenuAndButtonsControl::hide_windows()
{
    for (const char* name : {stat_window_name, tasks_window_name, task_progress_window_name})
        if (!mini_mover_->is_hidden(name) || mini_mover_->is_showing(name))
            mini_mover_->hide(name);
}

void MenuAndButtonsControl::show_window(const char* name)
{
    // Pointer moves arrive again and again over the same button. The window is refreshed only when
    // it starts to come out, not on every move. The two others are told to hide in either case.
    if (!mini_mover_->is_shown(name) && !mini_mover_->is_showing(name)) {
        // Compared as a string, since two const char pointers would be compared by address.
        if (name == std::string(stat_window_name))
            stat_window_->refresh();
        else if (name == std::string(tasks_window_name))
            tasks_window_->refresh();
        else
            task_progress_window_->refresh();
        mini_mover_->show(name);
    }
    for (const char* other : {stat_window_name, tasks_window_name, task_progress_window_name})
        if (other != std::string(name))
            mini_mover_->hide(other);
}

quobel::AcceptResult MenuAndButtonsControl::accepts(const quobel::events::Event& event)
{
    return dynamic_cast<const quobel::PositionEvent*>(&event) != nullptr ||
           dynamic_cast<const quobel::SelectReleaseEvent*>(&event) != nullptr;
}

// The event's handler tells which button the pointer is on. A move over one of the three buttons
// slides out its window, and a move anywhere else, or while a screen is open, hides them all. A
// release on one of the three hides them too. The result is false in every case.
quobel::HandleResult MenuAndButtonsControl::handle(const quobel::events::Event& event)
{
    if (!mini_mover_)
        return false;
    const quobel::Control* by = event.handler();
    const quobel::Control* stat = button("/stat");
    const quobel::Control* tasks = button("/tasks");
    const quobel::Control* race = button("/task_progress");
    if (dynamic_cast<const quobel::PositionEvent*>(&event) != nullptr) {
        vanto::ScopeProfiler scope("InterfaceControl::MenuAndButtonsControl::handle::PositionEvent");
        if (screens_open())
            hide_windows();
        else if (by != nullptr && by == stat)
            show_window(stat_window_name);
        else if (by != nullptr && by == tasks)
            show_window(tasks_window_name);
        else if (by != nullptr && by == race)
            show_window(task_progress_window_name);
        else
            hide_windows();
    } else if (by != nullptr && (by == stat || by == tasks || by == race)) {
        hide_windows();
    }
    return false;
}

void MenuAndButtonsControl::on_update(float dt)
{
    vanto::ScopeProfiler scope("InterfaceControl::MenuAndButtonsControl::on_update");
    if (!mini_mover_)
        return;
    // A screen that opens while the pointer rests on a button brings no
    // move of the pointer: the window that button slid out goes in all the
    // same, and none comes out beside the screen.
    const bool open = screens_open();
    if (open)
        hide_windows();
    offer_row_tooltips(!open);
    mini_mover_->update(dt);
}

void MenuAndButtonsControl::offer_row_tooltips(bool offered)
{
    // on_update calls this every frame, so work is done only when the offer changes. A tooltip
    // that is open at that moment needs its popup removed, because taking it off the button is a
    // separate step from closing it. row_tooltips_ keeps it alive meanwhile.
    if (offered == row_tooltips_offered_)
        return;
    row_tooltips_offered_ = offered;
    for (const auto& [row_button, tooltip] : row_tooltips_) {
        if (!offered && tooltip->is_shown())
            tooltip->impl()->mWidgetManager->RemovePopup();
        row_button->set_tooltip(offered ? tooltip : nullptr);
    }
}

bool MenuAndButtonsControl::inside_buttons(const math::Point2<int>& point) const
{
    for (const std::unique_ptr<gui::ButtonWithSpots>& b : buttons_)
        if (b->visible() && b->inside(point))
            return true;
    return false;
}

// stat_previews and stat_spend_previews use the result of stat_bar for these names without a null
// check, so a name added here needs its bar there.
const std::vector<std::string>& InterfaceControl::stat_names()
{
    static const std::vector<std::string> names{time_units_stat, magic_units_stat, morale_stat};
    return names;
}

// ---- the current task line ----------------------------------------------------

CurrentTaskControl::CurrentTaskControl(InterfaceControl* hud, const std::string& layout_root)
    : hud_(hud), node_(layout_root + "/current_task")
{
    if (hud != nullptr)
        hud->add_child(this);
    if (has_property_manager(quobel::common_property_manager_id)) {
        holder_ = std::make_unique<quobel::PropertyControlHolder>(this, node_, quobel::common_property_manager_id);
        // Each value starts from the member's default if the node has none, and the updater writes
        // later changes of the property into the member, so an edit of the layout takes effect
        // while the HUD runs. The updaters capture this.
        scroll_speed_ = holder_->get_float("scroll_offset_k", scroll_speed_,
                                           properties::make_property_value_updater<float>(
                                               [this](float v) { scroll_speed_ = v; }));
        check_speed_ = holder_->get_float("check_time_k", check_speed_,
                                          properties::make_property_value_updater<float>(
                                              [this](float v) { check_speed_ = v; }));
        check_delay_ = holder_->get_float("check_time_delay", check_delay_,
                                          properties::make_property_value_updater<float>(
                                              [this](float v) { check_delay_ = v; }));
    }
    check_image_ = hud_image(hud ? hud->scene() : nullptr, "gui/windows/galka");
    line_.set_dimensions(dimensions());
    line_.set_on_click([this] {
        if (hud_ != nullptr)
            hud_->on_tasks_clicked();
    });
    add_child(&line_);
}

CurrentTaskControl::~CurrentTaskControl() = default;

// Rebuilds the line from nothing. An empty text stands for no open task and is replaced by the
// completion message, which has a layout node of its own. Without a property manager the line is
// left bare.
void CurrentTaskControl::set_line_text(gui::ButtonWithSpots& button, const std::u16string& text)
{
    button.remove_spots();
    if (!has_property_manager(quobel::common_property_manager_id))
        return;
    Scene* scene = hud_ != nullptr ? hud_->scene() : nullptr;
    const std::string& manager = quobel::common_property_manager_id;
    button.add_spot(gui::make_image_button_spot(node_ + "/back", manager, scene ? scene_picture_loader(*scene) : nullptr),
                    0);
    const std::shared_ptr<BaseFontLoader> fonts = scene ? scene_font_loader(*scene) : nullptr;
    if (!text.empty())
        button.add_spot(gui::make_text_button_spot_with_text(text, node_ + "/text", manager, fonts), 0);
    else
        button.add_spot(gui::make_text_button_spot_with_text(skin_text_or_key("root/tasks/@all_complete"),
                                                             node_ + "/all_complete_text", manager, fonts),
                        0);
}

// A changed text runs through three phases, one after the other: the check mark fades in over the
// old line, a pause follows, then both lines scroll up together until the new one reaches the top.
// A change while this runs starts it again, with the text shown last as the old line.
void CurrentTaskControl::update(float dt)
{
    vanto::ScopeProfiler scope("InterfaceControl::CurrentTaskControl::update");
    std::u16string next;
    Scene* scene = hud_ != nullptr ? hud_->scene() : nullptr;
    // A source, when set, replaces the scene's tasks altogether. Otherwise the first task in the
    // list that is not complete gives the text, and an empty text results if there is none.
    if (source_) {
        next = source_();
    } else if (scene != nullptr && scene->tasks()) {
        for (const auto& task : scene->tasks()->tasks()) {
            if (task && !task->complete) {
                next = task->description();
                break;
            }
        }
    }
    if (next != text_) {
        line_.set_dimensions(dimensions());
        line_.set_position({0, 0});
        set_line_text(line_, next);
        // The very first text appears in place. Later ones move in: the old text goes to a second
        // button at the top, and the real line is put one line height below it, 30 for a height of
        // 30.
        if (!first_) {
            old_line_ = std::make_shared<gui::ButtonWithSpots>();
            old_line_->set_dimensions(line_.dimensions());
            old_line_->set_position(line_.position());
            add_child(old_line_.get());
            set_line_text(*old_line_, text_);
            line_.set_position({0, line_.position().y + line_.dimensions().height});
            scroll_accumulator_ = 0.0f;
            // No check mark when the old line was the completion message, as no task was finished
            // then; the lines scroll at once.
            check_active_ = !text_.empty();
            if (check_active_ && check_image_) {
                check_progress_ = 0.0f;
                check_countdown_ = check_delay_;
                check_position_ = {old_line_->extent().x, old_line_->top_left().y};
            }
        }
        text_ = next;
        first_ = false;
    }
    // The completion message cannot be clicked, because text_ is empty while it is shown.
    line_.set_enabled(shown_ && !text_.empty());
    if (!old_line_)
        return;
    if (check_active_ && check_progress_ < 1.0f) {
        check_progress_ = std::min(1.0f, check_progress_ + check_speed_ * dt);
        return;
    }
    if (check_active_ && check_countdown_ > 0.0f) {
        check_countdown_ -= dt;
        return;
    }
    // Positions are whole pixels, so the scroll is added up and only a whole step is taken out.
    // With 2.6 gathered and a step of 2, the 0.6 stays for the next frame; dropping it would slow
    // the scroll or, at small frame times, stop it.
    scroll_accumulator_ += scroll_speed_ * dt;
    const int step = quobel::content_position(scroll_accumulator_, node_, "scroll_offset_k");
    if (step < 1)
        return;
    scroll_accumulator_ -= static_cast<float>(step);
    check_position_.y -= step;
    old_line_->set_position({old_line_->position().x, old_line_->position().y - step});
    line_.set_position({line_.position().x, line_.position().y - step});
    // The last step may carry the line past the top, so it is set to exactly 0. Releasing the old
    // line is what ends the scroll, because update returns early without one.
    if (line_.position().y <= 0) {
        line_.set_position({line_.position().x, 0});
        old_line_.reset();
        check_active_ = false;
    }
}

void CurrentTaskControl::on_draw(Kivo::Graphics& g)
{
    if (!check_active_ || !check_image_ || check_progress_ <= 0.0f)
        return;
    // The colour settings are put back by PopState, so that they do not tint what is drawn later.
    // The opacity follows the fade, from 0 up to 255 at a progress of 1.
    g.PushState();
    g.SetColorizeImages(true);
    g.SetColor(Kivo::Color(255, 255, 255, hud_round(check_progress_ * 255.0f)));
    g.DrawImage(check_image_.get(), check_position_.x, check_position_.y);
    g.PopState();
}

// ---- the money ------------------------------------------------------------------

MoneyControl::MoneyControl(InterfaceControl* hud, const std::string& layout_root)
    : hud_(hud), node_(layout_root + "/money")
{
    if (hud != nullptr)
        hud->add_child(this);
    if (has_property_manager(quobel::common_property_manager_id))
        holder_ = std::make_unique<quobel::PropertyControlHolder>(this, node_, quobel::common_property_manager_id);
}

MoneyControl::~MoneyControl() = default;

void MoneyControl::add_pending(float amount, float seconds)
{
    // The sum and the list must change together; update takes the same amount off the sum when the
    // entry's time runs out.
    pending_sum_ += amount;
    pending_.push_back({amount, seconds});
}

void MoneyControl::update(float dt)
{
    vanto::ScopeProfiler scope("InterfaceControl::MoneyControl::update");
    // Pending amounts are held back from the display, not from the hero. With 500 in the purse and
    // 100 pending for 2 seconds, 400 is shown until the time is up, and 500 after that.
    for (auto it = pending_.begin(); it != pending_.end();) {
        it->seconds -= dt;
        if (it->seconds <= 0.0f) {
            pending_sum_ -= it->amount;
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    // Adding and subtracting floats can leave a small remainder, which would keep the shown sum
    // off by that much for good. With nothing pending the sum is exactly 0, so it is set.
    if (pending_.empty())
        pending_sum_ = 0.0f;
    Scene* scene = hud_ != nullptr ? hud_->scene() : nullptr;
    if (scene == nullptr || !scene->hero())
        return;
    const float value = scene->hero()->money() - pending_sum_;
    // The spots are rebuilt only when the shown value changes; an equal value leaves the panel as
    // it is.
    if (value == shown_money_)
        return;
    shown_money_ = value;
    panel_.clear();
    if (!has_property_manager(quobel::common_property_manager_id))
        return;
    panel_.add_spot(gui::make_image_spot(node_ + "/back", quobel::common_property_manager_id,
                                         scene_picture_loader(*scene)));
    // Six significant digits, whole amounts without a point; from a
    // million on the stream would switch to "1e+06", so the purse of a long
    // game is written in whole digits.
    std::ostringstream text;
    // The limit is half below a million because six significant digits round there: 999999.4 is
    // written as 999999, but 999999.5 would already become 1e+06. The absolute value makes it hold
    // for debts too.
    if (std::fabs(value) >= 999999.5f)
        text << std::fixed << std::setprecision(0) << value;
    else
        text << value;
    panel_.add_spot(gui::make_text_spot_with_text(widen(text.str()), node_ + "/text",
                                                  quobel::common_property_manager_id, scene_font_loader(*scene)));
}

void MoneyControl::on_draw(Kivo::Graphics& g) { panel_.draw(g); }

// ---- the HUD ------------------------------------------------------------------

InterfaceControl::InterfaceControl(logic::ActionDispatcher& dispatcher, const std::string& layout_path, Scene* scene)
    : InterfaceControl(dispatcher, layout_path, running_game_resources(), scene)
{
}

InterfaceControl::InterfaceControl(logic::ActionDispatcher& dispatcher, const std::string& layout_path,
                                   const std::shared_ptr<GameResources>& resources, Scene* scene)
    : dispatcher_(dispatcher), scene_(scene), layout_(cover_layout(*this, layout_path)),
      menu_(std::make_unique<MenuAndButtonsControl>(layout_path + "/menu_and_buttons", resources))
{
    add_child(menu_.get());
    menu_->set_background(hud_image(scene, "gui/interface/menu_and_buttons_back"));
    // In design mode the bar's size is its picture's, written into its layout.
    if (design_mode_value.value())
        menu_->write_background_size();
    screens_mover_ = std::make_unique<MoveControlsController>("root/common/arrive_controllers/interface_screens",
                                                              quobel::common_property_manager_id);
    // The row must already exist, and its mover is created in this call. It adds the mini windows
    // to this control before the corner, the money and the bars are added.
    menu_->add_mini_windows(*this, scene);
    hero_corner_ = std::make_unique<HeroCornerControl>(this, scene, layout_path);
    money_ = std::make_unique<MoneyControl>(this, layout_path);
    current_task_ = std::make_unique<CurrentTaskControl>(this, layout_path);
    const std::string& manager = quobel::common_property_manager_id;
    time_bar_ = std::make_unique<StatValueControl>(scene, layout_path, time_units_stat, manager);
    magic_bar_ = std::make_unique<StatValueControl>(scene, layout_path, magic_units_stat, manager);
    morale_bar_ = std::make_unique<StatValueControl>(scene, layout_path, morale_stat, manager);
    // The hero's whole picture, over the whole layout, its top-left corner
    // at "subject_image_pos"; a girl's faces the other way.
    hero_picture_ = std::make_unique<SubjectImageControl>(
        [this]() -> SubjectImage* {
            // The hero is looked up at each call instead of being captured, so a hero or a picture
            // that arrives later is still found. Until the picture is created the control gets
            // null.
            HeroSceneObject* hero = scene_ != nullptr ? scene_->hero().get() : nullptr;
            return hero != nullptr && hero->image && hero->image_created ? hero->image.get() : nullptr;
        },
        false);
    hero_picture_->set_mirrored([this] {
        const HeroSceneObject* hero = scene_ != nullptr ? scene_->hero().get() : nullptr;
        return hero != nullptr && hero->look_set == "girl_set";
    });
    hero_picture_->set_dimensions(hud_application_size());
    if (has_common_layout()) {
        quobel::QuobelPropertyHolder node(layout_path, quobel::common_property_manager_id);
        hero_picture_->set_point(node.get_point("subject_image_pos", {0, 0}));
    }
    add_child(hero_picture_.get());
    add_child(time_bar_.get());
    add_child(magic_bar_.get());
    add_child(morale_bar_.get());
    // Hidden at the start; update decides every frame whether it is shown.
    magic_bar_->set_visible(false);

    // button returns a pointer that is not checked here. That holds because the row makes a button
    // for each of its names, with or without a layout.
    menu_->button("/menu")->set_on_click([this] { on_menu_clicked(); });
    menu_->button("/stat")->set_on_click([this] { on_stat_clicked(); });
    menu_->button("/tasks")->set_on_click([this] { on_tasks_clicked(); });
    menu_->button("/task_progress")->set_on_click([this] { on_task_progress_clicked(); });
    menu_->button("/spells")->set_on_click([this] { on_spells_clicked(); });
    menu_->button("/read_news")->set_on_click([this] { on_read_news_clicked(); });
}

InterfaceControl::~InterfaceControl() = default;

quobel::AcceptResult InterfaceControl::accepts(const quobel::events::Event& event)
{
    return dynamic_cast<const quobel::KeyPressEvent*>(&event) != nullptr;
}

quobel::HandleResult InterfaceControl::handle(const quobel::events::Event& event)
{
    (void)event;
    return false;
}

// An unknown name gives null. The setters below then do nothing and the point getters return {0,
// 0}, so callers need not know which stats have bars.
StatValueControl* InterfaceControl::stat_bar(const std::string& stat) const
{
    if (stat == time_units_stat)
        return time_bar_.get();
    if (stat == magic_units_stat)
        return magic_bar_.get();
    if (stat == morale_stat)
        return morale_bar_.get();
    return nullptr;
}

// The preview has fields of its own and leaves target and shown alone, so clearing it needs only
// the flag.
void InterfaceControl::set_stat_preview(const std::string& stat, float value)
{
    if (StatValueControl* bar = stat_bar(stat)) {
        bar->preview = value;
        bar->preview_on = true;
    }
}

void InterfaceControl::clear_stat_preview(const std::string& stat)
{
    if (StatValueControl* bar = stat_bar(stat))
        bar->preview_on = false;
}

// Puts the value that would remain into target and marks the bar. While the mark is set,
// feed_stats writes the hero's value to shown and leaves target alone: with 80 units and a value
// of 50, the bar holds 80 as shown and 50 as target.
void InterfaceControl::set_stat_spend_preview(const std::string& stat, float value)
{
    if (StatValueControl* bar = stat_bar(stat)) {
        bar->target = value;
        bar->spend_mark = true;
    }
}

void InterfaceControl::clear_stat_spend_preview(const std::string& stat)
{
    if (StatValueControl* bar = stat_bar(stat)) {
        // Moves shown to the previewed value, but only if a preview was on. The next feed_stats
        // puts the hero's value back into target, so after a spend from 80 to 50 both are 50 and
        // there is no gap left to close.
        if (bar->spend_mark)
            bar->shown = bar->target;
        bar->spend_mark = false;
    }
}

math::Point2<int> InterfaceControl::stat_bar_end_point(const std::string& stat) const
{
    const StatValueControl* bar = stat_bar(stat);
    if (bar == nullptr)
        return {0, 0};
    const math::Point2<int> at = absolute_position();
    // Three offsets add up to an absolute point: the end within the bar, the bar within the HUD
    // and the HUD itself. An end at 120 in a bar at 300 gives 420 for a HUD at 0.
    return {bar->end_point().x + bar->position().x + at.x, bar->end_point().y + bar->position().y + at.y};
}

math::Point2<int> InterfaceControl::stat_icon_point(const std::string& stat) const
{
    const StatValueControl* bar = stat_bar(stat);
    if (bar == nullptr)
        return {0, 0};
    const math::Point2<int> at = absolute_position();
    return {bar->icon_position().x + bar->position().x + at.x, bar->icon_position().y + bar->position().y + at.y};
}

// For "/spells" the setting does not last: update_spells_button shows or hides that button again
// by its own conditions in every update. An unknown suffix is ignored.
void InterfaceControl::set_button_shown(const char* suffix, bool shown)
{
    if (quobel::BasicButton* button = menu_and_buttons().button(suffix))
        button->set_visible(shown);
}

void InterfaceControl::set_current_task_shown(bool shown) { current_task().set_shown(shown); }

void InterfaceControl::add_pending_money(float amount, float seconds) { money().add_pending(amount, seconds); }

std::map<std::string, float> InterfaceControl::stat_previews() const
{
    std::map<std::string, float> previews;
    for (const std::string& stat : stat_names())
        if (const StatValueControl* bar = stat_bar(stat); bar->preview_on)
            previews[stat] = bar->preview;
    return previews;
}

std::map<std::string, float> InterfaceControl::stat_spend_previews() const
{
    std::map<std::string, float> previews;
    for (const std::string& stat : stat_names())
        if (const StatValueControl* bar = stat_bar(stat); bar->spend_mark)
            previews[stat] = bar->target;
    return previews;
}

bool InterfaceControl::magic_bar_visible() const { return magic_bar_->visible(); }

void InterfaceControl::on_draw(Kivo::Graphics& g)
{
    if (!menu_->visible())
        return;
    const math::Point2<int> at = menu_->position();
    g.Translate(at.x, at.y);
    menu_->draw_hero_name(g);
    // The move is undone, so that whatever is drawn next with this Graphics starts from the HUD's
    // own origin.
    g.Translate(-at.x, -at.y);
}

// The order matters in two places. The spells button is settled before the magic bar, whose
// visibility depends on it. The bars are stepped before feed_stats runs, so they move with the
// values that the previous update fed them.
void InterfaceControl::update(float dt)
{
    vanto::ScopeProfiler scope("InterfaceControl::update");
    screens_mover_->update(dt);
    menu_->update();
    update_spells_button();
    hero_corner_->step_blink(dt);
    money_->update(dt);
    current_task_->update(dt);
    morale_bar_->update(dt);
    time_bar_->update(dt);
    magic_bar_->update(dt);
    quobel::BasicButton* spells = menu_->button("/spells");
    magic_bar_->set_visible(mana_panel_ && spells->visible() && spells->enabled());
    // The box is only looked at here, after it has closed. A yes closes the open screen and then
    // sends the hero walking to the building, in that order within one run of actions. Any answer
    // releases the box, which lets on_spells_clicked open a new one.
    if (spell_box_ && spell_box_->is_closed()) {
        if (spell_box_->result() == "yes" && scene_ != nullptr) {
            NamedProperties close("close_screen");
            close.set_float("action_delay", -1.0f);
            NamedProperties go("move_hero_to_building");
            go.set_float("action_delay", -1.0f);
            go.set_string("building_name", "ministerstvo");
            go.set_bool("instantly", false);
            go.set_bool("call_on_arrive", true);
            scene_->run_actions({close, go});
        }
        spell_box_.reset();
    }
    // The same steps for the subscription question, with the newspaper's building as the goal.
    if (news_box_ && news_box_->is_closed()) {
        if (news_box_->result() == "yes" && scene_ != nullptr) {
            NamedProperties close("close_screen");
            close.set_float("action_delay", -1.0f);
            NamedProperties go("move_hero_to_building");
            go.set_float("action_delay", -1.0f);
            go.set_string("building_name", "gazeta");
            go.set_bool("instantly", false);
            go.set_bool("call_on_arrive", true);
            scene_->run_actions({close, go});
        }
        news_box_.reset();
    }
    // A closed newspaper is not released at once. The first update after closing starts the slide
    // out, the following ones wait while it is hiding, and once it is hidden the control is freed.
    // Freeing it earlier would leave the mover with a pointer to a destroyed control in the middle
    // of a slide.
    if (newspaper_ && screen_closed(newspaper_.get())) {
        if (screens_mover_->is_hidden(news_screen_name))
            newspaper_.reset();
        else if (!screens_mover_->is_hiding(news_screen_name))
            screens_mover_->hide(news_screen_name);
    }
    feed_stats();
}

void InterfaceControl::feed_stats()
{
    const HeroSceneObject* hero = scene_ != nullptr ? scene_->hero().get() : nullptr;
    // Returning here leaves first_update_ set, so the first feed with real values still counts as
    // the first.
    if (hero == nullptr || hero->skills.names().empty())
        return;
    struct Feed {
        StatValueControl* bar;
        float value;
        float maximum;
    };
    for (const Feed& feed : {Feed{time_bar_.get(), hero->params.time_units, hero->max_time_units()},
                             Feed{magic_bar_.get(), hero->params.magic_units, hero->max_magic_units()},
                             Feed{morale_bar_.get(), hero->params.morale, hero->max_morale()}}) {
        // With a spend mark, target belongs to the preview and only shown follows the hero.
        // Otherwise target follows the hero, and shown is set just on the first feed, so that the
        // bars start at their values instead of running up to them.
        if (feed.bar->spend_mark) {
            feed.bar->shown = feed.value;
        } else {
            feed.bar->target = feed.value;
            if (first_update_)
                feed.bar->shown = feed.value;
        }
        feed.bar->maximum = feed.maximum;
    }
    first_update_ = false;
}

// Stops at the first learned spell of the group. Entries that are null or have no name are passed
// over before is_learned is asked.
bool have_any_global_spell(const SpellsSceneObject& spells)
{
    vanto::ScopeProfiler scope("have_any_global_spell");
    const std::string group = "global";
    for (std::uint32_t i = 0; i < spells.spell_count(group); ++i) {
        const SpellDataProp* spell = spells.spell_at(group, i);
        if (spell != nullptr && !spell->name.empty() && spells.is_learned(group, spell->name))
            return true;
    }
    return false;
}

void InterfaceControl::update_spells_button()
{
    quobel::BasicButton* button = menu_->button("/spells");
    const InterfaceSceneObject* owner = scene_ != nullptr ? scene_->interface_object().get() : nullptr;
    // The null tests come first in the chain, so scene_ is known to be set when its spells are
    // read and again in the branch below.
    const bool wanted = owner != nullptr && owner->show_global_spells_button() && owner->panels_allowed() &&
                        scene_->spells() && have_any_global_spell(*scene_->spells());
    if (wanted) {
        // Hiding takes effect at once, but showing waits until the hero is in no building. A
        // button already visible when a building is entered stays visible while the other
        // conditions hold.
        if (!button->visible() && scene_->visited_building().empty())
            button->set_visible(true);
    } else if (button->visible()) {
        button->set_visible(false);
    }
}

// Closing and opening go into one run, with the close first, so that the new screen replaces the
// open one. The stat, task, progress and spell buttons all come through here.
void InterfaceControl::open_screen(const std::string& name)
{
    if (scene_ == nullptr)
        return;
    NamedProperties close("close_screen");
    close.set_float("action_delay", -1.0f);
    NamedProperties open("open_screen");
    open.set_float("action_delay", -1.0f);
    open.set_string("name", name);
    scene_->run_actions({close, open});
}

void InterfaceControl::on_stat_clicked() { open_screen("stat"); }

void InterfaceControl::on_tasks_clicked() { open_screen("tasks"); }

void InterfaceControl::on_task_progress_clicked() { open_screen("task_progress"); }

void InterfaceControl::on_spells_clicked()
{
    if (scene_ == nullptr)
        return;
    if (scene_->spells() && have_any_global_spell(*scene_->spells())) {
        open_screen("use_spell");
        return;
    }
    // One question at a time: further clicks are ignored until update has released the closed box.
    if (spell_box_)
        return;
    spell_box_ = make_message_box("cant_continue", "yes; no", *scene_, skin_text_or_key("root/messages/@learn_any_spell"),
                                  nullptr);
    const math::Dimensions2<int> size = spell_box_->box_dimensions();
    const math::Dimensions2<int> app = hud_application_size();
    spell_box_->set_dimensions(size);
    // Centred in the application: a box 400 wide in a width of 1024 stands at x 312. The size is
    // set first and is the one used for the sum.
    spell_box_->set_position({(app.width - size.width) / 2, (app.height - size.height) / 2});
    // The action gets a bare pointer, so spell_box_ must keep the box alive while it is attached.
    dispatcher_.dispatch(logic::AttachControlAction(spell_box_.get(), 2, 0));
}

void InterfaceControl::on_read_news_clicked()
{
    if (scene_ == nullptr)
        return;
    // Nothing happens while a night report is due or the news is already shown, whether subscribed
    // or not.
    if (const HeroSceneObject* hero = scene_->hero().get(); hero != nullptr && (hero->night_report || hero->news_shown()))
        return;
    if (scene_->discounts() && scene_->discounts()->is_subscribed()) {
        // The newspaper may still be sliding out after it was closed; until update has released
        // it, a click opens no second one.
        if (newspaper_)
            return;
        NamedProperties close("close_screen");
        close.set_float("action_delay", -1.0f);
        scene_->run_actions({close});
        newspaper_ = make_screen(HeroSceneObject::news_page_screen, scene_);
        if (!newspaper_)
            return;
        dispatcher_.dispatch(logic::AttachControlAction(newspaper_.get(), 2, 0));
        const math::Point2<int> shown = newspaper_->position();
        // The paper comes down from above: hidden, it stands its whole height above the top, at
        // -600 for a height of 600. Its normal place is read before it is moved there, since the
        // mover needs both.
        const math::Point2<int> hidden{shown.x, -newspaper_->dimensions().height};
        screens_mover_->add_control(news_screen_name, newspaper_.get(), shown, hidden);
        newspaper_->set_position(hidden);
        screens_mover_->show(news_screen_name);
        return;
    }
    // Without a subscription a question is asked instead, once at a time; update acts on the
    // answer after the box has closed.
    if (news_box_)
        return;
    news_box_ = make_message_box("cant_continue", "yes; no", *scene_,
                                 skin_text_or_key("root/messages/@news_not_subscribed"), nullptr);
    const math::Dimensions2<int> size = news_box_->box_dimensions();
    const math::Dimensions2<int> app = hud_application_size();
    news_box_->set_dimensions(size);
    news_box_->set_position({(app.width - size.width) / 2, (app.height - size.height) / 2});
    dispatcher_.dispatch(logic::AttachControlAction(news_box_.get(), 2, 0));
}

void InterfaceControl::on_menu_clicked() { dispatcher_.dispatch(logic::BaseAction(want_game_menu_id)); }

} // namespace vanto::quobel_game::vor_lane
