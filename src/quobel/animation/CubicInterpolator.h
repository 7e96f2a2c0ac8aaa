#pragma once

// A smooth float curve through keys: cubic Hermite segments whose tangents
// come from the neighbouring values with bias, tension and continuity, or
// from explicit tangents at the two ends.

#include "vanto/io/InputStream.h"
#include "vanto/io/Object.h"
#include "vanto/io/OutputStream.h"

#include <vector>

namespace vanto::g {

struct CubicKey {
    float value = 0;
    float time = 0;
    float out_tangent = 0;
    float in_tangent = 0;
};

template <class T>
class CubicInterpolator;

template <>
class CubicInterpolator<float> : public io::Object {
public:
    void add_key(float value, float time);
    void set_start_tangent(float t);
    void set_end_tangent(float t);
    float value_at(float time);

    void write(io::OStream& s) const override;
    void read(io::IStream& s) override;

    const std::vector<CubicKey>& keys() const { return keys_; }
    bool tangents_ready() const { return tangents_ready_; }
    bool has_start_tangent() const { return has_start_tangent_; }
    bool has_end_tangent() const { return has_end_tangent_; }
    // Meaningful only while the matching flag is set.
    float start_tangent() const { return start_tangent_; }
    float end_tangent() const { return end_tangent_; }

private:
    void compute_tangents();

    std::vector<CubicKey> keys_;
    float bias_ = 0;
    float tension_ = 0;
    float continuity_ = 0;
    bool tangents_ready_ = false;
    bool has_start_tangent_ = false;
    bool has_end_tangent_ = false;
    float start_tangent_ = 0;
    float end_tangent_ = 0;
};

} // namespace vanto::g
