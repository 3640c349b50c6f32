/*
 * Ties a part modifier to the scene behind its input: Watch registers with the scene, Release
 * unregisters, and the scene's destruction is passed on through the callback.
 */
#include "Modifier/CScenePartLink.h"

#include "Modifier/CSceneModifier.h"
#include "engine/scene/Scene.h"

void CScenePartLink::Watch(Tolvark::DemoSys::IModifierData* data)
{
    Release();
    auto* owner = data ? dynamic_cast<CSceneModifier*>(data->m_pCOwner) : nullptr;
    m_pScene = owner ? owner->GetScene() : nullptr;
    if (m_pScene) m_pScene->AddWatcher(this);
}

void CScenePartLink::Release()
{
    if (m_pScene) m_pScene->RemoveWatcher(this);
    m_pScene = nullptr;
}

void CScenePartLink::OnSceneDestroyed(quarn::Scene& scene)
{
    if (&scene != m_pScene) return;
    // Cleared before the callback, so a Release made from inside it does not reach the dying
    // scene.
    m_pScene = nullptr;
    m_onLost();
}
