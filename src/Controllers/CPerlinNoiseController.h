#pragma once
// "Perlin Noise": a smooth curve through the pseudo-random levels of the incoherent noise,
// "Frequency" levels per second, scaled by "Amplitude" and raised by "Min Value", on int,
// unsigned int and float parameters. The same in every run.
#include "Controllers/TQGeneratorOutput.h"
#include "Data/TQValueTypes.h"
#include "DemoSys/CTQAnimatable.h"
#include "DemoSys/CTQController.h"

class CPerlinNoiseController : public Tolvark::DemoSys::CTQController<CPerlinNoiseController>,
                               public Tolvark::DemoSys::CTQAnimatable {
public:
    static constexpr const char* kTypeName = "Perlin Noise";

    explicit CPerlinNoiseController(Tolvark::DemoSys::IEntityFactory* factory);

    bool Update(const int* timeMs) override;
    const Tolvark::Data::CTQString& GetTypeName() const override;
    Tolvark::DemoSys::IAnimatable* GetAnimatable() override { return this; }
    void Attach(Tolvark::DemoSys::CTQParam* param) override;

    // The level before scaling, in [0, 1].
    float Raw(int timeMs) const;

private:
    Tolvark::Data::CTQFloat m_CFrequency;
    Tolvark::Data::CTQFloat m_CAmplitude;
    Tolvark::Data::CTQFloat m_CMinValue;
    Tolvark::DemoSys::TQOutputStep m_pOutput = nullptr;
};
