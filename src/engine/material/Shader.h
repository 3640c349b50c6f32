#pragma once
// A built-in shader pair: the vertex program and, when the pair has one, the pixel program
// (without one, pixels go through the fixed-function stages). The shader manager owns the
// pairs; stages and effects only borrow them.
#include <memory>

namespace pallomir::gfx {
class Shader;
} // namespace pallomir::gfx

namespace quarn {

class Shader {
public:
    Shader(std::unique_ptr<pallomir::gfx::Shader> vertex, std::unique_ptr<pallomir::gfx::Shader> pixel);
    virtual ~Shader();
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    pallomir::gfx::Shader* GetVertexShader() const { return m_pVertexShader.get(); }
    // Null when the pair leaves pixels to the fixed-function stages.
    pallomir::gfx::Shader* GetPixelShader() const { return m_pPixelShader.get(); }

    // Makes both programs current through the core.
    void Apply() const;

private:
    std::unique_ptr<pallomir::gfx::Shader> m_pVertexShader;
    std::unique_ptr<pallomir::gfx::Shader> m_pPixelShader;
};

} // namespace quarn
