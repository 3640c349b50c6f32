/*
 * Holds a list of parameter pointers as a value that can be copied, compared and described, but
 * not parsed from text. Copies share the same parameters, since just the pointers are duplicated,
 * so a copy must not outlive the entity that owns them.
 */
#include "DemoSys/CTQParamContainer.h"

#include "Data/CTQAny.h"
#include "Data/Exceptions/CTQException.h"
#include "DemoSys/CTQGizmo.h"
#include "DemoSys/TQDescribeParams.h"

namespace Tolvark::Data {

CTQParamContainer::CTQParamContainer(const CTQParamContainer& other)
    : CTQObjectBase(other), m_params(other.m_params), m_description(other.m_description),
      m_containerName(other.m_containerName)
{
}

CTQParamContainer& CTQParamContainer::operator=(const CTQParamContainer& other)
{
    m_params = other.m_params;
    m_description = other.m_description;
    m_containerName = other.m_containerName;
    return *this;
}

IType* CTQParamContainer::GetType() const
{
    return CTQType<CTQParamContainer>::Instance();
}

void CTQParamContainer::FromString(const char*)
{
    throw Exceptions::CTQException("Not supported!");
}

void CTQParamContainer::SetRange(const char*)
{
    throw Exceptions::CTQException("Not supported!");
}

void CTQParamContainer::Assign(const IObject& other)
{
    const auto* container = dynamic_cast<const CTQParamContainer*>(&other);
    // The type check comes before the assignment, so a value of another type throws and leaves
    // this container unchanged.
    if (!container) throw Exceptions::CTQException("Assign failed!");
    *this = *container;
}

bool CTQParamContainer::Equals(const IObject& other) const
{
    const auto* container = dynamic_cast<const CTQParamContainer*>(&other);
    // Compares the pointers in order, not the parameters' values: the same parameters listed in
    // another order count as unequal.
    return container && container->m_params.Items() == m_params.Items();
}

CTQAny CTQParamContainer::ToAny() const
{
    return CTQAny(m_params);
}

const char* CTQParamContainer::GetRange() const
{
    // Each call starts from an empty text because the lines are collected in this one member. The
    // returned pointer refers to that member, so callers must copy the text before the next call
    // rewrites it.
    m_description = "";
    for (const DemoSys::CTQParam* param : m_params) {
        DemoSys::DescribeParam(*param, m_description);
        // Groups inside a container show their own members, one level deep.
        if (const auto* group = dynamic_cast<const DemoSys::CTQParamBlock*>(param))
            for (unsigned i = 0; i < group->GetCount(); ++i)
                DemoSys::DescribeParam(*group->GetAt(i), m_description);
    }
    return m_description.c_str();
}

} // namespace Tolvark::Data
