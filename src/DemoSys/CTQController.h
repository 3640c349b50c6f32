#pragma once
// The common part of controllers. Attach binds the parameter; a concrete controller
// overrides it, calls the base, and picks its per-type computation with MatchSupportedType.
#include "DemoSys/CTQEntity.h"
#include "DemoSys/CTQKeyFrameable.h"
#include "DemoSys/CTQParam.h"
#include "DemoSys/IController.h"
#include "DemoSys/IDemoHost.h"

namespace Tolvark::DemoSys {

template <class T> class CTQController : public CTQEntity, public IController {
public:
    explicit CTQController(IEntityFactory* factory) : CTQEntity(factory) {}
    // The parameter, when it outlives the controller, forgets it.
    ~CTQController() override
    {
        if (m_pParam) m_pParam->ReleaseController(this);
    }

    bool IsModifier() const override { return false; }
    bool IsController() const override { return true; }

    Data::CTQArray<Data::IType*>& GetSupportedTypes() override { return m_supportedTypes; }
    // Replaces the parameter's reference to its controller; the parameter left behind forgets
    // this one.
    void Attach(CTQParam* param) override
    {
        if (m_pParam && m_pParam != param) m_pParam->ReleaseController(this);
        m_pParam = param;
        if (param) param->SetController(this);
    }
    Data::IObject* GetControlledObject() override { return m_pParam ? m_pParam->GetObj() : nullptr; }
    bool IsKeyFrameable() override { return GetKeyFrameable() != nullptr; }
    CTQKeyFrameable* GetKeyFrameable() override { return nullptr; }

    // Key frame listings go to the owner's log.
    void SetOwner(IDemoHost* host) override
    {
        CTQEntity::SetOwner(host);
        if (CTQKeyFrameable* keys = GetKeyFrameable()) keys->SetKeyFrameLog(host ? host->GetLog() : nullptr);
    }

    CTQParam* GetParam() const { return m_pParam; }

protected:
    // The index of the first supported type that the attached parameter's value has, or -1.
    int MatchSupportedType() const
    {
        if (!m_pParam) return -1;
        const Data::IType* type = m_pParam->GetObj()->GetType();
        for (unsigned i = 0; i < m_supportedTypes.Size(); ++i)
            if (m_supportedTypes[i]->IsSameType(*type)) return static_cast<int>(i);
        return -1;
    }

    Data::CTQArray<Data::IType*> m_supportedTypes;
    CTQParam* m_pParam = nullptr;
};

} // namespace Tolvark::DemoSys
