// The basic system's simulation with fixed seeds: particle counts against emission rate and
// life span, motion under gravity and forces against the closed formulas, the fade towards
// the death colour and what a full pool does. Time steps are powers of two so that the
// sums are exact.
#include "Data/Exceptions/CTQException.h"
#include "engine/particles/Force.h"
#include "engine/particles/PSysBasic.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using quarn::Force;
using quarn::Particle;
using quarn::PSysBasic;
using quarn::RandomRange;
using V = pallomir::gfx::Vector3;

namespace {

// Steps the system from 0 in updates of dt; the first update only starts the clock.
void Advance(PSysBasic& system, float dt, int updates, float start = 0.0f)
{
    for (int k = 0; k <= updates; ++k)
        system.Update(start + float(k) * dt);
}

// The only live particle of a system.
const Particle& Only(const PSysBasic& system)
{
    for (std::uint32_t i = 0; i < system.GetCapacity(); ++i)
        if (system.InUse(i)) return system.GetParticle(i);
    throw std::runtime_error("no live particle");
}

TEST(ParticleRandomTest, TheGeneratorStepAndItsUseOfTheRange)
{
    // s := (s AND 1) × 1588635695 − (s >> 1) × 1117695901 modulo 2^32.
    EXPECT_EQ(RandomRange::Step(1u), 1588635695u);
    EXPECT_EQ(RandomRange::Step(2u), std::uint32_t(0u - 1117695901u));
    EXPECT_EQ(RandomRange::Step(3u), std::uint32_t(1588635695u - 1117695901u));
    RandomRange range(3u);
    const float value = range.Float(2.0f, 4.0f);
    EXPECT_EQ(range.GetState(), RandomRange::Step(3u));
    EXPECT_FLOAT_EQ(value, 2.0f + float(double(RandomRange::Step(3u)) / 4294967296.0) * 2.0f);
    // Equal bounds draw nothing, for scalars and whole vectors.
    EXPECT_EQ(range.Float(5.0f, 5.0f), 5.0f);
    const V same{1, 2, 3};
    const V v = range.Vector(same, same);
    EXPECT_EQ(range.GetState(), RandomRange::Step(3u));
    EXPECT_EQ(v.x, 1.0f);
    EXPECT_EQ(v.z, 3.0f);
}

TEST(ParticleRandomTest, VectorsDrawTheirComponentsZFirst)
{
    RandomRange vector(99u), scalars(99u);
    const V v = vector.Vector({0, 10, 20}, {1, 11, 21});
    EXPECT_FLOAT_EQ(v.z, scalars.Float(20, 21));
    EXPECT_FLOAT_EQ(v.y, scalars.Float(10, 11));
    EXPECT_FLOAT_EQ(v.x, scalars.Float(0, 1));
}

TEST(ParticleUpdateTest, DeadWhenTheLifeSpanSaysSo)
{
    struct Case {
        float life, age, dt;
        bool alive;
    } cases[] = {
        {1.0f, 0.0f, 0.5f, true},
        {1.0f, 0.5f, 0.5f, true}, // age equal to the life span still lives
        {1.0f, 0.75f, 0.5f, false},
        {-1.0f, 0.0f, 0.1f, false},
        {std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.1f, false},
        {1.0f, 0.0f, -0.5f, false},
    };
    for (const Case& c : cases) {
        Particle p;
        p.lifeSpan = c.life, p.age = c.age, p.velocity = {2, 0, 0}, p.inverseMass = 0.5f;
        EXPECT_EQ(p.Update(c.dt), c.alive) << c.life << " " << c.age << " " << c.dt;
        if (c.alive) {
            EXPECT_FLOAT_EQ(p.position.x, 2.0f * 0.5f * c.dt);
        }
    }
}

TEST(ParticleSystemTest, CountFollowsEmissionRateAndLifeSpan)
{
    struct Case {
        float rate, dt, life;
        int updates;
        std::uint32_t count;
    } cases[] = {
        // One a step, each living 1 s: born at age 0, dead once its age passes 1 s, so nine
        // ages (0, 0.125, ..., 1) are alive at once.
        {8.0f, 0.125f, 1.0f, 4, 4},
        {8.0f, 0.125f, 1.0f, 9, 9},
        {8.0f, 0.125f, 1.0f, 40, 9},
        {16.0f, 0.125f, 0.5f, 40, 10},
        // 0.5 per second: the fractions carried reach one particle after 2 s.
        {0.5f, 0.125f, 100.0f, 15, 0},
        {0.5f, 0.125f, 100.0f, 16, 1},
        {0.5f, 0.125f, 100.0f, 80, 5},
        {0.0f, 0.125f, 1.0f, 40, 0},
    };
    for (const Case& c : cases) {
        PSysBasic system(100);
        system.settings.emissionRate = c.rate;
        system.settings.lifeMin = system.settings.lifeMax = c.life;
        Advance(system, c.dt, c.updates);
        EXPECT_EQ(system.GetCount(), c.count) << c.rate << " " << c.life << " " << c.updates;
    }
}

TEST(ParticleSystemTest, EveryParticleLivesExactlyItsEqualLifeSpan)
{
    PSysBasic system(10);
    system.settings.emissionRate = 8.0f;
    system.settings.lifeMin = system.settings.lifeMax = 0.5f;
    Advance(system, 0.125f, 1); // one particle, age 0
    system.settings.emissionRate = 0.0f;
    for (int k = 2; k <= 5; ++k) { // ages 0.125 ... 0.5
        system.Update(float(k) * 0.125f);
        ASSERT_EQ(system.GetCount(), 1u) << k;
    }
    system.Update(6 * 0.125f); // age 0.625 passes the life span
    EXPECT_EQ(system.GetCount(), 0u);
}

TEST(ParticleSystemTest, MotionUnderGravityWithEqualMasses)
{
    constexpr float m = 2.0f, g = 4.0f, dt = 0.125f;
    PSysBasic system(4);
    system.settings.emissionRate = 8.0f;
    system.settings.lifeMin = system.settings.lifeMax = 100.0f;
    system.settings.massMin = system.settings.massMax = m;
    system.settings.directionMin = system.settings.directionMax = {1.0f, 2.0f, 0.0f};
    system.settings.spawnMin = system.settings.spawnMax = {0.0f, 1.0f, 0.0f};
    system.settings.gravity = g;
    system.settings.gravityOn = true;
    Advance(system, dt, 1);
    system.settings.emissionRate = 0.0f;
    V p{0, 1, 0}, v{1, 2, 0};
    for (int k = 2; k <= 12; ++k) {
        system.Update(float(k) * dt);
        // The position moves by velocity × dt / m, then gravity takes g × dt / m off the
        // velocity.
        p = {p.x + v.x * dt / m, p.y + v.y * dt / m, 0};
        v.y -= g * dt / m;
        const Particle& particle = Only(system);
        EXPECT_FLOAT_EQ(particle.position.x, p.x) << k;
        EXPECT_FLOAT_EQ(particle.position.y, p.y) << k;
        EXPECT_FLOAT_EQ(particle.velocity.y, v.y) << k;
    }
}

TEST(ParticleSystemTest, SpawnPlacesByTheWorldMatrixIncludingItsTranslation)
{
    PSysBasic system(4);
    system.settings.emissionRate = 8.0f;
    system.settings.spawnMin = system.settings.spawnMax = {1, 0, 0};
    system.settings.directionMin = system.settings.directionMax = {0, 1, 0};
    pallomir::gfx::Matrix world;
    world.m[3][0] = 5, world.m[3][1] = 6, world.m[3][2] = 7;
    system.SetWorld(world);
    Advance(system, 0.125f, 1);
    const Particle& p = Only(system);
    EXPECT_FLOAT_EQ(p.position.x, 6);
    EXPECT_FLOAT_EQ(p.position.y, 6);
    EXPECT_FLOAT_EQ(p.position.z, 7);
    // Directions are transformed as points too.
    EXPECT_FLOAT_EQ(p.velocity.x, 5);
    EXPECT_FLOAT_EQ(p.velocity.y, 7);
    EXPECT_FLOAT_EQ(p.velocity.z, 7);
}

TEST(ForceTest, AccelerationOfEachKind)
{
    auto force = [](int type, V position, float strength, bool enabled = true) {
        Force f;
        f.type = type, f.position = position, f.strength = strength, f.enabled = enabled;
        return f;
    };
    struct Case {
        const char* what;
        Force force;
        V at, expected;
    } cases[] = {
        // Within the radius: towards the centre by the depth inside the sphere.
        {"attract inside", force(Force::ATTRACT, {0, 0, 0}, 4.0f), {1, 0, 0}, {-3, 0, 0}},
        {"attract outside", force(Force::ATTRACT, {0, 0, 0}, 4.0f), {0, 5, 0}, {0, 0, 0}},
        {"attract at the edge", force(Force::ATTRACT, {0, 0, 0}, 4.0f), {0, 4, 0}, {0, 0, 0}},
        {"attract at the centre", force(Force::ATTRACT, {1, 1, 1}, 4.0f), {1, 1, 1}, {0, 0, 0}},
        {"repel inside", force(Force::REPEL, {0, 2, 0}, 3.0f), {0, 0, 0}, {0, -1, 0}},
        // Everywhere along the position as a direction, by the strength.
        {"gravity", force(Force::GRAVITY, {0, -10, 0}, 2.0f), {100, 100, 0}, {0, -2, 0}},
        {"gravity without direction", force(Force::GRAVITY, {0, 0, 0}, 2.0f), {0, 0, 0}, {0, 0, 0}},
        {"disabled", force(Force::ATTRACT, {0, 0, 0}, 4.0f, false), {1, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        const V a = c.force.AccelerationAt(c.at);
        EXPECT_FLOAT_EQ(a.x, c.expected.x) << c.what;
        EXPECT_FLOAT_EQ(a.y, c.expected.y) << c.what;
        EXPECT_FLOAT_EQ(a.z, c.expected.z) << c.what;
    }
}

TEST(ForceTest, ConnectedForcesChangeTheVelocityByAccelerationTimesDtOverMass)
{
    constexpr float m = 2.0f, dt = 0.125f;
    for (int type : {Force::ATTRACT, Force::REPEL, Force::GRAVITY}) {
        Force force;
        force.type = type, force.position = {0, 8, 0}, force.strength = 16.0f;
        PSysBasic system(2);
        system.settings.emissionRate = 8.0f;
        system.settings.massMin = system.settings.massMax = m;
        system.settings.lifeMin = system.settings.lifeMax = 100.0f;
        system.AddForce(&force);
        system.AddForce(&force); // connected once only
        Advance(system, dt, 1);
        system.settings.emissionRate = 0.0f;
        system.Update(2 * dt);
        const V a = force.AccelerationAt({0, 0, 0});
        EXPECT_FLOAT_EQ(Only(system).velocity.y, a.y * dt / m) << type;
        system.RemoveForce(&force);
        system.Update(3 * dt);
        EXPECT_FLOAT_EQ(Only(system).velocity.y, a.y * dt / m) << type;
    }
}

TEST(ParticleSystemTest, ColourFadesFromTheFadeStartToTheDeathColour)
{
    PSysBasic system(1);
    system.settings.fadeStart = 0.5f;
    system.settings.colorAtDeath = {0.0f, 0.0f, 1.0f, 0.0f};
    Particle p;
    p.lifeSpan = 2.0f;
    p.color = {1.0f, 0.5f, 0.0f, 1.0f};
    struct Case {
        float age, r, b, a;
    } cases[] = {
        {0.0f, 1, 0, 1}, {0.99f, 1, 0, 1}, {1.0f, 1, 0, 1}, {1.5f, 0.5f, 0.5f, 0.5f}, {2.0f, 0, 1, 0}};
    for (const Case& c : cases) {
        p.age = c.age;
        const quarn::ParticleColor color = system.FadedColor(p);
        EXPECT_FLOAT_EQ(color.r, c.r) << c.age;
        EXPECT_FLOAT_EQ(color.b, c.b) << c.age;
        EXPECT_FLOAT_EQ(color.a, c.a) << c.age;
    }
    // A fade start of 1 only shows the death colour at the very end.
    system.settings.fadeStart = 1.0f;
    p.age = 1.99f;
    EXPECT_FLOAT_EQ(system.FadedColor(p).r, 1.0f);
    p.age = 2.0f;
    EXPECT_FLOAT_EQ(system.FadedColor(p).r, 0.0f);
}

TEST(ParticleSystemTest, AFullPoolKeepsItsParticlesAndEmitsOnlyWhenOneDies)
{
    PSysBasic system(5);
    system.settings.emissionRate = 80.0f; // ten a step
    system.settings.lifeMin = system.settings.lifeMax = 0.3f;
    Advance(system, 0.125f, 1);
    EXPECT_EQ(system.GetCount(), 5u);
    system.Update(0.25f);
    EXPECT_EQ(system.GetCount(), 5u);
    // The first five are still there, now a step older: nothing new replaced them.
    for (std::uint32_t i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(system.GetParticle(i).age, 0.125f) << i;
    system.Update(0.375f); // ages 0.25
    system.Update(0.5f);   // ages 0.375 pass 0.3: all die, five new ones are born
    EXPECT_EQ(system.GetCount(), 5u);
    for (std::uint32_t i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(system.GetParticle(i).age, 0.0f) << i;
}

TEST(ParticleSystemTest, PoolEntriesAndTime)
{
    PSysBasic system(3);
    try {
        system.FreeEntry(3);
        FAIL() << "no exception";
    } catch (const Tolvark::Data::Exceptions::CTQException& e) {
        EXPECT_STREQ(e.what(), "OverArray::Delete: Value out of range!");
    }
    EXPECT_EQ(system.TakeEntry(), 0);
    EXPECT_EQ(system.TakeEntry(), 1);
    system.FreeEntry(0);
    // The search goes on from the last entry found and wraps around.
    EXPECT_EQ(system.TakeEntry(), 2);
    EXPECT_EQ(system.TakeEntry(), 0);
    EXPECT_EQ(system.TakeEntry(), -1);

    // Moving the time back starts the system afresh instead of ageing particles backwards.
    PSysBasic moving(100);
    moving.settings.emissionRate = 8.0f;
    moving.settings.lifeMin = moving.settings.lifeMax = 100.0f;
    Advance(moving, 0.125f, 8, 10.0f);
    EXPECT_EQ(moving.GetCount(), 8u);
    moving.Update(2.0f);
    EXPECT_EQ(moving.GetCount(), 0u);
    moving.Update(2.125f);
    EXPECT_EQ(moving.GetCount(), 1u);
}

TEST(ParticleSystemTest, AFixedSeedRepeatsTheSameParticles)
{
    auto make = [](std::uint32_t seed) {
        auto system = std::make_unique<PSysBasic>(50);
        system->Seed(seed);
        system->settings.emissionRate = 80.0f;
        system->settings.spawnMin = {-1, -1, -1}, system->settings.spawnMax = {1, 1, 1};
        system->settings.lifeMin = 0.5f, system->settings.lifeMax = 1.5f;
        Advance(*system, 0.125f, 3);
        return system;
    };
    const auto a = make(5), b = make(5), c = make(6);
    bool differs = false;
    for (std::uint32_t i = 0; i < 30; ++i) {
        EXPECT_EQ(a->GetParticle(i).position.x, b->GetParticle(i).position.x);
        EXPECT_EQ(a->GetParticle(i).lifeSpan, b->GetParticle(i).lifeSpan);
        differs |= a->GetParticle(i).position.x != c->GetParticle(i).position.x;
        EXPECT_GE(a->GetParticle(i).lifeSpan, 0.5f);
        EXPECT_LE(a->GetParticle(i).lifeSpan, 1.5f);
    }
    EXPECT_TRUE(differs);
}

} // namespace
