/*
 * Computes the wobbled positions of a mesh and stores them in its sub-meshes. Each call starts
 * from the positions at the given time rather than from its last result, so offsets do not add up
 * from frame to frame.
 */
#include "engine/scene/MeshWobbler.h"

#include "Data/Exceptions/CTQException.h"
#include "engine/scene/Mesh.h"

#include <cmath>

namespace quarn {

void MeshWobbler::SetDeformedMesh(Mesh* mesh)
{
    // Changing or clearing the mesh empties the deformed positions of the old one, which must
    // therefore still exist.
    if (m_pMesh && m_pMesh != mesh)
        for (const auto& part : m_pMesh->SubMeshes())
            part->SetDeformedPositions({});
    m_pMesh = mesh;
}

void MeshWobbler::Deform(float seconds)
{
    if (!m_pMesh) throw Tolvark::Data::Exceptions::CTQException(kNoInput);
    const Settings& s = m_settings;
    const float tau = seconds - m_fTimeOrigin;
    for (const auto& part : m_pMesh->SubMeshes()) {
        std::vector<float> positions = part->PositionsAt(seconds);
        // Without normals there is no direction to move along.
        if (part->Frames().empty()) continue;
        const std::vector<float>& normals = part->Frames()[0].normals;
        // Each coordinate needs its normal component; a part whose counts differ is left as it
        // was.
        if (normals.size() != positions.size()) continue;
        for (std::size_t i = 0; i + 2 < positions.size(); i += 3) {
            const float a = positions[i] * s.influence[0] + positions[i + 1] * s.influence[1] +
                            positions[i + 2] * s.influence[2] + s.frequency * tau + s.phase;
            // With influence (1, 0, 0) and the other terms 0, a vertex at x = 0 moves by
            // +amplitude, one at x = π by −amplitude.
            const float offset = s.amplitude * std::cos(a);
            for (std::size_t k = 0; k < 3; ++k)
                positions[i + k] += normals[i + k] * offset;
        }
        part->SetDeformedPositions(std::move(positions));
    }
}

} // namespace quarn
