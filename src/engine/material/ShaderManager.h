#pragma once
// The engine's built-in shader pairs, by the name of their vertex program, and the effect
// files built into the player, by file name. The engine start-up makes the manager and, as
// its last step, registers the built-ins (RegisterBuiltIns); the shut-down releases it
// before the device goes.
#include "Data/CTQSingleton.h"
#include "Data/CTQString.h"
#include "engine/material/Shader.h"

#include <map>
#include <memory>
#include <string>

namespace quarn {

class ShaderManager : public Tolvark::Common::CTQSingleton<ShaderManager, 1> {
public:
    // The name the normalisation cube map is registered under in the texture manager.
    static constexpr const char* kNormalizationCubeMapName = "QuarnNormalizationCuBemap";
    // The resource type under which the executable holds its built-in effect files.
    static constexpr const char* kEffectResourceType = "FX";

    ShaderManager();
    ~ShaderManager() override;

    // The pair registered under the name; null after "[quarn][shadermanager]: Couldn't find
    // requested shader <name>" in the error log.
    Shader* GetShader(const Tolvark::Data::CTQString& name) const;
    // The per-vertex ambient and diffuse program for 1 to 5 lights; null for none (0). Any
    // other count throws CTQException "[quarn][shadermanager]: Unknown diffuse shader
    // requested...".
    static const char* GetDiffuseShaderName(int lightCount);
    Shader* GetDiffuseShader(int lightCount) const;

    // The bytes of a built-in effect file, or null.
    const std::string* GetBuiltInEffect(const Tolvark::Data::CTQString& fileName) const;
    void RegisterBuiltInEffect(const Tolvark::Data::CTQString& fileName, std::string bytes);

    // Registers a pair under a name. A name registered already keeps its first pair (with
    // a line in the error log); the answer is the pair registered under the name.
    Shader* RegisterShader(const Tolvark::Data::CTQString& name, std::unique_ptr<Shader> shader);
    std::size_t GetShaderCount() const { return m_shaders.size(); }

    // Creates every built-in pair and registers it under its vertex program's name (the
    // "blur.vsh" pair as a BlurShader), draws each once so that the driver has compiled it
    // before the first frame, registers the effect files the executable holds, makes the
    // normalisation cube map and registers it in the texture manager, and sets vertex c12,
    // c13 and c14 to ones, halves and zeros. Leaves the core's default states set. Needs the
    // core and the texture manager.
    void RegisterBuiltIns();

private:
    void RegisterNormalizationCubeMap();

    std::map<std::string, std::unique_ptr<Shader>, std::less<>> m_shaders;
    std::map<std::string, std::string, std::less<>> m_effects;
};

// The shader manager, or null when the engine has not made one.
ShaderManager* GetShaderManager();

} // namespace quarn
