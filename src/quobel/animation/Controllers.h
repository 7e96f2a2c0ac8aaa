/*
 * Samples keyed tracks at a controller's local time and passes on or keeps the result.
 * LinearController hands its value to apply, which MethodLinearController forwards to a setter of
 * the target; the placement and visibility controllers keep theirs in a public field instead.
 * Linear and placement controllers use a stored default where a track is null. After reading, each
 * controller takes its range from the span of its tracks.
 */
#pragma once

// Controllers over keyed tracks: a constant or a linear track handed to a
// setter of the target, mesh and camera placements, and mesh visibility.

#include "quobel/animation/Controller.h"
#include "quobel/animation/Interpolators.h"
#include "vanto/io/SharedRefs.h"
#include "vanto/math/Matrix4.h"

#include <algorithm>
#include <cfloat>

namespace vanto::g {

// Widens [start, end] over a track's times.
template <class Track>
void widen_span(const Track& track, float& start, float& end)
{
    // Callers begin with a large start and a zero end: tracks over 1 to 3 and 2 to 5 then give 1
    // to 5. The end never drops below its initial value.
    start = std::min(start, track.start_time);
    end = std::max(end, track.end_time);
}

template <class T>
class LinearController : public Controller {
public:
    using Track = LinearInterpolator<LinearKey<T>>;

    void update(float now) override
    {
        if (!enabled)
            return;
        const float t = local_time(now);
        // A local copy, so an apply that changes its argument does not alter the stored value.
        T v = track ? track->value_at(t) : value;
        apply(v);
    }
    virtual void apply(T& v) = 0;

    void write(io::OStream& s) const override
    {
        Controller::write(s);
        s << std::uint8_t(0) << track;
        write_key_value(s, value);
    }
    void read(io::IStream& s) override
    {
        Controller::read(s);
        std::uint8_t version = 0;
        s >> version >> track;
        read_key_value(s, value);
        // Without a track the range ends up reversed, which has no effect on the result because
        // update then uses the constant value.
        span_start = FLT_MAX;
        span_end = 0;
        if (track)
            widen_span(*track, span_start, span_end);
        set_range_start(span_start);
        set_range_end(span_end);
    }

    PtrRefsHandle<Track> track;
    T value = default_value();
    float span_start = 0;
    float span_end = 1;

private:
    static T default_value()
    {
        // RgbaF itself starts at all zeros, which would be transparent black; the controller
        // starts at opaque white instead.
        if constexpr (std::is_same_v<T, RgbaF>)
            return RgbaF{1, 1, 1, 1};
        else
            return T{};
    }
};

// A linear controller whose value goes to Obj's setter on the target.
template <class Obj, class T, void (Obj::*Setter)(T)>
class MethodLinearController : public LinearController<T> {
public:
    void apply(T& v) override
    {
        // A null target or one of another class is skipped without an error.
        if (auto* object = dynamic_cast<Obj*>(this->target))
            (object->*Setter)(v);
    }
};

// Placement from position, rotation and scale tracks (linear or stepped).
template <class VectorTrackT, class RotationTrackT, bool TrailingPivot>
class BasicTransformationController : public Controller {
public:
    BasicTransformationController()
        : matrix(math::Matrix4::identity()), pivot(math::Matrix4::identity()), inverse_pivot(math::Matrix4::identity())
    {
    }
    // The copy shares the tracks with its source instead of cloning them, and works out the
    // inverse pivot anew from the pivot.
    BasicTransformationController(const BasicTransformationController& o)
        : Controller(o), position_track(o.position_track), rotation_track(o.rotation_track), scale_track(o.scale_track),
          default_position(o.default_position), default_rotation(o.default_rotation), default_scale(o.default_scale),
          span_start(o.span_start), span_end(o.span_end), matrix(o.matrix), pivot(o.pivot),
          inverse_pivot(o.pivot.inverse())
    {
    }
    BasicTransformationController& operator=(const BasicTransformationController&) = default;

    // The matrix at local time t: inverse pivot x scale x rotation x translation
    // (x pivot for the stepped form).
    math::Matrix4 compose(float t) const
    {
        const math::Vector3<float> p = position_track ? position_track->value_at(t) : default_position;
        math::Quaternion<float> q = default_rotation;
        if (rotation_track) {
            q = rotation_track->value_at(t);
            // Interpolating between unit quaternions can change their length, and the conjugate
            // below is the inverse rotation only at unit length.
            q.normalize();
        }
        const math::Vector3<float> sc = scale_track ? scale_track->value_at(t) : default_scale;
        math::Matrix4 m = math::Matrix4::identity();
        m.multiply(inverse_pivot);
        m.multiply(math::Matrix4::scaling(sc.x, sc.y, sc.z));
        m.rotate(q.conjugate().rotation_matrix());
        m.translate(p);
        // With identity placement, the inverse pivot and the pivot cancel out in the stepped form;
        // in the linear form the inverse pivot remains in the matrix.
        if constexpr (TrailingPivot)
            m.multiply(pivot);
        return m;
    }

    void update(float now) override
    {
        // While disabled, the last matrix stays in place.
        if (enabled)
            matrix = compose(local_time(now));
    }

    // Use this instead of assigning pivot, so that the stored inverse stays in step. The matrix
    // itself changes only at the next enabled update.
    void set_pivot(const math::Matrix4& m)
    {
        pivot = m;
        inverse_pivot = m.inverse();
    }

    PtrRefsHandle<VectorTrackT> position_track;
    PtrRefsHandle<RotationTrackT> rotation_track;
    PtrRefsHandle<VectorTrackT> scale_track;
    math::Vector3<float> default_position{0, 0, 0};
    math::Quaternion<float> default_rotation{0, 0, 0, 1};
    math::Vector3<float> default_scale{1, 1, 1};
    float span_start = 0;
    float span_end = 1;
    math::Matrix4 matrix;
    math::Matrix4 pivot;
    math::Matrix4 inverse_pivot;

protected:
    // The inverse pivot and the span are left out because read_defaults derives them. The order
    // here must match read_tracks followed by read_defaults.
    void write_tail(io::OStream& s) const
    {
        s << position_track << rotation_track << scale_track;
        write_key_value(s, default_position);
        write_key_value(s, default_rotation);
        write_key_value(s, default_scale);
        s.write(pivot.m, sizeof pivot.m);
    }
    // Kept apart from read_defaults so that TransformationController can read the older step
    // tracks in between.
    void read_tracks(io::IStream& s) { s >> position_track >> rotation_track >> scale_track; }
    void read_defaults(io::IStream& s)
    {
        read_key_value(s, default_position);
        read_key_value(s, default_rotation);
        read_key_value(s, default_scale);
        math::Matrix4 m;
        // A short read leaves the earlier pivot in place instead of a partly filled one.
        if (s.read(m.m, sizeof m.m) == sizeof m.m)
            pivot = m;
        // With no tracks at all the range becomes 100000 to 0; compose then uses only the
        // defaults, whatever the local time.
        span_start = 100000;
        span_end = 0;
        if (position_track)
            widen_span(*position_track, span_start, span_end);
        if (rotation_track)
            widen_span(*rotation_track, span_start, span_end);
        if (scale_track)
            widen_span(*scale_track, span_start, span_end);
        set_range_start(span_start);
        set_range_end(span_end);
        inverse_pivot = pivot.inverse();
    }
};

class TransformationController : public BasicTransformationController<VectorTrack, RotationTrack, false> {
public:
    // The reader accepts every word from version_plain to version, so these values must stay
    // contiguous, with the newest one highest. write always stores the newest.
    static constexpr std::uint32_t version_plain = 0xFFFFFF00u;
    static constexpr std::uint32_t version_with_steps = 0xFFFFFF01u;
    static constexpr std::uint32_t version = 0xFFFFFF02u;

    void write(io::OStream& s) const override;
    void read(io::IStream& s) override;
};

class DiscreteTransformationController
    : public BasicTransformationController<StepVectorTrack, StepRotationTrack, true> {
public:
    void write(io::OStream& s) const override;
    void read(io::IStream& s) override;
};

class VisibilityController : public Controller {
public:
    void update(float now) override
    {
        // Without a track, or while disabled, visibility keeps its last value, which is 1 at
        // first.
        if (enabled && track)
            visibility = track->value_at(local_time(now));
    }
    void write(io::OStream& s) const override;
    void read(io::IStream& s) override;

    PtrRefsHandle<VisibilityTrack> track;
    float span_start = 0;
    float span_end = 1;
    float visibility = 1;
};

} // namespace vanto::g
