#pragma once
// The common part of modifiers. A concrete modifier T declares its input slots in its
// constructor (DeclareInput) and its outputs (DeclareOutput); it owns its output objects.
#include "DemoSys/CTQEntity.h"
#include "DemoSys/IModifier.h"

#include <memory>

namespace Tolvark::DemoSys {

template <class T> class CTQModifier : public CTQEntity, public IModifier {
public:
    explicit CTQModifier(IEntityFactory* factory) : CTQEntity(factory) {}
    ~CTQModifier() override
    {
        for (IModifierDataType* type : m_inputTypes)
            delete type;
    }

    bool IsModifier() const override { return true; }
    bool IsController() const override { return false; }

    Data::CTQArray<IModifierDataType*>& GetInputTypes() override { return m_inputTypes; }
    bool AcceptsInputType(IModifierDataType* type) override { return AcceptsInputTypeName(type->GetName()); }
    bool AcceptsInputTypeName(const Data::CTQString& name) override
    {
        for (IModifierDataType* type : m_inputTypes)
            if (type->GetName() == name) return true;
        return false;
    }
    unsigned GetInputCount() override { return m_inputs.Size(); }
    IModifierDataType* GetInputType(unsigned slot) override { return m_inputTypes[slot]; }
    IModifierData* GetInput(unsigned slot) override { return m_inputs[slot]; }
    void SetInput(unsigned slot, IModifierData* data) override
    {
        if (slot < m_inputs.Size()) {
            if (m_inputs[slot]) ClearInput(slot);
        } else {
            m_inputs.Resize(slot + 1);
        }
        m_inputs[slot] = data;
    }
    void ClearInput(unsigned slot) override { m_inputs[slot] = nullptr; }
    unsigned GetOutputCount() override { return m_outputs.Size(); }
    IModifierData* GetOutput(unsigned slot) override { return m_outputs[slot]; }

protected:
    // One input slot accepting payload class X.
    template <class X> void DeclareInput()
    {
        m_inputs.Add(nullptr);
        auto type = std::make_unique<CTQModifierDataType<X>>();
        m_inputTypes.Add(type.release());
    }
    // An output slot; the object stays owned by the concrete modifier.
    void DeclareOutput(IModifierData* data)
    {
        if (data && !data->m_pCOwner) data->m_pCOwner = this;
        m_outputs.Add(data);
    }

    Data::CTQArray<IModifierData*> m_inputs;
    Data::CTQArray<IModifierDataType*> m_inputTypes;
    Data::CTQArray<IModifierData*> m_outputs;
};

} // namespace Tolvark::DemoSys
