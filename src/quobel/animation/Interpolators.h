#pragma once

// Keyed tracks: a time in seconds maps to a value through keys held in time
// order.  Linear tracks blend neighbouring keys, discrete tracks step.

#include "quobel/animation/Controller.h"
#include "vanto/math/Quaternion.h"
#include "vanto/math/Vector3.h"

#include <cfloat>
#include <cstdint>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <utility>

namespace vanto::g {

template <class T>
struct LinearKey {
    T value{};
    float time = 0;
};

template <class T>
struct DiscreteKey {
    T value{};
    float time = 0;
};

struct LinearFloatKey {
    float value = 0;
    float time = 0;
};

// Value records of the keys, and the smallest record of each type.
void write_key_value(io::OStream& s, std::int32_t v);
void write_key_value(io::OStream& s, float v);
void write_key_value(io::OStream& s, const math::Vector3<float>& v);
void write_key_value(io::OStream& s, const math::Quaternion<float>& v);
void write_key_value(io::OStream& s, const RgbaF& v);
void write_key_value(io::OStream& s, const std::string& v);
void read_key_value(io::IStream& s, std::int32_t& v);
void read_key_value(io::IStream& s, float& v);
void read_key_value(io::IStream& s, math::Vector3<float>& v);
void read_key_value(io::IStream& s, math::Quaternion<float>& v);
void read_key_value(io::IStream& s, RgbaF& v);
void read_key_value(io::IStream& s, std::string& v);

// The blend of two values at fraction f.
inline float blend(float a, float b, float f)
{
    return a + (b - a) * f;
}
inline RgbaF blend(const RgbaF& a, const RgbaF& b, float f)
{
    return {blend(a.red, b.red, f), blend(a.green, b.green, f), blend(a.blue, b.blue, f), blend(a.alpha, b.alpha, f)};
}
inline math::Vector3<float> blend(const math::Vector3<float>& a, const math::Vector3<float>& b, float f)
{
    return math::Vector3<float>::lerp(a, b, f);
}
inline math::Quaternion<float> blend(const math::Quaternion<float>& a, const math::Quaternion<float>& b, float f)
{
    return math::slerp(a, b, f);
}

template <class K>
struct KeyByTime {
    bool operator()(const K& a, const K& b) const { return a.time < b.time; }
};

// The storage and lookup both track families share.
template <class K>
class KeyTrack : public io::Object {
public:
    using Key = K;
    using Value = decltype(K::value);
    using Keys = std::set<K, KeyByTime<K>>;

    void add_key(const K& key)
    {
        keys.insert(keys.end(), key);
        end_time = key.time;
        start_time = keys.begin()->time;
    }
    std::size_t key_count() const { return keys.size(); }
    K key_at(std::size_t index) const { return *std::next(keys.begin(), static_cast<std::ptrdiff_t>(index)); }
    void clear()
    {
        keys.clear();
        start_time = 0;
        end_time = 0;
    }

    // (first key, none) before every key, (last key, none) at or after the
    // last, else the keys on both sides; none on a track without keys.
    std::pair<std::optional<K>, std::optional<K>> keys_around(float t) const
    {
        if (keys.empty())
            return {};
        auto upper = keys.upper_bound(K{Value{}, t});
        if (upper == keys.begin())
            return {*upper, std::nullopt};
        if (upper == keys.end())
            return {*keys.rbegin(), std::nullopt};
        return {*std::prev(upper), *upper};
    }

    float start_time = FLT_MAX;
    float end_time = FLT_MIN;
    Keys keys;

protected:
    void write_body(io::OStream& s) const
    {
        s << start_time << end_time;
        s.write_u32(static_cast<std::uint32_t>(keys.size()));
        for (const K& k : keys) {
            if (!s.good())
                break;
            write_key_value(s, k.value);
            s << k.time;
        }
    }
    // Times, then the key list, stopping at the first key that fails: the
    // keys read before it stay. Keys are inserted one by one, so a count the
    // data cannot hold reserves nothing.
    void read_body(io::IStream& s)
    {
        s >> start_time >> end_time;
        keys.clear();
        std::uint32_t count = 0;
        s >> count;
        if (!s.good())
            return;
        for (std::uint32_t i = 0; i < count; ++i) {
            K k;
            read_key_value(s, k.value);
            s >> k.time;
            if (!s.good())
                break;
            keys.insert(keys.end(), k);
        }
    }
};

template <class K>
class LinearInterpolator : public KeyTrack<K> {
public:
    using typename KeyTrack<K>::Value;
    static constexpr std::uint32_t tag_old = 0xFFFFFF00u;
    static constexpr std::uint32_t tag = 0xFFFFFF01u;

    Value value_at(float t) const
    {
        auto [k0, k1] = this->keys_around(t);
        if (!k0)
            return Value{};
        if (!k1)
            return k0->value;
        const float f = (t - k0->time) / (k1->time - k0->time);
        return blend(k0->value, k1->value, f);
    }

    void write(io::OStream& s) const override
    {
        s.write_u32(tag);
        this->write_body(s);
    }
    void read(io::IStream& s) override
    {
        std::uint32_t word = 0;
        s >> word;
        if (!s.good())
            return;
        if (word != tag && word != tag_old)
            s.seekg(-4, std::ios_base::cur);  // the untagged form
        this->read_body(s);
    }
};

template <class K>
class DiscreteInterpolator : public KeyTrack<K> {
public:
    using typename KeyTrack<K>::Value;

    Value value_at(float t) const
    {
        auto k0 = this->keys_around(t).first;
        return k0 ? k0->value : Value{};
    }

    void write(io::OStream& s) const override
    {
        s << std::uint8_t(0);
        this->write_body(s);
    }
    void read(io::IStream& s) override
    {
        std::uint8_t version = 0;
        s >> version;
        this->read_body(s);
    }
};

using FloatTrack = LinearInterpolator<LinearKey<float>>;
using IntTrack = LinearInterpolator<LinearKey<int>>;
using VisibilityTrack = LinearInterpolator<LinearFloatKey>;
using VectorTrack = LinearInterpolator<LinearKey<math::Vector3<float>>>;
using RotationTrack = LinearInterpolator<LinearKey<math::Quaternion<float>>>;
using ColorTrack = LinearInterpolator<LinearKey<RgbaF>>;
using StepIntTrack = DiscreteInterpolator<DiscreteKey<int>>;
using StepFloatTrack = DiscreteInterpolator<DiscreteKey<float>>;
using StepVectorTrack = DiscreteInterpolator<DiscreteKey<math::Vector3<float>>>;
using StepRotationTrack = DiscreteInterpolator<DiscreteKey<math::Quaternion<float>>>;
using StepTextTrack = DiscreteInterpolator<DiscreteKey<std::string>>;

} // namespace vanto::g
