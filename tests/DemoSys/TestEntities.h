/*
 * Gives the object-model tests entities whose work can be observed from outside. Both Update
 * methods append to one shared trace, so a test that compares the trace clears it first, runs the
 * demo and then reads the call order. The modifier also keeps counters and lets a test declare its
 * inputs and outputs, while the controller picks its key frame type on Attach and interpolates a
 * float parameter on Update.
 */
#pragma once
// Small entities for object-model tests: a modifier with configurable slots that records
// its updates, and a controller that records its updates.
#include "Data/TQValueTypes.h"
#include "DemoSys/CTQAnimatable.h"
#include "DemoSys/CTQController.h"
#include "DemoSys/CTQKeyFrameable.h"
#include "DemoSys/CTQModifier.h"
#include "DemoSys/TQValuePool.h"

#include <string>
#include <vector>

namespace pallomir::test {

struct TextureData {};
struct RenderableData {};

// Shared record of updates, "name@time" in call order.
inline std::vector<std::string>& UpdateTrace()
{
    // The enclosing function is inline, so this static is one vector for the whole program and
    // keeps its entries from one test to the next.
    static std::vector<std::string> trace;
    return trace;
}

class CTestModifier : public Tolvark::DemoSys::CTQModifier<CTestModifier>,
                      public Tolvark::DemoSys::CTQAnimatable {
public:
    explicit CTestModifier(Tolvark::DemoSys::IEntityFactory* factory = nullptr) : CTQModifier(factory)
    {
        AddParam(new Tolvark::DemoSys::CTQParam(&m_CValue, "Value"));
    }
    bool Update(const int* timeMs) override
    {
        UpdateTrace().push_back(GetName().Str() + "@" + std::to_string(*timeMs));
        lastTime = *timeMs;
        ++updates;
        return true;
    }
    const Tolvark::Data::CTQString& GetTypeName() const override
    {
        static const Tolvark::Data::CTQString type("Test Modifier");
        return type;
    }
    Tolvark::DemoSys::IAnimatable* GetAnimatable() override { return this; }
    void ClearInput(unsigned slot) override
    {
        ++clears;
        CTQModifier::ClearInput(slot);
    }

    template <class X> void AddInput() { DeclareInput<X>(); }
    void AddOutput(Tolvark::DemoSys::IModifierData* data) { DeclareOutput(data); }

    Tolvark::Data::CTQFloat m_CValue;
    // Stays at -1 until the first Update.
    int lastTime = -1;
    int updates = 0;
    int clears = 0;
};

// A linear key frame controller on float parameters.
class CTestLerp : public Tolvark::DemoSys::CTQController<CTestLerp>,
                  public Tolvark::DemoSys::CTQKeyFrameable {
public:
    explicit CTestLerp(Tolvark::DemoSys::IEntityFactory* factory = nullptr) : CTQController(factory)
    {
        m_supportedTypes.Add(Tolvark::Data::CTQType<Tolvark::Data::CTQFloat>::Instance());
    }
    void Attach(Tolvark::DemoSys::CTQParam* param) override
    {
        CTQController::Attach(param);
        // Index 0 is the float type added in the constructor. The base Attach runs first because
        // the match is about the parameter just attached.
        m_bFloat = MatchSupportedType() == 0;
        if (m_bFloat) SetCreator(&Tolvark::DemoSys::TQCreateKeyFrame<Tolvark::Data::CTQFloat>);
    }
    bool Update(const int* timeMs) override
    {
        UpdateTrace().push_back(GetName().Str() + "@" + std::to_string(*timeMs));
        if (m_bFloat) Evaluate(*timeMs, m_pParam, this, &CTestLerp::Lerp);
        return true;
    }
    const Tolvark::Data::CTQString& GetTypeName() const override
    {
        static const Tolvark::Data::CTQString type("Test Lerp");
        return type;
    }
    Tolvark::DemoSys::CTQKeyFrameable* GetKeyFrameable() override { return this; }

    // Blends by the share of the key distance covered: from 2 at key 100 to 6 at key 300, t = 150
    // gives f = 0.25 and a value of 3. The two keys must differ, since their distance is the
    // divisor. The casts come before the division because whole numbers would cut f to 0 between
    // the keys.
    static void Lerp(void*, const KeyFrame& from, const KeyFrame& to, int t,
                     Tolvark::DemoSys::CTQParam* param)
    {
        const float a = dynamic_cast<Tolvark::Data::CTQFloat*>(from.value)->Get();
        const float b = dynamic_cast<Tolvark::Data::CTQFloat*>(to.value)->Get();
        const float f = static_cast<float>(t - from.key) / static_cast<float>(to.key - from.key);
        dynamic_cast<Tolvark::Data::CTQFloat*>(param->GetObj())->Set(a + (b - a) * f);
        param->Notify();
    }

    bool m_bFloat = false;
};

} // namespace pallomir::test
