/*
 * Edits and reads the key frames of controllers, and samples controller values over a span of
 * time. The editing handlers and the key frame listing go through FindKeyFrames, which reports its
 * own failures, so a null result just means return. Sampling does its own lookup because it needs
 * the complex and the vertex, and it also serves controllers without key frames. Changes that
 * answer nothing special leave the "OK" to the dispatcher, whereas queries clear m_bSendReply and
 * answer themselves.
 */
#include "shell/CPallomir.h"

#include "Data/Exceptions/CTQException.h"
#include "DemoSys/CTQKeyFrameable.h"
#include "DemoSys/IController.h"
#include "protocol/CTQMessage.h"

#include <cstdlib>

using Tolvark::Data::CTQMessage;
using Tolvark::Data::CTQString;
using Tolvark::Data::Exceptions::CTQException;
using Tolvark::DemoSys::CTQComplex;
using Tolvark::DemoSys::CTQKeyFrameable;
using Tolvark::DemoSys::IController;
using Tolvark::DemoSys::IEntity;

namespace {

// Numbers in arguments are read as 64-bit values and kept as 32-bit ones.
std::int32_t Int64Arg(const CTQString& text)
{
    // Keeps the low 32 bits of the parsed value: "4294967295" comes out as -1, and as a step it is
    // then refused by OnGetControllerValues.
    return static_cast<std::int32_t>(std::strtoll(text.c_str(), nullptr, 10));
}

} // namespace

// Walks from complex to vertex to controller to key frames and stops at the first link that is
// missing, with a report naming it. Since ReportError also clears m_bSendReply, no "OK" can follow
// a failed lookup. The returned pointer comes from the controller and is not for the caller to
// delete.
CTQKeyFrameable* CPallomir::FindKeyFrames(const CTQString& controllerName, const CTQString& complexName)
{
    CTQComplex* complex = m_CDemo.FindComplex(complexName);
    if (!complex) {
        ReportError(CTQString::Format("FAILED. Couldn't find complex '%s'", complexName));
        return nullptr;
    }
    const auto* v = complex->FindVertex(controllerName);
    if (!v) {
        ReportError(CTQString::Format("FAILED. Couldnt find entity '%s' in complex '%s'", controllerName,
                                      complexName));
        return nullptr;
    }
    // The entity is asked for its kind before the cast, and a failed cast is treated like a wrong
    // kind, so the code below can rely on a real controller.
    auto* controller = v->value->IsController() ? dynamic_cast<IController*>(v->value) : nullptr;
    if (!controller) {
        ReportError(CTQString::Format("FAILED. entity '%s' is not a controller!", controllerName));
        return nullptr;
    }
    if (!controller->IsKeyFrameable()) {
        ReportError(CTQString::Format("FAILED: Entity '%s' is not keyframable!", controllerName));
        return nullptr;
    }
    // Having claimed to be keyframeable, the controller may still return null here. That is
    // reported too, which keeps the rule that null has always been explained.
    CTQKeyFrameable* keys = controller->GetKeyFrameable();
    if (!keys) ReportError("FAILED: Unexpected error yielding a NULL-ptr");
    return keys;
}

void CPallomir::OnAddKeyFrame(CTQMessage& msg)
{
    // The flag is down from the start, so success has to be answered explicitly at the end. A
    // failed insertion has already been answered by ReportError.
    m_bSendReply = false;
    if (!HasArgs(4, "Error adding controller key frame: not enough arguments!")) return;
    const CTQString controllerName = PopArg();
    const CTQString complexName = PopArg();
    const int time = std::atoi(PopArg().c_str());
    const CTQString value = PopArg();
    // The lookup comes after all four arguments have been taken, so an unknown controller leaves
    // none of them for the next command.
    CTQKeyFrameable* keys = FindKeyFrames(controllerName, complexName);
    if (!keys) return;
    try {
        keys->AddKeyFrame(time, value);
    } catch (const CTQException& e) {
        ReportError(e.GetMessage());
        return;
    }
    Answer(msg, "OK");
}

void CPallomir::OnUpdateKeyFrame(CTQMessage&)
{
    if (!HasArgs(5, "Error adding controller key frame: not enough arguments!")) return;
    const CTQString controllerName = PopArg();
    const CTQString complexName = PopArg();
    const int index = std::atoi(PopArg().c_str());
    const int time = std::atoi(PopArg().c_str());
    const CTQString value = PopArg();
    CTQKeyFrameable* keys = FindKeyFrames(controllerName, complexName);
    if (!keys) return;
    try {
        // Thrown inside the try so that a negative index is reported the same way as an exception
        // from UpdateKeyFrame. Without the test, -1 would be passed on as 4294967295.
        if (index < 0) throw CTQException("Index out of bounds");
        keys->UpdateKeyFrame(static_cast<unsigned>(index), time, value);
    } catch (const CTQException& e) {
        ReportError(e.GetMessage());
    }
}

void CPallomir::OnDeleteKeyFrame(CTQMessage&)
{
    if (!HasArgs(3, "Error deleting controller key frame: not enough arguments!")) return;
    const CTQString controllerName = PopArg();
    const CTQString complexName = PopArg();
    const int index = std::atoi(PopArg().c_str());
    CTQKeyFrameable* keys = FindKeyFrames(controllerName, complexName);
    if (!keys) return;
    try {
        // The same guard as in OnUpdateKeyFrame: the index must be non-negative before it is made
        // unsigned.
        if (index < 0) throw CTQException("Index out of bounds");
        keys->DeleteKeyFrame(static_cast<unsigned>(index));
    } catch (const CTQException& e) {
        ReportError(e.GetMessage());
    }
}

void CPallomir::OnGetKeyFrames(CTQMessage& msg)
{
    if (!m_pReplyOutput) return;
    m_bSendReply = false;
    if (!HasArgs(2, "Error getting controller key frames: not enough arguments!")) return;
    const CTQString controllerName = PopArg();
    const CTQString complexName = PopArg();
    // There is no else branch because FindKeyFrames has already sent the error. An exception from
    // ListKeyFrames would be caught by DispatchCommand, which turns the cleared flag on again and
    // replies with the failure.
    if (CTQKeyFrameable* keys = FindKeyFrames(controllerName, complexName))
        Answer(msg, keys->ListKeyFrames());
}

void CPallomir::OnGetControllerValues(CTQMessage& msg)
{
    if (!m_pReplyOutput) return;
    m_bSendReply = false;
    if (!HasArgs(5, "Error getting controller values: not enough arguments!")) return;
    const CTQString controllerName = PopArg();
    const CTQString complexName = PopArg();
    // Start, end and step come off in this order. All are read before the lookups, so each error
    // path below has used up its five arguments.
    const std::int32_t start = Int64Arg(PopArg());
    const std::int32_t end = Int64Arg(PopArg());
    const std::int32_t step = Int64Arg(PopArg());
    CTQComplex* complex = m_CDemo.FindComplex(complexName);
    if (!complex) {
        ReportError(CTQString::Format("FAILED. Couldn't find complex '%s'", complexName));
        return;
    }
    CTQComplex::CVertex* v = complex->FindVertex(controllerName);
    if (!v) {
        ReportError(CTQString::Format("FAILED. Couldnt find entity '%s' in complex '%s'", controllerName,
                                      complexName));
        return;
    }
    // IsController is enough here: no cast is needed, as the vertex itself is handed to
    // SampleControllers, and being keyframeable is not required.
    if (!v->value->IsController()) {
        ReportError(CTQString::Format("FAILED. entity '%s' is not a controller!", controllerName));
        return;
    }
    // A step that does not advance would sample for ever.
    if (step <= 0) {
        ReportError(
            CTQString::Format("Error getting controller values: the step must be positive (got %d)!", step));
        return;
    }
    Answer(msg, m_CDemo.SampleControllers(*complex, v, start, end, step));
}
