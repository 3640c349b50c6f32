// A plug-in whose factory function yields nothing.
namespace Tolvark::DemoSys {
class CTQPluginFactory;
}

extern "C++" __attribute__((visibility("default"))) Tolvark::DemoSys::CTQPluginFactory* GetPluginFactory();

Tolvark::DemoSys::CTQPluginFactory* GetPluginFactory()
{
    return nullptr;
}
