#pragma once

// Controllers set one property of a target object from keyed tracks at their
// own local time; controlled objects keep a list of them and run it.

#include "vanto/PtrRefs.h"
#include "vanto/io/InputStream.h"
#include "vanto/io/Object.h"
#include "vanto/io/OutputStream.h"

#include <cstdint>
#include <limits>
#include <vector>

namespace vanto::g {

class ControlledObj;

// A colour of four floats from 0 to 1.
struct RgbaF {
    float red = 0;
    float green = 0;
    float blue = 0;
    float alpha = 0;
    friend constexpr bool operator==(const RgbaF&, const RgbaF&) = default;
};

class Controller : public io::Object {
public:
    static constexpr float open_end = std::numeric_limits<float>::infinity();

    Controller() = default;
    // Copies every field; the target becomes its copy in the current clone
    // context when one was made there (the new owner sets it otherwise).
    Controller(const Controller& other);
    Controller& operator=(const Controller&) = default;

    void write(io::OStream& stream) const override;
    void read(io::IStream& stream) override;
    virtual void update(float now) = 0;
    virtual bool query() const { return false; }

    // The local time of the global time `now` (offset, speed, range, loop mode).
    float local_time(float now);
    float last_local_time() const { return local_time_; }

    void set_range_start(float t) { range_start = t; }
    void set_range_end(float t) { range_end = t; }

    ControlledObj* target = nullptr;  // not owned
    bool enabled = true;
    bool finished = false;
    std::int32_t loop_mode = 1;  // 0 clamp, 1 repeat, other ping-pong
    float range_start = 0;
    float range_end = open_end;
    float offset = 0;
    float speed = 1;
    float start = 0;
    bool frozen = false;
    float frozen_time = 0;

private:
    float local_time_ = 0;
};

using ControllerRef = PtrRefsHandle<Controller>;

class ControlledObjMixin {
public:
    ControlledObjMixin() = default;
    ControlledObjMixin(const ControlledObjMixin&) = default;
    ControlledObjMixin& operator=(const ControlledObjMixin&) = default;
    virtual void remove_controller(const Controller* controller);
    virtual ~ControlledObjMixin() = default;

    const std::vector<ControllerRef>& controllers() const { return controllers_; }

protected:
    void write_list(io::OStream& stream) const;
    // Appends what the stream holds; entries that name one object share one count.
    void read_list(io::IStream& stream, ControlledObj& owner);

    std::vector<ControllerRef> controllers_;
};

class ControlledObj : public io::Object, public ControlledObjMixin {
public:
    ControlledObj() = default;
    // Clones every controller in the current clone context and becomes its target.
    ControlledObj(const ControlledObj& other);
    // Shares the other's controllers.
    ControlledObj& operator=(const ControlledObj& other);

    void write(io::OStream& stream) const override;
    void read(io::IStream& stream) override;
    virtual std::size_t add_controller(const ControllerRef& controller);
    // Drops finished controllers and runs the others with this object as target.
    virtual void update(float now);
};

// Reads one object of a controller list or similar: a back reference to an
// object read before in the stream shares that object's counter.
PtrRefsHandle<io::Object> adopt_stream_object(io::IStream& stream, io::Object* object);

} // namespace vanto::g
