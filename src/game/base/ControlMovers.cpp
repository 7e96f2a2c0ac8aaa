/*
 * Slides controls along straight lines, one step per update, at a speed that changes over time.
 * The first controller keeps named controls with a shown and a hidden point: show and hide both
 * lead to start, which files a movement in one of two maps, and on_update steps the movements and
 * drops them on arrival. The second moves a single control once. Both share the same step function
 * and holder lookup. Whether a named control counts as shown or hidden is judged from its exact
 * position, not from a stored state.
 */
#include "game/base/ControlMovers.h"

#include "quobel/PropertyManagers.h"
#include "quobel/QuobelPropertyHolder.h"
#include "quobel/gui/Control.h"
#include "vanto/ScopeProfiler.h"
#include "vanto/math/Vector2.h"
#include "vanto/properties/ValueUpdater.h"

#include <cmath>

namespace vanto::quobel_game::vor_lane {

namespace {

// A holder on the node when the manager exists.
std::unique_ptr<quobel::QuobelPropertyHolder> holder_on(const std::string& path, const std::string& manager_id)
{
    // Without the manager the result is null, and the callers then keep the speeds they already
    // have.
    if (!quobel::PropertyManagers::find_by_id(manager_id))
        return {};
    return std::make_unique<quobel::QuobelPropertyHolder>(path, manager_id);
}

float distance(math::Point2<int> a, math::Point2<int> b)
{
    // The subtraction runs in double, so two int coordinates far apart cannot overflow.
    const float dx = static_cast<float>(static_cast<double>(b.x) - a.x);
    const float dy = static_cast<float>(static_cast<double>(b.y) - a.y);
    return std::sqrt(dx * dx + dy * dy);
}

// One step of a straight movement; true on arrival.
bool advance(quobel::Control& control, math::Point2<int> from, math::Point2<int> to, float& travelled,
             float& speed, float delta, float dt)
{
    const float length = distance(from, to);
    // The step uses the speed from before this update's change: at speed 100, delta 50 and dt 0.1
    // the control moves 10 pixels, and the speed becomes 105 for the next step.
    const float step = speed * dt;
    speed += delta * dt;
    travelled += step;
    // A speed that is not a number arrives at once rather than never.
    if (!(travelled < length)) {
        // Arrival sets the target itself, not an interpolated point, because is_shown and
        // is_hidden compare positions exactly.
        control.set_position(to);
        return true;
    }
    // The position is worked out afresh from both end points, so rounding to whole pixels does not
    // add up over the steps. From x 0 to 200 with 50 travelled, the share is 0.25 and x is 50.
    const float share = travelled / length;
    const math::Vector2<float> at(static_cast<float>(from.x + (static_cast<double>(to.x) - from.x) * share),
                                  static_cast<float>(from.y + (static_cast<double>(to.y) - from.y) * share));
    control.set_position(math::from_vector(at));
    return false;
}

} // namespace

MoveControlsController::MoveControlsController(const std::string& layout_path, const std::string& manager_id)
    : holder_(holder_on(layout_path, manager_id))
{
    if (holder_) {
        start_speed_ = holder_->get_float("start_speed", 100.0f, properties::make_value_updater(start_speed_));
        delta_speed_ = holder_->get_float("delta_speed", 0.0f, properties::make_value_updater(delta_speed_));
    }
}

MoveControlsController::~MoveControlsController() = default;

void MoveControlsController::add_control(const std::string& name, quobel::Control* control,
                                         math::Point2<int> shown, math::Point2<int> hidden)
{
    // Starting from a fresh entry means that adding a name again also drops the speeds and the
    // holder it had of its own.
    ControlEntry entry;
    entry.control = VitalityPtr<quobel::Control>(control);
    entry.shown = shown;
    entry.hidden = hidden;
    controls_[name] = std::move(entry);
}

void MoveControlsController::add_control_with_config(const std::string& name, quobel::Control* control,
                                                     math::Point2<int> shown, math::Point2<int> hidden,
                                                     const std::string& layout_path,
                                                     const std::string& manager_id)
{
    // This must come first, since it replaces the whole entry and would wipe speeds set before it.
    add_control(name, control, shown, hidden);
    std::unique_ptr<quobel::QuobelPropertyHolder> holder = holder_on(layout_path, manager_id);
    if (!holder)
        return;
    ControlEntry& entry = controls_[name];
    // The speeds are read once, with no updater, and a default is copied in as a value. Later
    // changes of the controller's speeds therefore do not reach this entry.
    entry.start_speed = holder->get_float("start_speed", start_speed_);
    entry.delta_speed = holder->get_float("delta_speed", delta_speed_);
    entry.holder = std::move(holder);
}

void MoveControlsController::show(const std::string& name, const std::string& from, const std::string& to)
{
    // A repeated show is ignored while one is running or waiting, even when it names other points.
    if (showing_.count(name) != 0)
        return;
    start(name, from, to, true);
}

void MoveControlsController::hide(const std::string& name, const std::string& from, const std::string& to)
{
    if (hiding_.count(name) != 0)
        return;
    start(name, from, to, false);
}

// Shared by show and hide. The opposite movement of the same name is removed before the new one is
// stored, so a name is in at most one of the two maps. An unknown name or a destroyed control
// returns earlier and changes nothing.
void MoveControlsController::start(const std::string& name, const std::string& from, const std::string& to,
                                   bool showing)
{
    const auto found = controls_.find(name);
    if (found == controls_.end())
        return;
    const ControlEntry& entry = found->second;
    quobel::Control* control = entry.control.get();
    if (control == nullptr)
        return;
    (showing ? hiding_ : showing_).erase(name);
    Movement movement;
    movement.entry = entry;
    if (const auto named = positions.find(from); !from.empty() && named != positions.end()) {
        movement.from = named->second;
        // The control is placed before the travelled distance is measured below, so the movement
        // begins at the named point.
        control->set_position(movement.from);
    } else {
        movement.from = showing ? entry.hidden : entry.shown;
    }
    if (const auto named = positions.find(to); !to.empty() && named != positions.end())
        movement.to = named->second;
    else
        movement.to = showing ? entry.shown : entry.hidden;
    // The speed starts over even when the opposite movement is caught midway; only the distance
    // carries on. With hidden at x 0 and shown at x 200, a show that catches the control at x 150
    // has 150 travelled and 50 to go.
    movement.speed = entry.start_speed != -1.0f ? entry.start_speed : start_speed_;
    // A control caught in the middle of the other movement goes on from
    // about where it stands.
    movement.travelled = distance(movement.from, control->position());
    (showing ? showing_ : hiding_)[name] = std::move(movement);
}

bool MoveControlsController::step(Movement& movement, float dt) const
{
    // The delta is looked up on every step, so a change of the controller's value reaches running
    // movements, while its start speed counts only for movements begun later.
    const float delta = movement.entry.delta_speed != -1.0f ? movement.entry.delta_speed : delta_speed_;
    // The control is dereferenced without a check, so the caller must have tested it in the same
    // update.
    return advance(*movement.entry.control.get(), movement.from, movement.to, movement.travelled, movement.speed,
                   delta, dt);
}

void MoveControlsController::on_update(float dt)
{
    vanto::ScopeProfiler scope("MoveControlsController::on_update");
    for (auto it = showing_.begin(); it != showing_.end();) {
        if (!it->second.entry.control) {
            it = showing_.erase(it);
            continue;
        }
        // A waiting show stays in the map with its distance and speed untouched, so is_showing is
        // already true for it. An unknown or destroyed blocker counts as hidden and does not hold
        // it up.
        bool waits = false;
        if (const auto set = wait_sets_.find(it->first); set != wait_sets_.end())
            for (const std::string& blocker : set->second)
                waits = waits || !is_hidden(blocker);
        if (!waits && step(it->second, dt))
            it = showing_.erase(it);
        else
            ++it;
    }
    // Hides are stepped after shows, so a blocker that reaches its hidden point here releases the
    // waiting show on the next update.
    for (auto it = hiding_.begin(); it != hiding_.end();) {
        // The order of the test matters: a destroyed control is dropped before step could
        // dereference it.
        if (!it->second.entry.control || step(it->second, dt))
            it = hiding_.erase(it);
        else
            ++it;
    }
}

bool MoveControlsController::is_showing(const std::string& name) const
{
    return showing_.count(name) != 0;
}

bool MoveControlsController::is_hiding(const std::string& name) const
{
    return hiding_.count(name) != 0;
}

bool MoveControlsController::is_shown(const std::string& name) const
{
    const auto found = controls_.find(name);
    if (found == controls_.end())
        return false;
    const quobel::Control* control = found->second.control.get();
    return control != nullptr && control->position() == found->second.shown;
}

bool MoveControlsController::is_hidden(const std::string& name) const
{
    const auto found = controls_.find(name);
    if (found == controls_.end())
        return true;
    const quobel::Control* control = found->second.control.get();
    // A hide sent to some other named point ends with the control not hidden by this test, so
    // shows that wait for it go on waiting.
    return control == nullptr || control->position() == found->second.hidden;
}

void MoveControlsController::add_show_blocker(const std::string& name, const std::string& blocker)
{
    // Neither name has to be registered yet, and adding the same blocker twice has no further
    // effect.
    wait_sets_[name].insert(blocker);
}

MoveControlController::MoveControlController(quobel::Control* control, math::Point2<int> target,
                                             const std::string& layout_path, const std::string& manager_id)
    : control_(control), target_(target)
{
    if (!control_) {
        finish();
        return;
    }
    // The starting point is fixed here; if the control is moved before the first update, it is put
    // back on the line from this point.
    start_ = control_->position();
    holder_ = holder_on(layout_path, manager_id);
    if (holder_) {
        // Both speeds are read once, so later changes of the node do not affect this movement.
        speed_ = holder_->get_float("start_speed", 100.0f);
        delta_speed_ = holder_->get_float("delta_speed", 0.0f);
    }
}

MoveControlController::~MoveControlController() = default;

void MoveControlController::on_update(float dt)
{
    vanto::ScopeProfiler scope("MoveControlController::on_update");
    quobel::Control* control = control_.get();
    if (control == nullptr) {
        finish();
        return;
    }
    if (advance(*control, start_, target_, travelled_, speed_, delta_speed_, dt))
        finish();
}

} // namespace vanto::quobel_game::vor_lane
