#pragma once
// What controller tests drive: a parameter of any value class that counts its change
// notifications, and a modifier with one parameter for whole-demo tests.
#include "Data/TestStreams.h"
#include "DemoSys/CTQAnimatable.h"
#include "DemoSys/CTQController.h"
#include "DemoSys/CTQModifier.h"
#include "DemoSys/CTQParam.h"
#include "IO/ILog.h"
#include "support/ExceptionText.h"

#include <string>

namespace pallomir::test {

// A log that keeps every channel in memory.
class MemoryLogForDemo : public Tolvark::IO::ILog {
public:
    Tolvark::IO::ITQOStream<char>* GetErrorStream() override { return &text; }
    Tolvark::IO::ITQOStream<char>* GetDebugStream() override { return &text; }
    Tolvark::IO::ITQOStream<char>* GetInfoStream() override { return &text; }
    StringOStream text;
};

// A parameter over value (of class V) that counts notifications.
template <class V> struct Driven {
    V value;
    int notified = 0;
    Tolvark::DemoSys::CTQParam param{&value, "Value", Tolvark::DemoSys::TQOnChange(this, &Driven::Bump)};
    void Bump() { ++notified; }
    // The parameter's text after the controller's update at time t.
    std::string At(Tolvark::DemoSys::IController& controller, int t)
    {
        controller.Update(&t);
        return value.ToString();
    }
};

// A modifier with one parameter "Value" of class V.
template <class V>
class CDrivenModifier : public Tolvark::DemoSys::CTQModifier<CDrivenModifier<V>>,
                        public Tolvark::DemoSys::CTQAnimatable {
public:
    explicit CDrivenModifier(Tolvark::DemoSys::IEntityFactory* factory = nullptr)
        : Tolvark::DemoSys::CTQModifier<CDrivenModifier<V>>(factory)
    {
        AddParam(new Tolvark::DemoSys::CTQParam(&value, "Value"));
    }
    bool Update(const int*) override { return true; }
    const Tolvark::Data::CTQString& GetTypeName() const override
    {
        static const Tolvark::Data::CTQString type("Driven");
        return type;
    }
    Tolvark::DemoSys::IAnimatable* GetAnimatable() override { return this; }

    V value;
};

} // namespace pallomir::test
