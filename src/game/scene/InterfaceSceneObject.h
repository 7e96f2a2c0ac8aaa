#pragma once

// The scene object that owns the in-game HUD and keeps the interface
// switches level scripts set: the spells button, the mana panel, the
// newspaper button and the tutorial's switch for the mini-window buttons.
// The switches are saved with the scene; the HUD is built once the scene's
// resources have loaded and released when the object is deactivated.

#include "game/scene/SceneObject.h"
#include "game_framework/logic/BaseAction.h"
#include "vanto/math/Point2.h"

#include <memory>
#include <string>

namespace vanto::quobel {
class Control;
}

namespace vanto::quobel_game::logic {
class ActionDispatcher;
class PacketActionRegistrator;
}

namespace vanto::quobel_game::vor_lane {

class InterfaceControl;

// What the scene asks of the HUD it shows: the panels' switches, the stat
// previews, the wage the money counter holds and the points the stat
// effects fly from and to.  The HUD's control implements it.
class HudPanel {
public:
    virtual ~HudPanel() = default;
    virtual void update(float dt) = 0;
    virtual void set_mana_panel(bool shown) = 0;
    virtual bool magic_bar_visible() const = 0;
    // The menu row's button at the layout suffix ("/stat"); nothing for a
    // suffix without a button.
    virtual void set_button_shown(const char* suffix, bool shown) = 0;
    virtual void set_current_task_shown(bool shown) = 0;
    virtual void set_stat_preview(const std::string& stat, float value) = 0;
    virtual void set_stat_spend_preview(const std::string& stat, float value) = 0;
    virtual void clear_stat_preview(const std::string& stat) = 0;
    virtual void clear_stat_spend_preview(const std::string& stat) = 0;
    virtual void add_pending_money(float amount, float seconds) = 0;
    virtual math::Point2<int> stat_bar_end_point(const std::string& stat) const = 0;
    virtual math::Point2<int> stat_icon_point(const std::string& stat) const = 0;
    // Whether a window the menu row opened stands over the map: the day's
    // paper, or the box that the newspaper or spells button shows instead.
    virtual bool row_window_open() const = 0;
};

// "show_interface": true shows the HUD once more, false hides it once more.
struct ShowInterfaceAction : logic::BaseAction {
    explicit ShowInterfaceAction(bool show_);
    bool show;
};

class InterfaceSceneObject : public SceneObject {
public:
    static constexpr std::uint32_t version = 4;

    InterfaceSceneObject();
    ~InterfaceSceneObject() override;

    // Versions 0 to 4; a switch a version lacks keeps its value.
    void write(vanto::io::OStream& stream) const override;
    void read(vanto::io::IStream& stream) override;

    void on_update(float dt) override;
    void activate() override;
    void deactivate() override;
    void on_resources_loaded() override;

    // Also shows or hides the HUD's mini-window buttons and its current-task
    // display.
    void set_stat_panels_visible(bool visible);
    // Whether the HUD's "magic_units" bar shows; false without a HUD.
    bool mana_panel_visible() const;
    void set_stat_preview(const std::string& stat, float value);
    void set_stat_spend_preview(const std::string& stat, float value);
    void clear_stat_preview(const std::string& stat);
    void clear_stat_spend_preview(const std::string& stat);

    // False while a map mini game runs; setting it re-applies the panel
    // switches to the HUD.
    bool panels_allowed() const { return panels_allowed_; }
    void set_panels_allowed(bool allowed);

    // The HUD's control as its own class, InterfaceControl, where that
    // class is known; empty before the resources load.
    template <class Hud = InterfaceControl>
    std::shared_ptr<Hud> control() const
    {
        return std::dynamic_pointer_cast<Hud>(control_);
    }
    // The HUD as the scene asks it; null before the resources load.
    HudPanel* hud_panel() const;
    // The maker of the HUD's control (a HudPanel), given its HudValues.
    static constexpr const char* hud_maker = "hud";
    struct HudValues {
        logic::ActionDispatcher* dispatcher = nullptr;
        std::string layout_path;
    };
    int shown_count() const { return shown_count_; }
    bool stat_panels_visible() const { return stat_panels_visible_; }
    bool discounts_enabled() const { return discounts_enabled_; }
    bool show_global_spells_button() const { return show_global_spells_button_; }
    bool show_mana_panel() const { return show_mana_panel_; }

    void on_action(const logic::BaseAction& action);

private:
    void apply_stat_panels(bool visible);
    void apply_news_button(bool visible);

    std::shared_ptr<quobel::Control> control_;
    int shown_count_ = 0;
    bool stat_panels_visible_ = true;
    bool discounts_enabled_ = false;
    bool show_global_spells_button_ = false;
    bool show_mana_panel_ = false;
    bool panels_allowed_ = true;
    std::shared_ptr<logic::PacketActionRegistrator> registrator_;
};

} // namespace vanto::quobel_game::vor_lane
