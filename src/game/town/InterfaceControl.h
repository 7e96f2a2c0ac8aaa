#pragma once

// The in-game interface: stat bars, the menu-and-buttons row, the current
// task and the money display.  The "/menu" button asks for the game menu.
// The interface and its row cover the rectangles of their layout paths
// (the whole layout size unless the layout says otherwise); the row's
// buttons are text buttons laid out at their own paths, on the pictures
// the layout names; a button without a label shows nothing.  Without a
// common property manager nothing is laid out: the buttons keep their
// fallback labels and no fonts.

#include "game/menu/MenuButtons.h"
#include "quobel/ControlPropertyHolder.h"
#include "quobel/gui/Buttons.h"
#include "quobel/gui/Control.h"
#include "quobel/gui/StringButton.h"
#include "vanto/math/Point2.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vanto::quobel_game {
class GameResources;
}

namespace vanto::quobel_game::logic {
class ActionDispatcher;
}


namespace vanto::quobel_game::vor_lane {

class MenuAndButtonsControl : public quobel::Control {
public:
    // One button per name in button_names, each laid out under layout_path
    // followed by its name, with the fonts of the resources (none when
    // empty); "menu" is labelled "Menu" when its layout names no text.
    explicit MenuAndButtonsControl(const std::string& layout_path,
                                   const std::shared_ptr<GameResources>& resources = {});
    ~MenuAndButtonsControl() override;

    // The button whose layout name ends in the suffix ("/menu"), or null.
    quobel::BasicButton* button(const std::string& suffix) const;
    const std::vector<std::string>& layout_names() const { return layout_names_; }

    static const std::vector<std::string>& button_names();

    // The text button itself, or null; a gui::StringPushButtonProp when
    // laid out.
    quobel::StringPushButton* text_button(const std::string& suffix) const;
    const MenuButtonBacks& button_backs() const { return backs_; }

private:
    std::unique_ptr<quobel::PropertyControlHolder> layout_;
    std::vector<std::string> layout_names_;
    MenuButtonBacks backs_;
    std::vector<std::unique_ptr<quobel::StringPushButton>> buttons_;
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
    // With the game resources of the running application's session.
    InterfaceControl(logic::ActionDispatcher& dispatcher, const std::string& layout_path);
    InterfaceControl(logic::ActionDispatcher& dispatcher, const std::string& layout_path,
                     const std::shared_ptr<GameResources>& resources);
    ~InterfaceControl() override;

    void update(float dt);

    bool mana_panel() const { return mana_panel_; }
    void set_mana_panel(bool shown) { mana_panel_ = shown; }
    // "time_units", "magic_units" and "morale".
    static const std::vector<std::string>& stat_names();

    void set_stat_preview(const std::string& stat, float value) { previews_[stat] = value; }
    void set_stat_spend_preview(const std::string& stat, float value) { spend_previews_[stat] = value; }
    void clear_stat_preview(const std::string& stat) { previews_.erase(stat); }
    void clear_stat_spend_preview(const std::string& stat) { spend_previews_.erase(stat); }
    // The previews shown, by stat.
    const std::map<std::string, float>& stat_previews() const { return previews_; }
    const std::map<std::string, float>& stat_spend_previews() const { return spend_previews_; }
    // The screen points of a stat's spending and gaining effects; (0, 0) for
    // other names.
    math::Point2<int> spend_effect_position(const std::string& stat) const;
    math::Point2<int> get_effect_position(const std::string& stat) const;

    MenuAndButtonsControl& menu_and_buttons() { return *menu_; }
    CurrentTaskControl& current_task() { return *current_task_; }
    MoneyControl& money() { return *money_; }

private:
    logic::ActionDispatcher& dispatcher_;
    std::unique_ptr<quobel::PropertyControlHolder> layout_;
    std::unique_ptr<MenuAndButtonsControl> menu_;
    std::unique_ptr<CurrentTaskControl> current_task_;
    std::unique_ptr<MoneyControl> money_;
    bool mana_panel_ = false;
    std::map<std::string, float> previews_;
    std::map<std::string, float> spend_previews_;
};

} // namespace vanto::quobel_game::vor_lane
