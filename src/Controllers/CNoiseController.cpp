#include "Controllers/CNoiseController.h"

#include "Controllers/TQControllerMath.h"
#include "Controllers/TQPerlinPermutation.h"

using namespace Tolvark;
using namespace Tolvark::DemoSys;

CNoiseController::CNoiseController(IEntityFactory* factory) : CTQGeneratorController(factory) {}

float CNoiseController::Raw(int timeMs) const
{
    // The step number, toward zero; before time 0 the table is walked backwards.
    const std::int64_t step = TQTruncToInt64(m_CFrequency.Get() * static_cast<float>(timeMs) / 1000.0f);
    return static_cast<float>(kTQPerlinPermutation[TQWrap256(step)]) * (1.0f / 255.0f);
}
