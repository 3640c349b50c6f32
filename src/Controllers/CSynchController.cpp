/*
 * Turns the time into a position within a beat, shapes that by the chosen ramp and writes it,
 * scaled and raised, to the attached parameter. Attach picks the write function from the matched
 * value type, and Update writes nothing while there is none. The beat pattern is parsed into an
 * array when its parameter changes, and Envelope reads the weights from there.
 */
#include "Controllers/CSynchController.h"

#include "Controllers/TQControllerMath.h"
#include "Data/Exceptions/CTQException.h"
#include "DemoSys/CTQGizmo.h"

#include <algorithm>

using namespace Tolvark;
using namespace Tolvark::DemoSys;

namespace {

// The minimum and the scaled envelope are truncated separately for the integer types.
void WriteInt(CTQParam* param, float x, float amplify, float min)
{
    // For a minimum of 0.6 and a scaled envelope of 0.6 this gives 0 + 0 = 0, where truncating the
    // sum would give 1.
    const std::int64_t sum = TQTruncToInt64(min) + TQTruncToInt64(x * amplify);
    static_cast<Data::CTQInt*>(param->GetObj())->Set(TQSaturateInt32(sum));
    param->Notify();
}

void WriteUInt(CTQParam* param, float x, float amplify, float min)
{
    const std::int64_t sum = TQTruncToInt64(min) + TQTruncToInt64(x * amplify);
    // A negative sum wraps modulo 2^32 here: -1 is stored as 4294967295.
    static_cast<Data::CTQUInt*>(param->GetObj())
        ->Set(static_cast<std::uint32_t>(static_cast<std::uint64_t>(sum)));
    param->Notify();
}

void WriteFloat(CTQParam* param, float x, float amplify, float min)
{
    static_cast<Data::CTQFloat*>(param->GetObj())->Set(min + x * amplify);
    param->Notify();
}

// In the order of the supported types.
constexpr CSynchController::Output kOutputs[] = {&WriteInt, &WriteUInt, &WriteFloat};

} // namespace

CSynchController::CSynchController(IEntityFactory* factory) : CTQController(factory)
{
    // The order must match kOutputs, because Attach uses the index of the matched type to pick the
    // write function.
    m_supportedTypes.Add(Data::CTQType<Data::CTQInt>::Instance());
    m_supportedTypes.Add(Data::CTQType<Data::CTQUInt>::Instance());
    m_supportedTypes.Add(Data::CTQType<Data::CTQFloat>::Instance());
    m_CMetrumLength = 1000u;
    m_CBeat = std::uint8_t{4};
    m_CMetrumCount = std::uint8_t{1};
    m_CAmplify = 1.0f;
    m_CType.AddEntry(kHold, "Hold");
    m_CType.AddEntry(kRampUp, "Ramp Up");
    m_CType.AddEntry(kRampDown, "Ramp Down");
    m_CType.AddEntry(kRampUpReverse, "Ramp Up Reverse");
    m_CType.AddEntry(kRampDownReverse, "Ramp Down Reverse");

    auto* basics = new CTQGizmo("Basics");
    AddParam(basics);
    basics->Add(new CTQParam(&m_CMetrumLength, "Metrum Length", "[1,]"));
    basics->Add(new CTQParam(&m_CBeat, "Beat", "[1,}"));
    basics->Add(new CTQParam(&m_CMetrumOffset, "Metrum Offset"));
    basics->Add(new CTQParam(&m_CMetrumCount, "Metrum Count"));
    basics->Add(new CTQParam(&m_CAmplify, "Amplify"));
    basics->Add(new CTQParam(&m_CMinValue, "Min Value"));
    basics->Add(new CTQParam(&m_CType, "Type"));
    auto* advanced = new CTQGizmo("Advanced");
    AddParam(advanced);
    advanced->Add(new CTQParam(&m_CAdvanced, "Advanced Synching"));
    advanced->Add(new CTQParam(&m_CBeatPattern, "Beat Pattern (130024..)",
                               TQOnChange(this, &CSynchController::ParseBeatPattern)));
}

const Data::CTQString& CSynchController::GetTypeName() const
{
    static const Data::CTQString type(kTypeName);
    return type;
}

void CSynchController::Attach(CTQParam* param)
{
    CTQController::Attach(param);
    const int match = MatchSupportedType();
    // Reset to null on a mismatch, so that Update does not cast the new parameter's value to the
    // class of an earlier one.
    m_pOutput = match < 0 ? nullptr : kOutputs[match];
}

void CSynchController::ParseBeatPattern()
{
    // An empty pattern leaves no beats, and Envelope then applies no weights even with "Advanced
    // Synching" on.
    m_CBeats.Clear();
    for (const char c : m_CBeatPattern.View()) {
        if (c < '0' || c > '9') throw Data::Exceptions::CTQException("Only numbers are allowed!");
        m_CBeats.Add(static_cast<std::uint8_t>(c - '0'));
    }
}

float CSynchController::Envelope(int timeMs) const
{
    const std::int64_t offset = m_CMetrumOffset.Get();
    // Before the offset the time is held at the start of the first beat. The 64-bit offset keeps
    // the comparison with a negative time signed.
    const std::int64_t local = timeMs < offset ? 0 : timeMs - offset;
    // A beat of 0 ms (a "Beat" of 0, or a bar shorter than its beats) counts as 1 ms.
    const std::int64_t beatLength =
        std::max<std::int64_t>(1, m_CBeat.Get() == 0 ? 0 : m_CMetrumLength.Get() / m_CBeat.Get());
    // With a 1000 ms bar of 4 beats, beatLength is 250; a local time of 600 is in beat 2 with x =
    // 100 / 250 = 0.4.
    const std::int64_t beat = local / beatLength;
    float x = static_cast<float>(local % beatLength) / static_cast<float>(beatLength);
    // Over a beat, Ramp Up runs from 0 toward 1, Ramp Down from 0 toward -1, Ramp Up Reverse from
    // 1 toward 0 and Ramp Down Reverse from -1 toward 0.
    switch (m_CType.GetKey()) {
    case kHold:
        x = 1.0f;
        break;
    case kRampUp:
        break;
    case kRampDown:
        x = -x;
        break;
    case kRampUpReverse:
        x = 1.0f - x;
        break;
    case kRampDownReverse:
        x = x - 1.0f;
        break;
    default:
        break;
    }
    // The beat number runs on across bars, so a pattern of 6 digits repeats every 6 beats however
    // many a bar holds. The emptiness test also prevents a modulo by 0.
    if (m_CAdvanced.Get() && !m_CBeats.IsEmpty())
        x *= m_CBeats[static_cast<std::size_t>(beat % m_CBeats.Size())];
    return x;
}

bool CSynchController::Update(const int* timeMs)
{
    if (m_pOutput) m_pOutput(m_pParam, Envelope(*timeMs), m_CAmplify.Get(), m_CMinValue.Get());
    return true;
}
