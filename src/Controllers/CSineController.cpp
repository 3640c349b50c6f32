/*
 * Computes a sine of time and phase in double precision and narrows only the result to float; the
 * base class scales, raises and writes it.
 */
#include "Controllers/CSineController.h"

#include <cmath>

using namespace Tolvark;
using namespace Tolvark::DemoSys;

namespace {
// Pi as a single-precision number, widened.
constexpr double kPi = static_cast<double>(3.14159265358979323846f);
} // namespace

CSineController::CSineController(IEntityFactory* factory) : CTQGeneratorController(factory)
{
    AddParam(new CTQParam(&m_CPhase, "Phase", "[0,360]"));
}

float CSineController::Raw(int timeMs) const
{
    // At 1 Hz, phase 90 and 250 ms, both terms are pi/2, so the sine is about 0.
    const double angle = 2.0 * timeMs * static_cast<double>(m_CFrequency.Get()) * kPi / 1000.0 +
                         static_cast<double>(m_CPhase.Get()) / 180.0 * kPi;
    return static_cast<float>(std::sin(angle));
}
