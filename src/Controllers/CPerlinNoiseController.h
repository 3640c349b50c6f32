#pragma once
// "Perlin Noise": a smooth curve through the pseudo-random levels of the incoherent noise,
// "Frequency" levels per second, scaled by "Amplitude" and raised by "Min Value", on int,
// unsigned int and float parameters. The same in every run.
#include "Controllers/CTQGeneratorController.h"

class CPerlinNoiseController : public Tolvark::DemoSys::CTQGeneratorController<CPerlinNoiseController> {
public:
    static constexpr const char* kTypeName = "Perlin Noise";

    explicit CPerlinNoiseController(Tolvark::DemoSys::IEntityFactory* factory);

    // The level before scaling, in [0, 1].
    float Raw(int timeMs) const;
};
