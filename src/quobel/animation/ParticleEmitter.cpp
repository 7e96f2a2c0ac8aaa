/*
 * Simulates and draws a 2D particle effect. update turns frame time into calls of step, which
 * ages, moves and removes live particles and then spawns new ones; render draws the result. Live
 * particles fill the first live_ slots of a fixed array, in no lasting order. age_ holds the
 * emitter's state: -2 is stopped, -1 emits without end, and 0 or more is the time since fire. A
 * new emitter is stopped until fire or fire_at.
 */
#include "quobel/animation/ParticleEmitter.h"

#include "framework/display/AppImageServices.h"
#include "framework/display/Image.h"
#include "framework/graphics/Graphics.h"
#include "framework/graphics/Transform2D.h"
#include "framework/pak/PakInterface.h"
#include "framework/util/MTRand.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace vanto::quobel {

namespace {

float random_in(float a, float b)
{
    // b may be below a, as happens when a size or colour shrinks towards its end value.
    return a + (static_cast<float>(Kivo::Rand()) / 32767.0f) * (b - a);
}

float inv_sqrt(float x)
{
    // Approximates 1 / sqrt(x) for x above 0: integer arithmetic on the float's bits gives a first
    // guess and one Newton step refines it. For 1 the guess is about 0.966 and the result about
    // 0.998.
    const std::int32_t i = std::bit_cast<std::int32_t>(x);
    const float y = std::bit_cast<float>(0x5F3759DF - (i >> 1));
    return y * (1.5f - y * (y * (x * 0.4999f)));
}

// Change per second from value to end over the particle's life (0 for a life of 0).
float delta(float end, float value, float life)
{
    return life > 0 ? (end - value) / life : 0;
}

bool read_record(const std::string& file, unsigned char (&bytes)[ParticleParams::record_size])
{
    std::memset(bytes, 0, sizeof bytes);
    Kivo::PakFileHandle* f = Kivo::PakFOpen(file, "rb");
    if (f == nullptr)
        return false;
    Kivo::PakFRead(bytes, 1, sizeof bytes, f);
    Kivo::PakFClose(f);
    return true;
}

} // namespace

ParticleParams ParticleParams::from_bytes(const unsigned char* b)
{
    ParticleParams p;
    auto f = [b](std::size_t offset) {
        float v;
        std::memcpy(&v, b + offset, 4);
        return v;
    };
    std::memcpy(&p.emission, b + 4, 4);
    p.duration = f(8);
    p.particle_duration_min = f(12);
    p.particle_duration_max = f(16);
    p.direction = f(20);
    p.spread = f(24);
    p.relative = b[28];
    float* rest[] = {&p.speed_min,  &p.speed_max,      &p.gravity_min,    &p.gravity_max,   &p.radial_min,
                     &p.radial_max, &p.tangential_min, &p.tangential_max, &p.size_start,    &p.size_end,
                     &p.size_variation, &p.spin_start, &p.spin_end,       &p.spin_variation};
    // The order of rest is the file layout: size_start, at index 8, comes from byte 64. The last
    // of the 14 floats ends at 88, where the colours begin.
    for (std::size_t i = 0; i < std::size(rest); ++i)
        *rest[i] = f(32 + 4 * i);
    for (std::size_t i = 0; i < 4; ++i) {
        p.colour_start[i] = f(88 + 4 * i);
        p.colour_end[i] = f(104 + 4 * i);
    }
    p.colour_variation = f(120);
    p.alpha_variation = f(124);
    return p;
}

std::array<unsigned char, ParticleParams::record_size> ParticleParams::to_bytes() const
{
    // Zero-filled so that the image slot (bytes 0 to 3) and the gap after relative (29 to 31) hold
    // 0 and no pointer is written.
    std::array<unsigned char, record_size> b{};
    auto put = [&b](std::size_t offset, float v) { std::memcpy(b.data() + offset, &v, 4); };
    std::memcpy(b.data() + 4, &emission, 4);
    put(8, duration);
    put(12, particle_duration_min);
    put(16, particle_duration_max);
    put(20, direction);
    put(24, spread);
    b[28] = relative;
    const float rest[] = {speed_min,  speed_max,      gravity_min,    gravity_max,    radial_min,
                          radial_max, tangential_min, tangential_max, size_start,     size_end,
                          size_variation, spin_start, spin_end,       spin_variation};
    for (std::size_t i = 0; i < std::size(rest); ++i)
        put(32 + 4 * i, rest[i]);
    for (std::size_t i = 0; i < 4; ++i) {
        put(88 + 4 * i, colour_start[i]);
        put(104 + 4 * i, colour_end[i]);
    }
    put(120, colour_variation);
    put(124, alpha_variation);
    return b;
}

ParticleParams load_particle_params(const std::string& file)
{
    unsigned char bytes[ParticleParams::record_size];
    if (!read_record(file, bytes))
        return {};
    ParticleParams p = ParticleParams::from_bytes(bytes);
    // A stored speed of 250 becomes 2.5. The emitter constructor that takes a file name uses the
    // values undivided.
    for (float* v : {&p.speed_min, &p.speed_max, &p.gravity_min, &p.gravity_max, &p.radial_min, &p.radial_max,
                     &p.tangential_min, &p.tangential_max})
        *v = static_cast<float>(*v / 100.0);
    return p;
}

ParticleParams load_particle_params(const std::string& file, Kivo::Image* image)
{
    ParticleParams p = load_particle_params(file);
    p.image = image;
    return p;
}

void ParticleRect::encapsulate(float x, float y)
{
    if (clean) {
        x1 = x2 = x;
        y1 = y2 = y;
        clean = false;
        return;
    }
    x1 = std::fmin(x1, x);
    x2 = std::fmax(x2, x);
    y1 = std::fmin(y1, y);
    y2 = std::fmax(y2, y);
}

bool ParticleRect::intersects(const ParticleRect& o) const
{
    // Compares twice the distance between centres with the sum of the widths. Spans 0..2 and 2..4
    // give 4 < 4, so touching edges do not count.
    return std::fabs(x1 + x2 - o.x1 - o.x2) < (x2 - x1) + (o.x2 - o.x1) &&
           std::fabs(y1 + y2 - o.y1 - o.y2) < (y2 - y1) + (o.y2 - o.y1);
}

ParticleEmitter::ParticleEmitter(const std::string& file, Kivo::Image* image, float fps)
{
    unsigned char bytes[ParticleParams::record_size];
    read_record(file, bytes);  // an unopened file leaves the zero record
    params_ = ParticleParams::from_bytes(bytes);
    params_.image = image;
    init(fps);
}

ParticleEmitter::ParticleEmitter(const ParticleParams& params, float fps) : params_(params)
{
    init(fps);
}

ParticleEmitter::ParticleEmitter(const ParticleEmitter& o)
    : params_(o.params_), additive_(false), update_step_(o.update_step_), step_residue_(o.step_residue_),
      age_(o.age_), emission_residue_(o.emission_residue_), prev_x_(o.prev_x_), prev_y_(o.prev_y_), x_(o.x_),
      y_(o.y_), tx_(o.tx_), ty_(o.ty_), live_(o.live_), bounds_(o.bounds_), update_bounding_(o.update_bounding_),
      particles_(o.particles_)
{
}

void ParticleEmitter::init(float fps)
{
    // A step of 0 makes update pass each dt straight to step.
    update_step_ = fps != 0 ? 1 / fps : 0;
}

void ParticleEmitter::fire()
{
    age_ = params_.duration == -1 ? -1 : 0;
    step_residue_ = 0;
}

void ParticleEmitter::stop(bool kill_particles)
{
    age_ = -2;
    if (kill_particles) {
        live_ = 0;
        bounds_.clear();
    }
}

void ParticleEmitter::fire_at(float x, float y)
{
    // Stopping first makes move_to put the previous position on the new point too. Otherwise the
    // first particles would be spread along the line from the old place.
    stop(false);
    move_to(x, y, false);
    fire();
}

void ParticleEmitter::move_to(float x, float y, bool move_particles)
{
    // step spawns along the line from the previous to the current position. Moving the particles
    // shifts both ends, a stopped emitter drops the line, and a running one starts it at the place
    // it leaves.
    if (move_particles) {
        const float dx = x - x_, dy = y - y_;
        for (int i = 0; i < live_; ++i) {
            particles_[static_cast<std::size_t>(i)].x += dx;
            particles_[static_cast<std::size_t>(i)].y += dy;
        }
        prev_x_ += dx;
        prev_y_ += dy;
    } else if (age_ == -2) {
        prev_x_ = x;
        prev_y_ = y;
    } else {
        prev_x_ = x_;
        prev_y_ = y_;
    }
    x_ = x;
    y_ = y;
}

void ParticleEmitter::update(float dt)
{
    if (update_step_ == 0) {
        step(dt);
        return;
    }
    step_residue_ += dt;
    // At most one step runs per call and whole steps left over are dropped, so a long frame slows
    // the effect. With a step of 0.25 and a dt of 0.6, one step runs and 0.1 remains.
    if (step_residue_ >= update_step_) {
        step(update_step_);
        while (step_residue_ >= update_step_)
            step_residue_ -= update_step_;
    }
}

void ParticleEmitter::step(float t)
{
    const ParticleParams& p = params_;
    if (age_ >= 0) {
        age_ += t;
        if (age_ >= p.duration)
            age_ = -2;
    }
    if (update_bounding_)
        bounds_.clear();
    for (int i = 0; i < live_;) {
        Particle& q = particles_[static_cast<std::size_t>(i)];
        q.age += t;
        if (q.age >= q.terminal_age) {
            // The last live particle fills the gap and i stays put, so the moved one still gets
            // its update in this pass.
            --live_;
            q = particles_[static_cast<std::size_t>(live_)];
            continue;
        }
        float rx = q.x - x_, ry = q.y - y_;
        const float len2 = rx * rx + ry * ry;
        // Makes (rx, ry) a unit vector pointing away from the emitter. A particle exactly on the
        // emitter has no such direction, and inv_sqrt needs a length above 0.
        if (len2 != 0) {
            const float inv = inv_sqrt(len2);
            rx *= inv;
            ry *= inv;
        } else {
            rx = ry = 0;
        }
        float tx = -ry, ty = rx;
        rx *= q.radial;
        ry *= q.radial;
        tx *= q.tangential;
        ty *= q.tangential;
        q.vx += (rx + tx) * t;
        q.vy += (ry + ty) * t;
        q.vy += q.gravity * t;
        // Velocity is distance per step and is added without t, while the accelerations above are
        // scaled by it.
        q.x += q.vx;
        q.y += q.vy;
        q.spin += q.spin_delta * t;
        q.size += q.size_delta * t;
        for (std::size_t c = 0; c < 4; ++c)
            q.colour[c] += q.colour_delta[c] * t;
        if (update_bounding_)
            bounds_.encapsulate(q.x, q.y);
        ++i;
    }
    if (age_ != -2) {
        // The fraction carries over so that low rates still emit: 10 per second with t = 0.25
        // gives 2.5, so 2 particles now and 3 in the next step.
        const float v = static_cast<float>(p.emission) * t + emission_residue_;
        const int n = static_cast<int>(v);
        emission_residue_ = v - static_cast<float>(n);
        for (int k = 0; k < n && live_ < max_particles; ++k) {
            Particle& q = particles_[static_cast<std::size_t>(live_)];
            q = Particle{};
            q.terminal_age = random_in(p.particle_duration_min, p.particle_duration_max);
            // Using one f for both axes puts the particle on the line travelled since the last
            // step, before the offsets of up to 2 scatter it.
            const float f = random_in(0, 1);
            q.x = prev_x_ + (x_ - prev_x_) * f + random_in(-2, 2);
            q.y = prev_y_ + (y_ - prev_y_) * f + random_in(-2, 2);
            // A direction of 0 points to negative y, with the spread centred on it. For a relative
            // emitter the quarter turn added below cancels the one taken off here, so 0 points
            // back along its path.
            float angle = p.direction - 1.5707964f + random_in(0, p.spread) - p.spread / 2;
            if (p.relative != 0)
                angle += std::atan2(prev_y_ - y_, prev_x_ - x_) + 1.5707964f;
            const float speed = random_in(p.speed_min, p.speed_max);
            q.vx = std::cos(angle) * speed;
            q.vy = std::sin(angle) * speed;
            q.gravity = random_in(p.gravity_min, p.gravity_max);
            q.radial = random_in(p.radial_min, p.radial_max);
            q.tangential = random_in(p.tangential_min, p.tangential_max);
            const float life = q.terminal_age;
            // Variation sets how far towards the end value a particle may start. From 1 to 3 with
            // 0.5, it starts in 1..2; starting at 2 with a life of 2 seconds, it changes by 0.5
            // per second to reach 3.
            q.size = random_in(p.size_start, p.size_start + (p.size_end - p.size_start) * p.size_variation);
            q.size_delta = delta(p.size_end, q.size, life);
            q.spin = random_in(p.spin_start, p.spin_start + (p.spin_end - p.spin_start) * p.spin_variation);
            q.spin_delta = delta(p.spin_end, q.spin, life);
            for (std::size_t c = 0; c < 4; ++c) {
                const float variation = c == 3 ? p.alpha_variation : p.colour_variation;
                q.colour[c] = random_in(p.colour_start[c],
                                        p.colour_start[c] + (p.colour_end[c] - p.colour_start[c]) * variation);
                q.colour_delta[c] = delta(p.colour_end[c], q.colour[c], life);
            }
            if (update_bounding_)
                bounds_.encapsulate(q.x, q.y);
            ++live_;
        }
    }
    // Without this, an emitter that stopped moving would keep spawning along its last move.
    prev_x_ = x_;
    prev_y_ = y_;
}

void ParticleEmitter::render(Kivo::Graphics& g)
{
    const int mode = g.GetDrawMode();
    if (additive_ && mode == 0)
        g.SetDrawMode(1);
    else if (!additive_ && mode == 1)
        g.SetDrawMode(0);
    g.SetColorizeImages(true);
    const Kivo::Color saved = g.GetColor();
    Kivo::Image* image = params_.image;
    const Kivo::AppImageServices* app = Kivo::GetAppImageServices();
    const bool hw = app != nullptr && app->Is3DAccelerated();
    for (int i = 0; i < live_ && image != nullptr; ++i) {
        const Particle& q = particles_[static_cast<std::size_t>(i)];
        // Truncates, so 0.5 gives 127. The signed 64-bit step is there because C++ does not define
        // converting a negative value such as -5.0f straight to unsigned.
        const auto part = [](float v, int shift) {
            return static_cast<std::uint32_t>(static_cast<std::int64_t>(v * 255)) << shift;
        };
        const std::uint32_t packed = part(q.colour[3], 24) + part(q.colour[0], 16) + part(q.colour[1], 8) +
                                     part(q.colour[2], 0);
        g.SetColor(Kivo::Color(static_cast<int>((packed >> 16) & 0xFF), static_cast<int>((packed >> 8) & 0xFF),
                               static_cast<int>(packed & 0xFF), static_cast<int>(packed >> 24)));
        // Only the hardware path applies size and keeps fractional positions. The other draws at
        // whole pixels and uses half the width for both axes.
        if (hw) {
            Kivo::Transform2D t;
            t.RotateRad(q.spin * q.age);
            t.Scale(q.size, q.size);
            g.DrawImageTransformHW(image, t, q.x + tx_, q.y + ty_);
        } else {
            const float half = static_cast<float>(image->GetWidth()) * 0.5f;
            g.DrawImageRotated(image, static_cast<int>(q.x + tx_ - half), static_cast<int>(q.y + ty_ - half),
                               q.spin * q.age, static_cast<int>(half), static_cast<int>(half));
        }
    }
    g.SetColor(saved);
    g.SetColorizeImages(false);
    g.SetDrawMode(mode);
}

} // namespace vanto::quobel
