/*
 * Creates textures and shaders, copies between surfaces, and sends lights, vertex layouts, shaders
 * and shader constants straight to the device. A missing device and a failed device call are
 * reported alike: a log entry, then a null pointer or a failure code. Setters and the blit pass
 * the device's result through Track, while creation is judged by the returned object alone.
 * Created objects belong to the caller.
 */
#include "engine/core/Core.h"

#include "IO/CTQLog.h"

#include <string>

namespace quarn {

namespace gfx = pallomir::gfx;

namespace {

void LogError(const std::string& text)
{
    Tolvark::IO::TQLogErrorNoThrow(text + "\r\n");
}

// Callers pass their own __LINE__, because taken in here it would be the same for every failure.
// The register is added only when it is not negative: the default -1 marks calls that have none,
// while register 0 is still logged.
void LogShaderCall(const char* operation, int line, long reg = -1)
{
    std::string text = std::string("[quarn][core]: DX call in quarn::Core::") + operation +
                       " failed:  tqcore(" + std::to_string(line) + ")";
    if (reg >= 0) text += "\r\n\treg: " + std::to_string(reg);
    LogError(text);
}

} // namespace

std::unique_ptr<gfx::Texture> Core::TQCreateTexture(std::uint32_t width, std::uint32_t height,
                                                    std::uint32_t levels, std::uint32_t format)
{
    std::unique_ptr<gfx::Texture> texture;
    if (m_pDevice) texture = m_pDevice->CreateTexture(width, height, levels, 0, format, gfx::POOL_MANAGED);
    // The null test comes first because it covers both a missing device and a failed creation
    // before IsValid is called. A texture that exists but is not valid is destroyed by its
    // unique_ptr on return.
    if (!texture || !texture->IsValid()) {
        LogError("[quarn][core]: Texture creation failed...");
        return nullptr;
    }
    return texture;
}

std::unique_ptr<gfx::Texture> Core::TQCreateCubeTexture(std::uint32_t edge, std::uint32_t levels)
{
    std::unique_ptr<gfx::Texture> texture;
    if (m_pDevice)
        texture = m_pDevice->CreateCubeTexture(edge, levels, 0, gfx::TQFMT_A8R8G8B8, gfx::POOL_MANAGED);
    if (!texture || !texture->IsValid()) {
        LogError("[quarn][core]: Cube-Texture creation failed...");
        return nullptr;
    }
    return texture;
}

// The null destination rectangle makes the source fill the whole of dest, scaled with linear
// filtering where the sizes differ. Unlike the setters below, a failed device call returns the
// code left in m_lastResult instead of a plain E_FAIL.
HRESULT Core::TQStretchBlit(gfx::Surface* source, const gfx::Rect* sourceRect, gfx::Surface* dest)
{
    if (!m_pDevice ||
        Track(m_pDevice->StretchRect(source, sourceRect, dest, nullptr, gfx::TEXF_LINEAR)) < 0) {
        LogError("[quarn][core]: Surface blit via stretch rect failed.");
        return m_pDevice ? m_lastResult : Track(E_FAIL);
    }
    return S_OK;
}

HRESULT Core::TQSetLight(std::uint32_t index, const gfx::Light& light)
{
    // Without a device the test stops before Track, so m_lastResult keeps the value of an earlier
    // call. Callers have to go by the return value; the other setters here that test the device
    // this way behave the same.
    if (!m_pDevice || Track(m_pDevice->SetLight(index, light)) < 0) {
        LogError("[quarn][core]: Could not set light at index " + std::to_string(index) + ".");
        return E_FAIL;
    }
    return S_OK;
}

HRESULT Core::TQEnableLight(std::uint32_t index, bool enable)
{
    if (!m_pDevice || Track(m_pDevice->LightEnable(index, enable)) < 0) {
        LogError(std::string("[quarn][core]: Could not ") + (enable ? "enable" : "disable") +
                 " light at index " + std::to_string(index));
        return E_FAIL;
    }
    return S_OK;
}

HRESULT Core::TQSetFVF(std::uint32_t fvf)
{
    if (!m_pDevice || Track(m_pDevice->SetFVF(fvf)) < 0) {
        LogError("[quarn][core]: Could not set fvf.");
        return E_FAIL;
    }
    return S_OK;
}

HRESULT Core::TQSetVertexDeclaration(gfx::VertexDeclaration* declaration)
{
    // A null declaration counts as success and leaves the current one bound. This is tested before
    // the device, so it returns S_OK even when there is none.
    if (!declaration) return S_OK;
    if (!m_pDevice || Track(m_pDevice->SetVertexDeclaration(declaration)) < 0) {
        LogError("[quarn][core]: Could not set vertex declaration.");
        return E_FAIL;
    }
    return S_OK;
}

std::unique_ptr<gfx::Shader> Core::TQCreateVertexShader(const std::string& program)
{
    auto shader = m_pDevice ? m_pDevice->CreateVertexShader(program) : nullptr;
    if (!shader) LogShaderCall("TQCreateVertexShader", __LINE__);
    return shader;
}

std::unique_ptr<gfx::Shader> Core::TQCreatePixelShader(const std::string& program)
{
    auto shader = m_pDevice ? m_pDevice->CreatePixelShader(program) : nullptr;
    if (!shader) LogShaderCall("TQCreatePixelShader", __LINE__);
    return shader;
}

HRESULT Core::TQSetVertexShader(gfx::Shader* shader)
{
    if (!m_pDevice || Track(m_pDevice->SetVertexShader(shader)) < 0) {
        LogShaderCall("TQSetVertexShader", __LINE__);
        return E_FAIL;
    }
    return S_OK;
}

HRESULT Core::TQSetPixelShader(gfx::Shader* shader)
{
    if (!m_pDevice || Track(m_pDevice->SetPixelShader(shader)) < 0) {
        LogShaderCall("TQSetPixelShader", __LINE__);
        return E_FAIL;
    }
    return S_OK;
}

// Generates one setter for each pairing of shader stage and constant type. #NAME puts the
// generated method's name into the log, and __LINE__ yields the line where the macro is used, so
// each setter logs a number of its own. The start register is logged too.
#define QUARN_CONSTANT_SETTER(NAME, TYPE, CALL)                                                              \
    HRESULT Core::NAME(std::uint32_t start, const TYPE* data, std::uint32_t count)                           \
    {                                                                                                        \
        if (!m_pDevice || Track(m_pDevice->CALL(start, data, count)) < 0) {                                  \
            LogShaderCall(#NAME, __LINE__, long(start));                                                     \
            return E_FAIL;                                                                                   \
        }                                                                                                    \
        return S_OK;                                                                                         \
    }

// Bool constants are passed as 32-bit integers, so an array of C++ bool does not fit these
// setters.
QUARN_CONSTANT_SETTER(TQSetVSConstantFloat, float, SetVertexShaderConstantF)
QUARN_CONSTANT_SETTER(TQSetVSConstantInt, std::int32_t, SetVertexShaderConstantI)
QUARN_CONSTANT_SETTER(TQSetVSConstantBool, std::int32_t, SetVertexShaderConstantB)
QUARN_CONSTANT_SETTER(TQSetPSConstantFloat, float, SetPixelShaderConstantF)
QUARN_CONSTANT_SETTER(TQSetPSConstantInt, std::int32_t, SetPixelShaderConstantI)
QUARN_CONSTANT_SETTER(TQSetPSConstantBool, std::int32_t, SetPixelShaderConstantB)

#undef QUARN_CONSTANT_SETTER

} // namespace quarn
