// The particle emitter: emission rate, fixed steps, limits and determinism.
#include "quobel/animation/ParticleEmitter.h"

#include "framework/util/MTRand.h"

#include <gtest/gtest.h>

namespace {

using vanto::quobel::ParticleEmitter;
using vanto::quobel::ParticleParams;

// Builds a record that differs from test to test only in rate and life span. A life of 10 outlasts
// the times played here, so no particle dies and live_count() equals the number emitted so far.
// Tests that need deaths pass a life of 0.
ParticleParams params(int emission, float life_min = 10, float life_max = 10)
{
    ParticleParams p;
    p.emission = emission;
    p.duration = -1;
    p.particle_duration_min = life_min;
    p.particle_duration_max = life_max;
    p.speed_min = 1;
    p.speed_max = 2;
    p.spread = 1;
    p.size_start = 1;
    p.size_end = 2;
    p.colour_start = {1, 1, 1, 1};
    return p;
}

TEST(ParticleEmitter, EmitsAtItsRateCarryingTheFraction)
{
    ParticleEmitter e(params(100), 0);
    e.fire();
    e.update(0.025f);
    // 100 per second over 0.025 s makes 2.5 particles: two appear and the half is kept. The next
    // update adds 2.5 to that half and gives three more, so the total is 5, where dropping the
    // fraction would give 4.
    EXPECT_EQ(e.live_count(), 2);
    e.update(0.025f);
    EXPECT_EQ(e.live_count(), 5);
    EXPECT_TRUE(e.is_running());
    e.stop(true);
    EXPECT_EQ(e.live_count(), 0);
    EXPECT_TRUE(e.is_running());  // an endless emitter always counts as running
}

TEST(ParticleEmitter, FixedRateRunsOneStepPerUpdate)
{
    ParticleEmitter e(params(100), 50);
    e.fire();
    // At 50 steps per second one step lasts 0.02 s and emits 2 particles. Running the whole 0.1 s
    // would emit 10.
    e.update(0.1f);
    EXPECT_EQ(e.live_count(), 2);  // one step of 0.02 s, the backlog dropped
}

TEST(ParticleEmitter, FullEmitterDropsWholeParticles)
{
    ParticleEmitter e(params(100000), 0);
    e.fire();
    // Each update asks for 1000 particles, so the test relies on max_particles being no higher
    // than that. The second update starts with a full emitter and must leave the count alone.
    e.update(0.01f);
    EXPECT_EQ(e.live_count(), ParticleEmitter::max_particles);
    e.update(0.01f);
    EXPECT_EQ(e.live_count(), ParticleEmitter::max_particles);
}

TEST(ParticleEmitter, ZeroLifeParticlesAndMissingFiles)
{
    // Size goes from 1 to 2 over a life of 0, so a change per second cannot be had by dividing by
    // the life. The deltas must come out as 0.
    ParticleEmitter e(params(100, 0, 0), 0);
    e.fire();
    e.update(0.05f);
    for (int i = 0; i < e.live_count(); ++i) {
        EXPECT_EQ(e.particle(i).size_delta, 0);
        EXPECT_EQ(e.particle(i).colour_delta[0], 0);
    }
    e.update(0.05f);  // they die at their first step

    ParticleEmitter none("no/such.psi", nullptr, 0);
    none.fire();
    none.update(1);
    EXPECT_EQ(none.live_count(), 0);
    EXPECT_EQ(vanto::quobel::load_particle_params("no/such.psi").emission, 0);
}

TEST(ParticleEmitter, FireAtSpawnsAroundTheNewPlace)
{
    ParticleEmitter e(params(100), 0);
    // The old place lies far from the target, so a particle born there, or on the way between the
    // two, falls well outside the tolerance of 5.
    e.move_to(-500, -500, false);
    e.fire_at(300, 200);
    e.update(0.05f);
    ASSERT_GT(e.live_count(), 0);
    for (int i = 0; i < e.live_count(); ++i) {
        EXPECT_NEAR(e.particle(i).x, 300, 5);
        EXPECT_NEAR(e.particle(i).y, 200, 5);
    }
}

TEST(ParticleEmitter, SeededRunsAreEqual)
{
    auto run = [] {
        // The seed is set inside the lambda and before the emitter is built, so both runs draw the
        // same random numbers from the start.
        Kivo::SeedRandom(42);
        ParticleEmitter e(params(200), 0);
        e.fire_at(10, 10);
        for (int i = 0; i < 20; ++i)
            e.update(0.03f);
        std::vector<float> xs;
        for (int i = 0; i < e.live_count(); ++i)
            xs.push_back(e.particle(i).x);
        return xs;
    };
    const auto first = run();
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(first, run());
}

TEST(ParticleEmitter, RecordBytesRoundTrip)
{
    ParticleParams p = params(7);
    p.gravity_max = 3.5f;
    p.alpha_variation = 0.25f;
    const auto bytes = p.to_bytes();
    // from_bytes() gets a bare pointer and no length, so the buffer must hold a whole record. The
    // values 3.5 and 0.25 are exact in binary, which allows plain equality after the round trip.
    const ParticleParams back = ParticleParams::from_bytes(bytes.data());
    EXPECT_EQ(back.emission, 7);
    EXPECT_EQ(back.gravity_max, 3.5f);
    EXPECT_EQ(back.alpha_variation, 0.25f);
    EXPECT_EQ(back.to_bytes(), bytes);
}

} // namespace
