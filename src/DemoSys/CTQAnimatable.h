#pragma once
// The parameter side of an entity class with parameters: one block, looked up by name.
#include "DemoSys/CTQParamBlock.h"
#include "DemoSys/IAnimatable.h"

namespace Tolvark::DemoSys {

class CTQAnimatable : public IAnimatable {
public:
    CTQParamBlock& GetParamBlock() override { return m_CParams; }
    // Throws "Index out of bounds" beyond the last parameter.
    CTQParam* GetParam(unsigned index) override;
    CTQParam* GetParamByName(const Data::CTQString& name) override { return m_CParams.GetByName(name, true); }
    bool AcceptsAnimator(void*) override { return true; }

protected:
    // Declares a parameter at the end of the block.
    CTQParam* AddParam(CTQParam* param) { return m_CParams.Add(param); }

private:
    CTQParamBlock m_CParams;
};

} // namespace Tolvark::DemoSys
