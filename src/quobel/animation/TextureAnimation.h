/*
 * Turns a time into either a texture frame number or a texture-coordinate matrix. The frame
 * classes answer the same three queries through a common base, one from a fixed frame length and
 * the other from a step track. The matrix controller reads five tracks, puts a default in place of
 * each track without keys, and composes the values about the texture's centre. Reading it back
 * also derives the controller's time range from its tracks, so the range is not stored by this
 * class.
 */
#pragma once

// Texture animations of an a3d texture map: frame sequences and switchers
// that pick the map's frame, and controllers that move its coordinates.

#include "quobel/animation/Controllers.h"

#include <array>
#include <string>
#include <vector>

namespace vanto::quobel::a3d {

// Reading and writing do nothing here, so a subclass with stored fields has to override both, in
// matching order.
class TextureAnimation : public io::Object {
public:
    void write(io::OStream&) const override {}
    void read(io::IStream&) override {}
    virtual int frame_index(float t) const = 0;
    virtual float start_time() const = 0;
    virtual float end_time() const = 0;
};

// Frames at a fixed rate from a start time.
class TextureSequence : public TextureAnimation {
public:
    void write(io::OStream& s) const override;
    void read(io::IStream& s) override;
    int frame_index(float t) const override;
    float start_time() const override { return start_time_; }
    // For example, 10 frames of 0.04 s starting at 2 s end at 2.4 s.
    float end_time() const override { return static_cast<float>(frame_count) * frame_duration + start_time_; }

    // The rate is kept as its reciprocal: 25 frames per second stores 0.04. The rate must not be
    // 0.
    void set_frames_per_second(float fps) { frame_duration = 1 / fps; }
    float frames_per_second() const { return 1 / frame_duration; }
    void set_start_time(float t) { start_time_ = t; }

    std::int32_t frame_count = 0;
    float frame_duration = 0.033f;
    float start_time_ = 0;
};

// Frames from a step track of frame numbers.
class TextureSwitcher : public TextureAnimation {
public:
    void write(io::OStream& s) const override;
    void read(io::IStream& s) override;
    int frame_index(float t) const override;
    float start_time() const override { return start_time_; }
    float end_time() const override { return end_time_; }

    // The key takes the frame before the time, the reverse of the parameters.
    void add_frame(float time, int frame) { frame_track.add_key({frame, time}); }
    void clear_frames()
    {
        // The names and the start and end times stay as they are.
        frame_count = 0;
        frame_track.clear();
    }

    std::vector<std::string> frame_names;
    std::int32_t frame_count = 0;
    g::StepIntTrack frame_track;
    float end_time_ = 1e12f;
    float start_time_ = 0;
};

class Map;

class TextureAnimationController : public g::Controller {
public:
    void update(float now) override;
    void write(io::OStream& s) const override;
    void read(io::IStream& s) override;

    PtrRefsHandle<TextureAnimation> animation;
};

// Texture-coordinate matrix from offset, scale and rotation values.
template <class Track, bool AllTracksInSpan>
class BasicTextureTransformationController : public g::Controller {
public:
    BasicTextureTransformationController() : matrix(math::Matrix4::identity()) {}

    // Shifts the texture's centre to the origin, rotates, scales and shifts back, so both turn
    // about (0.5, 0.5). An offset of 0.25 in u alone gives -0.25 - 0.5 + 0.5 = -0.25 in the
    // translation row: the offset is subtracted.
    math::Matrix4 compose(float t) const
    {
        const auto tracks = track_list();
        const float defaults[5] = {default_offset_u, default_offset_v, default_scale_u, default_scale_v,
                                   default_rotation};
        float v[5];
        for (int i = 0; i < 5; ++i)
            v[i] = tracks[i]->key_count() > 0 ? tracks[i]->value_at(t) : defaults[i];
        const float ou = v[0], ov = v[1], su = v[2], sv = v[3], r = v[4];
        math::Matrix4 m = math::Matrix4::identity();
        m.at(2, 0) = -ou - 0.5f;
        m.at(2, 1) = -ov - 0.5f;
        if (r != 0)
            m.rotate_z(math::cos(-r), math::sin(-r));
        if (su != 1 || sv != 1)
            m.multiply(math::Matrix4::scaling(su, sv, 1));
        // Adding to the translation row is the same as a final translation, so it has to come
        // after the rotation and the scaling.
        m.at(2, 0) += 0.5f;
        m.at(2, 1) += 0.5f;
        return m;
    }
    void update(float now) override;
    // Goes by key counts, not key values: a track whose keys all hold the default still makes this
    // false.
    bool is_identity() const
    {
        for (const Track* t : track_list())
            if (t->key_count() > 0)
                return false;
        return default_offset_u == 0 && default_offset_v == 0 && default_scale_u == 1 && default_scale_v == 1 &&
               default_rotation == 0;
    }

    void write(io::OStream& s) const override
    {
        g::Controller::write(s);
        for (const Track* t : track_list())
            t->write(s);
        s << default_offset_u << default_offset_v << default_scale_u << default_scale_v << default_rotation;
    }
    void read(io::IStream& s) override
    {
        g::Controller::read(s);
        for (Track* t : track_list())
            t->read(s);
        s >> default_offset_u >> default_offset_v >> default_scale_u >> default_scale_v >> default_rotation;
        // The span starts inverted so that the first track can widen it from both sides. If no
        // track takes part, the range is set as 100000 to 0.
        span_start = 100000;
        span_end = 0;
        for (const Track* t : track_list())
            if (AllTracksInSpan || t->key_count() > 0)
                g::widen_span(*t, span_start, span_end);
        set_range_start(span_start);
        set_range_end(span_end);
    }

    Track offset_u_track;
    Track offset_v_track;
    Track scale_u_track;
    Track scale_v_track;
    Track rotation_track;
    // Each used while its track holds no key.
    float default_offset_u = 0;
    float default_offset_v = 0;
    float default_scale_u = 1;
    float default_scale_v = 1;
    float default_rotation = 0;
    float span_start = 0;
    float span_end = 1;
    math::Matrix4 matrix;

private:
    // The tracks in their stored order.
    std::array<const Track*, 5> track_list() const
    {
        // compose() pairs this order by index with its defaults, so a reordering would change both
        // the stored layout and the meaning of its values.
        return {&offset_u_track, &offset_v_track, &scale_u_track, &scale_v_track, &rotation_track};
    }
    std::array<Track*, 5> track_list()
    {
        return {&offset_u_track, &offset_v_track, &scale_u_track, &scale_v_track, &rotation_track};
    }
};

class TextureTransformationController : public BasicTextureTransformationController<g::FloatTrack, false> {};
// Here tracks without keys widen the span too; the variant above leaves them out.
class DiscreteTextureTransformationController
    : public BasicTextureTransformationController<g::StepFloatTrack, true> {};

} // namespace vanto::quobel::a3d
