#pragma once
// A part modifier's hold on the scene behind its input: the scene modifier may reload or
// go away before the part modifier does, and then the part must be let go of untouched.
#include "engine/scene/ISceneWatcher.h"

#include <functional>

namespace Tolvark::DemoSys {
class IModifierData;
}

class CScenePartLink : public quarn::ISceneWatcher {
public:
    // onLost runs when the watched scene is destroyed.
    explicit CScenePartLink(std::function<void()> onLost) : m_onLost(std::move(onLost)) {}
    ~CScenePartLink() override { Release(); }
    CScenePartLink(const CScenePartLink&) = delete;
    CScenePartLink& operator=(const CScenePartLink&) = delete;

    // Watches the scene of the scene modifier that published the data; data from anywhere
    // else is not watched.
    void Watch(Tolvark::DemoSys::IModifierData* data);
    void Release();
    quarn::Scene* GetScene() const { return m_pScene; }

    void OnSceneDestroyed(quarn::Scene& scene) override;

private:
    quarn::Scene* m_pScene = nullptr;
    std::function<void()> m_onLost;
};
