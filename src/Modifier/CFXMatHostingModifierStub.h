#pragma once
// The base of modifiers that host an effect material: one input slot taking the material
// and the material handed on through the first output, so that effect materials can be
// passed along a chain of such modifiers.
#include "DemoSys/CTQAnimatable.h"
#include "DemoSys/CTQModifier.h"
#include "engine/fx/FXMaterial.h"

template <class T>
class CFXMatHostingModifierStub : public Tolvark::DemoSys::CTQModifier<T>,
                                  public Tolvark::DemoSys::CTQAnimatable {
public:
    explicit CFXMatHostingModifierStub(Tolvark::DemoSys::IEntityFactory* factory)
        : Tolvark::DemoSys::CTQModifier<T>(factory)
    {
        this->template DeclareInput<quarn::fx::FXMaterial>();
        this->DeclareOutput(nullptr);
    }

    Tolvark::DemoSys::IAnimatable* GetAnimatable() override { return this; }
    bool Update(const int*) override { return true; }

    void SetInput(unsigned slot, Tolvark::DemoSys::IModifierData* data) override
    {
        Tolvark::DemoSys::CTQModifier<T>::SetInput(slot, data);
        auto* material = slot == 0 ? dynamic_cast<quarn::fx::FXMaterial*>(data) : nullptr;
        if (!material) return;
        m_pMaterial = material;
        this->m_outputs[0] = static_cast<Tolvark::DemoSys::CTQModifierData<quarn::fx::FXMaterial>*>(material);
        OnMaterial();
    }

    void ClearInput(unsigned slot) override
    {
        if (slot == 0) {
            m_pMaterial = nullptr;
            this->m_outputs[0] = nullptr;
            OnMaterial();
        }
        Tolvark::DemoSys::CTQModifier<T>::ClearInput(slot);
    }

    quarn::fx::FXMaterial* GetMaterial() const { return m_pMaterial; }

protected:
    // Called when the hosted material changed (null: none).
    virtual void OnMaterial() {}

    quarn::fx::FXMaterial* m_pMaterial = nullptr;
};
