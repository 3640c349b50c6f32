/*
 * Gives an entity's value object a name, an optional range text and an optional change callback,
 * and keeps links to the controllers that drive it. Attaching goes through SetController,
 * detaching through ReleaseController, and destruction detaches whoever is left.
 */
#include "DemoSys/CTQParam.h"

#include "DemoSys/IController.h"

#include <algorithm>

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

CTQParam::~CTQParam()
{
    // The list is moved out first, so a ReleaseController call made from inside Attach edits the
    // emptied member and not the list being walked.
    const std::vector<IController*> drivers = std::move(m_drivers);
    m_drivers.clear();
    for (IController* controller : drivers)
        controller->Attach(nullptr);
}

void CTQParam::SetController(IController* controller)
{
    m_pController = controller;
    if (controller && std::find(m_drivers.begin(), m_drivers.end(), controller) == m_drivers.end())
        m_drivers.push_back(controller);
}

void CTQParam::ReleaseController(IController* controller)
{
    std::erase(m_drivers, controller);
    // An earlier driver is not promoted: with A and then B attached, releasing B leaves null here
    // while A stays in m_drivers.
    if (m_pController == controller) m_pController = nullptr;
}

void CTQParam::Notify()
{
    if (m_onChange) (*m_onChange)();
}

} // namespace Tolvark::DemoSys
