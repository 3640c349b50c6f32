#pragma once
// "Incoherent Noise": a new pseudo-random level "Frequency" times per second, scaled by
// "Amplitude" and raised by "Min Value", on int, unsigned int and float parameters. The
// levels repeat every 256 steps and are the same in every run.
#include "Controllers/CTQGeneratorController.h"

class CNoiseController : public Tolvark::DemoSys::CTQGeneratorController<CNoiseController> {
public:
    static constexpr const char* kTypeName = "Incoherent Noise";

    explicit CNoiseController(Tolvark::DemoSys::IEntityFactory* factory);

    // The level before scaling, in [0, 1].
    float Raw(int timeMs) const;
};
