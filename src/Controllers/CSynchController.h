#pragma once
// "Syncher": an envelope locked to the music's metre. A bar of "Metrum Length" ms holds
// "Beat" beats, the first bar starting at "Metrum Offset"; within each beat the envelope
// holds or ramps by "Type", optionally weighted per beat by the digits of a beat pattern,
// then it is scaled by "Amplify" and raised by "Min Value". Drives int, unsigned int and
// float parameters.
#include "Data/CTQArray.h"
#include "Data/CTQEnum.h"
#include "Data/CTQNumericString.h"
#include "Data/TQValueTypes.h"
#include "DemoSys/CTQAnimatable.h"
#include "DemoSys/CTQController.h"

#include <cstdint>

class CSynchController : public Tolvark::DemoSys::CTQController<CSynchController>,
                         public Tolvark::DemoSys::CTQAnimatable {
public:
    static constexpr const char* kTypeName = "Syncher";
    enum EType { kHold, kRampUp, kRampDown, kRampUpReverse, kRampDownReverse };

    explicit CSynchController(Tolvark::DemoSys::IEntityFactory* factory);

    bool Update(const int* timeMs) override;
    const Tolvark::Data::CTQString& GetTypeName() const override;
    Tolvark::DemoSys::IAnimatable* GetAnimatable() override { return this; }
    void Attach(Tolvark::DemoSys::CTQParam* param) override;

    // The shaped and weighted envelope before "Amplify" and "Min Value".
    float Envelope(int timeMs) const;
    const Tolvark::Data::CTQArray<std::uint8_t>& GetBeats() const { return m_CBeats; }

    // Writes the envelope x as min + x * amplify into the parameter and notifies.
    using Output = void (*)(Tolvark::DemoSys::CTQParam* param, float x, float amplify, float min);

private:
    // The change notification of the beat pattern: throws "Only numbers are allowed!" at the
    // first character that is not a digit, keeping the digits before it.
    void ParseBeatPattern();

    Tolvark::Data::CTQUInt m_CMetrumLength;
    Tolvark::Data::CTQUChar m_CBeat;
    Tolvark::Data::CTQUInt m_CMetrumOffset;
    Tolvark::Data::CTQUChar m_CMetrumCount;
    Tolvark::Data::CTQFloat m_CAmplify;
    Tolvark::Data::CTQFloat m_CMinValue;
    Tolvark::Data::CTQEnum m_CType;
    Tolvark::Data::CTQBool m_CAdvanced;
    Tolvark::Data::CTQNumericString m_CBeatPattern;
    Tolvark::Data::CTQArray<std::uint8_t> m_CBeats;
    Output m_pOutput = nullptr;
};
