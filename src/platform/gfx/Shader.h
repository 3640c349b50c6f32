#pragma once
// A vertex or pixel program given as GLSL 3.30 source (see ShaderInterface.h). The device
// wraps the program's main so that the device conventions apply to it (clip-space fix-up
// for vertex programs, alpha test for pixel programs).
#include "platform/gfx/Resource.h"

#include <string>
#include <utility>
#include <vector>

namespace pallomir::gfx {

class Shader : public Resource {
public:
    enum class Stage { Vertex, Pixel };

    struct Options {
        // Vertex programs: true when the program writes clip-space depth in 0..w (the
        // device's convention) and the device must convert it to GL's -w..w.
        bool depthZeroToOne = true;
        // Sampler uniforms named otherwise than pm_s<n>, with the stage (sampler) each reads.
        std::vector<std::pair<std::string, int>> samplers;
    };

    Shader(Device& device, Stage stage, const std::string& source, const Options& options);
    ~Shader() override;

    bool IsValid() const { return m_object != 0; }
    Stage GetStage() const { return m_stage; }
    unsigned Object() const { return m_object; }
    const std::string& Log() const { return m_log; }
    const std::string& Source() const { return m_source; }
    const std::vector<std::pair<std::string, int>>& Samplers() const { return m_samplers; }
    unsigned Id() const { return m_id; }

private:
    Stage m_stage;
    unsigned m_object = 0;
    std::string m_source;
    std::string m_log;
    std::vector<std::pair<std::string, int>> m_samplers;
    unsigned m_id;
};

// Wraps a user program's main (see Shader); empty with a reason in log when the source has
// no main (or, for a pixel program, no colour output).
std::string WrapVertexProgram(const std::string& source, bool depthZeroToOne, std::string* log);
std::string WrapPixelProgram(const std::string& source, std::string* log);
// The GLSL of the shared fix-up and alpha-test functions.
extern const char* const kVertexEpilogueGlsl;
extern const char* const kAlphaTestGlsl;

} // namespace pallomir::gfx
