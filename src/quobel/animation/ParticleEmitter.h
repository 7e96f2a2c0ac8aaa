#pragma once

// A self-contained 2D particle effect driven by a 128-byte parameter record.

#include <array>
#include <cstdint>
#include <string>

namespace Kivo {
class Graphics;
class Image;
}

namespace vanto::quobel {

// The parameter record; in files the image slot is 4 meaningless bytes.
struct ParticleParams {
    static constexpr std::size_t record_size = 128;

    Kivo::Image* image = nullptr;  // not owned
    std::int32_t emission = 0;     // particles per second
    float duration = 0;            // -1: emits until stopped
    float particle_duration_min = 0;
    float particle_duration_max = 0;
    float direction = 0;
    float spread = 0;
    std::uint8_t relative = 0;
    float speed_min = 0, speed_max = 0;
    float gravity_min = 0, gravity_max = 0;
    float radial_min = 0, radial_max = 0;
    float tangential_min = 0, tangential_max = 0;
    float size_start = 0, size_end = 0, size_variation = 0;
    float spin_start = 0, spin_end = 0, spin_variation = 0;
    std::array<float, 4> colour_start{};  // red, green, blue, alpha
    std::array<float, 4> colour_end{};
    float colour_variation = 0;
    float alpha_variation = 0;

    // From the 128 file bytes (the image slot is ignored).
    static ParticleParams from_bytes(const unsigned char* bytes);
    std::array<unsigned char, record_size> to_bytes() const;
};

// The record as the skin reads it: speeds and accelerations divided by 100.
// An unopened file gives an all-zero record.
ParticleParams load_particle_params(const std::string& file);
ParticleParams load_particle_params(const std::string& file, Kivo::Image* image);

struct ParticleRect {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    bool clean = true;
    void clear() { clean = true; }
    void encapsulate(float x, float y);
    bool contains(float x, float y) const { return x1 <= x && x < x2 && y1 <= y && y < y2; }
    bool intersects(const ParticleRect& o) const;
};

struct Particle {
    float x = 0, y = 0, vx = 0, vy = 0;
    float gravity = 0, radial = 0, tangential = 0;
    float spin = 0, spin_delta = 0, size = 0, size_delta = 0;
    std::array<float, 4> colour{}, colour_delta{};
    float age = 0, terminal_age = 0;
};

class ParticleEmitter {
public:
    static constexpr int max_particles = 500;

    // An unopened file leaves an emitter that emits nothing.
    ParticleEmitter(const std::string& file, Kivo::Image* image, float fps);
    ParticleEmitter(const ParticleParams& params, float fps);
    ParticleEmitter(const ParticleEmitter& other);
    ParticleEmitter& operator=(const ParticleEmitter&) = delete;

    void update(float dt);
    void render(Kivo::Graphics& g);
    void move_to(float x, float y, bool move_particles);
    void fire_at(float x, float y);
    void fire();
    void stop(bool kill_particles = false);
    bool is_running() const { return params_.duration == -1 || age_ != -2; }

    int live_count() const { return live_; }
    const Particle& particle(int i) const { return particles_[static_cast<std::size_t>(i)]; }
    const ParticleParams& params() const { return params_; }
    void set_additive(bool on) { additive_ = on; }
    void set_update_bounding(bool on) { update_bounding_ = on; }
    const ParticleRect& bounding_rect() const { return bounds_; }
    void set_draw_offset(float tx, float ty)
    {
        tx_ = tx;
        ty_ = ty;
    }

private:
    void init(float fps);
    void step(float t);

    ParticleParams params_;
    bool additive_ = false;
    float update_step_ = 0;
    float step_residue_ = 0;
    float age_ = -2;
    float emission_residue_ = 0;
    float prev_x_ = 0, prev_y_ = 0;
    float x_ = 0, y_ = 0;
    float tx_ = 0, ty_ = 0;
    int live_ = 0;
    ParticleRect bounds_;
    bool update_bounding_ = false;
    std::array<Particle, max_particles> particles_{};
};

} // namespace vanto::quobel
