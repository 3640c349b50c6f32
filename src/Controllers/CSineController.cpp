#include "Controllers/CSineController.h"

#include <cmath>

using namespace Tolvark;
using namespace Tolvark::DemoSys;

namespace {
// Pi as a single-precision number, widened.
constexpr double kPi = static_cast<double>(3.14159265358979323846f);
} // namespace

CSineController::CSineController(IEntityFactory* factory) : CTQController(factory)
{
    TQAddGeneratorTypes(m_supportedTypes);
    m_CFrequency = 1.0f;
    m_CAmplitude = 1.0f;
    AddParam(new CTQParam(&m_CFrequency, "Frequency", "[0.01,1000.0]"));
    AddParam(new CTQParam(&m_CAmplitude, "Amplitude", "[0.0,100000.0]"));
    AddParam(new CTQParam(&m_CMinValue, "Min Value"));
    AddParam(new CTQParam(&m_CPhase, "Phase", "[0,360]"));
}

const Data::CTQString& CSineController::GetTypeName() const
{
    static const Data::CTQString type(kTypeName);
    return type;
}

void CSineController::Attach(CTQParam* param)
{
    CTQController::Attach(param);
    m_pOutput = TQSelectOutputStep(MatchSupportedType());
}

float CSineController::Raw(int timeMs) const
{
    const double angle = 2.0 * timeMs * static_cast<double>(m_CFrequency.Get()) * kPi / 1000.0 +
                         static_cast<double>(m_CPhase.Get()) / 180.0 * kPi;
    return static_cast<float>(std::sin(angle));
}

bool CSineController::Update(const int* timeMs)
{
    if (m_pOutput) m_pOutput(m_pParam, Raw(*timeMs) * m_CAmplitude.Get() + m_CMinValue.Get());
    return true;
}
