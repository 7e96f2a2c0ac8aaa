/*
 * Stores and reads placement and visibility controllers as the Controller fields, a version word,
 * then tracks and any defaults. Reading must follow the order of writing, and the range that
 * Controller::read took from the stream is then replaced by the span of the tracks.
 */
#include "quobel/animation/Controllers.h"

namespace vanto::g {

void TransformationController::write(io::OStream& s) const
{
    Controller::write(s);
    s.write_u32(version);
    write_tail(s);
}

void TransformationController::read(io::IStream& s)
{
    Controller::read(s);
    std::uint32_t marker = 0;
    s >> marker;
    if (!s.good())
        return;
    // A word outside the known versions is the start of the tracks in a record without a version,
    // so its four bytes are put back.
    if (marker < version_plain || marker > version) {
        if (s.buffer() != nullptr && (s.state() & io::Stream::bad_bit) == 0)
            s.seekg(-4, std::ios_base::cur);
        marker = version_plain;
    }
    read_tracks(s);
    if (marker == version_with_steps) {
        PtrRefsHandle<StepVectorTrack> position, scale;
        PtrRefsHandle<StepRotationTrack> rotation;
        // They still have to be read, because the defaults follow them.
        s >> position >> rotation >> scale;  // older step tracks, dropped
    }
    read_defaults(s);
}

void DiscreteTransformationController::write(io::OStream& s) const
{
    Controller::write(s);
    s.write_u32(0);
    write_tail(s);
}

void DiscreteTransformationController::read(io::IStream& s)
{
    Controller::read(s);
    std::uint32_t version = 0;
    s >> version;
    read_tracks(s);
    read_defaults(s);
}

void VisibilityController::write(io::OStream& s) const
{
    Controller::write(s);
    s.write_u32(0);
    s << track;
}

void VisibilityController::read(io::IStream& s)
{
    Controller::read(s);
    std::uint32_t version = 0;
    s >> version >> track;
    span_start = 100000;
    span_end = 0;
    if (track)
        widen_span(*track, span_start, span_end);
    set_range_start(span_start);
    set_range_end(span_end);
}

} // namespace vanto::g
