#pragma once

// The in-game interface: three stat bars fed from the hero, the
// menu-and-buttons row, the hero corner, the current task line and the
// money.  The row's buttons run the scene's lists that open the hero's
// screens, the spells button opens the casting screen once a global spell
// is learned, and "/menu" asks for the game menu.
// The interface and its row cover the rectangles of their layout paths
// (the whole layout size unless the layout says otherwise); the row's six
// buttons are buttons with spots laid out at their own paths: a back and an
// icon each (the newspaper's icon tells whether the hero is subscribed),
// the menu's back with its text.  Without a common property manager nothing
// is laid out: the buttons have no spots and show nothing.

#include "game/hud/HeroCornerControl.h"
#include "game/hud/MiniWindows.h"
#include "game/subject/SubjectImageControl.h"
#include "game/base/ControlMovers.h"
#include "game/hud/StatValueControl.h"
#include "game/scene/InterfaceSceneObject.h"
#include "game_framework/gui/ButtonWithSpots.h"
#include "game_framework/screens/SpotsPanel.h"
#include "quobel/ControlPropertyHolder.h"
#include "quobel/gui/Buttons.h"
#include "quobel/gui/Control.h"
#include "vanto/math/Point2.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace vanto::quobel {
class Tooltip;
}

namespace vanto::quobel_game {
class BaseImageLoader;
class GameResources;
}

namespace vanto::quobel_game::logic {
class ActionDispatcher;
}

namespace vanto::quobel_game::gui {
class MessageBoxControl;
}


namespace vanto::quobel_game::vor_lane {

class NewsControl;
class Scene;

class InterfaceControl;

class MenuAndButtonsControl : public quobel::Control {
public:
    // One button per name in button_names, each laid out under layout_path
    // followed by its name, with the pictures and fonts of the game's
    // resources (none when empty).
    explicit MenuAndButtonsControl(const std::string& layout_path,
                                   const std::shared_ptr<GameResources>& resources = {});
    ~MenuAndButtonsControl() override;

    // The button whose layout name ends in the suffix ("/menu"), or null.
    gui::ButtonWithSpots* button(const std::string& suffix) const;
    const std::vector<std::string>& layout_names() const { return layout_names_; }
    // The point (as input events carry it) lies on one of the shown
    // buttons.
    bool inside_buttons(const math::Point2<int>& point) const;

    static const std::vector<std::string>& button_names();

    // The newspaper button's back, then its subscribed or not-subscribed
    // icon.
    void set_news_icon(bool subscribed);

    // The three mini windows, children of the HUD, each waiting in the
    // row's mover for the other two to be hidden before it slides in.
    void add_mini_windows(InterfaceControl& hud, Scene* scene);
    StatMiniWindowControl* stat_window() const { return stat_window_.get(); }
    TasksMiniWindowControl* tasks_window() const { return tasks_window_.get(); }
    TaskProgressMiniWindowControl* task_progress_window() const { return task_progress_window_.get(); }
    const MoveControlsController* mini_window_mover() const { return mini_mover_.get(); }
    static constexpr const char* stat_window_name = "stat_mini_window";
    static constexpr const char* tasks_window_name = "tasks_mini_window";
    static constexpr const char* task_progress_window_name = "task_progress_mini_window";

    // The newspaper state and the hero's name, as the HUD's step polls
    // them: the name panel is rebuilt only when the name changed.
    void update();
    bool subscribed() const { return subscribed_; }
    const std::u16string& hero_name() const { return hero_name_; }

    // Pointer moves over the stat, tasks and race buttons show their
    // window; anything else hides them.  Never handled.
    quobel::AcceptResult accepts(const quobel::events::Event& event) override;
    quobel::HandleResult handle(const quobel::events::Event& event) override;
    void on_update(float dt) override;

    // The picture behind the row, drawn at its top-left corner; none when
    // empty.
    void set_background(std::shared_ptr<Kivo::Image> image) { background_ = std::move(image); }
    // The picture's size into the bar's "dimensions" (design mode).
    void write_background_size();
    const std::shared_ptr<Kivo::Image>& background() const { return background_; }
    // The picture only: the HUD draws the hero's name, which lies below
    // the picture where a bar of the picture's size would cut it away.
    void on_draw(Kivo::Graphics& g) override;
    // The hero's name, placed from the bar's top-left corner.
    void draw_hero_name(Kivo::Graphics& g);

private:
    std::unique_ptr<quobel::PropertyControlHolder> layout_;
    std::vector<std::string> layout_names_;
    std::vector<std::unique_ptr<gui::ButtonWithSpots>> buttons_;
    std::shared_ptr<BaseImageLoader> images_;
    std::shared_ptr<Kivo::Image> background_;

    // A screen the windows must not cover is open.
    bool screens_open() const;
    // Moves where the button's tooltip opens to below the row.
    void place_below_row(const gui::ButtonWithSpots& button, quobel::Tooltip& tooltip) const;
    void show_window(const char* name);
    void hide_windows();
    // The spells and newspaper buttons offer their tooltips only while no
    // screen is open over the map: the screen their click opens comes up
    // under the resting pointer, and a tooltip shown then would stand over
    // it until the pointer moves.
    void offer_row_tooltips(bool offered);

    InterfaceControl* hud_ = nullptr;
    Scene* scene_ = nullptr;
    std::string node_;
    std::vector<std::pair<gui::ButtonWithSpots*, std::shared_ptr<quobel::Tooltip>>> row_tooltips_;
    bool row_tooltips_offered_ = true;
    std::unique_ptr<StatMiniWindowControl> stat_window_;
    std::unique_ptr<TasksMiniWindowControl> tasks_window_;
    std::unique_ptr<TaskProgressMiniWindowControl> task_progress_window_;
    std::unique_ptr<MoveControlsController> mini_mover_;
    std::u16string hero_name_;
    gui::SpotsPanel hero_name_panel_;
    bool subscribed_ = false;
};

class SpellsSceneObject;

// Some spell of the group "global" is learned.
bool have_any_global_spell(const SpellsSceneObject& spells);

// The line with the first open task.  When the task changes a check mark
// fades in behind the old line, stays a moment, and the new line scrolls in
// from below; the first text is shown at once.  A click on the line asks
// for the task list, while the line is shown and has a task.
class CurrentTaskControl : public quobel::Control {
public:
    CurrentTaskControl(InterfaceControl* hud, const std::string& layout_root);
    ~CurrentTaskControl() override;

    bool shown() const { return shown_; }
    void set_shown(bool shown) { shown_ = shown; }

    void update(float dt);
    void on_draw(Kivo::Graphics& g) override;

    // The line's spots: its back and the text, or the all-complete text for
    // an empty one.
    void set_line_text(gui::ButtonWithSpots& button, const std::u16string& text);

    // Where the line's text comes from; by default the description of the
    // scene's first open task (empty when every task is complete).
    using TextSource = std::function<std::u16string()>;
    void set_text_source(TextSource source) { source_ = std::move(source); }

    const std::u16string& text() const { return text_; }
    gui::ButtonWithSpots& line() { return line_; }
    const std::shared_ptr<gui::ButtonWithSpots>& old_line() const { return old_line_; }
    bool check_active() const { return check_active_; }
    float check_progress() const { return check_progress_; }
    float check_countdown() const { return check_countdown_; }
    math::Point2<int> check_position() const { return check_position_; }

private:
    InterfaceControl* hud_;
    std::string node_;
    std::unique_ptr<quobel::PropertyControlHolder> holder_;
    bool first_ = true;
    float scroll_accumulator_ = 0.0f;
    float scroll_speed_ = 100.0f;
    bool shown_ = true;
    std::shared_ptr<gui::ButtonWithSpots> old_line_;
    gui::ButtonWithSpots line_;
    std::u16string text_;
    std::shared_ptr<Kivo::Image> check_image_;
    float check_speed_ = 3.0f;
    float check_delay_ = 1.0f;
    float check_countdown_ = 0.0f;
    bool check_active_ = false;
    float check_progress_ = 0.0f;
    math::Point2<int> check_position_{0, 0};
    TextSource source_;
};

// The hero's money.  A recent gain can be held back from the display until
// its animation has played.
class MoneyControl : public quobel::Control {
public:
    MoneyControl(InterfaceControl* hud, const std::string& layout_root);
    ~MoneyControl() override;

    // The display stays below the hero's money by the amount for that many
    // seconds; several gains held at once add up.
    void add_pending(float amount, float seconds);
    // The sum still held back from the shown money.
    float pending_sum() const { return pending_sum_; }
    // The money shown; -1 before the first update.
    float shown_money() const { return shown_money_; }
    const gui::SpotsPanel& panel() const { return panel_; }

    void update(float dt);
    void on_draw(Kivo::Graphics& g) override;

private:
    struct Pending {
        float amount = 0.0f;
        float seconds = 0.0f;
    };
    InterfaceControl* hud_;
    std::string node_;
    gui::SpotsPanel panel_;
    float shown_money_ = -1.0f;
    std::vector<Pending> pending_;
    float pending_sum_ = 0.0f;
    std::unique_ptr<quobel::PropertyControlHolder> holder_;
};

class InterfaceControl : public quobel::Control, public HudPanel {
public:
    // With the game resources of the running application's session; the
    // hero, the tasks and the pictures come from the scene (none: the HUD
    // shows its stand-ins and feeds nothing).
    InterfaceControl(logic::ActionDispatcher& dispatcher, const std::string& layout_path, Scene* scene = nullptr);
    InterfaceControl(logic::ActionDispatcher& dispatcher, const std::string& layout_path,
                     const std::shared_ptr<GameResources>& resources, Scene* scene = nullptr);
    ~InterfaceControl() override;

    // Key presses only; nothing is ever handled here.
    quobel::AcceptResult accepts(const quobel::events::Event& event) override;
    quobel::HandleResult handle(const quobel::events::Event& event) override;

    void update(float dt) override;
    // The bar's hero name, wherever its layout puts it on the HUD.
    void on_draw(Kivo::Graphics& g) override;

    // The "show_mana_panel" switch: the magic bar may show.
    bool mana_panel() const { return mana_panel_; }
    void set_mana_panel(bool shown) override { mana_panel_ = shown; }
    // The magic bar shows: allowed, and the spells button visible and enabled.
    bool magic_bar_visible() const override;
    // "time_units", "magic_units" and "morale".
    static const std::vector<std::string>& stat_names();

    // Another name changes nothing in any of the four.
    void set_stat_preview(const std::string& stat, float value) override;
    // The bar's target becomes the value and the hero's value is written
    // into what it shows until the clear.
    void set_stat_spend_preview(const std::string& stat, float value) override;
    void clear_stat_preview(const std::string& stat) override;
    // The bar jumps to its target when its spend mark is on.
    void clear_stat_spend_preview(const std::string& stat) override;
    // The screen points of a stat's spending and gaining effects: where the
    // bar's fill ends, at its bottom edge, and the centre of its icon;
    // (0, 0) for other names.
    math::Point2<int> stat_bar_end_point(const std::string& stat) const override;
    math::Point2<int> stat_icon_point(const std::string& stat) const override;
    void set_button_shown(const char* suffix, bool shown) override;
    void set_current_task_shown(bool shown) override;
    void add_pending_money(float amount, float seconds) override;

    // The previews on, by stat: the preview value, and the target of a
    // spend preview.
    std::map<std::string, float> stat_previews() const;
    std::map<std::string, float> stat_spend_previews() const;

    // The bar of a stat; null for other names.
    StatValueControl* stat_bar(const std::string& stat) const;

    // The button lists: close the open screen, then open the named one, both
    // at the scene's next update.
    void on_stat_clicked();
    void on_tasks_clicked();
    void on_task_progress_clicked();
    // The casting screen when a global spell is learned, else the box that
    // offers the way to the ministry.
    void on_spells_clicked();
    void on_menu_clicked();
    // The newspaper slides down from above the screen while the hero's
    // subscription runs; otherwise the box that offers the way to the
    // newspaper office.  Nothing while the morning's paper or night report
    // is up.
    void on_read_news_clicked();
    // The newspaper page the button opened, as its own class, NewsControl,
    // where that class is known.
    template <class Page = NewsControl>
    std::shared_ptr<Page> newspaper() const
    {
        return std::dynamic_pointer_cast<Page>(newspaper_);
    }
    bool newspaper_open() const { return newspaper_ != nullptr; }
    bool row_window_open() const override { return newspaper_ || news_box_ || spell_box_; }
    const std::shared_ptr<gui::MessageBoxControl>& news_message_box() const { return news_box_; }
    const MoveControlsController& screens_mover() const { return *screens_mover_; }

    MenuAndButtonsControl& menu_and_buttons() { return *menu_; }
    const MenuAndButtonsControl& menu_and_buttons() const { return *menu_; }
    CurrentTaskControl& current_task() { return *current_task_; }
    MoneyControl& money() { return *money_; }
    HeroCornerControl& hero_corner() { return *hero_corner_; }
    SubjectImageControl& hero_picture() { return *hero_picture_; }
    Scene* scene() const { return scene_; }
    const std::shared_ptr<gui::MessageBoxControl>& spell_message_box() const { return spell_box_; }

private:
    void feed_stats();
    void update_spells_button();
    void open_screen(const std::string& name);

    logic::ActionDispatcher& dispatcher_;
    Scene* scene_;
    bool first_update_ = true;
    std::unique_ptr<quobel::PropertyControlHolder> layout_;
    std::unique_ptr<MenuAndButtonsControl> menu_;
    std::unique_ptr<HeroCornerControl> hero_corner_;
    std::unique_ptr<MoneyControl> money_;
    std::unique_ptr<CurrentTaskControl> current_task_;
    std::unique_ptr<SubjectImageControl> hero_picture_;
    std::unique_ptr<StatValueControl> time_bar_;
    std::unique_ptr<StatValueControl> magic_bar_;
    std::unique_ptr<StatValueControl> morale_bar_;
    bool mana_panel_ = true;
    std::shared_ptr<gui::MessageBoxControl> spell_box_;
    std::shared_ptr<gui::MessageBoxControl> news_box_;
    std::shared_ptr<quobel::Control> newspaper_;
    std::unique_ptr<MoveControlsController> screens_mover_;
};

} // namespace vanto::quobel_game::vor_lane
