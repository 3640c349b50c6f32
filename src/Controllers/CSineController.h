#pragma once
// "Sine": a sine wave of "Frequency" cycles per second, scaled by "Amplitude", raised by
// "Min Value" and shifted by "Phase" degrees, on int, unsigned int and float parameters.
#include "Controllers/CTQGeneratorController.h"

class CSineController : public Tolvark::DemoSys::CTQGeneratorController<CSineController> {
public:
    static constexpr const char* kTypeName = "Sine";

    explicit CSineController(Tolvark::DemoSys::IEntityFactory* factory);

    // The wave before scaling, in [-1, 1].
    float Raw(int timeMs) const;

private:
    Tolvark::Data::CTQUShort m_CPhase;
};
