#pragma once
// The factory source of the entities built into the player: one process-wide instance,
// filled once, in the order of the built-in registration table.
#include "DemoSys/CTQPluginFactory.h"

class CPluginFactory : public Tolvark::DemoSys::CTQPluginFactory {
public:
    // The process-wide instance; the first call registers the built-in factories.
    static CPluginFactory& Instance();

private:
    CPluginFactory() = default;
};

// Appends one factory per built-in entity class, modifiers and controllers each in table
// order (see TQBuiltInFactories.cpp).
void TQRegisterBuiltInFactories(Tolvark::DemoSys::CTQPluginFactory& factory);
