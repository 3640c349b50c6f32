#pragma once
// "Sine": a sine wave of "Frequency" cycles per second, scaled by "Amplitude", raised by
// "Min Value" and shifted by "Phase" degrees, on int, unsigned int and float parameters.
#include "Controllers/TQGeneratorOutput.h"
#include "Data/TQValueTypes.h"
#include "DemoSys/CTQAnimatable.h"
#include "DemoSys/CTQController.h"

class CSineController : public Tolvark::DemoSys::CTQController<CSineController>,
                        public Tolvark::DemoSys::CTQAnimatable {
public:
    static constexpr const char* kTypeName = "Sine";

    explicit CSineController(Tolvark::DemoSys::IEntityFactory* factory);

    bool Update(const int* timeMs) override;
    const Tolvark::Data::CTQString& GetTypeName() const override;
    Tolvark::DemoSys::IAnimatable* GetAnimatable() override { return this; }
    void Attach(Tolvark::DemoSys::CTQParam* param) override;

    // The wave before scaling, in [-1, 1].
    float Raw(int timeMs) const;

private:
    Tolvark::Data::CTQFloat m_CFrequency;
    Tolvark::Data::CTQFloat m_CAmplitude;
    Tolvark::Data::CTQFloat m_CMinValue;
    Tolvark::Data::CTQUShort m_CPhase;
    Tolvark::DemoSys::TQOutputStep m_pOutput = nullptr;
};
