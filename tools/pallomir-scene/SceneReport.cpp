/*
 * Renders a scene as indented plain text, one section per kind of object, each opening with its
 * total. A single pass over the scene's read accessors fills a local string stream, so the caller
 * receives a finished string and decides where it goes. The scene is taken by const reference and
 * no state is kept between calls.
 */
#include "SceneReport.h"

#include "engine/material/Material.h"
#include "engine/scene/Scene.h"

#include <sstream>

namespace pallomir::scene {

std::string DescribeScene(const quarn::Scene& scene)
{
    std::ostringstream out;
    out << "version " << scene.GetVersion() << ", animation length " << scene.GetAnimationLength() << " s\n";
    const auto materials = scene.MaterialList();
    out << materials.size() << " material(s)\n";
    for (const quarn::Material* m : materials) {
        const quarn::Color& d = m->GetDiffuse();
        out << "  " << m->GetName().Str() << ": diffuse (" << d.r << ", " << d.g << ", " << d.b << ", " << d.a
            << ")" << (m->GetAlphaBlending() ? ", transparent" : "");
        // Slots can be empty, in which case the stage pointer is null and the slot is passed over.
        // The printed numbers may therefore have gaps: with only slots 0 and 3 filled, the line
        // shows "stage 0" and "stage 3".
        for (unsigned slot = 0; slot < quarn::Material::kStageSlots; ++slot) {
            const quarn::ShaderStage* stage = m->GetShaderStage(slot);
            if (!stage) continue;
            out << ", stage " << slot << " [" << stage->GetShaderName().Str();
            // Layers without a texture name are left out, so a stage with no named texture shows
            // just its shader name in the brackets.
            for (unsigned l = 0; l < stage->GetLayerCount(); ++l)
                if (!stage->GetLayer(l).textureName.Str().empty())
                    out << " " << stage->GetLayer(l).textureName.Str();
            out << "]";
        }
        out << "\n";
    }
    out << scene.Cameras().size() << " camera(s)\n";
    for (const auto& c : scene.Cameras())
        out << "  " << c->GetName().Str() << ": " << c->Position().KeyCount() << " position key(s), "
            << c->Target().KeyCount() << " target key(s), " << c->Roll().KeyCount() << " roll key(s)\n";
    out << scene.Lights().size() << " light(s)\n";
    for (const quarn::Light& l : scene.Lights())
        out << "  " << l.name.Str() << ": type " << l.type << " at (" << l.position.x << ", " << l.position.y
            << ", " << l.position.z << ")\n";
    out << scene.Meshes().size() << " mesh(es)\n";
    for (const auto& mesh : scene.Meshes()) {
        // The vertex total is summed over the parts, so parts of 24 and 36 vertices print as "2
        // part(s), 60 vertices"; the triangle count comes from the mesh as a whole.
        std::uint32_t vertices = 0;
        for (const auto& s : mesh->SubMeshes())
            vertices += s->GetVertexCount();
        out << "  " << mesh->GetName()
            << (mesh->GetParentName().empty() ? "" : " (under " + mesh->GetParentName() + ")") << ": "
            << mesh->SubMeshes().size() << " part(s), " << vertices << " vertices, " << mesh->GetFaceCount()
            << " triangles, " << mesh->Transformation().KeyCount() << " key(s)";
        // The cast yields null for a mesh that is not skinned, which then gets no bone count.
        if (const auto* skinned = dynamic_cast<const quarn::SkinnedMesh*>(mesh.get()))
            out << ", skinned with " << skinned->GetSkeleton().bones.size() << " bone(s)";
        out << "\n";
    }
    return out.str();
}

} // namespace pallomir::scene
