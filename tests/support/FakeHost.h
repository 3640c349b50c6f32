/*
 * Stands in for the program around a demo, so that tests can run objects and modifiers without
 * graphics. Entity lookups go to a real CTQDemo, which is given the same log that the host hands
 * out, and tests read the log or change the fields directly.
 */
#pragma once
// A host for object-model and modifier tests: a memory log, a demo document, an editor-mode flag.
#include "Data/TestStreams.h"
#include "DemoSys/CTQDemo.h"
#include "DemoSys/IDemoHost.h"
#include "IO/ILog.h"

#include <string>

namespace pallomir::test {

// The streams belong to the log; the getters hand out pointers that last as long as it does.
class MemoryLog : public Tolvark::IO::ILog {
public:
    Tolvark::IO::ITQOStream<char>* GetErrorStream() override { return &error; }
    Tolvark::IO::ITQOStream<char>* GetDebugStream() override { return &debug; }
    Tolvark::IO::ITQOStream<char>* GetInfoStream() override { return &info; }
    StringOStream error, debug, info;
};

class FakeHost : public Tolvark::DemoSys::IDemoHost {
public:
    FakeHost() : demo(&log) {}
    Tolvark::DemoSys::CTQStreamDispatcher* GetStreamDispatcher() override { return dispatcher; }
    Tolvark::IO::ILog* GetLog() override { return &log; }
    // There is no graphics core, so code under test must cope with null here.
    quarn::Core* GetCore() override { return nullptr; }
    Tolvark::DemoSys::IEntity* FindEntityByType(const Tolvark::Data::CTQString& type) override
    {
        return demo.FindEntityByType(type);
    }
    Tolvark::DemoSys::IEntity* FindComplexEntity(const Tolvark::Data::CTQString& complexName,
                                                 const Tolvark::Data::CTQString& entityName,
                                                 Tolvark::DemoSys::CTQComplex** complex) override
    {
        return demo.FindComplexEntity(complexName, entityName, complex);
    }
    Tolvark::DemoSys::CTQDemo& GetDemo() override { return demo; }
    bool IsEditorMode() const override { return editorMode; }
    void SetEditorMode(bool on) override { editorMode = on; }

    // Must stay above demo: members are built in this order, and demo is given the log's address.
    MemoryLog log;
    Tolvark::DemoSys::CTQDemo demo;
    // Null until a test sets it; the host does not own it.
    Tolvark::DemoSys::CTQStreamDispatcher* dispatcher = nullptr;
    bool editorMode = false;
};

} // namespace pallomir::test
