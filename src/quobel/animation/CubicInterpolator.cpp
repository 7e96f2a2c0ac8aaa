/*
 * Evaluates a keyed float curve, and saves or restores it together with its computed tangents.
 * Adding a key or setting an end tangent only records the value and clears tangents_ready_; the
 * next value_at then runs compute_tangents, which sorts the keys and fills in their tangents for
 * later calls. value_at can therefore change the object, while write is const and stores the keys
 * and the flag as they stand.
 */
#include "quobel/animation/CubicInterpolator.h"

#include <algorithm>

namespace vanto::g {

void CubicInterpolator<float>::add_key(float value, float time)
{
    // Keys wait in call order until compute_tangents sorts them, so keys() can be out of time
    // order before the next value_at.
    keys_.push_back({value, time, 0, 0});
    tangents_ready_ = false;
}

void CubicInterpolator<float>::set_start_tangent(float t)
{
    start_tangent_ = t;
    has_start_tangent_ = true;
    tangents_ready_ = false;
}

void CubicInterpolator<float>::set_end_tangent(float t)
{
    end_tangent_ = t;
    has_end_tangent_ = true;
    tangents_ready_ = false;
}

void CubicInterpolator<float>::compute_tangents()
{
    // The neighbour differences below and the search in value_at need time order. A stable sort
    // keeps keys of equal time in the order they were added, so at that time the last one added
    // wins.
    std::stable_sort(keys_.begin(), keys_.end(), [](const CubicKey& a, const CubicKey& b) { return a.time < b.time; });
    const std::size_t n = keys_.size();
    for (std::size_t i = 0; i < n; ++i) {
        CubicKey& k = keys_[i];
        if (i == 0) {
            if (has_start_tangent_)
                k.out_tangent = start_tangent_;
            else if (n > 1)
                k.out_tangent = keys_[1].value - keys_[0].value;
        } else if (i == n - 1) {
            k.in_tangent = has_end_tangent_ ? end_tangent_ : k.value - keys_[i - 1].value;
        } else {
            // With bias, tension and continuity at 0, both tangents are the mean of the two value
            // steps: values 0, 2, 6 give a = 2, b = 4 and tangents of 3 at the middle key.
            const float a = (k.value - keys_[i - 1].value) * (1 + bias_);
            const float b = (keys_[i + 1].value - k.value) * (1 - bias_);
            const float d = b - a;
            k.out_tangent = (1 - tension_) * (a + d * 0.5f * (1 + continuity_));
            k.in_tangent = (1 - tension_) * (a + d * 0.5f * (1 - continuity_));
        }
    }
    tangents_ready_ = true;
}

float CubicInterpolator<float>::value_at(float time)
{
    if (keys_.empty())
        return 0;
    if (!tangents_ready_)
        compute_tangents();
    if (keys_.front().time > time)
        return keys_.front().value;
    std::size_t next = 1;
    while (next < keys_.size() && !(keys_[next].time > time))
        ++next;
    if (next >= keys_.size())
        return keys_.back().value;
    // In sorted keys the search leaves k0.time <= time < k1.time, so the divisor is above zero and
    // s lies in [0, 1).
    const CubicKey& k0 = keys_[next - 1];
    const CubicKey& k1 = keys_[next];
    const float s = (time - k0.time) / (k1.time - k0.time);
    const float s2 = s * s;
    const float s3 = s2 * s;
    return (2 * s3 - 3 * s2 + 1) * k0.value + (s3 - 2 * s2 + s) * k0.out_tangent + (3 * s2 - 2 * s3) * k1.value +
           (s3 - s2) * k1.in_tangent;
}

void CubicInterpolator<float>::write(io::OStream& s) const
{
    s.write_u32(1);
    s << bias_ << tension_ << continuity_;
    s.write_u32(static_cast<std::uint32_t>(keys_.size()));
    for (const CubicKey& k : keys_)
        s << k.value << k.time << k.out_tangent << k.in_tangent;
    s << tangents_ready_ << has_start_tangent_ << has_end_tangent_ << start_tangent_ << end_tangent_;
}

void CubicInterpolator<float>::read(io::IStream& s)
{
    std::uint32_t version = 0;
    s >> version >> bias_ >> tension_ >> continuity_;
    keys_.clear();
    std::uint32_t count = 0;
    // A stream that cannot tell what it holds lets any count through: the
    // reservation stays small and the list grows as keys are read.
    if (s.read_count(count, true, 16)) {
        keys_.reserve(std::min<std::uint32_t>(count, 4096));
        for (std::uint32_t i = 0; i < count; ++i) {
            CubicKey k;
            s >> k.value >> k.time >> k.out_tangent >> k.in_tangent;
            if (!s.good())
                break;
            keys_.push_back(k);
        }
    }
    tangents_ready_ = has_start_tangent_ = has_end_tangent_ = false;
    // A curve saved with ready tangents uses them as stored, without a new sort or computation.
    s >> tangents_ready_ >> has_start_tangent_ >> has_end_tangent_ >> start_tangent_ >> end_tangent_;
}

} // namespace vanto::g
