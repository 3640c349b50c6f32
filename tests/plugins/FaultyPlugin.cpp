// A plug-in with every kind of broken factory the player must survive, between working
// ones, so that listings and type lookups can be checked around them.
#include "Data/Exceptions/CTQException.h"
#include "Data/ISingleton.h"
#include "Data/TQValueTypes.h"
#include "DemoSys/CTQAnimatable.h"
#include "DemoSys/CTQController.h"
#include "DemoSys/CTQModifier.h"
#include "DemoSys/CTQPluginFactory.h"
#include "DemoSys/IEntityFactory.h"

#include <memory>

using Tolvark::Data::CTQString;
using namespace Tolvark::DemoSys;

namespace {

// Each Name gives a separate class with its own static type string, so two instantiations can't
// share a type name.
template <const char* Name> class CNamedModifier : public CTQModifier<CNamedModifier<Name>> {
public:
    explicit CNamedModifier(IEntityFactory* factory) : CTQModifier<CNamedModifier<Name>>(factory) {}
    bool Update(const int*) override { return true; }
    const CTQString& GetTypeName() const override
    {
        static const CTQString type(Name);
        return type;
    }
};

template <const char* Name> class CNamedController : public CTQController<CNamedController<Name>> {
public:
    explicit CNamedController(IEntityFactory* factory) : CTQController<CNamedController<Name>>(factory) {}
    bool Update(const int*) override { return true; }
    const CTQString& GetTypeName() const override
    {
        static const CTQString type(Name);
        return type;
    }
};

// These are named arrays with static storage because a string literal can't be a template argument
// for a const char* parameter.
constexpr char kGood[] = "Faulty\\Good";
constexpr char kMisplaced[] = "Faulty\\Misplaced";
constexpr char kGlobal[] = "$GLOBAL";
constexpr char kKnob[] = "Faulty\\Knob";

class CNullFactory : public IEntityFactory {
public:
    IEntity* Create() override { return nullptr; }
    void Destroy(IEntity* entity) override { delete entity; }
};

class CThrowingFactory : public IEntityFactory {
public:
    // The listing must catch this and log the text after "EntityFactory #2: ", where the loading
    // test looks for it.
    IEntity* Create() override { throw Tolvark::Data::Exceptions::CTQException("no second instance"); }
    void Destroy(IEntity* entity) override { delete entity; }
};

template <class T> std::unique_ptr<IEntityFactory> Make()
{
    return std::make_unique<T>();
}

CTQPluginFactory* FaultyFactory()
{
    static CTQPluginFactory factory;
    // The initialiser of a local static runs once, so later calls return the same filled factory
    // instead of adding every entry again.
    static const bool filled = [] {
        factory.AddModifierFactory(nullptr);                  // 0: no factory
        factory.AddModifierFactory(Make<CNullFactory>());     // 1: makes nothing
        factory.AddModifierFactory(Make<CThrowingFactory>()); // 2: throws
        // A controller registered as a modifier: listing modifiers refuses it, yet its type name
        // is still recorded and createcontroller can make it.
        factory.AddModifierFactory(Make<CTQEntitityFactory<CNamedController<kMisplaced>>>()); // 3: wrong kind
        factory.AddModifierFactory(Make<CTQEntitityFactory<CNamedModifier<kGood>>>());        // 4
        // Shares its name with a built-in type, so a lookup by name has two candidates and the
        // order of the sources decides.
        factory.AddModifierFactory(Make<CTQEntitityFactory<CNamedModifier<kGlobal>>>()); // 5: a taken name
        factory.AddControllerFactory(Make<CTQEntitityFactory<CNamedController<kKnob>>>());
        return true;
    }();
    (void)filled;
    return &factory;
}

} // namespace

// Default visibility exports the symbol even when the module is built with hidden symbols. With
// C++ linkage the exported name is the mangled one, so the signature is part of what a loader
// looks up.
extern "C++" __attribute__((visibility("default"))) CTQPluginFactory* GetPluginFactory();

CTQPluginFactory* GetPluginFactory()
{
    return FaultyFactory();
}

// The registry this module uses, for checking that it is the player's after SetHost.
extern "C" __attribute__((visibility("default"))) void* TQFaultyPluginRegistry()
{
    // Only the address matters: the test compares it with the address of the registry seen by the
    // player.
    return &Tolvark::Common::TQGetSingletonRegistry();
}
