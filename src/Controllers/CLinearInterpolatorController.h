#pragma once
// "Lin Interpol": key frames interpolated linearly on int, unsigned int, float and colour
// parameters. It has no parameters of its own.
#include "DemoSys/CTQController.h"
#include "DemoSys/CTQKeyFrameable.h"

class CLinearInterpolatorController : public Tolvark::DemoSys::CTQController<CLinearInterpolatorController>,
                                      public Tolvark::DemoSys::CTQKeyFrameable {
public:
    static constexpr const char* kTypeName = "Lin Interpol";

    explicit CLinearInterpolatorController(Tolvark::DemoSys::IEntityFactory* factory);

    bool Update(const int* timeMs) override;
    const Tolvark::Data::CTQString& GetTypeName() const override;
    void Attach(Tolvark::DemoSys::CTQParam* param) override;
    Tolvark::DemoSys::CTQKeyFrameable* GetKeyFrameable() override { return this; }

private:
    // Null while no supported type is attached: nothing is written then.
    Interpolator m_pInterpolate = nullptr;
};
