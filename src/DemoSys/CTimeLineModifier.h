#pragma once
// "Misc\TimeLine": a modifier that plays a time line of its own inside its sequencer item,
// at an inner time derived from the item's local time and its play type.
#include "Data/CTQEnum.h"
#include "Data/TQValueTypes.h"
#include "DemoSys/CTQAnimatable.h"
#include "DemoSys/CTQModifier.h"
#include "DemoSys/CTQTimeLine.h"
#include "DemoSys/ITQRenderTargetSlot.h"

#include <memory>

class CTimeLineModifier : public Tolvark::DemoSys::CTQModifier<CTimeLineModifier>,
                          public Tolvark::DemoSys::CTQAnimatable {
public:
    enum PlayType { ONCE = 0, LOOP = 1, REVLOOP = 2, PINGPONG = 3, STRETCH = 4 };

    explicit CTimeLineModifier(Tolvark::DemoSys::IEntityFactory* factory);
    ~CTimeLineModifier() override;

    bool Update(const int* timeMs) override;
    const Tolvark::Data::CTQString& GetTypeName() const override;
    Tolvark::DemoSys::IAnimatable* GetAnimatable() override { return this; }
    // Registers the inner time line in the owner's list, with the demo's length, and makes
    // the render target "<TIMELINE_RT> " of 32 x 32 when the engine provides targets.
    void SetOwner(Tolvark::DemoSys::IDemoHost* host) override;

    // The inner time for a time a since the item began (false: nothing plays).
    bool InnerTime(int a, int itemLength, int& p) const;

    Tolvark::DemoSys::CTQTimeLine& GetTimeLine() { return m_CTimeLine; }
    int GetTimeLineIndex() const { return m_iTimeLineIndex; }
    // The render target the inner time line draws into with "Render To Texture"; null
    // without an engine.
    Tolvark::DemoSys::ITQRenderTargetSlot* GetRenderTarget() const { return m_pRenderTarget.get(); }

    static constexpr const char* kRenderTargetName = "<TIMELINE_RT> ";

private:
    void OnSize();
    void CreateRenderTarget(unsigned width, unsigned height);

    Tolvark::Data::CTQInt m_CStart;
    Tolvark::Data::CTQInt m_CEnd;
    Tolvark::Data::CTQEnum m_CPlayType;
    Tolvark::Data::CTQEnum m_CSize;
    Tolvark::Data::CTQBool m_CRenderToTexture;
    Tolvark::DemoSys::CTQTimeLine m_CTimeLine;
    int m_iTimeLineIndex = -1;
    std::unique_ptr<Tolvark::DemoSys::ITQRenderTargetSlot> m_pRenderTarget;
};
