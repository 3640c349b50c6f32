#include "CExampleRampController.h"
#include "CExampleSignalModifier.h"
#include "DemoSys/CTQPluginFactory.h"
#include "DemoSys/IEntityFactory.h"

#include <memory>

using Tolvark::DemoSys::CTQEntitityFactory;
using Tolvark::DemoSys::CTQPluginFactory;

// The factory export. The player's own name for it contains "@@", which every ELF linker
// reads as a symbol version, so a shared object carries it under this function's ordinary
// C++ name; the player looks for both.
extern "C++" __attribute__((visibility("default"))) CTQPluginFactory* GetPluginFactory();

namespace {

CTQPluginFactory* ExampleFactory()
{
    static CTQPluginFactory factory;
    static const bool filled = [] {
        factory.AddModifierFactory(std::make_unique<CTQEntitityFactory<CExampleSignalModifier>>());
        factory.AddControllerFactory(std::make_unique<CTQEntitityFactory<CExampleRampController>>());
        return true;
    }();
    (void)filled;
    return &factory;
}

} // namespace

CTQPluginFactory* GetPluginFactory()
{
    return ExampleFactory();
}
