#pragma once
// Small scene files written byte by byte, by version, for the importer's tests: one plain
// material, one camera, one light and one mesh with a single textured triangle, with the
// options each version gate needs. Independent of the engine's own writer.
#include <cstdint>
#include <string>
#include <vector>

namespace quarn {
class QrnWriter;
}

namespace pallomir::test {

struct QrnFixture {
    int version = 35;
    bool compressed = false;
    bool plainNormals = true; // the normals byte (versions 33 and up)
    bool cameraHasTarget = true;
    float aspect = 0.0f;           // 0: the back buffer's
    float lightAmbient = 0.3f;     // read and dropped
    std::int32_t materialType = 0; // versions above 26
    // With material type 1: an effect material record of this effect file and these
    // values in place of the plain one.
    std::string effectFile;
    std::vector<std::vector<std::uint8_t>> effectValues;
    std::string meshName = "tri";
    std::string parentName; // versions above 34
    std::int32_t meshKeys = 1;
    // Plain files: key k moves the mesh k × this along x (keys are one second apart).
    float meshStepX = 0.0f;
    // The cameras' eye lies on the z axis (the triangle faces a camera at positive z).
    float cameraZ = -5.0f;
    std::uint16_t cameras = 1;
    std::uint16_t index2 = 2; // the third index of the triangle
    bool clones = true;
    // The program of the diffuse slot (uses-shaders set when not empty).
    std::string stageShader = "diffuse.vsh"; // versions above 25: an empty clone section
    // The roll keys of the camera (versions 32 and up).
    std::vector<std::pair<float, float>> roll = {{0.0f, 0.0f}, {2.0f, 1.0f}};

    std::vector<std::uint8_t> Bytes() const;

private:
    void WritePlainMaterial(quarn::QrnWriter& out) const;
};

} // namespace pallomir::test
