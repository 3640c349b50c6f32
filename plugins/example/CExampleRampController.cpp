/*
 * Ramps a float parameter between key frames. Attach notes whether the parameter matches, and
 * Update then passes Lerp to Evaluate and adds the offset to the result. For a parameter of
 * another type, Update does nothing.
 */
#include "CExampleRampController.h"

#include "DemoSys/TQValuePool.h"

using Tolvark::Data::CTQFloat;
using Tolvark::Data::CTQString;
using Tolvark::DemoSys::CTQParam;

CExampleRampController::CExampleRampController(Tolvark::DemoSys::IEntityFactory* factory)
    : CTQController(factory)
{
    AddParam(new CTQParam(&m_COffset, "Offset"));
    m_supportedTypes.Add(Tolvark::Data::CTQType<CTQFloat>::Instance());
    SetCreator(&Tolvark::DemoSys::TQCreateKeyFrame<CTQFloat>);
}

void CExampleRampController::Attach(CTQParam* param)
{
    CTQController::Attach(param);
    // Float is the only type the constructor adds, so a match has index 0.
    m_bFloat = MatchSupportedType() == 0;
}

bool CExampleRampController::Update(const int* timeMs)
{
    if (!m_bFloat) return true;
    Evaluate(*timeMs, m_pParam, this, &CExampleRampController::Lerp);
    // Comes after Evaluate because Lerp sets the value afresh and would overwrite the offset.
    AddOffset(m_pParam);
    return true;
}

void CExampleRampController::AddOffset(CTQParam* param) const
{
    if (auto* value = param ? dynamic_cast<CTQFloat*>(param->GetObj()) : nullptr)
        value->Set(value->Get() + m_COffset.Get());
}

void CExampleRampController::Lerp(void*, const KeyFrame& from, const KeyFrame& to, int t, CTQParam* param)
{
    const float a = dynamic_cast<CTQFloat*>(from.value)->Get();
    const float b = dynamic_cast<CTQFloat*>(to.value)->Get();
    // With keys at 1000 and 3000, t = 1500 gives 0.25, so values 2 and 6 yield 3.
    const float f = static_cast<float>(t - from.key) / static_cast<float>(to.key - from.key);
    dynamic_cast<CTQFloat*>(param->GetObj())->Set(a + (b - a) * f);
    param->Notify();
}

const CTQString& CExampleRampController::GetTypeName() const
{
    static const CTQString type(kTypeName);
    return type;
}
