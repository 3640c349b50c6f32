#pragma once
// "Catmull-Rom": key frames joined by a cardinal spline on int, unsigned int and float
// parameters. "Tension" 0 gives the Catmull-Rom spline, 1 zero tangents at the key frames.
#include "Data/TQValueTypes.h"
#include "DemoSys/CTQAnimatable.h"
#include "DemoSys/CTQController.h"
#include "DemoSys/CTQKeyFrameable.h"

class CCatmullRomController : public Tolvark::DemoSys::CTQController<CCatmullRomController>,
                              public Tolvark::DemoSys::CTQKeyFrameable,
                              public Tolvark::DemoSys::CTQAnimatable {
public:
    static constexpr const char* kTypeName = "Catmull-Rom";

    explicit CCatmullRomController(Tolvark::DemoSys::IEntityFactory* factory);

    bool Update(const int* timeMs) override;
    const Tolvark::Data::CTQString& GetTypeName() const override;
    Tolvark::DemoSys::IAnimatable* GetAnimatable() override { return this; }
    void Attach(Tolvark::DemoSys::CTQParam* param) override;
    Tolvark::DemoSys::CTQKeyFrameable* GetKeyFrameable() override { return this; }

    float GetTension() const { return m_CTension.Get(); }

private:
    Tolvark::Data::CTQFloat m_CTension;
    // Null while no supported type is attached: nothing is written then.
    Interpolator m_pInterpolate = nullptr;
};
