#pragma once
// Turns a model file of a modelling package (glTF 2.0, FBX, COLLADA, Wavefront OBJ, DirectX
// .x, 3DS and the rest assimp reads) into a scene: every node a mesh with its parent's name,
// triangles with normals, texture coordinates and colours, skinned meshes with their bones,
// cameras and lights, materials with colours and their diffuse texture, and the first
// animation sampled at a fixed rate. What a scene file cannot hold is reported, not dropped
// in silence.
#include "engine/scene/Scene.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace pallomir::scene {

struct Conversion {
    std::unique_ptr<quarn::Scene> scene;
    // What the model held that the scene does not (one line each).
    std::vector<std::string> unsupported;
    // Texture files found next to the model, to be copied beside the scene file.
    std::vector<std::filesystem::path> textures;
};

class ModelConverter {
public:
    // Key frames a second when animation is sampled.
    static constexpr float kSampleRate = 30.0f;
    static constexpr int kMaxSamples = 3000;

    // Throws std::runtime_error naming the file when it cannot be read.
    static Conversion Convert(const std::filesystem::path& model);
};

} // namespace pallomir::scene
