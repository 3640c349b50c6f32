#pragma once
// "Incoherent Noise": a new pseudo-random level "Frequency" times per second, scaled by
// "Amplitude" and raised by "Min Value", on int, unsigned int and float parameters. The
// levels repeat every 256 steps and are the same in every run.
#include "Controllers/TQGeneratorOutput.h"
#include "Data/TQValueTypes.h"
#include "DemoSys/CTQAnimatable.h"
#include "DemoSys/CTQController.h"

class CNoiseController : public Tolvark::DemoSys::CTQController<CNoiseController>,
                         public Tolvark::DemoSys::CTQAnimatable {
public:
    static constexpr const char* kTypeName = "Incoherent Noise";

    explicit CNoiseController(Tolvark::DemoSys::IEntityFactory* factory);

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
