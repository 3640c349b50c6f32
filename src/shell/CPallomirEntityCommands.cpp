/*
 * Creates, deletes, renames and selects entities and reads or writes the parameters of the
 * selected one. Names and values come off m_CArgs, last pushed first, and most failures are passed
 * to ReportError. CreateEntity and OnSelectEntity set m_pSelectedEntity and m_pSelectedParams
 * together, and the parameter handlers reach their parameter through that pair in
 * PopSelectedParam. One of the two must therefore have run before a parameter command can succeed.
 */
#include "shell/CPallomir.h"

#include "Data/Exceptions/CTQException.h"
#include "DemoSys/CTQParam.h"
#include "DemoSys/IAnimatable.h"
#include "DemoSys/IEntityFactory.h"
#include "protocol/CTQMessage.h"

#include <string>

using Tolvark::Data::CTQMessage;
using Tolvark::Data::CTQString;
using Tolvark::Data::Exceptions::CTQException;
using Tolvark::DemoSys::CTQComplex;
using Tolvark::DemoSys::CTQParam;
using Tolvark::DemoSys::IEntity;
using Tolvark::DemoSys::IEntityFactory;

void CPallomir::OnLoadPlugins(CTQMessage&)
{
    LoadPlugins();
}

void CPallomir::OnGetPlugins(CTQMessage& msg)
{
    if (!m_pReplyOutput) return;
    // One message object carries both the start and the end mark, so its type and text are set
    // anew for each. The end mark is sent even if no plug-in lists a type, so the receiver can
    // tell that the list is complete.
    msg.SetType(CTQMessage::TYPE_LIST_ENTRY);
    msg.SetText("(EnumStart)");
    msg.WriteTo(m_pReplyOutput);
    for (_sPluginInfo& source : m_CPlugins)
        ListPluginTypes(m_pReplyOutput, source, KIND_MODIFIER);
    msg.SetType(CTQMessage::TYPE_LIST_END);
    msg.SetText("(EnumEnd)");
    msg.WriteTo(m_pReplyOutput);
}

void CPallomir::OnCreateModifier(CTQMessage& msg)
{
    CreateEntity(msg, KIND_MODIFIER);
}

void CPallomir::OnCreateController(CTQMessage& msg)
{
    CreateEntity(msg, KIND_CONTROLLER);
}

// The type name lies on top of the stack with the entity's name below it, so the name is pushed
// first.
void CPallomir::CreateEntity(CTQMessage& msg, Kind kind)
{
    const char* kindWord = kind == KIND_MODIFIER ? "modifier" : "controller";
    msg.SetType(CTQMessage::TYPE_MESSAGE);
    // Cleared at the start, so that the error exits leave it off as well.
    m_bSendReply = false;
    const CTQString typeName = PopArg();
    IEntityFactory* factory = FindFactory(typeName);
    if (!factory) {
        ReportError(CTQString::Format("Error finding factory for %s '%s'", kindWord, typeName));
        return;
    }
    // The name is needed once the entity exists: without one, fail before making it.
    if (m_CArgs.IsEmpty()) throw CTQException("FATAL: A stack underflow occurred!");
    IEntity* entity = factory->Create();
    if (!entity) {
        ReportError(CTQString::Format("FAILED. Error creating %s of type %s!", kindWord, typeName));
        return;
    }
    entity->SetOwner(this);
    // The kind can be asked only of a finished entity. For a controller the right side is false,
    // so an entity that calls itself a modifier is refused.
    if (entity->IsModifier() != (kind == KIND_MODIFIER)) {
        ReportError(CTQString::Format("Error creating entity! The created entity is no %s! (Typename '%s').",
                                      kindWord, typeName));
        // It goes back to the factory that made it; it has not been placed in the demo or selected
        // yet.
        factory->Destroy(entity);
        return;
    }
    entity->SetName(PopArg());
    // The new entity becomes the selection, so its parameters can be set without a select command.
    m_pSelectedEntity = entity;
    m_pSelectedParams = entity->GetAnimatable();
    CTQComplex* complex = m_CDemo.PlaceNewEntity(entity);
    if (m_pReplyOutput) {
        // Only the success answer is a command: for a complex named "Main" it reads "OK;Main".
        msg.SetType(CTQMessage::TYPE_COMMAND);
        Answer(msg, CTQString::Format("OK;%s", complex->GetName()));
    }
}

void CPallomir::OnDeleteEntity(CTQMessage&)
{
    if (!HasArgs(2, "Error deleting entity: Too few arguments!")) return;
    const CTQString entityName = PopArg();
    const CTQString complexName = PopArg();
    // Looked up before the deletion, when the name still leads to it. Afterwards the pointer is
    // only compared, not followed, and a deletion that throws leaves the selection as it was.
    IEntity* entity = m_CDemo.FindComplexEntity(complexName, entityName);
    try {
        m_CDemo.DeleteEntity(complexName, entityName);
    } catch (const CTQException& e) {
        ReportError(e.GetMessage());
        return;
    }
    // The selection must not outlive the entity.
    if (entity && entity == m_pSelectedEntity) {
        m_pSelectedEntity = nullptr;
        m_pSelectedParams = nullptr;
    }
}

void CPallomir::OnRenameEntity(CTQMessage&)
{
    if (!HasArgs(3, "Error renaming entity: Too few arguments!")) return;
    // Pushed in reverse: the new name first, then the complex, then the entity.
    const CTQString entityName = PopArg();
    const CTQString complexName = PopArg();
    const CTQString newName = PopArg();
    if (!m_CDemo.RenameEntity(complexName, entityName, newName))
        ReportError(CTQString::Format("Error reniming entity '%s': couldn't find entity.", entityName));
}

void CPallomir::OnRenameComplex(CTQMessage&)
{
    if (!HasArgs(2, "Error renaming complex: not enough arguments")) return;
    const CTQString entityName = PopArg();
    const CTQString newName = PopArg();
    try {
        m_CDemo.RenameComplex(entityName, newName);
    } catch (const CTQException& e) {
        ReportError(e.GetMessage());
    }
}

void CPallomir::OnSelectEntity(CTQMessage&)
{
    if (m_CArgs.Size() < 2) {
        ReportError("Error selecting entity: not enough arguments!");
        m_CArgs.Pop();
        return;
    }
    const CTQString entityName = PopArg();
    // The complex's name stays on the stack for the error text and is popped once at the end for
    // both branches.
    CTQComplex* complex = m_CDemo.FindComplex(m_CArgs.Top());
    if (complex) {
        const auto* v = complex->FindVertex(entityName);
        // An entity not found in a known complex clears the selection, while an unknown complex
        // leaves the earlier one in place.
        m_pSelectedEntity = v ? v->value : nullptr;
        m_pSelectedParams = m_pSelectedEntity ? m_pSelectedEntity->GetAnimatable() : nullptr;
    } else {
        ReportError(CTQString::Format("Error selecting entity: could not find complex '%s'", m_CArgs.Top()));
    }
    m_CArgs.Pop();
}

// needed counts the parameter's name and the values below it: 2 for setting, 1 for reading. On
// success only the name is popped and the rest is the caller's to remove. With too few arguments
// or no selection the stack is left as it is.
CTQParam* CPallomir::PopSelectedParam(unsigned needed, const char* notEnoughText, const char* noSelectionText)
{
    if (!HasArgs(needed, notEnoughText)) return nullptr;
    if (!m_pSelectedParams) {
        ReportError(noSelectionText);
        return nullptr;
    }
    CTQParam* param = nullptr;
    try {
        param = m_pSelectedParams->GetParamByName(m_CArgs.Top());
    } catch (const CTQException& e) {
        // An unknown name takes its value along: with needed at 2 both entries go, so that they
        // are not read as arguments of the next command.
        for (unsigned i = 0; i < needed; ++i)
            m_CArgs.Pop();
        ReportError(e.GetMessage());
        return nullptr;
    }
    m_CArgs.Pop();
    return param;
}

void CPallomir::OnSetParam(CTQMessage&)
{
    CTQParam* param =
        PopSelectedParam(2, "Error setting parameter: not enough arguments!", "FAILED. Cannot set parameter");
    if (!param) return;
    // The value is stored before Notify, so that whoever is told already finds the new one. The
    // entry is popped last, because FromString is given a pointer to its text.
    param->GetObj()->FromString(m_CArgs.Top().c_str());
    param->Notify();
    m_CArgs.Pop();
}

void CPallomir::OnGetParam(CTQMessage& msg)
{
    if (!m_pReplyOutput) return;
    // Cleared here and not left to Answer, which is not reached when the parameter is missing.
    m_bSendReply = false;
    CTQParam* param = PopSelectedParam(1, "FAILED. Error getting parameter: not enough arguments!",
                                       "FAILED. Cannot get parameter");
    if (param) Answer(msg, param->GetObj()->ToString());
}

void CPallomir::OnGetValueSet(CTQMessage& msg)
{
    m_bSendReply = false;
    CTQParam* param =
        PopSelectedParam(1, "Error getting valueset: not enough arguments!", "FAILED. Cannot get valueset");
    // Goes the same way as OnGetParam, but answers with the range of the parameter's object
    // instead of its present value.
    if (param) Answer(msg, param->GetObj()->GetRange());
}
