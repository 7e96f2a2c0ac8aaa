/*
 * Picks texture frames and matrices over time and hands them to a map. A sequence derives its
 * frame from a fixed duration, a switcher looks it up in a key track, and both limit it to the
 * frames there are. On update the controllers turn the clock into local time, ask for a frame or
 * matrix and set it on the target if that is a Map.
 */
#include "quobel/animation/TextureAnimation.h"

#include "quobel/animation/A3dModel.h"

#include <cmath>
#include <cstdlib>

namespace vanto::quobel::a3d {

void TextureSequence::write(io::OStream& s) const
{
    s.write_u32(0);
    s << frame_duration << start_time_ << frame_count;
}

void TextureSequence::read(io::IStream& s)
{
    std::uint32_t version = 0;
    s >> version >> frame_duration >> start_time_ >> frame_count;
}

int TextureSequence::frame_index(float t) const
{
    if (frame_count <= 1)
        return 0;
    // A duration of 0 or less (or a time out of any range) gives the first frame.
    if (!(frame_duration > 0))
        return 0;
    const double steps = std::trunc(static_cast<double>((t - start_time_) / frame_duration));
    if (!std::isfinite(steps))
        return 0;
    // Time before the start counts like time after it: at 0.5 per frame, 1.2 on either side of the
    // start gives frame 2. Comparing as doubles keeps a huge step count away from the int cast.
    const double n = std::fabs(steps);
    if (n >= frame_count)
        return frame_count - 1;
    return static_cast<int>(n);
}

void TextureSwitcher::write(io::OStream& s) const
{
    s << std::uint8_t(1) << end_time_;
    s.write_strings(frame_names);
    frame_track.write(s);
    s << frame_count << start_time_;
}

void TextureSwitcher::read(io::IStream& s)
{
    std::uint8_t version = 0;
    s >> version >> end_time_;
    s.read_strings(frame_names);
    frame_track.read(s);
    s >> frame_count;
    // Records of version 0 end before the start time.
    if (version != 0)
        s >> start_time_;
    else
        start_time_ = 0;
}

int TextureSwitcher::frame_index(float t) const
{
    // A frame_count of 0 must leave here, since the upper limit below would turn it into -1.
    if (frame_track.key_count() == 0 || frame_count <= 0)
        return 0;
    const int v = frame_track.value_at(t);
    if (v >= frame_count)
        return frame_count - 1;
    return v < 0 ? 0 : v;
}

void TextureAnimationController::update(float now)
{
    if (!enabled || !animation)
        return;
    const int frame = animation->frame_index(local_time(now));
    if (auto* map = dynamic_cast<Map*>(target))
        map->set_frame(frame);
}

void TextureAnimationController::write(io::OStream& s) const
{
    g::Controller::write(s);
    s << animation;
}

void TextureAnimationController::read(io::IStream& s)
{
    g::Controller::read(s);
    s >> animation;
    if (animation) {
        // The loaded animation's times replace the range held so far.
        set_range_start(animation->start_time());
        set_range_end(animation->end_time());
    }
}

template <class Track, bool All>
void BasicTextureTransformationController<Track, All>::update(float now)
{
    if (!enabled)
        return;
    matrix = compose(local_time(now));
    if (auto* map = dynamic_cast<Map*>(target))
        map->set_texture_matrix(matrix);
}

// update is defined in this file, so another pairing of Track and All needs its own line here to
// link.
template class BasicTextureTransformationController<g::FloatTrack, false>;
template class BasicTextureTransformationController<g::StepFloatTrack, true>;

} // namespace vanto::quobel::a3d
