/*
 * Declares a controller that serves as its own animatable and key-frame holder, returning itself
 * for both roles. Attach has to accept a float parameter before Update writes anything.
 */
#pragma once
// "Example\Ramp": a key-frame controller for float parameters that interpolates linearly
// between its key frames and adds its "Offset" parameter.
#include "Data/TQValueTypes.h"
#include "DemoSys/CTQAnimatable.h"
#include "DemoSys/CTQController.h"
#include "DemoSys/CTQKeyFrameable.h"

class CExampleRampController : public Tolvark::DemoSys::CTQController<CExampleRampController>,
                               public Tolvark::DemoSys::CTQAnimatable,
                               public Tolvark::DemoSys::CTQKeyFrameable {
public:
    static constexpr const char* kTypeName = "Example\\Ramp";

    explicit CExampleRampController(Tolvark::DemoSys::IEntityFactory* factory);

    void Attach(Tolvark::DemoSys::CTQParam* param) override;
    bool Update(const int* timeMs) override;
    const Tolvark::Data::CTQString& GetTypeName() const override;
    Tolvark::DemoSys::IAnimatable* GetAnimatable() override { return this; }
    Tolvark::DemoSys::CTQKeyFrameable* GetKeyFrameable() override { return this; }

private:
    // Static so that it can be passed as a plain function pointer; it leaves self unused, as both
    // key frames and the target arrive as arguments.
    static void Lerp(void* self, const KeyFrame& from, const KeyFrame& to, int t,
                     Tolvark::DemoSys::CTQParam* param);
    void AddOffset(Tolvark::DemoSys::CTQParam* param) const;

    Tolvark::Data::CTQFloat m_COffset;
    // Set anew by each Attach; false until then, which keeps Update from evaluating.
    bool m_bFloat = false;
};
