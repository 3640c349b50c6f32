/*
 * Tests the controllers that take their values from key frames: linear interpolation, Catmull-Rom
 * spline and hold. Keyed attaches a controller to a Driven parameter and then adds key frames as
 * time and text; ExpectSamples updates the controller at given times and compares the parameter's
 * text. The order of the samples matters, because a controller remembers where its last lookup
 * ended and the hold controller's result at a key frame's own time depends on it. The final test
 * runs the interpolators inside a CTQDemo through the editor's sampling call.
 */
#include "Controllers/CCatmullRomController.h"
#include "Controllers/CCatmullRomFactory.h"
#include "Controllers/CHoldValueController.h"
#include "Controllers/CLinearInterpolatorController.h"
#include "Data/CTQEnum.h"
#include "Data/Color.h"
#include "Data/TQValueTypes.h"
#include "DemoSys/CTQDemo.h"
#include "DemoSys/IEntityFactory.h"
#include "Driven.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tolvark::Data;
using namespace Tolvark::DemoSys;
using namespace pallomir::test;

namespace {

// Attaches a new controller of class C to driven and adds the key frames (time, text).
template <class C, class V>
void Keyed(C& controller, Driven<V>& driven, const std::vector<std::pair<int, const char*>>& keys)
{
    // Has to come before the key frames: the attached parameter decides the type into which their
    // text is converted, and whether they are accepted at all.
    controller.Attach(&driven.param);
    for (const auto& [time, text] : keys)
        controller.AddKeyFrame(time, text);
}

// A time to update at, and the parameter text expected after it.
struct Sample {
    int t;
    const char* text;
};

// The parameter's text at each time, in order (the lookup cursor carries over).
template <class V>
void ExpectSamples(IController& controller, Driven<V>& driven, const std::vector<Sample>& samples)
{
    for (const Sample& s : samples)
        EXPECT_EQ(driven.At(controller, s.t), s.text) << "t = " << s.t;
}

} // namespace

// Times before the first key frame give its value, and times after the last give the last value.
// At 1999 the exact result is 100 - 200 * 0.999 = -99.8, which is cut to -99. The final sample
// goes back to the first stretch, so the lookup has to find earlier key frames again.
TEST(LinearController, IntAtAndBetweenKeyFrames)
{
    CLinearInterpolatorController lerp(nullptr);
    Driven<CTQInt> d;
    Keyed(lerp, d, {{0, "0"}, {1000, "100"}, {2000, "-100"}});
    ExpectSamples(lerp, d,
                  {{-5, "0"},
                   {0, "0"},
                   {500, "50"},
                   {999, "99"},
                   {1000, "100"}, // reached exactly from the earlier key frame
                   {1500, "0"},
                   {1999, "-99"}, // toward zero on a falling stretch
                   {2000, "-100"},
                   {9000, "-100"},
                   {250, "25"}}); // backwards
    // One notification per update, even where the value stays the same.
    EXPECT_EQ(d.notified, 10);
}

// From 10 down to 0 the difference is -10, which must not wrap as an unsigned number. From 0 to
// 4294967295 it does not fit a signed 32-bit integer either, which would read it as -1; halfway,
// 2147483647.5 is cut to 2147483647.
TEST(LinearController, UnsignedFallsWithASignedDifference)
{
    CLinearInterpolatorController lerp(nullptr);
    Driven<CTQUInt> d;
    Keyed(lerp, d, {{0, "10"}, {1000, "0"}, {2000, "4294967295"}});
    ExpectSamples(lerp, d, {{500, "5"}, {1000, "0"}, {1500, "2147483647"}, {2000, "4294967295"}});
}

TEST(LinearController, FloatAndColour)
{
    CLinearInterpolatorController lerp(nullptr);
    Driven<CTQFloat> f;
    Keyed(lerp, f, {{100, "1"}, {200, "2"}});
    ExpectSamples(lerp, f, {{150, "1.5"}, {175, "1.75"}, {200, "2."}});

    CLinearInterpolatorController fade(nullptr);
    Driven<quarn::Color> c;
    Keyed(fade, c, {{112000, "4294901760"}, {112149, "4294967040"}}); // opaque red to opaque yellow
    EXPECT_EQ(fade.ListKeyFrames().Str(), "112000;4294901760;112149;4294967040;");
    // Before the first key frame, so its colour is assigned whole, packed value included. The next
    // update blends the channels separately: 74 of 149 ms have passed, which puts green at about
    // 0.497.
    int t = 111000;
    fade.Update(&t);
    t = 112074;
    fade.Update(&t);
    EXPECT_NEAR(c.value.g, 0.5f, 0.01f);
    EXPECT_FLOAT_EQ(c.value.r, 1.0f);
    EXPECT_FLOAT_EQ(c.value.a, 1.0f);
    EXPECT_FLOAT_EQ(c.value.b, 0.0f);
    EXPECT_EQ(c.value.GetPacked(), 4294901760u); // the packed value is the last assigned one
}

TEST(LinearController, UnsupportedTypeTakesNoKeyFrames)
{
    CLinearInterpolatorController lerp(nullptr);
    Driven<CTQBool> b;
    lerp.Attach(&b.param);
    EXPECT_EQ(Failure([&] { lerp.AddKeyFrame(0, "true"); }), "Couldn't create keyframe!");
    int t = 0;
    // Without key frames the update still reports success and does not touch the parameter.
    EXPECT_TRUE(lerp.Update(&t));
    EXPECT_EQ(b.notified, 0);
}

// Attaching to another parameter keeps the existing key frames, so float and int ones now stand
// side by side. They must be told apart by type, since reading a stored float as an int would give
// nonsense.
TEST(LinearController, KeyFramesOfAnEarlierAttachmentAreNotMisread)
{
    CLinearInterpolatorController lerp(nullptr);
    Driven<CTQFloat> f;
    Keyed(lerp, f, {{0, "1.5"}, {100, "2.5"}});
    Driven<CTQInt> i;
    lerp.Attach(&i.param);
    lerp.AddKeyFrame(200, "7");
    // Float key frames reach the int parameter through their text.
    EXPECT_EQ(i.At(lerp, 50), "1");
    // The earlier key frame's 2.5 read as an int. Halfway from 2 to 7 would be 4, so a stretch
    // that starts at a key frame of another type is held and not interpolated.
    EXPECT_EQ(i.At(lerp, 150), "2");
    EXPECT_EQ(i.At(lerp, 300), "7");
}

TEST(CatmullRomController, PassesThroughItsKeyFrames)
{
    CCatmullRomController spline(nullptr);
    Driven<CTQFloat> f;
    Keyed(spline, f, {{0, "0"}, {1000, "1"}});
    ExpectSamples(spline, f, {{500, "0.5"}, {0, "0."}, {1000, "1."}});

    CCatmullRomController three(nullptr);
    Driven<CTQFloat> g;
    Keyed(three, g, {{0, "0"}, {500, "10"}, {1000, "0"}});
    // A tangent is half the difference of the neighbouring key frames, and at the ends the missing
    // neighbour is replaced by the end value itself. From 0 to 10 the tangents are (10 - 0) / 2 =
    // 5 and (0 - 0) / 2 = 0, so the middle is 5 + (5 - 0) / 8 = 5.625.
    ExpectSamples(three, g, {{250, "5.625"}, {500, "10."}, {750, "5.625"}, {1000, "0."}});

    CCatmullRomController last(nullptr);
    Driven<CTQFloat> h;
    Keyed(last, h, {{0, "0"}, {1000, "0.3"}});
    int t = 1000;
    last.Update(&t);
    // Exact comparison on purpose: at the last key frame the stored value is used as it is, with
    // no rounding from evaluating the curve.
    EXPECT_EQ(h.value.Get(), 0.3f); // assigned unchanged
}

TEST(CatmullRomController, TensionFlattensTheTangents)
{
    // Between 0 and 10 with neighbours 0 on both sides: the Catmull-Rom curve overshoots the
    // midpoint, tension 1 gives zero tangents and the plain midpoint.
    const struct {
        const char* tension;
        float at250;
    } cases[] = {{"0", 5.625f}, {"1", 5.0f}, {"0.5", 5.3125f}, {"-1", 6.25f}};
    for (const auto& c : cases) {
        CCatmullRomFactory factory;
        IEntity* entity = factory.Create();
        auto& spline = dynamic_cast<CCatmullRomController&>(*entity);
        // The name is found regardless of letter case; the parameter is listed as "Tension". No
        // notification follows, so the spline has to work from the value itself.
        spline.GetAnimatable()->GetParamByName("tension")->GetObj()->FromString(c.tension);
        Driven<CTQFloat> f;
        Keyed(spline, f, {{0, "0"}, {500, "10"}, {1000, "0"}});
        int t = 250;
        spline.Update(&t);
        EXPECT_FLOAT_EQ(f.value.Get(), c.at250) << "Tension " << c.tension;
        entity->Destroy();
    }
}

// The curve is computed with fractions and cut only when assigned. Colours, which the linear
// controller blends, are refused here as soon as a key frame is added.
TEST(CatmullRomController, IntegerTypes)
{
    CCatmullRomController spline(nullptr);
    Driven<CTQInt> i;
    Keyed(spline, i, {{0, "0"}, {500, "-10"}, {1000, "0"}});
    ExpectSamples(spline, i, {{250, "-5"}, {500, "-10"}, {-7, "0"}}); // -5.625 toward zero

    CCatmullRomController rising(nullptr);
    Driven<CTQUInt> u;
    Keyed(rising, u, {{0, "10"}, {1000, "20"}});
    ExpectSamples(rising, u, {{500, "15"}, {1000, "20"}});

    CCatmullRomController none(nullptr);
    Driven<quarn::Color> c;
    none.Attach(&c.param);
    EXPECT_EQ(Failure([&] { none.AddKeyFrame(0, "0"); }), "Couldn't create keyframe!");
}

namespace {

// Stands in for the engine's render target reference: a name, compared by name.
class CFakeRenderTargetRef : public CTQString {
public:
    IType* GetType() const override { return CTQType<CFakeRenderTargetRef>::Instance(); }
    // Gives a fresh object of the same class without this one's text, so the caller has to assign
    // the value itself.
    IObject* Clone() const override { return new CFakeRenderTargetRef(); }
    // The type is compared first, so an ordinary string with the same text does not count as
    // equal.
    bool Equals(const IObject& other) const override
    {
        return GetType()->IsSameType(*other.GetType()) && Str() == other.ToString();
    }
};

} // namespace

// Gives the class the last type name in the list of types the hold controller supports, which lets
// it take key frames for this class.
template <> struct Tolvark::Data::TQTypeName<CFakeRenderTargetRef> {
    static constexpr const char* value = "class quarn::Data::CTQRenderTargetRef";
};

TEST(HoldController, HoldsEachValueFromOneMillisecondAfterItsKeyFrame)
{
    // Generic, so that the same eight samples run for each supported type. The expected texts are
    // passed separately because the parameter prints its own form: "TRUE" comes back as "true" and
    // "4" as "4." for a float.
    auto run = [](auto& driven, const char* a, const char* b, const char* textA, const char* textB) {
        CHoldValueController hold(nullptr);
        Keyed(hold, driven, {{0, a}, {100, b}});
        // At a key frame's own time the earlier value is still in force when time advances,
        // and after stepping back before the first key frame the lookup starts over.
        ExpectSamples(hold, driven,
                      {{-5, textA},
                       {50, textA},
                       {100, textA},
                       {101, textB},
                       {5000, textB},
                       {-5, textA},
                       {100, textA},
                       {101, textB}});
    };
    Driven<CTQBool> flag;
    run(flag, "false", "TRUE", "false", "true");
    Driven<CTQInt> number;
    run(number, "-3", "4", "-3", "4");
    Driven<CTQUInt> count;
    run(count, "4294967295", "4", "4294967295", "4");
    Driven<CTQFloat> level;
    run(level, "0.25", "4", "0.25", "4.");
    Driven<CTQEnum> mode;
    mode.value.AddEntry(0, "Once");
    mode.value.AddEntry(1, "Loop");
    run(mode, "loop", "Once", "Loop", "Once");
    Driven<CFakeRenderTargetRef> target;
    run(target, "<TIMELINE_RT>", "glow", "<TIMELINE_RT>", "glow");
}

TEST(HoldController, StrictUpdatingOffTouchesTheParameterOnlyOnChange)
{
    // Runs past every key frame and ends by stepping back to 0, so that a change by going
    // backwards counts as well.
    const int times[] = {0, 50, 100, 101, 150, 160, 300, 0};
    auto notifications = [&](auto& driven, bool strict, std::vector<std::pair<int, const char*>> keys) {
        CHoldValueController hold(nullptr);
        hold.GetAnimatable()
            ->GetParamByName("Strict Updating")
            ->GetObj()
            ->FromString(strict ? "true" : "false");
        Keyed(hold, driven, keys);
        // Only the updates are to be counted, not what attaching or adding key frames may have
        // caused.
        driven.notified = 0;
        for (int t : times)
            hold.Update(&t);
        return driven.notified;
    };
    Driven<CTQInt> strictInt, looseInt;
    EXPECT_EQ(notifications(strictInt, true, {{0, "1"}, {100, "2"}, {150, "2"}, {200, "1"}}), 8);
    // The value changes to 1 at 0, to 2 at 101 and back to 1 at 300. The key frame at 150 repeats
    // the 2, and the last step to 0 finds 1 already in place. Strict updating notifies at all
    // eight times.
    EXPECT_EQ(notifications(looseInt, false, {{0, "1"}, {100, "2"}, {150, "2"}, {200, "1"}}), 3);
    EXPECT_EQ(looseInt.value.Get(), 1);

    // Enumeration key frames hold entry names; they are compared by text, letter case ignored.
    Driven<CTQEnum> mode;
    mode.value.AddEntry(0, "Once");
    mode.value.AddEntry(1, "Loop");
    // The enumeration already stands at "Once", so the first update changes nothing. The two
    // notifications come from "Loop" at 101 and from the return to "Once" at the end; "LOOP" and
    // "Loop" count as the same value.
    EXPECT_EQ(notifications(mode, false, {{0, "once"}, {100, "LOOP"}, {200, "Loop"}}), 2);
    EXPECT_STREQ(mode.value.ToString(), "Once");
    EXPECT_EQ(mode.value.GetKey(), 0);
}

// An entry name is checked only when the key frame is applied, so adding "Twice" succeeds and the
// update fails, with value and notification count unchanged. Text for a bool is converted when the
// key frame is added and fails there.
TEST(HoldController, EnumerationNamesThatAreNotEntriesFailTheUpdate)
{
    CHoldValueController hold(nullptr);
    Driven<CTQEnum> mode;
    mode.value.AddEntry(0, "Once");
    Keyed(hold, mode, {{0, "Twice"}});
    int t = 10;
    EXPECT_EQ(Failure([&] { hold.Update(&t); }),
              "Couldn't create enum from string 'Twice': unkown specifier");
    EXPECT_EQ(mode.value.GetKey(), 0);
    EXPECT_EQ(mode.notified, 0);

    Driven<CTQBool> flag;
    hold.Attach(&flag.param);
    EXPECT_EQ(Failure([&] { hold.AddKeyFrame(0, "maybe"); }), "Conversion fault converting to bool!");
}

TEST(KeyFrameControllers, SampledLikeTheEditorDoes)
{
    // The factories outlive the demo, which destroys its entities through them.
    CTQEntitityFactory<CDrivenModifier<CTQInt>> modifiers;
    CTQEntitityFactory<CLinearInterpolatorController> lerps;
    CCatmullRomFactory splines;
    MemoryLogForDemo log;
    CTQDemo demo(&log);
    IEntity* target = modifiers.Create();
    target->SetName("Logo");
    demo.PlaceNewEntity(target);
    IEntity* lerp = lerps.Create();
    lerp->SetName("Fade");
    demo.PlaceNewEntity(lerp);
    // The complexes are numbered in the order of placing, so the target is in "Complex 0" and the
    // controller in "Complex 1". Attaching joins the two, and the result is found at index 0.
    demo.AttachController("Fade", "Complex 1", "Logo", "Value", "Complex 0");
    CTQComplex* joint = demo.GetComplexes()[0];
    auto& keys = *dynamic_cast<IController&>(*lerp).GetKeyFrameable();
    keys.AddKeyFrame(0, "0");
    keys.AddKeyFrame(1000, "100");
    EXPECT_EQ(demo.SampleControllers(*joint, joint->FindVertex("Fade"), 0, 1000, 250).Str(), "0;25;50;75;");
    // The samples are 900, 1000, 1100 and 1200; the end time 1300 is left out. After the last key
    // frame the value stays at 100.
    EXPECT_EQ(demo.SampleControllers(*joint, joint->FindVertex("Fade"), 900, 1300, 100).Str(),
              "90;100;100;100;");

    IEntity* second = modifiers.Create();
    second->SetName("Glow");
    demo.PlaceNewEntity(second);
    IEntity* spline = splines.Create();
    spline->SetName("Swing");
    demo.PlaceNewEntity(spline);
    // The names are looked up here, as the earlier joining makes the numbers harder to predict.
    demo.AttachController("Swing", demo.FindComplexHolding("Swing")->GetName(), "Glow", "Value",
                          demo.FindComplexHolding("Glow")->GetName());
    auto& swing = *dynamic_cast<IController&>(*spline).GetKeyFrameable();
    swing.AddKeyFrame(0, "0");
    swing.AddKeyFrame(500, "10");
    swing.AddKeyFrame(1000, "0");
    CTQComplex* glow = demo.FindComplexHolding("Swing");
    // An end of 1001 brings the sample at 1000 in. The 5.625 at 250 and 750 is cut to 5 for the
    // int parameter.
    EXPECT_EQ(demo.SampleControllers(*glow, glow->FindVertex("Swing"), 0, 1001, 250).Str(), "0;5;10;5;0;");
}
