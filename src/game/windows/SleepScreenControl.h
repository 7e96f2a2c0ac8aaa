#pragma once

// The night report: the sleep animation with one advice, then a framed
// box that lists what the night gave and took, each line's label with its
// own tooltip.  Covers the whole screen and takes every input while
// attached; a click during the animation skips to its end, a click on the
// open box sets `finished`, which the hero polls before the morning.

#include "game/session/ScreenMakers.h"
#include "game_framework/screens/SpotsPanel.h"
#include "quobel/gui/Control.h"
#include "framework/graphics/Color.h"
#include "vanto/math/Point2.h"
#include "vanto/math/Vector2.h"

#include <map>
#include <memory>
#include <string>

namespace Kivo {
class Image;
}

namespace vanto::quobel {
class Tooltip;
namespace a3d {
class AnimationRender;
}
} // namespace vanto::quobel

namespace vanto::quobel_game::vor_lane {

class Scene;

class SleepScreenControl : public quobel::Control, public ClosingScreen {
public:
    // Left, top, right and bottom; right and bottom lie outside.
    struct Area {
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
        void rect_move_to(const math::Point2<int>& point);
        void rect_set_size(int width, int height);
        bool contains(const math::Point2<int>& point) const;
    };

    // The seven night values in the hero's order; none is kept by reference.
    SleepScreenControl(Scene* scene, float auto_relax_morale, float auto_relax_mana, float pets_morale,
                       float furnitures_mana, float not_eat, float not_eat_time_penalty, float morale_time_penalty);
    ~SleepScreenControl() override;

    bool finished() const { return finished_; }
    bool closed() const override { return finished_; }

    quobel::AcceptResult accepts(const quobel::events::Event& event) override;
    // Handles everything; only select presses and cursor moves act.
    quobel::HandleResult handle(const quobel::events::Event& event) override;
    void on_update(float dt) override;
    void on_draw(Kivo::Graphics& g) override;

    // Shows the tooltip of the line above the box, in place of the last.
    void attach_tooltip(const std::string& key);

    // The open box (null while the animation plays), the shown tooltip and
    // its line, the lines' label areas (box content coordinates).
    const std::shared_ptr<quobel::Tooltip>& info_box() const { return info_box_; }
    const std::shared_ptr<quobel::Tooltip>& line_tooltip() const { return tooltip_; }
    const std::string& tooltip_key() const { return tooltip_key_; }
    const std::map<std::string, Area>& tooltip_areas() const { return tooltip_areas_; }
    // The spots of the box as laid out (title, lines, hint) and the advice.
    const gui::SpotsPanel& info_panel() const { return info_panel_; }
    const gui::SpotsPanel& advice_panel() const { return advice_panel_; }
    const quobel::a3d::AnimationRender& animation() const { return *animation_; }

    // The lines' keys in the box's order.
    static const std::vector<std::string>& line_keys();

private:
    void create_info();
    float value_of(const std::string& key) const;
    bool magic_shown() const;

    Scene* scene_;
    std::map<std::string, float> values_;
    bool finished_ = false;
    std::shared_ptr<quobel::a3d::AnimationRender> animation_;
    gui::SpotsPanel advice_panel_;
    math::Vector2<int> advise_back_padding_{0, 0};
    Kivo::Color advise_back_color_{0, 0, 0, 150};
    gui::SpotsPanel info_panel_;
    std::shared_ptr<quobel::Tooltip> info_box_;
    std::shared_ptr<Kivo::Image> info_frame_;
    std::map<std::string, Area> tooltip_areas_;
    math::Point2<int> content_origin_{0, 0};
    std::string tooltip_key_;
    std::shared_ptr<quobel::Tooltip> tooltip_;
    std::shared_ptr<Kivo::Image> tooltip_frame_;
};

} // namespace vanto::quobel_game::vor_lane
