#pragma once
// "Hold Controller": each key frame's value holds until the next key frame, on bool, int,
// unsigned int, float, enumeration and render target reference parameters. Enumeration
// key frames hold entry names. With "Strict Updating" off the parameter is written (and its
// owner notified) only when the held value changes.
#include "Data/TQValueTypes.h"
#include "DemoSys/CTQAnimatable.h"
#include "DemoSys/CTQController.h"
#include "DemoSys/CTQKeyFrameable.h"

class CHoldValueController : public Tolvark::DemoSys::CTQController<CHoldValueController>,
                             public Tolvark::DemoSys::CTQKeyFrameable,
                             public Tolvark::DemoSys::CTQAnimatable {
public:
    static constexpr const char* kTypeName = "Hold Controller";
    // The type-name text of the engine's render target reference.
    static constexpr const char* kRenderTargetRefTypeName = "class quarn::Data::CTQRenderTargetRef";

    explicit CHoldValueController(Tolvark::DemoSys::IEntityFactory* factory);

    bool Update(const int* timeMs) override;
    const Tolvark::Data::CTQString& GetTypeName() const override;
    Tolvark::DemoSys::IAnimatable* GetAnimatable() override { return this; }
    void Attach(Tolvark::DemoSys::CTQParam* param) override;
    Tolvark::DemoSys::CTQKeyFrameable* GetKeyFrameable() override { return this; }

    // Whether the parameter already holds value, so that it need not be written again.
    using Same = bool (*)(const Tolvark::Data::IObject& current, const Tolvark::Data::IObject& value);

private:
    Tolvark::Data::CTQBool m_CStrict;
    // Null while no supported type is attached: nothing is written then.
    Same m_pSame = nullptr;
};
