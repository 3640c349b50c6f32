#include "engine/scene/SceneObject.h"

#include "Data/Exceptions/CTQException.h"

#include <algorithm>

namespace quarn {

SceneObject::~SceneObject()
{
    // Neither side may keep a pointer to a node that is gone.
    if (m_pParent) m_pParent->RemoveChild(this);
    for (SceneObject* child : m_children)
        child->m_pParent = nullptr;
}

void SceneObject::Animate(float seconds)
{
    for (SceneObject* child : m_children)
        child->Animate(seconds);
}

void SceneObject::GetTransformAt(float, pallomir::gfx::Matrix&) const {}

void SceneObject::GetWorldMatrix(pallomir::gfx::Matrix&) const {}

void SceneObject::AddChild(SceneObject* child)
{
    if (!child) throw Tolvark::Data::Exceptions::CTQException("Tried to add NULL child...");
    // A node under itself would make every walk down the tree endless.
    for (const SceneObject* node = this; node; node = node->m_pParent)
        if (node == child)
            throw Tolvark::Data::Exceptions::CTQException("Tried to add a scene object under itself...");
    if (child->m_pParent) child->m_pParent->RemoveChild(child);
    child->m_pParent = this;
    m_children.push_back(child);
}

void SceneObject::RemoveChild(SceneObject* child)
{
    const auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end()) return;
    m_children.erase(it);
    child->m_pParent = nullptr;
}

} // namespace quarn
