#pragma once

// The base of every spot of a dialog page: a renderable with a draw
// position, an alpha and an optional linear alpha fade that its update
// advances.  The page hands it the timed "show" and "hide" actions, which
// fade the alpha; other action kinds go to the spot itself.

#include "game_framework/NamedProperties.h"
#include "game_framework/render/BaseRenderable.h"
#include "vanto/math/Point2.h"

#include <memory>
#include <optional>

namespace vanto::quobel {
class QuobelPropertyHolder;
}

namespace vanto::quobel_game::gui {

class DialogPageSpot : public BaseRenderable {
public:
    struct Fade {
        float duration = 0;
        float remaining = 0;
        float from = 0;
        float to = 0;
    };

    DialogPageSpot() = default;
    ~DialogPageSpot() override = default;

    math::Point2<int> position() const { return position_; }
    void set_position(const math::Point2<int>& position) { position_ = position; }
    float alpha() const { return alpha_; }
    // A running fade goes on from the next update.
    void set_alpha(float alpha) { alpha_ = alpha; }
    int deep_level() const { return level(); }
    void set_deep_level(int level) { set_level(level); }
    const std::optional<Fade>& fade() const { return fade_; }

    // Over a positive time: alpha = from, then linear to `to`, replacing any
    // running fade.  Otherwise alpha = to at once and a running fade ends, so
    // that it cannot undo the change at the next update.
    void fade_to(float from, float to, float time);

    // "show" with "show_time" and "alpha", "hide" with "hide_time" and
    // "alpha": a fade from the current alpha; either entry missing does
    // nothing.  Any other kind goes to on_action.
    void apply_action(const NamedProperties& action);

    // The last page on which the spot is shown, counted from 1; 0 keeps it
    // to the end of the dialog.
    virtual unsigned die_on_page() const = 0;
    // A point in the dialog control's coordinates.
    virtual bool inside(const math::Point2<int>& point) = 0;

protected:
    // Binds the keys every spot kind reads from its node: "die_on_page"
    // (default 1), "deep_level" (0) and, when `common_resource` is given,
    // "common_resource" with its default.
    void bind_page_keys(quobel::QuobelPropertyHolder& holder, unsigned& die_on_page, bool* common_resource = nullptr,
                        bool common_default = false);

    // Advances the fade.
    void on_update(float dt) override;
    virtual void on_action(const NamedProperties& action);

private:
    math::Point2<int> position_{0, 0};
    float alpha_ = 1.0f;
    std::optional<Fade> fade_;
};

using DialogPageSpotPtr = std::shared_ptr<DialogPageSpot>;

// a - b, each coordinate saturated to the range of int: positions from the
// description may lie anywhere.
math::Point2<int> saturating_difference(const math::Point2<int>& a, const math::Point2<int>& b);
// An int of the 64-bit value, saturated.
int saturate_int(long long value);

} // namespace vanto::quobel_game::gui
