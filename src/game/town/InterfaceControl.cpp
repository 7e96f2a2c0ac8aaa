#include "game/town/InterfaceControl.h"

#include "game/GameEvents.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/BaseAction.h"

namespace vanto::quobel_game::vor_lane {

namespace {

bool ends_with(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

} // namespace

const std::vector<std::string>& MenuAndButtonsControl::button_names()
{
    static const std::vector<std::string> names{"stat", "spells", "tasks", "task_progress", "read_news", "menu"};
    return names;
}

MenuAndButtonsControl::MenuAndButtonsControl(const std::string& layout_path)
{
    for (const std::string& name : button_names()) {
        layout_names_.push_back(layout_path + "/" + name);
        buttons_.push_back(std::make_unique<quobel::BasicButton>());
        add_child(buttons_.back().get());
    }
}

quobel::BasicButton* MenuAndButtonsControl::button(const std::string& suffix) const
{
    for (std::size_t i = 0; i < layout_names_.size(); ++i)
        if (ends_with(layout_names_[i], suffix))
            return buttons_[i].get();
    return nullptr;
}

const std::vector<std::string>& InterfaceControl::stat_names()
{
    static const std::vector<std::string> names{time_units_stat, magic_units_stat, morale_stat};
    return names;
}

InterfaceControl::InterfaceControl(logic::ActionDispatcher& dispatcher, const std::string& layout_path)
    : dispatcher_(dispatcher),
      menu_(std::make_unique<MenuAndButtonsControl>(layout_path + "/menu_and_buttons")),
      current_task_(std::make_unique<CurrentTaskControl>()),
      money_(std::make_unique<MoneyControl>())
{
    add_child(menu_.get());
    add_child(current_task_.get());
    add_child(money_.get());
    menu_->button("/menu")->set_on_click([this] { dispatcher_.dispatch(logic::BaseAction(want_game_menu_id)); });
}

void MoneyControl::update(float dt)
{
    if (held_ == 0.0f)
        return;
    hold_left_ -= dt;
    if (hold_left_ <= 0.0f) {
        held_ = 0.0f;
        hold_left_ = 0.0f;
    }
}

void InterfaceControl::update(float dt)
{
    money_->update(dt);
}

math::Point2<int> InterfaceControl::spend_effect_position(const std::string& stat) const
{
    (void)stat;
    return {0, 0};
}

math::Point2<int> InterfaceControl::get_effect_position(const std::string& stat) const
{
    (void)stat;
    return {0, 0};
}

} // namespace vanto::quobel_game::vor_lane
