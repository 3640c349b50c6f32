#include "DemoSys/CTQParam.h"

namespace Tolvark::DemoSys {

CTQParam::CTQParam(Data::IObject* object, const char* name) : m_pObject(object)
{
    m_pObject->SetName(name);
}

CTQParam::CTQParam(Data::IObject* object, const char* name, Data::IMethodPtr* onChange)
    : m_pObject(object), m_onChange(onChange)
{
    m_pObject->SetName(name);
}

CTQParam::CTQParam(Data::IObject* object, const char* name, const char* range) : m_pObject(object)
{
    m_pObject->SetName(name);
    m_pObject->SetRange(range);
}

CTQParam::CTQParam(Data::IObject* object, const char* name, Data::IMethodPtr* onChange, const char* range)
    : m_pObject(object), m_onChange(onChange)
{
    m_pObject->SetName(name);
    m_pObject->SetRange(range);
}

void CTQParam::Notify()
{
    if (m_onChange) (*m_onChange)();
}

} // namespace Tolvark::DemoSys
