/*
 * Checks how key-framed controllers store, find and blend values, and how they are tied to the
 * parameter they drive. The key frame tests bind a float to a parameter and the parameter to a
 * lerp; frames are then added as text, found by time from a remembered cursor, and blended into
 * the float by Update. The controller tests also go through the demo inside a fake host, where
 * attaching joins two complexes and sampling runs the result over a time range. A controller needs
 * its parameter attached before it can take key frames.
 */
#include "DemoSys/IEntityFactory.h"
#include "TestEntities.h"

#include "support/ExceptionText.h"
#include "support/FakeHost.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace Tolvark::Data;
using namespace Tolvark::DemoSys;
using namespace pallomir::test;
using Tolvark::Data::Exceptions::CTQException;

namespace {

// Key frames over a float parameter.
struct Keys {
    // Each member points at the one before it, so the order matters: param takes the address of
    // value, the constructor hands param to lerp, and destruction runs the other way.
    CTQFloat value;
    CTQParam param{&value, "V"};
    CTestLerp lerp;
    Keys() { lerp.Attach(&param); }
    std::string Times() const
    {
        std::string out;
        for (unsigned i = 0; i < lerp.GetCount(); ++i)
            out += std::to_string(const_cast<CTestLerp&>(lerp).GetKeyFrame(i).key) + " ";
        return out;
    }
};

} // namespace

TEST(KeyFrames, FindFromTheCursor)
{
    Keys k;
    EXPECT_EQ(Failure([&] { k.lerp.Find(0); }), "No keyframe available!");
    k.lerp.AddKeyFrame(100, "1");
    k.lerp.AddKeyFrame(200, "2");
    k.lerp.AddKeyFrame(300, "3");
    // The cursor carries over from one Find to the next, so these calls depend on their order.
    // From cursor 0, 150 and 200 both stay on the frame at 100, and 250 moves on to index 1.
    EXPECT_EQ(k.lerp.Find(150).key, 100);
    EXPECT_EQ(k.lerp.Find(200).key, 100); // from a cursor at 0: the interpolator reaches 2 exactly
    EXPECT_EQ(k.lerp.Find(250).key, 200);
    EXPECT_EQ(k.lerp.GetCursor(), 1u);
    EXPECT_EQ(k.lerp.Find(50).key, 100); // before the first: the cursor stays
    EXPECT_EQ(k.lerp.GetCursor(), 1u);
    EXPECT_EQ(k.lerp.Find(1000).key, 300);
    EXPECT_EQ(k.lerp.Find(120).key, 100); // backwards
    EXPECT_EQ(k.lerp.GetCursor(), 0u);
}

TEST(KeyFrames, InsertsMovesAndDeletes)
{
    Keys k;
    MemoryLog log;
    k.lerp.SetKeyFrameLog(&log);
    k.lerp.AddKeyFrame(100, "1");
    k.lerp.AddKeyFrame(100, "2"); // equal time: the later insertion comes first
    EXPECT_EQ(k.lerp.ListKeyFrames().Str(), "100;2.;100;1.;");
    // The first frame is appended and the second takes the insert path; each logs the new count
    // and then lists all frames in order.
    EXPECT_EQ(log.info.text, "pushbacking keyframe. new count: 1\r\nkf 0: 100/1.\r\n"
                             "Inserting keyframe. new count: 2\r\nkf 0: 100/2.\r\nkf 1: 100/1.\r\n");
    k.lerp.AddKeyFrame(50, "0.5");
    EXPECT_EQ(k.Times(), "50 100 100 ");

    k.lerp.UpdateKeyFrame(2, 100, "7"); // same time: the value only, at that index
    EXPECT_EQ(k.lerp.ListKeyFrames().Str(), "50;0.5;100;2.;100;7.;");
    k.lerp.UpdateKeyFrame(0, 400, "4"); // new time: moved to its sorted place
    EXPECT_EQ(k.lerp.ListKeyFrames().Str(), "100;2.;100;7.;400;4.;");

    EXPECT_EQ(Failure([&] { k.lerp.DeleteKeyFrame(3); }), "Index out of bounds");
    EXPECT_EQ(k.lerp.GetCount(), 3u);
    k.lerp.DeleteKeyFrame(1); // equal times: the key frame at that index goes
    EXPECT_EQ(k.lerp.ListKeyFrames().Str(), "100;2.;400;4.;");

    EXPECT_EQ(Failure([&] { k.lerp.AddKeyFrame(10, "abc"); }), "<no exception>"); // floats parse to 0
    CTestLerp detached;
    EXPECT_EQ(Failure([&] { detached.AddKeyFrame(0, "1"); }), "Couldn't create keyframe!");
}

TEST(KeyFrames, ValuesStayInTheirTypePool)
{
    // The pool is reached by type alone and may hold values from earlier tests, so later sizes are
    // compared with this one.
    const unsigned before = TQValuePool<CTQFloat>().Size();
    Keys k;
    k.lerp.AddKeyFrame(0, "1");
    IObject* first = k.lerp.GetKeyFrame(0).value;
    k.lerp.UpdateKeyFrame(0, 0, "2");
    k.lerp.DeleteKeyFrame(0);
    // AddKeyFrame and UpdateKeyFrame each put a value in the pool, and DeleteKeyFrame takes none
    // out. The update makes a new value instead of overwriting, which is why the first still reads
    // 1.
    EXPECT_EQ(TQValuePool<CTQFloat>().Size(), before + 2);
    EXPECT_EQ(TQValuePool<CTQFloat>()[before].Get(), first); // still alive after removal
    EXPECT_STREQ(first->ToString(), "1.");

    // Sets a creator for CTQBool, because parsing a bool can fail where a float falls back to 0.
    struct BoolKeys : CTestLerp {
        void Attach(CTQParam* param) override
        {
            CTQController::Attach(param);
            SetCreator(&TQCreateKeyFrame<CTQBool>);
        }
    } hold;
    CTQBool flag;
    CTQParam param(&flag, "Visible");
    hold.Attach(&param);
    const unsigned bools = TQValuePool<CTQBool>().Size();
    EXPECT_EQ(Failure([&] { hold.AddKeyFrame(0, "maybe"); }), "Conversion fault converting to bool!");
    // The value enters the pool before its text is parsed, so the failed parse leaves one more
    // pooled bool but no key frame.
    EXPECT_EQ(hold.GetCount(), 0u);
    EXPECT_EQ(TQValuePool<CTQBool>().Size(), bools + 1);
}

TEST(KeyFrames, PerFrameWrite)
{
    Keys k;
    int notified = 0;
    struct Counter {
        int* count;
        void Bump() { ++*count; }
    } counter{&notified};
    CTQFloat value;
    CTQParam param(&value, "V", TQOnChange(&counter, &Counter::Bump));
    k.lerp.Attach(&param);
    int t = 0;
    k.lerp.Update(&t);
    EXPECT_EQ(notified, 0); // no key frames: nothing written
    k.lerp.AddKeyFrame(100, "10");
    k.lerp.AddKeyFrame(200, "20");
    // Times outside the frames take the nearest end: 0 gives 10 and 500 gives 20. Between them the
    // blend is linear, so 175 gives 10 + 10 * 75/100 = 17.5; coming after 500, it also sends the
    // cursor back.
    const struct {
        int t;
        float v;
    } cases[] = {{0, 10}, {100, 10}, {150, 15}, {200, 20}, {500, 20}, {175, 17.5f}};
    for (const auto& c : cases) {
        t = c.t;
        k.lerp.Update(&t);
        EXPECT_FLOAT_EQ(value.Get(), c.v) << c.t;
    }
    // One notification per Update in the loop, even where the value stays the same, as from 0 to
    // 100.
    EXPECT_EQ(notified, 6);
    EXPECT_EQ(param.GetController(), &k.lerp);
}

TEST(Controller, AttachMergesAndSamples)
{
    CTQEntitityFactory<CTestModifier> modifiers;
    CTQEntitityFactory<CTestLerp> lerps;
    FakeHost host;
    CTQDemo& demo = host.demo;
    IEntity* m = modifiers.Create();
    m->SetName("Logo");
    demo.PlaceNewEntity(m);
    IEntity* c = lerps.Create();
    c->SetName("Fade");
    demo.PlaceNewEntity(c);

    // Placing put Logo in Complex 0 and Fade in Complex 1. The three refused calls must leave both
    // in place, since the valid call after them relies on them.
    EXPECT_EQ(Failure([&] { demo.AttachController("Fade", "Complex 1", "Logo", "Nope", "Complex 0"); }),
              "FAILED. CTQParamBlock::GetByName failed: Could not find object with name 'Nope'!");
    EXPECT_EQ(Failure([&] { demo.AttachController("Fade", "Complex 7", "Logo", "Value", "Complex 0"); }),
              "FAILED. Could not attach controller: one or both complecis have not been found.");
    EXPECT_EQ(Failure([&] { demo.AttachController("Fadex", "Complex 1", "Logo", "Value", "Complex 0"); }),
              "FAILED. At least one complex vertex couldn't be found.");

    demo.AttachController("fade", "complex 1", "logo", "value", "complex 0");
    EXPECT_EQ(host.log.info.text, "About to attach controller 'Fade' to entity 'Logo' via param 'value'.\r\n"
                                  "Attached controller 'Fade' to entity 'Logo' via param 'value'.\r\n");
    // The merged graph sits in the first slot, while the second complex stays in the list under
    // the name __unused__.
    CTQComplex* joint = demo.GetComplexes()[0];
    EXPECT_EQ(demo.GetComplexes()[1]->GetName(), "__unused__");
    ASSERT_EQ(joint->GetDFSArray().Size(), 2u);
    EXPECT_EQ(joint->GetDFSArray()[0]->value, c); // the controller writes before the modifier draws
    auto* lerp = dynamic_cast<CTestLerp*>(c);
    lerp->AddKeyFrame(0, "0");
    lerp->AddKeyFrame(1000, "1");
    // The end time is excluded: 0 to 1000 by 250 samples 0, 250, 500 and 750. Sampling writes the
    // real parameter, so the modifier is left at 0.75.
    EXPECT_EQ(demo.SampleControllers(*joint, joint->FindVertex("Logo"), 0, 1000, 250).Str(),
              "0.;0.25;0.5;0.75;");
    EXPECT_STREQ(dynamic_cast<CTestModifier*>(m)->m_CValue.ToString(), "0.75");
    EXPECT_EQ(demo.SampleControllers(*joint, joint->FindVertex("Fade"), 0, 600, 500).Str(), "0.;0.5;");
    EXPECT_EQ(Failure([&] { demo.SampleControllers(*joint, joint->FindVertex("Fade"), 0, 600, 0); }),
              "Sampling step must be positive!");
}

TEST(Controller, KeyFrameListingsGoToTheOwnersLog)
{
    FakeHost host;
    Keys k;
    // No key frame log is set here, so the listing falls back to the owner's log.
    k.lerp.SetOwner(&host);
    k.lerp.AddKeyFrame(5, "1");
    EXPECT_EQ(host.log.info.text, "pushbacking keyframe. new count: 1\r\nkf 0: 5/1.\r\n");
    CTestModifier m;
    EXPECT_EQ(Failure([&] { m.GetAnimatable()->GetParam(1); }), "Index out of bounds");
}

// An entity may drop a parameter a controller drives (an effect reloaded with other
// parameters), and either of the two may be destroyed first.
TEST(Controller, ParameterAndControllerForgetEachOther)
{
    CTQFloat value;
    CTestLerp lerp;
    auto* dropped = new CTQParam(&value, "V");
    lerp.Attach(dropped);
    lerp.AddKeyFrame(0, "1");
    delete dropped;
    EXPECT_EQ(lerp.GetControlledObject(), nullptr);
    const int t = 0;
    lerp.Update(&t); // would write through the deleted parameter

    // Two controllers on one parameter: the newer is the one named, both drive it, and the
    // parameter's end reaches both.
    auto* shared = new CTQParam(&value, "V");
    CTestLerp older;
    older.Attach(shared);
    lerp.Attach(shared);
    EXPECT_EQ(shared->GetController(), &lerp);
    EXPECT_EQ(older.GetControlledObject(), &value);
    delete shared;
    EXPECT_EQ(older.GetControlledObject(), nullptr);
    EXPECT_EQ(lerp.GetControlledObject(), nullptr);

    CTQParam kept(&value, "V");
    {
        // The inner scope ends the controller first; its destruction must clear the pointer the
        // parameter holds, or GetController would dangle.
        CTestLerp gone;
        gone.Attach(&kept);
        EXPECT_EQ(kept.GetController(), &gone);
    }
    EXPECT_EQ(kept.GetController(), nullptr);
}
