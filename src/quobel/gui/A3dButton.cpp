/*
 * Draws the animation stored for the button's current state at the button's own clock time. The
 * four selection and activation handlers run the base handler first, then pass through one place
 * that optionally rewinds the clock and asks for a redraw. The property-driven variant connects
 * each animation name to the loader, and the result lands in the same per-state list.
 */
#include "quobel/gui/A3dButton.h"

#include "vanto/properties/ValueUpdater.h"

namespace vanto::quobel {

Animation3dButton::Animation3dButton() = default;

Animation3dButton::Animation3dButton(Control* parent) : BasicButton(parent, "") {}

Animation3dButton::~Animation3dButton() = default;

// Setting state 3 on an empty list makes four entries, with 0 to 2 empty. A negative state is
// ignored.
void Animation3dButton::set_animation(int state, a3d::AnimationRef animation)
{
    if (state < 0)
        return;
    const auto index = static_cast<std::size_t>(state);
    if (index >= animations_.size())
        animations_.resize(index + 1);
    animations_[index] = std::move(animation);
    mark_dirty();
}

a3d::AnimationRef Animation3dButton::animation(int state) const
{
    if (state < 0 || static_cast<std::size_t>(state) >= animations_.size())
        return {};
    return animations_[static_cast<std::size_t>(state)];
}

void Animation3dButton::on_draw(Kivo::Graphics& graphics)
{
    // animation() returns by value; the const reference extends that copy's life to the end of the
    // draw.
    const a3d::AnimationRef& look = animation(state());
    if (!look)
        return;
    look->render_at(graphics, 0, 0, time_, 1.0f, a3d::Animation::Rgba{}, -1);
}

void Animation3dButton::state_changed()
{
    // Without the flag the clock runs on, so the new state's animation starts at the time already
    // reached.
    if (reset_time_)
        time_ = 0;
    mark_dirty();
}

void Animation3dButton::on_selected()
{
    BasicButton::on_selected();
    state_changed();
}

void Animation3dButton::on_deselected()
{
    BasicButton::on_deselected();
    state_changed();
}

void Animation3dButton::on_activated()
{
    BasicButton::on_activated();
    state_changed();
}

void Animation3dButton::on_deactivated()
{
    BasicButton::on_deactivated();
    state_changed();
}

Animation3dButtonProp::Animation3dButtonProp(Control* parent, const std::string& path,
                                             std::shared_ptr<Animation3dLoader> loader,
                                             const std::string& manager_id)
    : Animation3dButton(parent), loader_(std::move(loader)), holder_(this, path, manager_id)
{
    // Comes last because the updaters work through loader_ and are registered on holder_, both of
    // which must be built by then.
    bind_properties();
}

Animation3dButtonProp::Animation3dButtonProp(const std::string& path, std::shared_ptr<Animation3dLoader> loader,
                                             const std::string& manager_id)
    : loader_(std::move(loader)), holder_(this, path, manager_id)
{
    bind_properties();
}

Animation3dButtonProp::~Animation3dButtonProp() = default;

void Animation3dButtonProp::bind_properties()
{
    // Indexed by the state's value, so the order has to follow the numbering from normal to
    // disabled.
    static constexpr const char* names[] = {"animation_normal", "animation_active", "animation_selected",
                                            "animation_disabled"};
    for (int state = normal; state <= disabled; ++state) {
        // The state is captured by value, so each updater keeps its own one after the loop moves
        // on.
        holder_.text(names[state], "",
                     properties::make_property_value_updater<const std::string&>([this, state](const std::string& name) {
                         set_animation_name(name, static_cast<BasicButton::State>(state));
                     }));
    }
    holder_.get_bool("reset_time_on_state_change", false,
                     properties::make_property_value_updater<bool>(
                         [this](bool reset) { set_reset_time_on_state_change(reset); }));
}

void Animation3dButtonProp::set_animation_name(const std::string& name, BasicButton::State state)
{
    // An empty result replaces the state's previous animation, so the button then draws nothing in
    // that state.
    set_animation(state, loader_ ? loader_->load(name) : a3d::AnimationRef());
}

} // namespace vanto::quobel
