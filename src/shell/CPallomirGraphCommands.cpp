/*
 * These handlers let an editor or a script inspect and rewire the graph of modifiers and
 * controllers, and save a scene to disk. Their arguments come from earlier argument messages, are
 * taken in a fixed order and then drive a lookup or a change in the demo. The reply hangs on
 * m_bSendReply: while it stays true, the listener sends the "OK" that the dispatcher writes after
 * the handler returns. ReportError clears it and sends the failure text instead, so a handler can
 * simply return after reporting.
 */
#include "shell/CPallomir.h"

#include "Data/Exceptions/CTQException.h"
#include "DemoSys/IModifier.h"
#include "IO/CTQOFStream.h"
#include "engine/scene/ISceneSource.h"
#include "engine/scene/SceneImporter.h"
#include "protocol/CTQMessage.h"

#include <cstdlib>

using Tolvark::Data::CTQMessage;
using Tolvark::Data::CTQString;
using Tolvark::Data::Exceptions::CTQException;
using Tolvark::DemoSys::CTQComplex;
using Tolvark::DemoSys::IEntity;
using Tolvark::DemoSys::IModifier;
using Tolvark::DemoSys::IModifierData;

namespace {

// Accepts a null entity and asks IsModifier before the cast, so callers need to test just the one
// returned pointer.
IModifier* AsModifier(IEntity* entity)
{
    return entity && entity->IsModifier() ? dynamic_cast<IModifier*>(entity) : nullptr;
}

} // namespace

void CPallomir::OnSlots(CTQMessage&)
{
    if (!m_pReplyOutput) return;
    if (!HasArgs(1, "FAILED: Error sending modifier-slot info: not enough arguments!")) return;
    IEntity* entity = FindEntityByName(PopArg());
    if (!entity) {
        ReportError("FAILED: Modifier not found");
        return;
    }
    IModifier* modifier = AsModifier(entity);
    if (!modifier) {
        ReportError("FAILED: entity is no modifier!");
        return;
    }
    // The counts travel as a message of their own, such as "2;1" for two inputs and one output.
    // m_bSendReply is left alone, so the usual "OK" follows as a second message.
    CTQMessage(CTQString::Format("%d;%d", static_cast<int>(modifier->GetInputCount()),
                                 static_cast<int>(modifier->GetOutputCount())),
               CTQMessage::TYPE_MESSAGE)
        .WriteTo(m_pReplyOutput);
}

void CPallomir::OnOutputSlotInfo(CTQMessage& msg)
{
    if (!m_pReplyOutput) return;
    m_bSendReply = false;
    if (!HasArgs(2, "FAILED: Error sending modifier-slot info: not enough arguments!")) return;
    IEntity* entity = FindEntityByName(PopArg());
    // Taken before the entity is checked, so that a failed lookup does not leave the slot number
    // behind for the next command.
    const int slot = std::atoi(PopArg().c_str());
    if (!entity) {
        ReportError("FAILED: Modifier not found");
        return;
    }
    IModifier* modifier = AsModifier(entity);
    if (!modifier) {
        ReportError("FAILED: Error: entity is no modifier!");
        return;
    }
    // The negative test has to come first, since the cast would turn -1 into a huge unsigned
    // number. With two outputs, slots 0 and 1 pass and 2 is reported.
    if (slot < 0 || static_cast<unsigned>(slot) >= modifier->GetOutputCount()) {
        ReportError(CTQString::Format("FAILED: Error: modifier has no output slot %d!", slot));
        return;
    }
    IModifierData* data = modifier->GetOutput(static_cast<unsigned>(slot));
    // A slot without data or without a type still gets three fields, so the receiver can split the
    // answer the same way in both cases.
    if (!data || !data->GetType()) {
        Answer(msg, "<N/A>;<N/A>;<N/A>");
        return;
    }
    Answer(msg,
           data->GetType()->GetName() + ";" + data->GetType()->GetFullName() + ";" + data->GetDescription());
}

void CPallomir::OnConnectModifiers(CTQMessage&)
{
    if (!HasArgs(6, "Error connecting modifier: not enough arguments!")) return;
    const CTQString sourceName = PopArg();
    const CTQString sourceComplex = PopArg();
    const int outSlot = std::atoi(PopArg().c_str());
    const CTQString targetName = PopArg();
    const CTQString targetComplex = PopArg();
    const int inSlot = std::atoi(PopArg().c_str());
    // A refused connection ends as an error reply instead of reaching the dispatcher, which would
    // also open a message box.
    try {
        m_CDemo.ConnectModifiers(sourceName, sourceComplex, static_cast<unsigned>(outSlot), targetName,
                                 targetComplex, static_cast<unsigned>(inSlot));
    } catch (const CTQException& e) {
        ReportError(e.GetMessage());
    }
}

void CPallomir::OnAttachController(CTQMessage&)
{
    if (m_CArgs.Size() < 5) {
        ReportError("FAILED.Error attaching controller: not enough arguments!");
        m_CArgs.Pop();
        return;
    }
    const CTQString controllerName = PopArg();
    const CTQString controllerComplex = PopArg();
    const CTQString targetName = PopArg();
    const CTQString paramName = PopArg();
    try {
        // The fifth argument is passed while it still lies on m_CArgs and is popped after the try
        // block, so success and a caught CTQException both use up all five.
        m_CDemo.AttachController(controllerName, controllerComplex, targetName, paramName, m_CArgs.Top());
    } catch (const CTQException& e) {
        ReportError(e.GetMessage());
    }
    m_CArgs.Pop();
}

void CPallomir::OnDeleteConnection(CTQMessage& msg)
{
    // Cleared first because the answer is chosen below. If the size check throws, DispatchCommand
    // sets the flag again and replies with "FAILED: " and the text.
    m_bSendReply = false;
    // Nothing is popped unless all three are there.
    if (m_CArgs.Size() < 3) throw CTQException("FATAL: A stack underflow occurred!");
    const CTQString first = PopArg();
    const CTQString second = PopArg();
    const CTQString complexName = PopArg();
    CTQString split;
    try {
        split = m_CDemo.DeleteConnection(complexName, first, second);
    } catch (const CTQException& e) {
        ReportError(e.GetMessage());
        return;
    }
    // An empty result means there is nothing to add, so the flag is restored and the dispatcher's
    // plain "OK" goes out. Otherwise the returned text is appended, for instance "OK;abc" for
    // "abc".
    if (split.IsEmpty())
        m_bSendReply = true;
    else
        Answer(msg, CTQString::Format("OK;%s", split));
}

void CPallomir::OnExportScene(CTQMessage&)
{
    if (!HasArgs(4, "Error exporting scene: not enough arguments!")) return;
    const CTQString entityName = PopArg();
    const CTQString complexName = PopArg();
    const CTQString fileName = PopArg();
    const bool compressed = PopArg().EqualsText("True");
    IEntity* entity = m_CDemo.FindComplexEntity(complexName, entityName);
    if (!entity) return;
    if (!(entity->GetTypeName() == "Scene")) {
        ReportError("Type error: Selected entity seems not to be a scene!");
        return;
    }
    // The type name alone does not give access to the data: the entity must also offer
    // ISceneSource and have a scene loaded. Either one missing ends in the same report.
    const auto* source = dynamic_cast<const quarn::ISceneSource*>(entity);
    const quarn::Scene* scene = source ? source->GetSceneData() : nullptr;
    if (!scene) {
        ReportError("Error exporting scene: the scene has nothing loaded.");
        return;
    }
    // The layout the importer reads back (compression and normals bytes, the scene record
    // and an empty clone section), so that an exported scene loads again.
    const std::vector<std::uint8_t> bytes = quarn::SceneImporter::Export(*scene, compressed);
    // The bytes are complete before the file is created, so an exception during the export leaves
    // an existing file of that name untouched.
    try {
        Tolvark::IO::CTQOFStream<char> out(fileName,
                                           Tolvark::IO::TQ_MODE_OUT | Tolvark::IO::TQ_MODE_CREATE_ALWAYS);
        out.Write(reinterpret_cast<const char*>(bytes.data()), std::int32_t(bytes.size()));
    } catch (const CTQException& e) {
        ReportError(e.GetMessage());
    }
}
