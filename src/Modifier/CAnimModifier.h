#pragma once
// "Animation": an overlay that flips through up to ten pictures, one per input slot, at a
// fixed delay per frame. A frame shows the picture of the modifier connected to its slot:
// an overlay's own picture, or the target another renderable modifier draws into. A frame
// without a picture draws nothing; so does frame 10, which the index range allows but no
// slot feeds.
#include "Data/CTQEnum.h"
#include "Data/TQValueTypes.h"
#include "Modifier/AnimationFrameStepper.h"
#include "Modifier/CBillBoardModifier.h"

#include <array>

class CAnimModifier : public CBillBoardModifier {
public:
    static constexpr const char* kTypeName = "Animation";
    static constexpr unsigned kFrames = 10;

    explicit CAnimModifier(Tolvark::DemoSys::IEntityFactory* factory);

    const Tolvark::Data::CTQString& GetTypeName() const override;
    bool Render(int timeMs, Tolvark::DemoSys::IModifier* requester) override;
    void SetInput(unsigned slot, Tolvark::DemoSys::IModifierData* data) override;
    void ClearInput(unsigned slot) override;

    int GetCurrentFrame() const { return m_stepper.GetFrame(); }
    // The picture a frame shows now: a texture name, or the target named, or empty.
    Tolvark::Data::CTQString GetFrameTexture(int frame) const;

private:
    void Step(int timeMs);
    void ShowFrame(int frame);

    Tolvark::Data::CTQUChar m_CStartIndex{0};
    Tolvark::Data::CTQUChar m_CEndIndex{0};
    Tolvark::Data::CTQUShort m_CDelay{100};
    Tolvark::Data::CTQEnum m_CType;
    std::array<quarn::IAbstractRenderableModifier*, kFrames> m_frames{};
    quarn::AnimationFrameStepper m_stepper;
};

using CAnimModifierFactory = Tolvark::DemoSys::CTQEntitityFactory<CAnimModifier>;
