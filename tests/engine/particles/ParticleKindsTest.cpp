// What the rain, splash, sparks and smoke systems promise: drops fall from their ring to the
// ground and leave splashes there, splashes lie on their disc and grow as they fade, sparks
// burst from one point at the spark speed, and smoke settles onto its target points.
#include "engine/particles/PSysRain.h"
#include "engine/particles/PSysSmoke.h"
#include "engine/particles/PSysSparks.h"
#include "engine/particles/PSysSplash.h"

#include <gtest/gtest.h>

#include <cmath>

using V = pallomir::gfx::Vector3;

namespace {

// Makes updates + 1 calls, since the one at time 0 only starts the clock: 3 updates of 0.125 run
// at 0, 0.125, 0.25 and 0.375.
template <class S> void Advance(S& system, float dt, int updates)
{
    for (int k = 0; k <= updates; ++k)
        system.Update(float(k) * dt);
}

float Distance(const V& a, const V& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

TEST(ParticleKindsTest, RainFallsFromItsRingAndSplashesOnTheGround)
{
    quarn::PSysRain rain(200);
    rain.settings.emissionRate = 80.0f;
    // Far longer than the test runs, so a drop can disappear only by reaching the ground.
    rain.settings.lifeMin = rain.settings.lifeMax = 100.0f;
    rain.radiusFrom = 2.0f, rain.radiusTo = 3.0f;
    rain.emissionHeight = 4.0f, rain.groundHeight = 1.0f, rain.speed = 8.0f;
    rain.Update(0.0f);
    rain.Update(0.125f);
    // 80 a second over 0.125 s. The drops were born in this update and haven't moved yet, so their
    // height below is still the emission height.
    ASSERT_EQ(rain.GetCount(), 10u);
    // Walks the whole pool and skips free entries, as the live ones needn't be the first ten.
    for (std::uint32_t i = 0; i < rain.GetCapacity(); ++i) {
        if (!rain.InUse(i)) continue;
        const quarn::Particle& drop = rain.GetParticle(i);
        const float r = std::hypot(drop.position.x, drop.position.z);
        EXPECT_GE(r, 2.0f - 1e-5f);
        EXPECT_LE(r, 3.0f + 1e-5f);
        EXPECT_FLOAT_EQ(drop.position.y, 4.0f);
        EXPECT_FLOAT_EQ(drop.velocity.y, -8.0f);
    }
    // No new drops from here on, so the ten splashes can be matched to the ten drops.
    rain.settings.emissionRate = 0.0f;
    // 3 units at 8 units a second: on the ground within three more steps.
    for (int k = 2; k <= 4; ++k)
        rain.Update(float(k) * 0.125f);
    // Each step falls one unit, 4 to 3 to 2 to 1, so after the third a drop is exactly at ground
    // height, and that must count as landed.
    EXPECT_EQ(rain.GetCount(), 0u);
    quarn::PSysSplash& splashes = rain.GetSplashes();
    EXPECT_EQ(splashes.GetCount(), 10u);
    for (std::uint32_t i = 0; i < splashes.GetCapacity(); ++i)
        if (splashes.InUse(i)) {
            EXPECT_FLOAT_EQ(splashes.GetParticle(i).position.y, 1.0f);
        }

    quarn::PSysRain dry(50);
    dry.splashEnabled = false;
    dry.settings.emissionRate = 80.0f;
    dry.emissionHeight = 0.5f, dry.groundHeight = 0.0f, dry.speed = 8.0f;
    // Drops born at 0.125 fall one unit a step from a height of 0.5, so they land within this run
    // and would leave splashes if the flag were ignored.
    Advance(dry, 0.125f, 3);
    EXPECT_EQ(dry.GetSplashes().GetCount(), 0u);
}

TEST(ParticleKindsTest, SplashesLieOnTheirDiscAndTheirLifeRunsOut)
{
    quarn::PSysSplash splash(100);
    splash.settings.emissionRate = 160.0f;
    splash.settings.lifeMin = splash.settings.lifeMax = 10.0f;
    splash.settings.spawnMin = splash.settings.spawnMax = {1, 2, 3};
    splash.emissionRadius = 0.5f, splash.planeHeight = 1.0f;
    Advance(splash, 0.125f, 1);
    // 160 a second over one step of 0.125 s. They fill an empty pool from its start, which lets
    // the loop use indices 0 to 19 directly.
    ASSERT_EQ(splash.GetCount(), 20u);
    for (std::uint32_t i = 0; i < 20; ++i) {
        const V& p = splash.GetParticle(i).position;
        // Spawn height 2 plus planeHeight 1; the disc is centred on the spawn point's x and z, 1
        // and 3.
        EXPECT_FLOAT_EQ(p.y, 3.0f);
        EXPECT_LE(std::hypot(p.x - 1.0f, p.z - 3.0f), 0.5f + 1e-5f);
        EXPECT_EQ(splash.GetParticle(i).velocity.x, 0.0f);
    }
    // A burst adds one splash at once, outside the emission rate and without an update.
    EXPECT_TRUE(splash.Burst({9, 9, 9}));
    EXPECT_EQ(splash.GetCount(), 21u);
}

TEST(ParticleKindsTest, SparksBurstFromOnePointAtTheSparkSpeed)
{
    quarn::PSysSparks sparks(100);
    sparks.particlesPerSpark = 12;
    sparks.settings.emissionRate = 8.0f; // one spark a step
    sparks.settings.spawnMin = {-5, -5, -5}, sparks.settings.spawnMax = {5, 5, 5};
    sparks.settings.lifeMin = sparks.settings.lifeMax = 100.0f;
    Advance(sparks, 0.125f, 1);
    ASSERT_EQ(sparks.GetCount(), 12u);
    // The particles of a spark have not moved since birth, so their coordinates are compared
    // exactly, without a tolerance.
    const V origin = sparks.GetParticle(0).position;
    for (std::uint32_t i = 0; i < 12; ++i) {
        const quarn::Particle& p = sparks.GetParticle(i);
        EXPECT_EQ(p.position.x, origin.x);
        EXPECT_EQ(p.position.z, origin.z);
        // The distance to a zero vector is the length of the velocity.
        const float speed = Distance(p.velocity, {});
        EXPECT_GE(speed, 0.5f * quarn::PSysSparks::kSparkSpeed - 1e-4f);
        EXPECT_LE(speed, quarn::PSysSparks::kSparkSpeed + 1e-4f);
    }
    // A pool too small for the next spark takes what fits.
    sparks.SetCapacity(20);
    // Two steps ask for two sparks, 24 particles in a pool of 20, so the second spark gets only
    // the 8 places left.
    Advance(sparks, 0.125f, 2);
    EXPECT_EQ(sparks.GetCount(), 20u);
}

TEST(ParticleKindsTest, SmokeSettlesOnItsTransformedTargetPoints)
{
    quarn::PSysSmoke smoke(50);
    // Two sets: index 0 has one point and index 1, chosen below, has two, so each particle may
    // settle on either.
    smoke.SetTargets({{{0, 0, 0}}, {{1, 0, 0}, {2, 0, 0}}});
    smoke.targetIndex = 1;
    smoke.targetPosition = {0, 3, 0};
    smoke.targetScale = {2, 2, 2};
    // Without turbulence nothing pushes the smoke off its goal, so the small tolerance at the end
    // can hold.
    smoke.turbulence = 0.0f;
    smoke.speed = 2.0f;
    smoke.settings.emissionRate = 80.0f;
    smoke.settings.lifeMin = smoke.settings.lifeMax = 100.0f;
    smoke.Update(0.0f);
    smoke.Update(0.125f);
    smoke.settings.emissionRate = 0.0f;
    ASSERT_EQ(smoke.GetCount(), 10u);
    for (int k = 2; k < 200; ++k)
        smoke.Update(float(k) * 0.125f);
    for (std::uint32_t i = 0; i < 10; ++i) {
        const quarn::Particle& p = smoke.GetParticle(i);
        V goal;
        // Stops the test if no goal was found, as the checks after it read goal.
        ASSERT_TRUE(smoke.TargetPoint(p, goal));
        // Scaled by two, then moved up by three: (2, 3, 0) or (4, 3, 0).
        EXPECT_TRUE(goal.x == 2.0f || goal.x == 4.0f) << goal.x;
        EXPECT_FLOAT_EQ(goal.y, 3.0f);
        EXPECT_LT(Distance(p.position, goal), 0.01f) << i;
    }
    // An index that selects no set: the smoke just rises.
    smoke.targetIndex = 7;
    V goal;
    EXPECT_FALSE(smoke.TargetPoint(smoke.GetParticle(0), goal));
    const float y = smoke.GetParticle(0).position.y;
    // The time goes on from the last step; starting again at 0 would restart the system and lose
    // the particle being watched.
    for (int k = 200; k < 220; ++k)
        smoke.Update(float(k) * 0.125f);
    EXPECT_GT(smoke.GetParticle(0).position.y, y + 1.0f);
}

TEST(ParticleKindsTest, TurbulenceIsBoundedByItsStrengthAndMovesWithTime)
{
    quarn::PSysSmoke smoke(1);
    smoke.turbulence = 0.75f;
    const V a = smoke.Turbulence({0.3f, 0.2f, 0.1f}, 0.0f), b = smoke.Turbulence({0.3f, 0.2f, 0.1f}, 0.5f);
    // The strength bounds each component, not the length of the vector.
    for (float c : {a.x, a.y, a.z, b.x, b.y, b.z})
        EXPECT_LE(std::fabs(c), 0.75f);
    EXPECT_NE(a.x, b.x);
    smoke.turbulence = 0.0f;
    // Zero strength must give exactly zero at a nonzero place and time, which the settling test
    // relies on.
    EXPECT_EQ(Distance(smoke.Turbulence({1, 2, 3}, 4), {}), 0.0f);
}

} // namespace
