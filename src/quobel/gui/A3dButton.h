#pragma once

// A button whose look is one a3d animation per button state (normal,
// active, selected, disabled), drawn at the control's origin on a clock the
// owner advances.  A state without an animation draws nothing; there is no
// fallback to the normal look.  Animation3dButtonProp takes its rectangle,
// the four animation names and the reset flag from the property tree and
// reloads an animation whenever its name is edited.

#include "quobel/ControlPropertyHolder.h"
#include "quobel/animation/A3dModel.h"
#include "quobel/gui/Buttons.h"

#include <memory>
#include <string>
#include <vector>

namespace vanto::quobel {

// Gives the a3d animation of a name; the game supplies it.
class Animation3dLoader {
public:
    virtual ~Animation3dLoader() = default;
    // May give an empty reference.
    virtual a3d::AnimationRef load(const std::string& name) = 0;
};

class Animation3dButton : public BasicButton {
public:
    Animation3dButton();
    // A child of `parent`, without layout: no skin is read.
    explicit Animation3dButton(Control* parent);
    ~Animation3dButton() override;

    // Grows the list to index + 1 entries when needed (new entries empty).
    void set_animation(int state, a3d::AnimationRef animation);
    // The entry, or empty.
    a3d::AnimationRef animation(int state) const;
    std::size_t animation_count() const { return animations_.size(); }

    // Moves the clock; the owner calls it once per calculation.
    void advance(float seconds) { time_ += seconds; }
    float time() const { return time_; }
    // When true, every state change starts the clock again at 0.
    void set_reset_time_on_state_change(bool reset) { reset_time_ = reset; }
    bool reset_time_on_state_change() const { return reset_time_; }

    bool visual_editable() override { return true; }
    void on_draw(Kivo::Graphics& graphics) override;
    void on_selected() override;
    void on_deselected() override;
    void on_activated() override;
    void on_deactivated() override;

private:
    void state_changed();

    std::vector<a3d::AnimationRef> animations_;
    float time_ = 0;
    bool reset_time_ = false;
};

class Animation3dButtonProp : public Animation3dButton {
public:
    // Follows "position" and "dimensions" under `path` on the manager of
    // that id, and the properties "animation_normal", "animation_active",
    // "animation_selected", "animation_disabled" and
    // "reset_time_on_state_change" (created when missing).
    Animation3dButtonProp(Control* parent, const std::string& path, std::shared_ptr<Animation3dLoader> loader,
                          const std::string& manager_id);
    Animation3dButtonProp(const std::string& path, std::shared_ptr<Animation3dLoader> loader,
                          const std::string& manager_id);
    ~Animation3dButtonProp() override;

    PropertyControlHolder& holder() { return holder_; }
    // Loads the name (unchanged, also when empty) for the state; without a
    // loader the state gets no animation.
    void set_animation_name(const std::string& name, BasicButton::State state);

private:
    void bind_properties();

    std::shared_ptr<Animation3dLoader> loader_;
    // Destroyed first, so no property change reaches a half-destroyed button.
    PropertyControlHolder holder_;
};

} // namespace vanto::quobel
