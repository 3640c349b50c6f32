#pragma once
// The fixed-function pipeline as generated GLSL. The device condenses its states into a
// vertex key and a pixel key; each distinct key is turned into a program once and cached.
// Keys hold only bytes, so their memory is their identity.
#include <cstdint>
#include <string>
#include <string_view>

namespace pallomir::gfx {

inline constexpr int kFixedLightCount = 8;
inline constexpr int kLightVectors = 7; // vec4s per light in pm_Lights
inline constexpr int kMaterialVectors = 5;

struct FixedVertexKey {
    uint8_t positionT = 0;
    uint8_t normal = 0;
    uint8_t color0 = 0;
    uint8_t color1 = 0;
    uint8_t lighting = 0;
    uint8_t specular = 0;
    uint8_t localViewer = 0;
    uint8_t colorVertex = 0;
    uint8_t diffuseSource = 0;
    uint8_t ambientSource = 0;
    uint8_t specularSource = 0;
    uint8_t emissiveSource = 0;
    uint8_t lightTypes[kFixedLightCount] = {}; // 0 when the light is off
    uint8_t stageCount = 0;                    // texture coordinate outputs
    uint8_t texGen[8] = {};                    // generation mode (high word of TEXCOORDINDEX)
    uint8_t texSet[8] = {};                    // coordinate set a stage reads
    uint8_t texSetSize[8] = {};                // components of that set in the vertex, 0 absent
    uint8_t texTransform[8] = {};              // components transformed, 0 for none
    uint8_t pointScale = 0;                    // point size shrinks with distance
    uint8_t fogMode = 0;                       // 0 none, FOG_EXP, FOG_EXP2, FOG_LINEAR, 4 from specular alpha
    uint8_t fogRange = 0;                      // distance instead of depth

    std::string_view Bytes() const { return {reinterpret_cast<const char*>(this), sizeof *this}; }
};

struct FixedStageKey {
    uint8_t colorOp = 0;
    uint8_t colorArg[3] = {};
    uint8_t alphaOp = 0;
    uint8_t alphaArg[3] = {};
    uint8_t resultTemp = 0;
    uint8_t textureType = 0; // 0 none, 1 2D, 2 cube
    uint8_t coordSource = 0; // which v_TEXCOORD the stage samples with
    uint8_t projected = 0;   // component (1-based) to divide by, 0 for none
};

struct FixedPixelKey {
    uint8_t stageCount = 0;
    uint8_t specularAdd = 0;
    uint8_t fog = 0;         // blend towards the fog colour by v_FOG.x
    uint8_t pointSprite = 0; // stages read coordinates across the point
    FixedStageKey stages[8];

    std::string_view Bytes() const { return {reinterpret_cast<const char*>(this), sizeof *this}; }
};

std::string GenerateFixedVertexShader(const FixedVertexKey& key);
std::string GenerateFixedPixelShader(const FixedPixelKey& key);

} // namespace pallomir::gfx
