#include "Controllers/CNoiseController.h"

#include "Controllers/TQControllerMath.h"
#include "Controllers/TQPerlinPermutation.h"

using namespace Tolvark;
using namespace Tolvark::DemoSys;

CNoiseController::CNoiseController(IEntityFactory* factory) : CTQController(factory)
{
    TQAddGeneratorTypes(m_supportedTypes);
    m_CFrequency = 1.0f;
    m_CAmplitude = 1.0f;
    AddParam(new CTQParam(&m_CFrequency, "Frequency", "[0.01,1000.0]"));
    AddParam(new CTQParam(&m_CAmplitude, "Amplitude", "[0.0,100000.0]"));
    AddParam(new CTQParam(&m_CMinValue, "Min Value"));
}

const Data::CTQString& CNoiseController::GetTypeName() const
{
    static const Data::CTQString type(kTypeName);
    return type;
}

void CNoiseController::Attach(CTQParam* param)
{
    CTQController::Attach(param);
    m_pOutput = TQSelectOutputStep(MatchSupportedType());
}

float CNoiseController::Raw(int timeMs) const
{
    // The step number, toward zero; before time 0 the table is walked backwards.
    const std::int64_t step = TQTruncToInt64(m_CFrequency.Get() * static_cast<float>(timeMs) / 1000.0f);
    return static_cast<float>(kTQPerlinPermutation[TQWrap256(step)]) * (1.0f / 255.0f);
}

bool CNoiseController::Update(const int* timeMs)
{
    if (m_pOutput) m_pOutput(m_pParam, Raw(*timeMs) * m_CAmplitude.Get() + m_CMinValue.Get());
    return true;
}
