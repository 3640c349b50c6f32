/*
 * Owns a vertex and a pixel program and sets both together, passing null for a missing one instead
 * of skipping the call.
 */
#include "engine/material/Shader.h"

#include "engine/core/Core.h"

namespace quarn {

Shader::Shader(std::unique_ptr<pallomir::gfx::Shader> vertex, std::unique_ptr<pallomir::gfx::Shader> pixel)
    : m_pVertexShader(std::move(vertex)), m_pPixelShader(std::move(pixel))
{
}

Shader::~Shader() = default;

void Shader::Apply() const
{
    Core& core = Core::Instance();
    core.TQSetVertexShader(m_pVertexShader.get());
    core.TQSetPixelShader(m_pPixelShader.get());
}

} // namespace quarn
