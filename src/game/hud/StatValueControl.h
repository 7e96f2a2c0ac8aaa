#pragma once

// One stat bar of the in-game HUD: a frame, the fill cut to the shown value,
// translucent parts for a value still moving and for a preview, a line at
// the hero's maximum when the bar's scale is larger, the maximum label and
// the icon.  The shown value moves toward the target at 25 units a second.
// While the cursor rests on the bar a tooltip with the value and the
// maximum stands centred under it.

#include "framework/graphics/Color.h"
#include "game_framework/screens/SpotsPanel.h"
#include "quobel/ControlPropertyHolder.h"
#include "quobel/gui/Control.h"
#include "vanto/math/Point2.h"
#include "vanto/math/Vector2.h"

#include <memory>
#include <string>

namespace Kivo {
class Font;
class Image;
}

namespace vanto::quobel_game::vor_lane {

class Scene;
class SpotsPanelRenderable;

class StatValueControl : public quobel::Control {
public:
    // Stat units a second at which the shown value follows the target.
    static constexpr float speed = 25.0f;

    // Images come from the scene (null: the stand-in images); without the
    // property manager nothing is laid out and the defaults hold.
    StatValueControl(Scene* scene, const std::string& layout_root, const std::string& stat,
                     const std::string& manager_id);
    // Kills the tooltip when one is shown.
    ~StatValueControl() override;

    void update(float dt);

    quobel::AcceptResult accepts(const quobel::events::Event& event) override;
    quobel::HandleResult handle(const quobel::events::Event& event) override;
    void on_draw(Kivo::Graphics& g) override;

    const std::string& stat() const { return stat_; }

    float shown = 0.0f;
    float preview = 0.0f;
    float target = 0.0f;
    float maximum = 0.0f;
    bool spend_mark = false;
    bool preview_on = false;

    // Where the filled part ended at the last draw, at the bar's bottom edge.
    math::Point2<int> end_point() const { return end_point_; }
    math::Point2<int> icon_position() const { return icon_pos_; }
    const std::shared_ptr<SpotsPanelRenderable>& tooltip_renderable() const { return tooltip_; }
    const std::shared_ptr<Kivo::Image>& tooltip_back() const { return tooltip_back_; }

private:
    void kill_tooltip();
    void build_tooltip();

    Scene* scene_;
    std::string stat_;
    std::string node_;
    std::string manager_id_;
    std::shared_ptr<Kivo::Image> progress_;
    std::shared_ptr<Kivo::Image> frame_;
    std::shared_ptr<Kivo::Image> icon_;
    math::Point2<int> end_point_{0, 0};
    Kivo::Color line_color_{255, 255, 255, 255};
    math::Point2<int> progress_pos_{0, 0};
    math::Vector2<int> bar_offset_{0, 0};
    math::Point2<int> icon_pos_{0, 0};
    float scale_value_ = 0.0f;
    gui::SpotsPanel max_text_;
    int max_text_width_ = 0;
    std::unique_ptr<quobel::PropertyControlHolder> holder_;
    int last_tooltip_value_ = -1;
    std::shared_ptr<Kivo::Image> tooltip_back_;
    std::shared_ptr<SpotsPanelRenderable> tooltip_;
    // Design mode: the rounded value, " / " and the rounded maximum, centred.
    void draw_stat_debug_text(Kivo::Graphics& g, float value, float maximum);

    // The design-mode text's face, made at its first draw.
    std::unique_ptr<Kivo::Font> debug_font_;
};

// The nearest int, halves away from zero; 0 for what is not a finite number.
int hud_round(float value);

} // namespace vanto::quobel_game::vor_lane
