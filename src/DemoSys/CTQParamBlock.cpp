#include "DemoSys/CTQParamBlock.h"

#include "Data/Exceptions/CTQException.h"
#include "DemoSys/CTQParamContainer.h"

namespace Tolvark::DemoSys {

CTQParamBlock::~CTQParamBlock()
{
    for (CTQParam* param : m_params)
        delete param;
}

void CTQParamBlock::Clear()
{
    for (CTQParam* param : m_params)
        delete param;
    m_params.Clear();
}

CTQParam* CTQParamBlock::Add(CTQParam* param)
{
    m_params.Add(param);
    return param;
}

namespace {
bool NameIs(const CTQParam& param, const Data::CTQString& name)
{
    const char* own = param.GetName();
    return own && name.EqualsText(own);
}
} // namespace

CTQParam* CTQParamBlock::GetByName(const Data::CTQString& name, bool throwIfMissing) const
{
    for (CTQParam* param : m_params) {
        if (NameIs(*param, name)) return param;
        if (const auto* group = dynamic_cast<const CTQParamBlock*>(param)) {
            // A group whose search fails (a parameter object of a plug-in may throw while
            // naming itself) counts as no match; anything else is a real fault and goes on.
            try {
                if (CTQParam* hit = group->GetByName(name, false)) return hit;
            } catch (const Data::Exceptions::CTQException&) {
            }
        }
        if (const auto* container = dynamic_cast<const Data::CTQParamContainer*>(param->GetObj()))
            for (CTQParam* member : container->GetParams())
                if (NameIs(*member, name)) return member;
    }
    if (!throwIfMissing) return nullptr;
    throw Data::Exceptions::CTQException(Data::CTQString::Format(
        "CTQParamBlock::GetByName failed: Could not find object with name '%o'!", name));
}

} // namespace Tolvark::DemoSys
