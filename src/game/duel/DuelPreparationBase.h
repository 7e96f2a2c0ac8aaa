#pragma once

// What the stadium's screens share with every building screen: the four
// callbacks the hosting main screen installs (close the building, show a
// text in its message line, slide in its "go_sleep" button, slide its exit
// control in or out), the operations the host asks of its content, and the
// four layout keys behind them.  Unset callbacks do nothing.

#include "game/interface/BuildingContentControls.h"
#include "vanto/math/Point2.h"

#include <functional>
#include <memory>
#include <string>

namespace Kivo {
class Graphics;
}

namespace vanto::quobel {
class QuobelPropertyHolder;
}

namespace vanto::quobel_game::vor_lane {

class DuelBuildingScreenBase : public BuildingContentControl {
public:
    DuelBuildingScreenBase(Scene* scene, std::string building_name)
        : BuildingContentControl(scene, std::move(building_name))
    {
    }
    ~DuelBuildingScreenBase() override;

    std::function<void()> close_callback;
    std::function<void(const std::u16string&)> message_callback;
    std::function<void()> show_go_sleep_callback;
    std::function<void(bool)> show_exit_callback;

    virtual const math::Point2<int>& back_anim_pos() const { return back_anim_pos_; }
    virtual float back_anim_speed_k() const { return back_anim_speed_k_; }
    // False, with `out` untouched, unless the layout asks for its own place.
    virtual bool own_exit_button_pos(math::Point2<int>& out) const;
    virtual void on_start_leaving() {}
    virtual void on_close() {}
    virtual void on_open(quobel::Control*) {}
    virtual void draw_interior(Kivo::Graphics&, float, float) {}

    void show_message(const std::u16string& text);
    void close_building();
    void show_go_sleep_button();
    void show_exit_button(bool show);

protected:
    // Reads the four keys from the node, following their later changes.
    void bind_building_keys(quobel::QuobelPropertyHolder& node);

private:
    math::Point2<int> back_anim_pos_{0, 0};
    float back_anim_speed_k_ = 1.0f;
    bool is_own_exit_button_pos_ = false;
    math::Point2<int> own_exit_button_pos_{0, 0};
};

} // namespace vanto::quobel_game::vor_lane
