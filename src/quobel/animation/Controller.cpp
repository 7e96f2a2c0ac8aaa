/*
 * Turns global time into a controller's local time, stores and reads controllers, and runs the
 * lists that controlled objects keep. A list is stored as a count followed by its objects, and on
 * reading adopt_stream_object lets repeated references share one counter. The target is never part
 * of the stored data: add_controller sets it, and ControlledObj::update sets it again right before
 * each run. Copying a controlled object clones its controllers, while assigning one shares them.
 */
#include "quobel/animation/Controller.h"

#include "quobel/animation/AnimationFactories.h"
#include "vanto/Clone.h"
#include "vanto/io/BoostRegistry.h"

#include <cmath>

namespace vanto::g {

namespace {
// Refers to the file with the registrations so that it gets linked in; the copy constructor
// mentions the constant so that it counts as used.
const bool factories_linked = animation_factories_linked();
}

Controller::Controller(const Controller& other)
    : io::Object(other), enabled(other.enabled), finished(other.finished), loop_mode(other.loop_mode),
      range_start(other.range_start), range_end(other.range_end), offset(other.offset), speed(other.speed),
      start(other.start), frozen(other.frozen), frozen_time(other.frozen_time), local_time_(other.local_time_)
{
    (void)factories_linked;
    // The cast to const void* gives the address of the complete object, which is the key for the
    // lookup. Without a clone context or a copy of the target, the new target stays null.
    if (other.target != nullptr)
        if (CloneContext* context = CloneContext::current())
            if (void* copy = context->find_copy(dynamic_cast<const void*>(other.target)))
                target = detail::same_part(other.target, copy);
}

float Controller::local_time(float now)
{
    // A disabled controller reports its last local time and does not move.
    if (!enabled)
        return local_time_;
    // With now 10, start 4, speed 2 and offset 1, the time is 13. A frozen controller ignores all
    // four.
    const float t = frozen ? frozen_time : (now - start) * speed + offset;
    local_time_ = t;
    // An open end has no period to repeat, so such a controller falls through to the clamp in
    // every loop mode.
    if (loop_mode != 0 && range_end != open_end) {
        const float d = range_end - range_start;
        if (!(d > 0)) {
            local_time_ = range_start;
            return local_time_;
        }
        const float q = (t - range_start) / d;
        if (!std::isfinite(q)) {
            local_time_ = range_start;  // no period to place it in
            return local_time_;
        }
        // For a range of 2 to 6 and t = 9, q is 1.75, so k is 1 and f is 0.75: repeat gives 5, and
        // ping-pong, running backwards in odd periods, gives 3. floor keeps f from going negative
        // for times before the range: t = 1 gives k = -1 and again f = 0.75.
        const float k = std::floor(q);
        const float f = q - k;
        const bool odd = std::fmod(k, 2.0f) != 0;
        if (loop_mode == 1 || !odd)
            local_time_ = f * d + range_start;
        else
            local_time_ = range_end - f * d;
        return local_time_;
    }
    if (t < range_start)
        local_time_ = range_start;
    if (local_time_ > range_end)
        local_time_ = range_end;
    return local_time_;
}

void Controller::write(io::OStream& stream) const
{
    // start, frozen and frozen_time are not stored, so a controller read into a new object has
    // their defaults.
    stream << std::uint16_t(0xFF02) << enabled << finished;
    stream.write_u32(0);  // the target is never stored
    stream << loop_mode << range_start << range_end << offset << speed;
}

namespace {

// Targets are never stored: a record that names one is damaged.
void read_null_target(io::IStream& stream)
{
    std::uint32_t reference = 0;
    stream >> reference;
    if (stream.good() && reference != 0)
        stream.setstate(io::Stream::fail_bit);
}

} // namespace

void Controller::read(io::IStream& stream)
{
    std::uint16_t marker = 0;
    stream >> marker;
    if (!stream.good())
        return;
    // Markers up to 0xFF00 mean the oldest form, 0xFF01 has no finished flag, and 0xFF02 is what
    // write produces.
    if (marker <= 0xFF00) {
        // The oldest form: an i32 enabled flag and the target, nothing else.
        // Without a marker its first two bytes are the flag's own.
        if (marker < 0xFF00 && stream.buffer() != nullptr && (stream.state() & io::Stream::bad_bit) == 0)
            stream.seekg(-2, std::ios_base::cur);
        std::int32_t on = 0;
        stream >> on;
        if (stream.good())
            enabled = on != 0;
        read_null_target(stream);
        return;
    }
    stream >> enabled;
    if (marker >= 0xFF02)
        stream >> finished;
    else
        finished = false;
    read_null_target(stream);
    stream >> loop_mode >> range_start >> range_end >> offset >> speed;
}

void ControlledObjMixin::remove_controller(const Controller* controller)
{
    for (auto it = controllers_.begin(); it != controllers_.end(); ++it)
        if (it->get() == controller) {
            controllers_.erase(it);
            return;
        }
}

void ControlledObjMixin::write_list(io::OStream& stream) const
{
    stream.write_u32(static_cast<std::uint32_t>(controllers_.size()));
    for (const ControllerRef& c : controllers_) {
        if (!stream.good())
            break;
        const Controller* controller = c.get();
        // A null entry is still written, under the base type's name, so the number of objects
        // matches the count.
        stream.write_object(controller, controller != nullptr ? runtime_type_name(typeid(*controller))
                                                              : type_name_of<Controller>());
    }
}

PtrRefsHandle<io::Object> adopt_stream_object(io::IStream& stream, io::Object* object)
{
    PtrRefsHandle<io::Object> handle;
    if (object == nullptr)
        return handle;
    io::stream::BoostRegistry& shared = stream.shared_objects();
    io::stream::BoostRegistry::Entry& e = shared.entry(object);
    if (e.shared) {
        // Owned by a shared pointer of this stream: not ours to count.
        stream.setstate(io::Stream::fail_bit);
        return handle;
    }
    // A live counter means the object was adopted earlier in this stream, so the handle joins it.
    // A second counter for the same object would release it twice.
    if (e.refs != nullptr && e.refs->use_count > 0) {
        handle.take(object, e.refs);
    } else {
        handle.take(object);
        e.refs = handle.refs();
        shared.hold(handle.refs());
    }
    return handle;
}

void ControlledObjMixin::read_list(io::IStream& stream, ControlledObj& owner)
{
    std::uint32_t count = 0;
    if (!stream.read_count(count, false, 4) || count > 0x7FFFFFFFu)
        return;
    for (std::uint32_t i = 0; i < count; ++i) {
        io::Object* object = stream.read_object();
        // An object returned along with a failure is still adopted below, so that it does not
        // remain a bare pointer.
        if (!stream.good() && object == nullptr)
            break;
        PtrRefsHandle<io::Object> held = adopt_stream_object(stream, object);
        if (!stream.good())
            break;
        // Null entries keep their place in the list, and update steps over them.
        if (!held) {
            controllers_.emplace_back();
            continue;
        }
        auto* controller = dynamic_cast<Controller*>(held.get());
        if (controller == nullptr) {
            stream.setstate(io::Stream::fail_bit);
            break;
        }
        // The handle points to the Controller part but uses the counter of the whole object. The
        // target is not set here; update does that before the first run.
        controllers_.emplace_back(controller, held.refs());
        (void)owner;
        if (!stream.good())
            break;
    }
}

ControlledObj::ControlledObj(const ControlledObj& other) : io::Object(other), ControlledObjMixin()
{
    // The mixin starts out empty, so the list holds only the clones. During construction this call
    // reaches ControlledObj's own add_controller, not an override in a derived class.
    for (const ControllerRef& c : other.controllers_)
        add_controller(clone_reference(c));
}

ControlledObj& ControlledObj::operator=(const ControlledObj& other)
{
    // The shared controllers keep their present target until one of the owners runs update.
    controllers_ = other.controllers_;
    return *this;
}

void ControlledObj::write(io::OStream& stream) const
{
    write_list(stream);
}

void ControlledObj::read(io::IStream& stream)
{
    read_list(stream, *this);
}

std::size_t ControlledObj::add_controller(const ControllerRef& controller)
{
    if (controller)
        controller->target = this;
    controllers_.push_back(controller);
    // The index is good only until an earlier entry is removed.
    return controllers_.size() - 1;
}

void ControlledObj::update(float now)
{
    for (std::size_t i = 0; i < controllers_.size();) {
        Controller* c = controllers_[i].get();
        if (c == nullptr) {
            ++i;
            continue;
        }
        if (c->finished) {
            // The index stays put because the next entry has moved into this place. A controller
            // that finishes during its own update is dropped on the next call.
            controllers_.erase(controllers_.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        c->target = this;
        c->update(now);
        ++i;
    }
}

} // namespace vanto::g
