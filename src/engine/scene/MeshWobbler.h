#pragma once
// Wobbles a mesh: every vertex moves along its normal by amplitude × cos(a), where the
// phase a grows with the vertex's rest position weighted per axis (the influences), with
// the time since the time origin times the frequency, and with a constant phase. Waves
// thus run through the mesh along the direction of the influences.
#include "engine/scene/IMeshDeformer.h"

namespace quarn {

class MeshWobbler : public IMeshDeformer {
public:
    static constexpr const char* kNoInput = "Set an input first! (MeshDeformer)";

    struct Settings {
        float amplitude = 0, frequency = 0, phase = 0;
        float influence[3] = {0, 0, 0};
    };

    void SetDeformedMesh(Mesh* mesh) override;
    Mesh* GetDeformedMesh() const override { return m_pMesh; }
    // Throws kNoInput without a mesh.
    void Deform(float seconds) override;

    Settings& GetSettings() { return m_settings; }
    // The time the wobble starts from (0, the start of the demo, unless set): the same
    // demo time always shows the same shape, when playing, scrubbing or recording.
    void SetTimeOrigin(float seconds) { m_fTimeOrigin = seconds; }
    float GetTimeOrigin() const { return m_fTimeOrigin; }

private:
    Mesh* m_pMesh = nullptr;
    Settings m_settings;
    float m_fTimeOrigin = 0;
};

} // namespace quarn
