#pragma once
// What work of the effect layer on the device (filling textures) changes, saved and put back
// when it ends: the engine keeps a cache of the device's states and must find them as it
// left them.
#include "platform/gfx/GfxTypes.h"

#include <array>
#include <cstdint>
#include <vector>

namespace pallomir::gfx {
class Device;
class Shader;
class Surface;
class VertexBuffer;
class VertexDeclaration;
} // namespace pallomir::gfx

namespace pallomir::fx {

class SavedDeviceState {
public:
    // `vertexRegisters` and `pixelRegisters`: how many constant registers from c0 to keep.
    SavedDeviceState(gfx::Device& device, std::uint32_t vertexRegisters, std::uint32_t pixelRegisters);
    ~SavedDeviceState();
    SavedDeviceState(const SavedDeviceState&) = delete;
    SavedDeviceState& operator=(const SavedDeviceState&) = delete;

    // The render states the work sets.
    static const std::vector<std::uint32_t>& RenderStates();

private:
    gfx::Device& m_device;
    gfx::Surface* m_target = nullptr;
    gfx::Surface* m_depth = nullptr;
    gfx::Viewport m_viewport;
    gfx::Shader* m_vertexShader = nullptr;
    gfx::Shader* m_pixelShader = nullptr;
    std::uint32_t m_fvf = 0;
    gfx::VertexDeclaration* m_declaration = nullptr;
    gfx::VertexBuffer* m_stream = nullptr;
    std::uint32_t m_streamOffset = 0;
    std::uint32_t m_streamStride = 0;
    std::vector<std::uint32_t> m_renderStates;
    std::vector<float> m_vertexConstants;
    std::vector<float> m_pixelConstants;
};

} // namespace pallomir::fx
