#pragma once
// Small entities for object-model tests: a modifier with configurable slots that records
// its updates, and a controller that records its updates.
#include "Data/TQValueTypes.h"
#include "DemoSys/CTQAnimatable.h"
#include "DemoSys/CTQModifier.h"

#include <string>
#include <vector>

namespace pallomir::test {

struct TextureData {};
struct RenderableData {};

// Shared record of updates, "name@time" in call order.
inline std::vector<std::string>& UpdateTrace()
{
    static std::vector<std::string> trace;
    return trace;
}

class CTestModifier : public Tolvark::DemoSys::CTQModifier<CTestModifier>, public Tolvark::DemoSys::CTQAnimatable {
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

    template <class X>
    void AddInput()
    {
        DeclareInput<X>();
    }
    void AddOutput(Tolvark::DemoSys::IModifierData* data) { DeclareOutput(data); }

    Tolvark::Data::CTQFloat m_CValue;
    int lastTime = -1;
    int updates = 0;
    int clears = 0;
};

} // namespace pallomir::test
