// One frame of the object model: the time line finds the active item of every slot and
// updates its complex, controllers interpolating key frames before the modifiers they drive.
#include "Data/TQValueTypes.h"
#include "DemoSys/CTQAnimatable.h"
#include "DemoSys/CTQController.h"
#include "DemoSys/CTQDemo.h"
#include "DemoSys/CTQKeyFrameable.h"
#include "DemoSys/CTQModifier.h"
#include "DemoSys/IEntityFactory.h"
#include "DemoSys/TQValuePool.h"
#include "IO/ILog.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace Tolvark::Data;
using namespace Tolvark::DemoSys;

namespace {

// Measures the cost of advancing a whole demo by one frame, using minimal modifiers and
// controllers so that the time goes mostly to the object model itself. The constructor of the demo
// wrapper builds every complex, links its modifiers in a chain, attaches key-framed controllers
// and places the result on the time line. The timed loop then only calls the demo's update with a
// moving time. Controllers write interpolated floats into the parameters that the modifiers read.
// The empty struct here serves only as the type of the data the modifiers pass along the chain.
struct Frame {};

class CBenchModifier : public CTQModifier<CBenchModifier>, public CTQAnimatable {
public:
    explicit CBenchModifier(IEntityFactory* factory) : CTQModifier(factory)
    {
        AddParam(new CTQParam(&m_CX, "X"));
        AddParam(new CTQParam(&m_CY, "Y"));
        DeclareInput<Frame>();
        DeclareOutput(&m_COutput);
    }
    bool Update(const int* timeMs) override
    {
        // The running sum gives the parameter reads a lasting effect, so the work of an update
        // isn't dropped.
        m_fSum += m_CX.Get() + m_CY.Get() + static_cast<float>(*timeMs);
        return true;
    }
    const CTQString& GetTypeName() const override
    {
        static const CTQString type("Bench");
        return type;
    }
    IAnimatable* GetAnimatable() override { return this; }

    CTQFloat m_CX, m_CY;
    CTQModifierData<Frame> m_COutput;
    float m_fSum = 0;
};

class CBenchLerp : public CTQController<CBenchLerp>, public CTQKeyFrameable {
public:
    explicit CBenchLerp(IEntityFactory* factory) : CTQController(factory)
    {
        m_supportedTypes.Add(CTQType<CTQFloat>::Instance());
    }
    // The base class must take the parameter first, since the type match is made against it. Index
    // 0 is CTQFloat, the single type added in the constructor; only then is the float key frame
    // creator installed, which is why BuildComplex attaches before it adds keys.
    void Attach(CTQParam* param) override
    {
        CTQController::Attach(param);
        if (MatchSupportedType() == 0) SetCreator(&TQCreateKeyFrame<CTQFloat>);
    }
    bool Update(const int* timeMs) override
    {
        Evaluate(*timeMs, m_pParam, this, &Lerp);
        return true;
    }
    const CTQString& GetTypeName() const override
    {
        static const CTQString type("Bench Lerp");
        return type;
    }
    CTQKeyFrameable* GetKeyFrameable() override { return this; }
    // Interpolates linearly between two neighbouring keys. With value 0 at 0 and 1 at 37500, time
    // 18750 gives f = 0.5 and the parameter 0.5. The two keys must lie at different times, as
    // their distance is the divisor.
    static void Lerp(void*, const KeyFrame& from, const KeyFrame& to, int t, CTQParam* param)
    {
        const float a = static_cast<CTQFloat*>(from.value)->Get();
        const float b = static_cast<CTQFloat*>(to.value)->Get();
        const float f = static_cast<float>(t - from.key) / static_cast<float>(to.key - from.key);
        static_cast<CTQFloat*>(param->GetObj())->Set(a + (b - a) * f);
        // The value was written straight into the object behind the parameter, so the parameter
        // has to be told of the change separately.
        param->Notify();
    }
};

// Logs to nowhere: building the demo writes key frame listings.
class CNullLog : public Tolvark::IO::ILog {
public:
    Tolvark::IO::ITQOStream<char>* GetErrorStream() override { return nullptr; }
    Tolvark::IO::ITQOStream<char>* GetDebugStream() override { return nullptr; }
    Tolvark::IO::ITQOStream<char>* GetInfoStream() override { return nullptr; }
};

constexpr int kComplexes = 300;
constexpr int kModifiersPerComplex = 4;
constexpr int kDemoLength = 300000;

// 300 complexes of 4 chained modifiers and 6 key-framed controllers: 3000 entities. With
// kSlots slots, each slot plays its complexes one after the other along the demo, so
// kSlots complexes are active in every frame.
struct BenchDemo {
    const int kSlots;
    // The factories and the log are declared before the demo, so they are built before it and
    // destroyed after it; the demo is given the log's address.
    CTQEntitityFactory<CBenchModifier> modifiers;
    CTQEntitityFactory<CBenchLerp> controllers;
    CNullLog log;
    CTQDemo demo{&log};

    explicit BenchDemo(int slots) : kSlots(slots)
    {
        demo.SetDemoLength(kDemoLength);
        demo.SetSlotCount(kSlots);
        // With 10 slots each slot gets 30 complexes of 10000 time units; with 300 slots each gets
        // one that spans the whole demo. The slot count should divide 300 and must not exceed it,
        // or perSlot becomes 0 and the next line divides by it.
        const int perSlot = kComplexes / kSlots;
        const int itemLength = kDemoLength / perSlot;
        for (int c = 0; c < kComplexes; ++c) {
            const std::string complexName = BuildComplex(c);
            const int slot = c % kSlots;
            // With 10 slots, complex 25 goes to slot 5 as its third item, from 20000 to 30000.
            const int start = (c / kSlots) * itemLength;
            demo.AddSequencerItem(static_cast<unsigned>(slot), complexName.c_str(), start,
                                  start + itemLength);
        }
    }

    // Returns the name under which the constructor schedules the complex, so it must match the
    // name given in the final rename.
    std::string BuildComplex(int c)
    {
        std::string first;
        std::string firstComplex;
        for (int m = 0; m < kModifiersPerComplex; ++m) {
            IEntity* e = modifiers.Create();
            const std::string name = "M" + std::to_string(c) + "_" + std::to_string(m);
            e->SetName(name.c_str());
            CTQComplex* complex = demo.PlaceNewEntity(e);
            if (m == 0) {
                first = name;
                firstComplex = complex->GetName().Str();
            } else {
                // Here "first" holds the previous modifier of the chain, while firstComplex stays
                // the complex of modifier 0. Each new modifier arrives in a complex of its own and
                // is afterwards addressed through firstComplex, so the connection has to come
                // before its controllers are attached.
                demo.ConnectModifiers(first.c_str(), firstComplex.c_str(), 0, name.c_str(),
                                      complex->GetName().c_str(), 0);
                first = name;
            }
            // Three modifiers with two controlled parameters each give 6 controllers; with the 4
            // modifiers that makes 10 entities per complex.
            if (m < 3) {
                for (const char* param : {"X", "Y"}) {
                    IEntity* k = controllers.Create();
                    const std::string kName = name + param;
                    k->SetName(kName.c_str());
                    CTQComplex* kc = demo.PlaceNewEntity(k);
                    demo.AttachController(kName.c_str(), kc->GetName(), name.c_str(), param,
                                          firstComplex.c_str());
                    auto* keys = dynamic_cast<CBenchLerp*>(k);
                    keys->SetKeyFrameLog(&log);
                    // Steps of 37500 give nine keys, both ends included, with the values 0, 1, 2,
                    // 3, 4, 5, 6, 0, 1, so neighbouring keys always differ and there is a key on
                    // either side of every time played.
                    for (int t = 0; t <= kDemoLength; t += kDemoLength / 8)
                        keys->AddKeyFrame(t, std::to_string(t % 7).c_str());
                }
            }
        }
        demo.RenameComplex(first.c_str(), ("Complex of " + std::to_string(c)).c_str());
        return "Complex of " + std::to_string(c);
    }
};

void BM_FrameUpdate(benchmark::State& state)
{
    BenchDemo bench(static_cast<int>(state.range(0)));
    int t = 0;
    std::size_t entities = 0;
    for (const CTQComplex* complex : bench.demo.GetComplexes())
        entities += complex->GetVertices().Size();
    for (auto _ : state) {
        bench.demo.Update(t);
        // The largest time is 299984; after 18750 frames it returns to 0, so a long run replays
        // the demo instead of running past its end.
        t = (t + 16) % kDemoLength; // about 60 frames per second
    }
    state.counters["entities"] = static_cast<double>(entities);
    // For 10 slots this is 3000 / (300 / 10) = 100, and for 300 slots 3000 / 1 = 3000.
    state.counters["active_entities"] = static_cast<double>(entities / (kComplexes / bench.kSlots));
}
// 10 slots: 10 complexes (100 entities) active per frame; 300 slots: every entity active.
BENCHMARK(BM_FrameUpdate)->Arg(10)->Arg(300);

} // namespace
