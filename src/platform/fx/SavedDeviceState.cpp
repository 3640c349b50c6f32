/*
 * Takes a snapshot of device state in the constructor and puts it back in the destructor, so the
 * scope of the object is the span in which the state may change. Render target and vertex stream
 * are kept for slot 0 alone. The bound objects are held as plain pointers, so they and the device
 * must live until the destructor runs.
 */
#include "platform/fx/SavedDeviceState.h"

#include "platform/gfx/Device.h"

namespace pallomir::fx {

const std::vector<std::uint32_t>& SavedDeviceState::RenderStates()
{
    using namespace gfx;
    // Constructor and destructor match saved values to states by their position in this list.
    static const std::vector<std::uint32_t> states = {
        RS_CULLMODE,        RS_ZENABLE,         RS_ZWRITEENABLE,      RS_ALPHABLENDENABLE,
        RS_ALPHATESTENABLE, RS_STENCILENABLE,   RS_SCISSORTESTENABLE, RS_COLORWRITEENABLE,
        RS_FOGENABLE,       RS_SRGBWRITEENABLE, RS_FILLMODE,          RS_CLIPPLANEENABLE};
    return states;
}

SavedDeviceState::SavedDeviceState(gfx::Device& device, std::uint32_t vertexRegisters,
                                   std::uint32_t pixelRegisters)
    : m_device(device), m_vertexConstants(vertexRegisters * 4), m_pixelConstants(pixelRegisters * 4)
{
    m_target = device.GetRenderTarget(0);
    m_depth = device.GetDepthStencilSurface();
    device.GetViewport(&m_viewport);
    m_vertexShader = device.GetVertexShader();
    m_pixelShader = device.GetPixelShader();
    m_fvf = device.GetFVF();
    m_declaration = device.GetVertexDeclaration();
    device.GetStreamSource(0, &m_stream, &m_streamOffset, &m_streamStride);
    for (const std::uint32_t state : RenderStates())
        m_renderStates.push_back(device.GetRenderState(state));
    // The device counts registers of four floats, the buffer counts floats: 8 registers fill 32. A
    // count of 0 leaves the buffer empty, and the destructor then skips it.
    if (vertexRegisters) device.GetVertexShaderConstantF(0, m_vertexConstants.data(), vertexRegisters);
    if (pixelRegisters) device.GetPixelShaderConstantF(0, m_pixelConstants.data(), pixelRegisters);
}

SavedDeviceState::~SavedDeviceState()
{
    m_device.SetRenderTarget(0, m_target);
    m_device.SetDepthStencilSurface(m_depth);
    // Direct3D 9 resets the viewport to the whole target when render target 0 is set, so the saved
    // viewport has to follow it.
    m_device.SetViewport(m_viewport);
    m_device.SetVertexShader(m_vertexShader);
    m_device.SetPixelShader(m_pixelShader);
    // An FVF and a declaration both describe the vertex layout, so just one is set; a saved FVF of
    // 0 means the declaration.
    if (m_fvf)
        m_device.SetFVF(m_fvf);
    else
        m_device.SetVertexDeclaration(m_declaration);
    m_device.SetStreamSource(0, m_stream, m_streamOffset, m_streamStride);
    for (size_t i = 0; i < RenderStates().size(); ++i)
        m_device.SetRenderState(RenderStates()[i], m_renderStates[i]);
    if (!m_vertexConstants.empty())
        m_device.SetVertexShaderConstantF(0, m_vertexConstants.data(),
                                          static_cast<std::uint32_t>(m_vertexConstants.size() / 4));
    if (!m_pixelConstants.empty())
        m_device.SetPixelShaderConstantF(0, m_pixelConstants.data(),
                                         static_cast<std::uint32_t>(m_pixelConstants.size() / 4));
}

} // namespace pallomir::fx
