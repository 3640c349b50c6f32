#include "Controllers/CPerlinNoiseController.h"

#include "Controllers/TQControllerMath.h"
#include "Controllers/TQPerlinPermutation.h"

#include <cmath>

using namespace Tolvark;
using namespace Tolvark::DemoSys;

CPerlinNoiseController::CPerlinNoiseController(IEntityFactory* factory) : CTQGeneratorController(factory) {}

float CPerlinNoiseController::Raw(int timeMs) const
{
    const float x = m_CFrequency.Get() * static_cast<float>(timeMs) / 1000.0f;
    // Rounded down, so that before time 0 the fraction stays in [0, 1) and the curve stays
    // between its levels; from time 0 on this is the integer part.
    const float whole = std::floor(x);
    const float f = x - whole;
    const float s = f * f * (3.0f - 2.0f * f);
    const std::int64_t a = TQTruncToInt64(whole);
    const float c = kTQPerlinPermutation[TQWrap256(a)];
    const float d = kTQPerlinPermutation[TQWrap256(a + 1)];
    return (c + (d - c) * s) / 255.0f;
}
