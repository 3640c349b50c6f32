/*
 * Tests the controllers that compute their output from time and parameters instead of key frames:
 * sine, two kinds of noise, beat synchroniser and mixer. A test attaches a controller to the
 * parameter of a Driven value, changes settings by name and text through Set, then calls At, which
 * updates the controller for a time in milliseconds and reads the value back. Expected numbers
 * follow from the settings in force at that point, and these carry over from one step of a test to
 * the next. The last test places mixer and sine in a CTQDemo to check that they are updated in
 * dependency order.
 */
#include "Controllers/CMixerController.h"
#include "Controllers/CNoiseController.h"
#include "Controllers/CPerlinNoiseController.h"
#include "Controllers/CSineController.h"
#include "Controllers/CSynchController.h"
#include "Controllers/TQPerlinPermutation.h"
#include "Data/TQValueTypes.h"
#include "DemoSys/CTQDemo.h"
#include "DemoSys/IEntityFactory.h"
#include "Driven.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

using namespace Tolvark::Data;
using namespace Tolvark::DemoSys;
using namespace pallomir::test;

namespace {

// The command sequence of setting a parameter: conversion from text, then notification.
void Set(IEntity& entity, const char* name, const char* text)
{
    // Neither lookup is checked, so the entity must be animatable and the name must be one of its
    // parameters.
    CTQParam* param = entity.GetAnimatable()->GetParamByName(name);
    param->GetObj()->FromString(text);
    // Needed because FromString is called on the value object directly; the parameter has to be
    // told separately that its value changed.
    param->Notify();
}

// Reads the typed value, where Driven::At gives text. The controller must already be attached to
// this driven parameter, or the value returned is simply the old one.
template <class V> typename V::ValueType At(IController& controller, Driven<V>& driven, int t)
{
    controller.Update(&t);
    return driven.value.Get();
}

// Noise levels are entries of a byte table scaled so that 255 becomes 1. The first entry, 151,
// therefore gives about 0.592 at amplitude 1.
constexpr float kStep = 1.0f / 255.0f;

} // namespace

// With the default frequency of 1 a cycle lasts 1000 ms, so 250 and 750 ms are the crest and the
// trough, and 1250 ms is the crest of the next cycle. Each update notifies the parameter once,
// hence four notifications.
TEST(SineController, DefaultWaveOnFloat)
{
    CSineController sine(nullptr);
    Driven<CTQFloat> f;
    sine.Attach(&f.param);
    EXPECT_FLOAT_EQ(At(sine, f, 250), 1.0f);
    EXPECT_NEAR(At(sine, f, 500), 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(At(sine, f, 750), -1.0f);
    EXPECT_FLOAT_EQ(At(sine, f, 1250), 1.0f);
    EXPECT_EQ(f.notified, 4);
}

// The phase is in degrees and is added to the angle: at time 0 the result is sin(90°) = 1,
// sin(45°) = 0.7071 and sin(270°) = -1.
TEST(SineController, PhaseIsAFractionOfHalfACycle)
{
    CSineController sine(nullptr);
    Driven<CTQFloat> f;
    sine.Attach(&f.param);
    Set(sine, "Phase", "90");
    EXPECT_FLOAT_EQ(At(sine, f, 0), 1.0f);
    Set(sine, "Phase", "45"); // a phase below 180 degrees still shifts the wave
    EXPECT_NEAR(At(sine, f, 0), std::sqrt(0.5f), 1e-6f);
    Set(sine, "Phase", "270");
    EXPECT_FLOAT_EQ(At(sine, f, 0), -1.0f);
}

// The result is minimum plus amplitude times sine, converted to the attached type only at the end.
// At frequency 2 a cycle lasts 500 ms, so 125 ms gives 5 + 10 = 15 and 375 ms gives 5 - 10 = -5.
// "Min Value" is thus the centre of the wave and not its lowest point.
TEST(SineController, ScaledAndConvertedPerType)
{
    CSineController sine(nullptr);
    Set(sine, "Amplitude", "10");
    Set(sine, "Min Value", "5");
    Set(sine, "Frequency", "2");
    Driven<CTQInt> i;
    sine.Attach(&i.param);
    EXPECT_EQ(At(sine, i, 125), 15);
    EXPECT_EQ(At(sine, i, 375), -5);
    EXPECT_EQ(At(sine, i, 62), 12); // 5 + 10 sin(0.779) = 12.02, toward zero

    Set(sine, "Min Value", "0");
    Driven<CTQUInt> u;
    sine.Attach(&u.param);
    EXPECT_EQ(At(sine, u, 375), 4294967286u); // -10 kept modulo 2^32

    Driven<CTQBool> b;
    sine.Attach(&b.param);
    int t = 125;
    // The sine does not support bool: the update still reports success but leaves the parameter
    // alone, without a notification.
    EXPECT_TRUE(sine.Update(&t));
    EXPECT_EQ(b.notified, 0);
}

// The table index is the number of whole steps since time 0, modulo 256, and a step lasts 1000 ms
// divided by the frequency. Time 999 is still in step 0 and 1000 starts step 1, while 255000 lands
// on the last entry, 180.
TEST(NoiseControllers, IncoherentNoiseStepsThroughThePermutation)
{
    CNoiseController noise(nullptr);
    Driven<CTQFloat> f;
    noise.Attach(&f.param);
    for (int t : {0, 1, 500, 999})
        EXPECT_FLOAT_EQ(At(noise, f, t), 151 * kStep) << t;
    for (int t : {1000, 1999})
        EXPECT_FLOAT_EQ(At(noise, f, t), 160 * kStep) << t;
    EXPECT_FLOAT_EQ(At(noise, f, 255000), 180 * kStep);
    EXPECT_FLOAT_EQ(At(noise, f, 256000), 151 * kStep); // the levels repeat every 256 steps
    // Step -1 must wrap to entry 255. This takes rounding down and a non-negative remainder,
    // whereas C++ integer division and % go toward zero.
    EXPECT_FLOAT_EQ(At(noise, f, -1000), 180 * kStep);  // before time 0 the table runs backwards

    // Ten steps a second, scaled: one level per 100 ms, all 256 levels distinct.
    Set(noise, "Frequency", "10");
    // An amplitude of 255 cancels the division by 255, so the integer output equals the table
    // entry itself. Sampling at the middle of each 100 ms step keeps clear of the boundaries.
    Set(noise, "Amplitude", "255");
    Driven<CTQInt> i;
    noise.Attach(&i.param);
    std::set<int> levels;
    for (int step = 0; step < 256; ++step) {
        const int level = At(noise, i, step * 100 + 50);
        EXPECT_EQ(level, Tolvark::DemoSys::kTQPerlinPermutation[step]) << step;
        levels.insert(level);
    }
    EXPECT_EQ(levels.size(), 256u);
}

// Between two levels the curve follows 3x² - 2x³, where x is the fraction of the step passed. At x
// = 0.25 that is 0.1875 - 0.03125 = 0.15625, and at x = 0.5 it is exactly half.
TEST(NoiseControllers, PerlinNoiseIsASmoothCurveThroughTheSameLevels)
{
    CPerlinNoiseController perlin(nullptr);
    Driven<CTQFloat> f;
    perlin.Attach(&f.param);
    EXPECT_FLOAT_EQ(At(perlin, f, 0), 151 * kStep);
    EXPECT_FLOAT_EQ(At(perlin, f, 500), (151 + (160 - 151) * 0.5f) / 255);
    EXPECT_FLOAT_EQ(At(perlin, f, 1000), 160 * kStep);
    EXPECT_FLOAT_EQ(At(perlin, f, 250), (151 + 9 * 0.15625f) / 255); // smoothstep(0.25)
    EXPECT_FLOAT_EQ(At(perlin, f, -500), (180 - 29 * 0.5f) / 255);   // between the levels of -1 and 0
    float previous = At(perlin, f, 0);
    for (int t = 1; t <= 3000; ++t) {
        const float now = At(perlin, f, t);
        // Neighbouring levels differ by at most 1 and the curve is at most 1.5 times as steep as a
        // straight line, so a millisecond can change the value by about 0.0015. A jump at a step
        // boundary would exceed the limit.
        EXPECT_LT(std::fabs(now - previous), 0.01f) << t;
        previous = now;
    }
}

// The output may depend on nothing but time and parameters, with no random seed per instance.
// Floats are compared exactly, and the span from -2000 to 20000 ms covers negative steps as well
// as several passes through the table at 37.5 steps a second.
TEST(NoiseControllers, SameParametersGiveTheSameSequence)
{
    auto sequence = [](IController& noise) {
        IEntity& entity = noise;
        Set(entity, "Frequency", "37.5");
        Set(entity, "Amplitude", "3");
        Set(entity, "Min Value", "-1");
        Driven<CTQFloat> f;
        noise.Attach(&f.param);
        std::vector<float> out;
        for (int t = -2000; t < 20000; t += 7)
            out.push_back(At(noise, f, t));
        return out;
    };
    CNoiseController a(nullptr), b(nullptr);
    EXPECT_EQ(sequence(a), sequence(b));
    CPerlinNoiseController c(nullptr), d(nullptr);
    EXPECT_EQ(sequence(c), sequence(d));
}

// A beat is the metrum length divided by the beat count, here 2000 / 4 = 500 ms. With x as the
// fraction of the beat passed, "Ramp Down Reverse" adds x - 1 to the minimum: at 625 ms x is 0.25,
// giving 1 - 0.75 = 0.25.
TEST(SynchController, RampsWithinEachBeat)
{
    CSynchController synch(nullptr);
    Set(synch, "Metrum Length", "2000");
    Set(synch, "Type", "Ramp Down Reverse");
    Set(synch, "Min Value", "1");
    Driven<CTQFloat> f;
    synch.Attach(&f.param);
    // 120 beats per minute: back to 0 at each beat, rising toward 1 over the next 500 ms.
    const struct {
        int t;
        float v;
    } samples[] = {{0, 0.0f}, {250, 0.5f}, {499, 0.998f}, {500, 0.0f}, {625, 0.25f}, {2000, 0.0f}};
    for (const auto& s : samples)
        EXPECT_FLOAT_EQ(At(synch, f, s.t), s.v) << s.t;

    const struct {
        const char* type;
        float at125;
    } types[] = {{"Hold", 2.0f}, {"Ramp Up", 1.25f}, {"Ramp Down", 0.75f}, {"Ramp Up Reverse", 1.75f}};
    // At 125 ms x is 0.25. Added to the minimum of 1 are 1 for Hold, x for Ramp Up, -x for Ramp
    // Down and 1 - x for Ramp Up Reverse.
    for (const auto& c : types) {
        Set(synch, "Type", c.type);
        EXPECT_FLOAT_EQ(At(synch, f, 125), c.at125) << c.type;
    }
}

// With the default length of 1000 ms a beat lasts 250 ms, and the offset moves its start to 100
// ms. At 349 ms 249 / 250 of the ramp has passed, so 99.6 becomes 99.
TEST(SynchController, OffsetAndIntegerOutput)
{
    CSynchController synch(nullptr);
    Set(synch, "Metrum Offset", "100");
    Set(synch, "Type", "Ramp Up");
    Set(synch, "Amplify", "100");
    Driven<CTQInt> i;
    synch.Attach(&i.param);
    EXPECT_EQ(At(synch, i, 50), 0); // before the first bar: as at its start
    EXPECT_EQ(At(synch, i, 100), 0);
    EXPECT_EQ(At(synch, i, 225), 50);
    EXPECT_EQ(At(synch, i, 349), 99);

    // The minimum and the scaled envelope are each taken toward zero.
    Set(synch, "Type", "Hold");
    Set(synch, "Min Value", "1.7");
    Set(synch, "Amplify", "2.6");
    // 1.7 becomes 1 and 2.6 becomes 2, giving 3; adding first would give 4.3 and so 4. For the
    // unsigned parameter -5 + 2 = -3 is kept modulo 2^32.
    EXPECT_EQ(At(synch, i, 500), 3);
    Driven<CTQUInt> u;
    synch.Attach(&u.param);
    Set(synch, "Min Value", "-5.5");
    EXPECT_EQ(At(synch, u, 500), 4294967293u);
}

// Each digit multiplies the envelope of one beat. The pattern runs on across bars and does not
// restart with them: with four beats to a bar, beats 4 and 5 take the digits 2 and 4, and beat 6
// begins the six-digit pattern again.
TEST(SynchController, BeatPatternWeightsTheBeats)
{
    CSynchController synch(nullptr);
    Driven<CTQFloat> f;
    synch.Attach(&f.param);
    Set(synch, "Beat Pattern (130024..)", "130024");
    EXPECT_EQ(synch.GetBeats().Items(), (std::vector<std::uint8_t>{1, 3, 0, 0, 2, 4}));
    auto beats = [&] {
        std::vector<float> out;
        for (int beat = 0; beat < 8; ++beat)
            out.push_back(At(synch, f, beat * 250 + 10));
        return out;
    };
    EXPECT_EQ(beats(), (std::vector<float>{1, 1, 1, 1, 1, 1, 1, 1})); // not in force yet
    Set(synch, "Advanced Synching", "true");
    EXPECT_EQ(beats(), (std::vector<float>{1, 3, 0, 0, 2, 4, 1, 3}));

    // The failure does not roll back: the digits before the bad character become the pattern, and
    // the parameter keeps the full text as entered.
    EXPECT_EQ(Failure([&] { Set(synch, "Beat Pattern (130024..)", "12a"); }), "Only numbers are allowed!");
    EXPECT_EQ(synch.GetBeats().Items(), (std::vector<std::uint8_t>{1, 2}));
    EXPECT_STREQ(synch.GetAnimatable()->GetParamByName("Beat Pattern (130024..)")->GetObj()->ToString(),
                 "12a");

    Set(synch, "Beat Pattern (130024..)", "");
    EXPECT_EQ(beats(), (std::vector<float>{1, 1, 1, 1, 1, 1, 1, 1})); // empty: as without

    // Patterns longer than 255 digits keep counting.
    Set(synch, "Beat Pattern (130024..)", (std::string(300, '1') + "7").c_str());
    // Beat 300 must reach the 7 at index 300. A beat counter held in one byte would have wrapped
    // to 44 and found a 1.
    EXPECT_EQ(At(synch, f, 300 * 250 + 10), 7.0f);
}

// No beats, or a length of 3 ms split into 4 beats, leaves a beat of 0 ms in whole milliseconds.
// The position within the beat cannot be divided by that, so the ramp stays at its start.
TEST(SynchController, ABeatWithoutLengthDoesNotStopThePlayer)
{
    CSynchController synch(nullptr);
    Driven<CTQFloat> f;
    synch.Attach(&f.param);
    Set(synch, "Type", "Ramp Up");
    Set(synch, "Beat", "0");
    EXPECT_EQ(At(synch, f, 1234), 0.0f);
    Set(synch, "Beat", "4");
    Set(synch, "Metrum Length", "3");
    EXPECT_EQ(At(synch, f, 1234), 0.0f);
}

TEST(MixerController, WeightsAndMixes)
{
    CFloatMixerController mixer(nullptr);
    Driven<CTQFloat> f;
    mixer.Attach(&f.param);
    Set(mixer, "Src1", "2");
    Set(mixer, "Src2", "4");
    Set(mixer, "Weight", "0.25");
    // A = 0.75 * 2 = 1.5, B = 0.25 * 4 = 1.
    const struct {
        const char* op;
        float result;
    } ops[] = {{"Add", 2.5f}, {"Sub", 0.5f}, {"Mul", 1.5f}, {"Div", 1.5f}, {"Min", 1.0f}, {"Max", 1.5f}};
    for (const auto& c : ops) {
        Set(mixer, "Mixing Op", c.op);
        EXPECT_FLOAT_EQ(At(mixer, f, 0), c.result) << c.op;
    }
    Set(mixer, "Src2", "0");
    Set(mixer, "Mixing Op", "Div");
    // A divisor of 0 yields 0, not infinity.
    EXPECT_EQ(At(mixer, f, 0), 0.0f);

    // Operands: Zero, One and the weight itself.
    Set(mixer, "Mixing Op", "Add");
    Set(mixer, "Src1 Op", "One");
    Set(mixer, "Src2 Op", "Weight");
    // The operand is chosen first and then weighted: 0.75 * 1 for the first side and 0.25 * 0.25
    // for the second.
    EXPECT_FLOAT_EQ(At(mixer, f, 0), 0.75f + 0.0625f);
    Set(mixer, "Src1 Op", "Zero");
    Set(mixer, "Src2 Op", "SourceVal");
    // SourceVal means Src1 on either side, so the second side becomes 0.25 * 2.
    EXPECT_FLOAT_EQ(At(mixer, f, 0), 0.5f);
}

TEST(MixerController, IntegerMixerTruncatesEachSide)
{
    CIntMixerController mixer(nullptr);
    Driven<CTQInt> i;
    mixer.Attach(&i.param);
    Set(mixer, "Weight", "0.5");
    Set(mixer, "Src1", "3");
    Set(mixer, "Src2 Op", "One");
    Set(mixer, "Mixing Op", "Mul");
    EXPECT_EQ(At(mixer, i, 0), 0); // trunc(1.5) * trunc(0.5)
    Set(mixer, "Mixing Op", "Add");
    // 1 + 0, since 1.5 and 0.5 are cut before they are added; the sum of the exact values would be
    // 2.
    EXPECT_EQ(At(mixer, i, 0), 1);
    Set(mixer, "Src2 Op", "DstVal");
    Set(mixer, "Src2", "-7");
    Set(mixer, "Mixing Op", "Div");
    EXPECT_EQ(At(mixer, i, 0), 0); // 1 / -3 in integers
    Set(mixer, "Src1", "2000000000");
    Set(mixer, "Src2", "2000000000");
    Set(mixer, "Weight", "0.5");
    Set(mixer, "Mixing Op", "Mul");
    // Each side is 1000000000, and their product of 10^18 is far beyond int.
    EXPECT_EQ(At(mixer, i, 0), 2147483647); // pinned, not wrapped

    Driven<CTQFloat> wrong;
    mixer.Attach(&wrong.param);
    int t = 0;
    // The integer mixer writes to int parameters only. On a float the update reports success and
    // neither changes the value nor notifies.
    EXPECT_TRUE(mixer.Update(&t));
    EXPECT_EQ(wrong.notified, 0);
    EXPECT_EQ(wrong.value.Get(), 0.0f);
}

TEST(MixerController, SampledWithTheControllersThatDriveIt)
{
    // The factories outlive the demo, which destroys its entities through them.
    CTQEntitityFactory<CDrivenModifier<CTQFloat>> modifiers;
    CTQEntitityFactory<CFloatMixerController> mixers;
    CTQEntitityFactory<CSineController> sines;
    MemoryLogForDemo log;
    CTQDemo demo(&log);
    auto place = [&](IEntityFactory& factory, const char* name) {
        IEntity* entity = factory.Create();
        entity->SetName(name);
        demo.PlaceNewEntity(entity);
        return entity;
    };
    // Looked up anew for each call, because attaching joins complexes and a name obtained earlier
    // need not be the right one afterwards.
    auto complexOf = [&](const char* name) { return demo.FindComplexHolding(name)->GetName(); };
    place(modifiers, "Logo");
    IEntity* mixer = place(mixers, "Blend");
    IEntity* sine = place(sines, "Wave");
    demo.AttachController("Blend", complexOf("Blend"), "Logo", "Value", complexOf("Logo"));
    demo.AttachController("Wave", complexOf("Wave"), "Blend", "Src1", complexOf("Blend"));
    Set(*mixer, "Src2", "10");
    Set(*mixer, "Weight", "0.5");
    Set(*sine, "Amplitude", "4");
    CTQComplex* joint = demo.FindComplexHolding("Logo");
    // The wave is updated before the mixer that reads it: 0.5 * wave + 0.5 * 10.
    EXPECT_EQ(demo.SampleControllers(*joint, joint->FindVertex("Blend"), 0, 1000, 250).Str(), "5.;7.;5.;3.;");
}
