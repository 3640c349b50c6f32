#pragma once
// Something that moves the vertices of a mesh from frame to frame on the processor, after
// the mesh's own animation: the positions it computes replace the drawn ones.
namespace quarn {

class Mesh;

class IMeshDeformer {
public:
    virtual ~IMeshDeformer() = default;
    // The mesh to deform, or null; a mesh let go is drawn undeformed again.
    virtual void SetDeformedMesh(Mesh* mesh) = 0;
    virtual Mesh* GetDeformedMesh() const = 0;
    // Deforms the mesh for the time in seconds.
    virtual void Deform(float seconds) = 0;
};

} // namespace quarn
