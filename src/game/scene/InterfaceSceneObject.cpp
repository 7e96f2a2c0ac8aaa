/*
 * Keeps the interface switches and passes them to the HUD whenever one exists. Script actions
 * arrive through the dispatcher between activate and deactivate and change the stored values
 * first, then the HUD. The HUD itself is made when the resources have loaded, and the stored
 * values are applied to it then, so switches read from a save or set earlier are not lost. Every
 * access to the HUD goes through hud_panel, which is null outside that span.
 */
#include "game/scene/InterfaceSceneObject.h"

#include "game/base/GameEvents.h"
#include "game/base/GamePaths.h"
#include "game/scene/Scene.h"
#include "game/session/ScreenMakers.h"
#include "game/town/TownFactories.h"
#include "game_framework/logic/ActionDispatcher.h"
#include "game_framework/logic/Actions.h"
#include "vanto/Factory.h"
#include "vanto/io/InputStream.h"
#include "vanto/io/OutputStream.h"
#include "quobel/gui/Control.h"

namespace vanto::quobel_game::vor_lane {

namespace {

struct InterfaceFactory : vanto::Factory<InterfaceSceneObject, 3> {
    InterfaceFactory() : vanto::Factory<InterfaceSceneObject, 3>(std::string(town_key_prefix) + "InterfaceSceneObject")
    {
    }
};

// Constructed during static initialisation, so the key prefix it reads must already be usable at
// that point.
InterfaceFactory interface_factory;

// The mini-window buttons that the tutorial's switch shows and hides.
const char* const stat_panel_buttons[] = {"/stat", "/tasks", "/task_progress"};

// Leaves `value` as it was when the byte is missing.
void read_flag(vanto::io::IStream& stream, bool& value)
{
    std::uint8_t byte = 0;
    // Any nonzero byte counts as true.
    if (stream.read_u8(byte))
        value = byte != 0;
}

} // namespace

ShowInterfaceAction::ShowInterfaceAction(bool show_) : BaseAction(show_interface_id), show(show_) {}

InterfaceSceneObject::InterfaceSceneObject() = default;

InterfaceSceneObject::~InterfaceSceneObject() = default;

void InterfaceSceneObject::write(vanto::io::OStream& stream) const
{
    // The order of the flags is the save format: read takes them back in the same sequence. A new
    // flag needs a new version number and a matching branch there. The show count and
    // panels_allowed_ are not saved.
    stream.write_u32(version);
    SceneObject::write(stream);
    stream << stat_panels_visible_ << discounts_enabled_ << show_global_spells_button_ << show_mana_panel_;
}

void InterfaceSceneObject::read(vanto::io::IStream& stream)
{
    std::uint32_t v = 0;
    stream.read_u32(v);
    SceneObject::read(stream);
    // Version 0 holds only the base object's data, so every switch keeps its present value.
    if (v == 0)
        return;
    read_flag(stream, stat_panels_visible_);
    // Version 1 has no discounts flag; reading one there would take the spells button's byte and
    // shift the rest.
    if (v >= 2)
        read_flag(stream, discounts_enabled_);
    read_flag(stream, show_global_spells_button_);
    read_flag(stream, show_mana_panel_);
    // Version 3 alone carries one more byte. It has to be consumed, or whatever is read next from
    // the stream would start one byte early.
    if (v == 3) {
        std::uint8_t dropped = 0;
        stream.read_u8(dropped);
    }
}

void InterfaceSceneObject::on_update(float dt)
{
    // The check runs ahead of the HUD lookup, so a HUD made during it is updated in the same call.
    check_resources_loaded();
    if (HudPanel* hud = hud_panel())
        hud->update(dt);
}

void InterfaceSceneObject::activate()
{
    SceneObject::activate();
    registrator_ = std::make_shared<logic::PacketActionRegistrator>(dispatcher());
    // The handler holds a bare pointer to this object, so it must not be called after the object
    // is gone; deactivate drops the registrator that was given it.
    auto handler = [this](const logic::BaseAction& action) { on_action(action); };
    registrator_->add_handler(show_interface_id, handler);
    registrator_->add_handler(custom_action_id, handler);
}

void InterfaceSceneObject::deactivate()
{
    SceneObject::deactivate();
    registrator_.reset();
    // Releases this object's hold on the HUD, after which the setters only store values. The
    // switches and the show count are kept for the next HUD.
    control_.reset();
}

void InterfaceSceneObject::on_resources_loaded()
{
    control_ = make_screen(hud_maker, dynamic_cast<Scene*>(scene()), HudValues{&dispatcher(), interface_layout_path()});
    if (!control_)
        return;
    // The action gets a raw pointer, while control_ keeps ownership.
    dispatcher().dispatch(logic::AttachControlAction(control_.get(), 1, 0));
    // The two stored switches are combined with panels_allowed_, so a HUD made while panels are
    // not allowed starts with them hidden.
    apply_stat_panels(stat_panels_visible_ && panels_allowed_);
    apply_news_button(discounts_enabled_ && panels_allowed_);
    if (HudPanel* hud = hud_panel())
        hud->set_mana_panel(show_mana_panel_);
    // Show and hide requests that came before the HUD existed were only counted; their balance
    // takes effect here.
    control_->set_visible(shown_count_ >= 0);
}

// Changes the HUD only, never the stored switch, which lets callers hide the buttons for a while
// without losing the setting.
void InterfaceSceneObject::apply_stat_panels(bool visible)
{
    HudPanel* hud = hud_panel();
    if (hud == nullptr)
        return;
    for (const char* suffix : stat_panel_buttons)
        hud->set_button_shown(suffix, visible);
    hud->set_current_task_shown(visible);
}

void InterfaceSceneObject::apply_news_button(bool visible)
{
    if (HudPanel* hud = hud_panel())
        hud->set_button_shown("/read_news", visible);
}

void InterfaceSceneObject::set_stat_panels_visible(bool visible)
{
    stat_panels_visible_ = visible;
    apply_stat_panels(visible);
}

void InterfaceSceneObject::set_panels_allowed(bool allowed)
{
    // The stored switches stay untouched, so allowing the panels again restores them: with stat
    // panels on and discounts off, the mini-window buttons return and the newspaper button stays
    // hidden.
    panels_allowed_ = allowed;
    if (allowed) {
        apply_stat_panels(stat_panels_visible_);
        apply_news_button(discounts_enabled_);
    } else {
        apply_stat_panels(false);
        apply_news_button(false);
    }
}

HudPanel* InterfaceSceneObject::hud_panel() const
{
    // Gives null for no control and also for a control that does not implement HudPanel. The
    // pointer is borrowed and ends with control_.
    return dynamic_cast<HudPanel*>(control_.get());
}

bool InterfaceSceneObject::mana_panel_visible() const
{
    // Asks the HUD what it shows, not the stored show_mana_panel_, so the two can differ.
    const HudPanel* hud = hud_panel();
    return hud != nullptr && hud->magic_bar_visible();
}

// Previews are not stored: one set while there is no HUD is dropped, and this holds for the three
// methods below too.
void InterfaceSceneObject::set_stat_preview(const std::string& stat, float value)
{
    if (HudPanel* hud = hud_panel())
        hud->set_stat_preview(stat, value);
}

void InterfaceSceneObject::set_stat_spend_preview(const std::string& stat, float value)
{
    if (HudPanel* hud = hud_panel())
        hud->set_stat_spend_preview(stat, value);
}

void InterfaceSceneObject::clear_stat_preview(const std::string& stat)
{
    if (HudPanel* hud = hud_panel())
        hud->clear_stat_preview(stat);
}

void InterfaceSceneObject::clear_stat_spend_preview(const std::string& stat)
{
    if (HudPanel* hud = hud_panel())
        hud->clear_stat_spend_preview(stat);
}

void InterfaceSceneObject::on_action(const logic::BaseAction& action)
{
    if (action.id == show_interface_id) {
        // Requests are counted, not just remembered. From 0, two hides give -2, and one show gives
        // -1, still hidden; the second show brings 0 and the HUD returns. An extra show also
        // counts, so after it a single hide leaves the HUD visible.
        shown_count_ += static_cast<const ShowInterfaceAction&>(action).show ? 1 : -1;
        if (control_)
            control_->set_visible(shown_count_ >= 0);
        return;
    }
    if (action.id != custom_action_id)
        return;
    // The cast relies on the id test above: an action with custom_action_id must be a
    // CustomAction.
    const NamedProperties& record = static_cast<const logic::CustomAction&>(action).properties;
    const std::string& kind = record.name();
    bool value = false;
    if (kind == "show_global_spells_button") {
        // A record without its flag changes nothing, here and in the other kinds. This switch is
        // only stored, with no call to the HUD.
        if (record.get_bool("show", value))
            show_global_spells_button_ = value;
    } else if (kind == "show_mana_panel") {
        if (record.get_bool("show", value)) {
            show_mana_panel_ = value;
            if (HudPanel* hud = hud_panel())
                hud->set_mana_panel(value);
        }
    } else if (kind == "enable_discounts") {
        if (record.get_bool("enable", value)) {
            discounts_enabled_ = value;
            apply_news_button(value);
        }
    }
}

} // namespace vanto::quobel_game::vor_lane
