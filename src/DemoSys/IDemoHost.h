#pragma once
// What entities need of the application that owns them: shared services, lookups over the
// whole demo, the demo document (complexes and time lines) and the editor mode switch.
#include "Data/CTQString.h"

namespace quarn {
class Core;
} // namespace quarn

namespace Tolvark::IO {
class ILog;
} // namespace Tolvark::IO

namespace Tolvark::DemoSys {

class CTQComplex;
class CTQDemo;
class CTQStreamDispatcher;
class IEntity;

class IDemoHost {
public:
    virtual ~IDemoHost() = default;
    virtual CTQStreamDispatcher* GetStreamDispatcher() = 0;
    virtual IO::ILog* GetLog() = 0;
    // The engine core; null until the display has started the engine.
    virtual quarn::Core* GetCore() = 0;
    // The first entity, over all complexes and their vertices in order, of that type name.
    virtual IEntity* FindEntityByType(const Data::CTQString& typeName) = 0;
    // The entity named entityName inside the first complex named complexName; null when the
    // complex is missing or does not hold it. complex receives the complex found (or null).
    virtual IEntity* FindComplexEntity(const Data::CTQString& complexName, const Data::CTQString& entityName,
                                       CTQComplex** complex = nullptr) = 0;

    // The demo's complexes and time lines.
    virtual CTQDemo& GetDemo() = 0;
    virtual bool IsEditorMode() const = 0;
    virtual void SetEditorMode(bool on) = 0;
};

} // namespace Tolvark::DemoSys
