#pragma once

// The base of every screen that opens inside a building's main screen (the
// shops, the home, the job and learning lists): what the host asks of the
// screen (its building, the building animation's place and speed, where the
// exit control goes, and four notifications), the four callbacks through
// which the screen asks things of its host, and the price rule every shop
// shares.

#include "game/scene/BuildingScreenHost.h"
#include "game/scene/SceneActions.h"
#include "quobel/gui/Control.h"
#include "vanto/math/Point2.h"

#include <cstdint>
#include <functional>
#include <string>

namespace Kivo {
class Graphics;
}

namespace vanto::quobel_game::vor_lane {

class ButtonsBuildingScreenControl : public quobel::Control {
public:
    // Installed once by the host, right after it received the screen; the
    // screen itself never sets them.
    std::function<void()> close_callback;
    std::function<void(const std::u16string&)> message_callback;
    std::function<void()> show_go_sleep_callback;
    std::function<void(bool)> show_exit_callback;

    ButtonsBuildingScreenControl() = default;
    ~ButtonsBuildingScreenControl() override;

    virtual const std::string& building_name() const = 0;
    virtual const math::Point2<int>& back_anim_pos() const = 0;
    virtual float back_anim_speed_k() const = 0;
    // True with the exit control's place written to `pos`; false leaves it.
    virtual bool own_exit_button_pos(math::Point2<int>& pos) const = 0;
    // The host begins to slide out.
    virtual void on_start_leaving() {}
    // The building is being closed.
    virtual void on_close() {}
    // The host, once its content is built.
    virtual void on_open(quobel::Control& host) { (void)host; }
    // Behind the host's own controls, with the host's slide offset.
    virtual void draw_interior(Kivo::Graphics& graphics, float offset_x, float offset_y)
    {
        (void)graphics;
        (void)offset_x;
        (void)offset_y;
    }

    // The control that offers the named item (a plate, a button of the
    // screen's list); null when the screen has none of that name.  Scripted
    // runs aim their clicks with it.
    virtual quobel::Control* item_button(const std::string& item) const
    {
        (void)item;
        return nullptr;
    }

    // Each does nothing while its callback is unset.
    void show_message(const std::u16string& text) const;
    void close_building() const;
    void show_go_sleep_button() const;
    void show_exit_button(bool show) const;
};

// The four host values a screen reads from its layout node,
// "root/gui/game_screens/<key>" of the common property manager.
struct BuildingScreenLayout {
    // Where the screen stands on the building screen.
    math::Point2<int> position{0, 0};
    math::Point2<int> back_anim_pos{0, 0};
    float back_anim_speed_k = 1.0f;
    bool is_own_exit_button_pos = false;
    math::Point2<int> own_exit_button_pos{0, 0};

    // Missing keys keep their defaults; nothing is read without the common
    // property manager.
    void read(const std::string& layout_key);
    bool own_exit(math::Point2<int>& pos) const;
};

// "money_spent" for the building and the amount.
MoneySpentAction make_money_spent_action(const std::string& building_name, float amount);

// --- Prices ---------------------------------------------------------------------
// The whole number a shop shows and charges for a price: cut toward zero,
// with NaN and anything below 0 counting as 0 and anything beyond the int
// range as its largest value.
int whole_price(float price);
// The sum of whole prices, saturating instead of wrapping.
std::uint64_t add_price(std::uint64_t total, int price);
std::uint64_t subtract_price(std::uint64_t total, int price);

} // namespace vanto::quobel_game::vor_lane
