/*
 * Builds the in-game interface from child controls and turns clicks on two of its buttons into
 * dispatched actions. The interface and its button row first cover the whole layout and then
 * attach to their layout paths, which works only when the common property manager exists; without
 * it the row makes plain buttons. The per-frame update goes on to the money display alone, where
 * held-back income runs out with time.
 */
#include "game/town/InterfaceControl.h"

#include "framework/app/KivoAppBase.h"
#include "game/app/GameEvents.h"
#include "game_framework/gui/StringPushButtonProp.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/BaseAction.h"
#include "game_framework/logic/BaseGameSession.h"
#include "game_framework/screens/GameApp.h"
#include "game_framework/screens/GameScreenSystem.h"
#include "quobel/PropertyManagers.h"
#include "quobel/gui/Skin.h"

namespace vanto::quobel_game::vor_lane {

namespace {

bool ends_with(const std::string& text, const std::string& suffix)
{
    // The size test comes first because the subtraction is unsigned and would wrap for a suffix
    // longer than the text.
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

std::shared_ptr<GameResources> running_game_resources()
{
    // The cast gives null when there is no application or it is of another kind; a missing screen
    // system or session also ends in null resources.
    auto* app = dynamic_cast<gui::App*>(Kivo::gApp);
    if (!app || !app->game_screen_system())
        return nullptr;
    const std::shared_ptr<logic::BaseGameSession> session = app->game_screen_system()->session();
    return session ? session->resources() : nullptr;
}

bool has_common_layout()
{
    const quobel::PropertyManagers* managers = quobel::PropertyManagers::instance();
    return managers && managers->find(quobel::common_property_manager_id);
}

// Covers the whole layout at (0, 0), the defaults of the layout path when
// there is a layout; null without one.
std::unique_ptr<quobel::PropertyControlHolder> cover_layout(quobel::Control& control, const std::string& path)
{
    // Position and size are set before the holder is made, so that values from the layout can
    // replace them.
    control.set_position({0, 0});
    control.set_dimensions(quobel::Skin::layout_size());
    if (!has_common_layout())
        return nullptr;
    return std::make_unique<quobel::PropertyControlHolder>(&control, path, quobel::common_property_manager_id);
}

} // namespace

const std::vector<std::string>& MenuAndButtonsControl::button_names()
{
    static const std::vector<std::string> names{"stat", "spells", "tasks", "task_progress", "read_news", "menu"};
    return names;
}

MenuAndButtonsControl::MenuAndButtonsControl(const std::string& layout_path,
                                             const std::shared_ptr<GameResources>& resources)
    : layout_(cover_layout(*this, layout_path))
{
    const std::string style = layout_path + "/button_style";
    for (const std::string& name : button_names()) {
        // layout_names_ and buttons_ grow by one entry each per pass; text_button relies on equal
        // indices in both.
        layout_names_.push_back(layout_path + "/" + name);
        const std::u16string fallback = name == "menu" ? u"Menu" : u"";
        if (layout_) {
            buttons_.push_back(make_menu_button(*this, backs_, layout_names_.back(), style, fallback, resources));
        } else {
            buttons_.push_back(std::make_unique<quobel::StringPushButton>(this));
            buttons_.back()->set_label(fallback);
        }
    }
}

MenuAndButtonsControl::~MenuAndButtonsControl() = default;

quobel::StringPushButton* MenuAndButtonsControl::text_button(const std::string& suffix) const
{
    // The first match in button_names order wins, so callers pass the slash too: "/tasks" finds
    // one button, while a bare "s" would stop at "spells".
    for (std::size_t i = 0; i < layout_names_.size(); ++i)
        if (ends_with(layout_names_[i], suffix))
            return buttons_[i].get();
    return nullptr;
}

quobel::BasicButton* MenuAndButtonsControl::button(const std::string& suffix) const
{
    return text_button(suffix);
}

const std::vector<std::string>& InterfaceControl::stat_names()
{
    static const std::vector<std::string> names{time_units_stat, magic_units_stat, morale_stat};
    return names;
}

InterfaceControl::InterfaceControl(logic::ActionDispatcher& dispatcher, const std::string& layout_path)
    : InterfaceControl(dispatcher, layout_path, running_game_resources())
{
}

// The resources are handed on to the menu row during construction and not kept here, so a session
// that starts later does not change the buttons.
InterfaceControl::InterfaceControl(logic::ActionDispatcher& dispatcher, const std::string& layout_path,
                                   const std::shared_ptr<GameResources>& resources)
    : dispatcher_(dispatcher), layout_(cover_layout(*this, layout_path)),
      menu_(std::make_unique<MenuAndButtonsControl>(layout_path + "/menu_and_buttons", resources)),
      current_task_(std::make_unique<CurrentTaskControl>()),
      money_(std::make_unique<MoneyControl>())
{
    add_child(menu_.get());
    add_child(current_task_.get());
    add_child(money_.get());
    // The lookups are not tested for null because both names stand in button_names; renaming one
    // there means changing it here as well.
    menu_->button("/menu")->set_on_click([this] { dispatcher_.dispatch(logic::BaseAction(want_game_menu_id)); });
    menu_->button("/stat")->set_on_click([this] {
        NamedProperties open("open_screen");
        open.set_string("name", "stat");
        dispatcher_.dispatch(logic::CustomAction(open));
    });
}

InterfaceControl::~InterfaceControl() = default;

void MoneyControl::update(float dt)
{
    // A held amount of zero means that no hold is running, so the timer is left alone.
    if (held_ == 0.0f)
        return;
    hold_left_ -= dt;
    // The amount is released whole, not bit by bit: a hold of 50 for 1 second, updated by 0.4,
    // stays 50 for two updates and drops to 0 on the third.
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
