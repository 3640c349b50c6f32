#pragma once
// The common part of the generator controllers (sine and the noises): the parameters
// "Frequency", "Amplitude" and "Min Value" in that order, the generators' supported types,
// and the output step. T supplies the type name (kTypeName) and the curve before scaling
// (float Raw(int timeMs) const).
#include "Controllers/TQGeneratorOutput.h"
#include "Data/TQValueTypes.h"
#include "DemoSys/CTQAnimatable.h"
#include "DemoSys/CTQController.h"

namespace Tolvark::DemoSys {

template <class T> class CTQGeneratorController : public CTQController<T>, public CTQAnimatable {
public:
    explicit CTQGeneratorController(IEntityFactory* factory) : CTQController<T>(factory)
    {
        TQAddGeneratorTypes(this->m_supportedTypes);
        m_CFrequency = 1.0f;
        m_CAmplitude = 1.0f;
        this->AddParam(new CTQParam(&m_CFrequency, "Frequency", "[0.01,1000.0]"));
        this->AddParam(new CTQParam(&m_CAmplitude, "Amplitude", "[0.0,100000.0]"));
        this->AddParam(new CTQParam(&m_CMinValue, "Min Value"));
    }

    bool Update(const int* timeMs) override
    {
        if (m_pOutput)
            m_pOutput(this->m_pParam,
                      static_cast<const T*>(this)->Raw(*timeMs) * m_CAmplitude.Get() + m_CMinValue.Get());
        return true;
    }
    const Data::CTQString& GetTypeName() const override
    {
        static const Data::CTQString type(T::kTypeName);
        return type;
    }
    IAnimatable* GetAnimatable() override { return this; }
    void Attach(CTQParam* param) override
    {
        CTQController<T>::Attach(param);
        m_pOutput = TQSelectOutputStep(this->MatchSupportedType());
    }

protected:
    Data::CTQFloat m_CFrequency;
    Data::CTQFloat m_CAmplitude;
    Data::CTQFloat m_CMinValue;

private:
    TQOutputStep m_pOutput = nullptr;
};

} // namespace Tolvark::DemoSys
