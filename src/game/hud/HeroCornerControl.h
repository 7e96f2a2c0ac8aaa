#pragma once

// The hero corner of the HUD: its back and the apple that tells how hungry
// the hero is - eaten today, or how much of the day's time is left - which
// blinks when little time is left, and the hunger tooltip over the apple.

#include "game_framework/screens/SpotsPanel.h"
#include "quobel/ControlPropertyHolder.h"
#include "quobel/gui/Control.h"
#include "vanto/math/Point2.h"

#include <array>
#include <memory>

namespace Kivo {
class Image;
}

namespace vanto::quobel_game::vor_lane {

class Scene;

// Which apple the corner shows.
struct AppleState {
    // 0 to 3; -1: no apple (no time left).
    int index = -1;
    bool blink = false;
};

// Image 0 when eaten today; otherwise the share r of time left, clamped to
// [0, 1] (0 for a maximum of 0 or less), picks image 1 to 3 from the top
// third down, none at no time left, blinking below a sixth.
AppleState apple_state(bool ate_today, float time_units, float max_time_units);

class HeroCornerControl : public quobel::Control {
public:
    static constexpr float blink_half_period = 0.5f;
    static constexpr int apple_count = 4;

    HeroCornerControl(quobel::Control* parent, Scene* scene, const std::string& layout_root);
    ~HeroCornerControl() override;

    // The HUD's step of the blink timer.
    void step_blink(float dt);

    quobel::AcceptResult accepts(const quobel::events::Event& event) override;
    quobel::HandleResult handle(const quobel::events::Event& event) override;
    std::shared_ptr<quobel::Control> tooltip() override;
    void on_draw(Kivo::Graphics& g) override;

    bool blinking() const { return blinking_; }
    float blink_timer() const { return blink_timer_; }
    // The apple's place in the corner and its size, as its layout node holds
    // them now: an edit of the node moves the apple and its tooltip's area.
    math::Point2<int> apple_position() const;
    math::Dimensions2<int> apple_dimensions() const;
    // The apple drawn at the last draw, -1 for none.
    int drawn_apple() const { return drawn_apple_; }

private:
    Scene* scene_;
    std::string node_;
    std::unique_ptr<quobel::PropertyControlHolder> holder_;
    std::shared_ptr<Kivo::Image> back_;
    bool blinking_ = false;
    float blink_timer_ = blink_half_period;
    math::Point2<int> cursor_{0, 0};
    std::array<std::shared_ptr<Kivo::Image>, apple_count> apples_;
    int drawn_apple_ = -1;
    std::unique_ptr<quobel::RectanglePropertyHolder> apple_holder_;
};

} // namespace vanto::quobel_game::vor_lane
