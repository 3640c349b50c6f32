#pragma once
// "OGG Tune": names the demo's music. It draws nothing; its parameters drive the music
// player, which is also the demo clock. Only one may exist at a time.
#include "Data/CTQFileName.h"
#include "Data/TQValueTypes.h"
#include "DemoSys/CTQAnimatable.h"
#include "DemoSys/CTQModifier.h"

namespace Tolvark::Sound {
class CTQMusicPlayer;
}

class COGGPlayerModifier : public Tolvark::DemoSys::CTQModifier<COGGPlayerModifier>,
                           public Tolvark::DemoSys::CTQAnimatable {
public:
    static constexpr const char* kTypeName = "OGG Tune";

    // Throws "One instance of the OGG player is enough!" when one exists already.
    explicit COGGPlayerModifier(Tolvark::DemoSys::IEntityFactory* factory);
    ~COGGPlayerModifier() override;

    bool Update(const int*) override { return true; }
    const Tolvark::Data::CTQString& GetTypeName() const override;
    Tolvark::DemoSys::IAnimatable* GetAnimatable() override { return this; }

    static int InstanceCount();

private:
    void OnFileName();
    void OnPlaying();
    void OnVolume();

    Tolvark::Sound::CTQMusicPlayer& m_CPlayer;
    Tolvark::Data::CTQFileName m_CFileName;
    Tolvark::Data::CTQBool m_CPlaying;
    Tolvark::Data::CTQInt m_CVolume;
};
