#pragma once

// The in-game interface: stat bars, the menu-and-buttons row, the current
// task and the money display.  The "/menu" button asks for the game menu.

#include "quobel/gui/Buttons.h"
#include "quobel/gui/Control.h"
#include "vanto/math/Point2.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vanto::quobel_game::logic {
class ActionDispatcher;
}

namespace vanto::quobel_game::vor_lane {

class MenuAndButtonsControl : public quobel::Control {
public:
    // One button per name in button_names, each laid out under layout_path
    // followed by its name.
    explicit MenuAndButtonsControl(const std::string& layout_path);

    // The button whose layout name ends in the suffix ("/menu"), or null.
    quobel::BasicButton* button(const std::string& suffix) const;
    const std::vector<std::string>& layout_names() const { return layout_names_; }

    static const std::vector<std::string>& button_names();

private:
    std::vector<std::string> layout_names_;
    std::vector<std::unique_ptr<quobel::BasicButton>> buttons_;
};

class CurrentTaskControl : public quobel::Control {
public:
    bool shown() const { return shown_; }
    void set_shown(bool shown) { shown_ = shown; }

private:
    bool shown_ = false;
};

class MoneyControl : public quobel::Control {
public:
    // The shown money stays below the hero's by the amount until the time
    // has passed.
    void hold_income(float amount, float seconds)
    {
        held_ = amount;
        hold_left_ = seconds;
    }
    // The amount still held back from the shown money.
    float held_income() const { return held_; }
    void update(float dt);

private:
    float held_ = 0.0f;
    float hold_left_ = 0.0f;
};

class InterfaceControl : public quobel::Control {
public:
    InterfaceControl(logic::ActionDispatcher& dispatcher, const std::string& layout_path);

    void update(float dt);

    bool mana_panel() const { return mana_panel_; }
    void set_mana_panel(bool shown) { mana_panel_ = shown; }
    // "time_units", "magic_units" and "morale".
    static const std::vector<std::string>& stat_names();

    void set_stat_preview(const std::string& stat, float value) { previews_[stat] = value; }
    void set_stat_spend_preview(const std::string& stat, float value) { spend_previews_[stat] = value; }
    // The screen points of a stat's spending and gaining effects; (0, 0) for
    // other names.
    math::Point2<int> spend_effect_position(const std::string& stat) const;
    math::Point2<int> get_effect_position(const std::string& stat) const;

    MenuAndButtonsControl& menu_and_buttons() { return *menu_; }
    CurrentTaskControl& current_task() { return *current_task_; }
    MoneyControl& money() { return *money_; }

private:
    logic::ActionDispatcher& dispatcher_;
    std::unique_ptr<MenuAndButtonsControl> menu_;
    std::unique_ptr<CurrentTaskControl> current_task_;
    std::unique_ptr<MoneyControl> money_;
    bool mana_panel_ = false;
    std::map<std::string, float> previews_;
    std::map<std::string, float> spend_previews_;
};

} // namespace vanto::quobel_game::vor_lane
