/*
 * Writes and reads the value part of a track key, with one overload per value type, called from
 * the key loops in KeyTrack. Each reader takes its components in the order its writer puts them,
 * so the two must change together.
 */
#include "quobel/animation/AnimationFactories.h"
#include "quobel/animation/Interpolators.h"

namespace vanto::g {

namespace {
// The call makes this file depend on the unit that defines the function, so linking one brings in
// the other.
const bool factories_linked = animation_factories_linked();
}

void write_key_value(io::OStream& s, std::int32_t v)
{
    (void)factories_linked;
    s << v;
}
void write_key_value(io::OStream& s, float v)
{
    s << v;
}
void write_key_value(io::OStream& s, const math::Vector3<float>& v)
{
    s << v.x << v.y << v.z;
}
void write_key_value(io::OStream& s, const math::Quaternion<float>& v)
{
    s << v.x << v.y << v.z << v.w;
}
void write_key_value(io::OStream& s, const RgbaF& v)
{
    s << v.red << v.green << v.blue << v.alpha;
}
void write_key_value(io::OStream& s, const std::string& v)
{
    s.write_string(v);
}

namespace {

// All components or none: a short read leaves the value as it was.
template <std::size_t N, class T>
void read_floats(io::IStream& s, T& v)
{
    float f[N];
    for (float& x : f)
        s >> x;
    // The copy relies on T starting with N floats in stream order, such as x, y, z, w.
    if (s.good())
        std::memcpy(&v, f, sizeof f);
}

} // namespace

void read_key_value(io::IStream& s, std::int32_t& v)
{
    s >> v;
}
void read_key_value(io::IStream& s, float& v)
{
    s >> v;
}
void read_key_value(io::IStream& s, math::Vector3<float>& v)
{
    read_floats<3>(s, v);
}
void read_key_value(io::IStream& s, math::Quaternion<float>& v)
{
    read_floats<4>(s, v);
}
void read_key_value(io::IStream& s, RgbaF& v)
{
    read_floats<4>(s, v);
}
void read_key_value(io::IStream& s, std::string& v)
{
    s.read_string(v);
}

} // namespace vanto::g
