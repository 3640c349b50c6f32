#pragma once
// Reads scene files (".qrn", versions 22 to 35) into scenes. A file whose magic or version
// is refused gives no scene (with the reason in the error log); a damaged file throws
// CTQException with a text that names what is wrong and where.
#include "engine/scene/Scene.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quarn {

class SceneImporter {
public:
    static constexpr int kVersion = 35;
    static constexpr const char* kMagic = "QUARN_MODEL_EXPORTER";

    // Opens the file through the stream dispatcher; the caller owns the scene.
    static std::unique_ptr<Scene> Import(const std::string& name);
    // The same from bytes in memory.
    static std::unique_ptr<Scene> ImportBytes(const std::uint8_t* data, std::size_t size,
                                              const std::string& name);

    // The file of a scene in the layout this importer reads: version 35, materials in the
    // scene's order, the compression byte, the normals byte, the scene record and an empty
    // clone section. Compressed files pack positions, texture coordinates and matrices
    // (normals stay plain when keepNormals is set).
    static std::vector<std::uint8_t> Export(const Scene& scene, bool compressed, bool keepNormals = true);
};

} // namespace quarn
