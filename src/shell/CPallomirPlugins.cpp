/*
 * Collects the factories for modifiers and controllers, from the player itself and from shared
 * modules in the plug-in directory, and records which factory makes which type. InitPluginSources
 * adds the built-in factory, LoadPlugins adds the modules and then creates one entity of each kind
 * of factory to learn its type name, and FindFactory searches the recorded names. With a reply
 * output the same pass also describes each type to the editor. Module handles are kept because the
 * factories live in the modules' code, and FreePluginModules must come last.
 */
#include "shell/CPallomir.h"

#include "Data/Exceptions/CTQException.h"
#include "DemoSys/CTQPluginFactory.h"
#include "DemoSys/CTQStreamDispatcher.h"
#include "DemoSys/IAnimatable.h"
#include "DemoSys/IController.h"
#include "DemoSys/IModifier.h"
#include "DemoSys/TQDescribeParams.h"
#include "IO/CTQLog.h"
#include "protocol/CTQMessage.h"
#include "shell/CPluginFactory.h"

#include <algorithm>
#include <cctype>
#include <dlfcn.h>
#include <filesystem>
#include <string>
#include <vector>

using Tolvark::Data::CTQMessage;
using Tolvark::Data::CTQString;
using Tolvark::DemoSys::CTQPluginFactory;
using Tolvark::DemoSys::IEntity;
using Tolvark::DemoSys::IEntityFactory;
namespace fs = std::filesystem;

namespace {

// The export every plug-in module offers, under the name the player looks up. ELF linkers
// read "@@" as a symbol version and cannot export that text, so a module built here
// exports the function's C++ name instead; both are accepted, the first one first.
constexpr const char* kFactoryExport = "?GetPluginFactory@@YAPAVCTQPluginFactory@DemoSys@Tolvark@@XZ";
// This form encodes the name and the empty parameter list but not the return type, so a function
// returning something else would be found too and called as if it fitted.
constexpr const char* kFactoryExportElf = "_Z16GetPluginFactoryv";
using GetPluginFactoryFn = CTQPluginFactory* (*)();

GetPluginFactoryFn FindFactoryExport(void* module)
{
    // dlsym returns null for a name the module does not export, which leads to the second name
    // and, if that fails too, to a null function pointer.
    void* symbol = ::dlsym(module, kFactoryExport);
    if (!symbol) symbol = ::dlsym(module, kFactoryExportElf);
    return reinterpret_cast<GetPluginFactoryFn>(symbol);
}

const char* KindWord(CPallomir::Kind kind)
{
    return kind == CPallomir::KIND_MODIFIER ? "modifiers" : "controllers";
}

const char* SingularKindWord(CPallomir::Kind kind)
{
    return kind == CPallomir::KIND_MODIFIER ? "modifier" : "controller";
}

// Together with FactoryAt this hides the choice between the two method pairs, so the loops below
// can treat both kinds alike.
unsigned FactoryCount(const CTQPluginFactory& factory, CPallomir::Kind kind)
{
    return kind == CPallomir::KIND_MODIFIER ? factory.GetModifierFactoryCount()
                                            : factory.GetControllerFactoryCount();
}

// The index counts within one kind: modifier 0 and controller 0 are different factories. A
// recorded index is therefore of use only together with its kind.
IEntityFactory* FactoryAt(CTQPluginFactory& factory, CPallomir::Kind kind, unsigned index)
{
    return kind == CPallomir::KIND_MODIFIER ? factory.GetModifierFactory(index)
                                            : factory.GetControllerFactory(index);
}

void Send(Tolvark::IO::ITQOStream<char>* out, const CTQString& text, std::int32_t type)
{
    if (out) CTQMessage(text, type).WriteTo(out);
}

void LogError(const std::string& text)
{
    Tolvark::IO::CTQLog::Instance().Error(text + "\r\n");
}

// A factory that throws while making an entity counts as one that made none.
IEntity* CreateQuietly(IEntityFactory& factory, const std::string& what)
{
    // One failing plug-in type must not stop the listing of the others, so both exception families
    // are logged and turned into null. Exceptions of other types still pass through.
    try {
        return factory.Create();
    } catch (const Tolvark::Data::Exceptions::CTQException& e) {
        LogError(what + ": " + e.GetMessage());
    } catch (const std::exception& e) {
        LogError(what + ": " + e.what());
    }
    return nullptr;
}

std::string WithoutTrailingSeparator(std::string dir)
{
    // The size test keeps a lone "/" intact, which would otherwise become an empty path.
    // "plugins//" is reduced to "plugins".
    while (dir.size() > 1 && (dir.back() == '/' || dir.back() == '\\'))
        dir.pop_back();
    return dir;
}

bool IsModuleName(const fs::path& path)
{
    // Only the last extension counts, in any case: "a.SO" is a module, but "a.so.1" has the
    // extension ".1" and is not.
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext == ".so";
}

// Module files of the directory in name order (directories are not modules).
std::vector<std::string> ModuleFiles(const std::string& dir)
{
    std::vector<std::string> names;
    std::error_code error;
    // A missing or unreadable directory sets the error and gives an empty list. An error while
    // stepping ends the loop with the names found so far.
    for (fs::directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
        // A separate error code, so that one entry whose type cannot be read does not end the
        // whole loop.
        std::error_code typeError;
        if (it->is_directory(typeError) || !IsModuleName(it->path())) continue;
        names.push_back(it->path().filename().string());
    }
    // Directory order is unspecified. Sorting makes the load order repeatable, and with it the
    // choice FindFactory makes between types of the same name.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

void CPallomir::InitPluginSources()
{
    _sPluginInfo internal;
    // The address of a shared instance, so the entry does not own it. There is no module behind it
    // either, and nothing is added to m_CPluginModules.
    internal.pFactory = &CPluginFactory::Instance();
    internal.CFileName = "<internal>";
    m_CPlugins.Add(internal);
}

void CPallomir::ScanPluginDirectory()
{
    const std::string dir = WithoutTrailingSeparator(m_CPluginDir.Str());
    // A plug-in hands over the player's own services: they must exist before a plug-in
    // could make copies of its own.
    Tolvark::IO::CTQLog::Instance();
    Tolvark::DemoSys::CTQStreamDispatcher::Instance();
    for (const std::string& name : ModuleFiles(dir)) {
        const std::string path = dir + "/" + name;
        // The path contains a slash, so dlopen loads exactly this file without searching the
        // library path. RTLD_NOW makes a module with unresolved symbols fail here and not in the
        // middle of a call; RTLD_LOCAL keeps the equally named exports of the modules apart.
        void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module) continue;
        const GetPluginFactoryFn get = FindFactoryExport(module);
        // The factory object belongs to the module and is valid only while that stays loaded, so
        // the handle is kept below on success and closed only when there is no factory.
        CTQPluginFactory* factory = get ? get() : nullptr;
        if (!factory) {
            Tolvark::IO::CTQLog::Instance().Debug("Retrieving plugins from file '" + path + "' failed.\r\n");
            ::dlclose(module);
            continue;
        }
        // Done before the factory creates anything, so that its entities find the player's
        // services from the start.
        factory->SetHost(&Tolvark::Common::TQGetSingletonRegistry());
        _sPluginInfo source;
        source.pFactory = factory;
        source.CFileName = CTQString(name);
        m_CPlugins.Add(source);
        m_CPluginModules.Add(module);
    }
}

void CPallomir::LoadPlugins()
{
    std::error_code error;
    // Remembered because the working directory is changed below, while scripts and data files may
    // be named relative to the old one.
    const fs::path previous = fs::current_path(error);
    const std::string dir = WithoutTrailingSeparator(m_CPluginDir.Str());
    // The log files open on first use, relative to the current directory: open them here
    // so that they do not appear in the plug-in directory.
    Tolvark::IO::CTQLog& log = Tolvark::IO::CTQLog::Instance();
    log.GetErrorStream();
    log.GetInfoStream();
    log.GetDebugStream();
    // The plug-ins' own dependencies are found beside them.
    const bool entered = fs::is_directory(dir, error) && (fs::current_path(dir, error), !error);
    ScanPluginDirectory();
    Tolvark::IO::ITQOStream<char>* out = m_pReplyOutput;
    // Opens the outer list around all sources. ListPluginTypes opens and closes an inner one for
    // each kind that has factories, so a receiver has to count the nesting.
    if (out) Send(out, "(EnumStart)", CTQMessage::TYPE_LIST_ENTRY);
    for (_sPluginInfo& source : m_CPlugins) {
        if (!out) {
            RecordTypes(source);
            continue;
        }
        Tolvark::IO::CTQLog::Instance().Info("Loading plugins from file '" + source.CFileName.Str() +
                                             "'\r\n");
        ListPluginTypes(out, source, KIND_MODIFIER);
        ListPluginTypes(out, source, KIND_CONTROLLER);
    }
    // Comes after the types have been created, since a plug-in may still load something from
    // beside itself while making its entities.
    if (entered) fs::current_path(previous, error);
    if (out) Send(out, "(EnumEnd)", CTQMessage::TYPE_LIST_END);
}

// Without a reply output the types are only recorded; entities get no owner here.
void CPallomir::RecordTypes(_sPluginInfo& source)
{
    for (const Kind kind : {KIND_MODIFIER, KIND_CONTROLLER}) {
        const unsigned count = FactoryCount(*source.pFactory, kind);
        for (unsigned i = 0; i < count; ++i) {
            IEntityFactory* factory = FactoryAt(*source.pFactory, kind, i);
            // An entity is made just to ask for its type name. If that fails, the loop goes on but
            // i keeps counting, so the recorded index still matches the factory's own numbering.
            IEntity* entity =
                factory ? CreateQuietly(*factory, "Error: EntityFactory #" + std::to_string(i)) : nullptr;
            if (!entity) continue;
            source.CTypes.Add({entity->GetTypeName(), kind == KIND_CONTROLLER, i});
            // The entity goes back to the factory that made it, and only after its type name has
            // been recorded.
            factory->Destroy(entity);
        }
    }
}

namespace {

CTQString DescribeSlots(IEntity& entity)
{
    CTQString text;
    if (entity.IsController()) {
        // A controller lists the names of the types it supports, for example "A;B;". A modifier
        // lists two fields for each input, name and full name, and inputs without a type are left
        // out.
        if (auto* controller = dynamic_cast<Tolvark::DemoSys::IController*>(&entity))
            for (Tolvark::Data::IType* type : controller->GetSupportedTypes())
                text += CTQString(type->GetName()) + ";";
        return text;
    }
    if (auto* modifier = dynamic_cast<Tolvark::DemoSys::IModifier*>(&entity)) {
        const unsigned count = modifier->GetInputCount();
        for (unsigned slot = 0; slot < count; ++slot) {
            Tolvark::DemoSys::IModifierDataType* type = modifier->GetInputType(slot);
            if (type) text += type->GetName() + ";" + type->GetFullName() + ";";
        }
    }
    return text;
}

CTQString DescribeEntity(IEntity& entity)
{
    // Gives two fields for a modifier and three for a controller, such as
    // "X;ANIMATABLE;KEYFRAMEABLE". A controller that fails the cast is described as not
    // keyframeable.
    CTQString text = entity.GetTypeName() + (entity.IsAnimatable() ? ";ANIMATABLE" : ";NONANIMATABLE");
    if (entity.IsController()) {
        auto* controller = dynamic_cast<Tolvark::DemoSys::IController*>(&entity);
        text += controller && controller->IsKeyFrameable() ? ";KEYFRAMEABLE" : ";NONKEYFRAMEABLE";
    }
    return text;
}

} // namespace

void CPallomir::ListPluginTypes(Tolvark::IO::ITQOStream<char>* out, _sPluginInfo& source, Kind kind)
{
    const unsigned count = FactoryCount(*source.pFactory, kind);
    // A kind without factories is answered by one plain message, with neither a start nor an end
    // entry.
    if (count == 0) {
        Send(out, CTQString::Format("No %s found.", KindWord(kind)), CTQMessage::TYPE_MESSAGE);
        return;
    }
    Send(out, "(EnumStart)", CTQMessage::TYPE_LIST_ENTRY);
    Send(out,
         CTQString::Format("Loading plugin from '%s'.\r\nFound %d %s:", source.CFileName,
                           static_cast<int>(count), KindWord(kind)),
         CTQMessage::TYPE_LIST_ENTRY);
    for (unsigned i = 0; i < count; ++i) {
        const std::string number = std::to_string(i);
        IEntityFactory* factory = FactoryAt(*source.pFactory, kind, i);
        if (!factory) {
            LogError("Error: EntityFactory #" + number + " could not be created!");
            continue;
        }
        IEntity* entity = CreateQuietly(*factory, "Error: EntityFactory #" + number);
        if (!entity) {
            LogError("Error: EntityFactory #" + number + "could not create an entity!");
            continue;
        }
        // Set before the entity is asked to describe itself, as that may need its owner.
        entity->SetOwner(this);
        source.CTypes.Add({entity->GetTypeName(), kind == KIND_CONTROLLER, i});
        // A factory may sit in the wrong list. Such an entity is logged and destroyed here, before
        // anything about it is sent to the editor.
        if (entity->IsModifier() != (kind == KIND_MODIFIER)) {
            LogError("Error: Entity of type '" + entity->GetTypeName().Str() + "' is not a " +
                     SingularKindWord(kind) + "!");
            factory->Destroy(entity);
            continue;
        }
        Send(out, DescribeEntity(*entity), CTQMessage::TYPE_LIST_ENTRY);
        // The parameter entry is left out when there is nothing to animate, so a type takes up two
        // or three list entries. The slot entry is sent in both cases, even when it is empty.
        if (entity->IsAnimatable() && entity->GetAnimatable()) {
            CTQString params;
            DescribeParams(entity->GetAnimatable()->GetParamBlock(), params);
            Send(out, params, CTQMessage::TYPE_LIST_ENTRY);
        }
        Send(out, DescribeSlots(*entity), CTQMessage::TYPE_LIST_ENTRY);
        factory->Destroy(entity);
    }
    Send(out, "(EnumEnd)", CTQMessage::TYPE_LIST_END);
}

void CPallomir::DescribeParams(const Tolvark::DemoSys::CTQParamBlock& block, CTQString& out)
{
    Tolvark::DemoSys::DescribeParams(block, out);
}

// Returns the first match in the order of m_CPlugins, so an earlier source hides a later type of
// the same name. Types are known only after LoadPlugins has recorded them; before that, and for
// unknown names, the result is null.
IEntityFactory* CPallomir::FindFactory(const CTQString& typeName)
{
    for (_sPluginInfo& source : m_CPlugins)
        for (const _sPluginInfo::_sType& type : source.CTypes)
            if (type.CName == typeName)
                return FactoryAt(*source.pFactory, type.bController ? KIND_CONTROLLER : KIND_MODIFIER,
                                 type.uIndex);
    return nullptr;
}

void CPallomir::FreePluginModules()
{
    // Modules are closed in the reverse order of loading. Entities and factories from them must no
    // longer be used after this, because their code is gone, although m_CPlugins still holds the
    // factory pointers.
    while (!m_CPluginModules.IsEmpty()) {
        ::dlclose(m_CPluginModules.Last());
        m_CPluginModules.RemoveLast();
    }
}
