/*
 * Fills the registry of built-in shader pairs and effect texts, and looks them up by name.
 * RegisterBuiltIns does the filling in a fixed order: the normalization cube map, then the pairs,
 * then the effect files, then the default constants. Each pair is compiled, registered under its
 * vertex program's name and drawn once for warm-up. A pair that does not compile is logged and
 * left out, so a later lookup of its name gives null.
 */
#include "engine/material/ShaderManager.h"

#include "Data/Exceptions/CTQException.h"
#include "IO/CTQLog.h"
#include "IO/TQResources.h"
#include "engine/core/Core.h"
#include "engine/material/BlurShader.h"
#include "engine/material/BuiltInShaderTable.h"
#include "engine/material/ShaderWarmUp.h"
#include "engine/resources/CubeTexture.h"
#include "engine/resources/TextureManager.h"
#include "platform/gfx/Device.h"

namespace quarn {

namespace {

// The effect files the executable may hold as resources.
const char* const kBuiltInEffects[] = {"StdMatFX.fx", "Blur20.fx"};

// Indexed by light count; entry 0 is null because no shader is listed for zero lights.
const char* const kDiffuseShaders[] = {nullptr,
                                       "amb_diffuse_1_light.vsh",
                                       "amb_diffuse_2_lights.vsh",
                                       "amb_diffuse_3_lights.vsh",
                                       "amb_diffuse_4_lights.vsh",
                                       "amb_diffuse_5_lights.vsh"};

// The core's line for a failed call names neither the pair nor the driver's reason.
void LogBrokenPair(const char* name, const char* failure)
{
    const pallomir::gfx::Device* device = Core::Instance().GetDevice();
    Tolvark::IO::TQLogErrorNoThrow(std::string("[quarn][shadermanager]: Built-in shader ") + name + " " +
                                   failure + ": " +
                                   (device ? device->LastError() : std::string("no device")) + "\r\n");
}

// The pair of one table entry; null when a program does not compile.
std::unique_ptr<Shader> CreatePair(const BuiltInShaderInfo& info)
{
    Core& core = Core::Instance();
    std::unique_ptr<pallomir::gfx::Shader> vertex = core.TQCreateVertexShader(info.vertexSource());
    std::unique_ptr<pallomir::gfx::Shader> pixel;
    // Skipped after a vertex failure, so no second compile comes between that failure and the
    // LastError read for the log.
    if (vertex && info.pixelSource) pixel = core.TQCreatePixelShader(info.pixelSource());
    // A missing pixel source is fine, but one that fails to compile rejects the whole pair.
    if (!vertex || (info.pixelSource && !pixel)) {
        LogBrokenPair(info.vertexName, "does not compile");
        return nullptr;
    }
    if (std::string(info.vertexName) == "blur.vsh")
        return std::make_unique<BlurShader>(std::move(vertex), std::move(pixel));
    return std::make_unique<Shader>(std::move(vertex), std::move(pixel));
}

} // namespace

ShaderManager::ShaderManager() = default;

ShaderManager::~ShaderManager() = default;

Shader* ShaderManager::GetShader(const Tolvark::Data::CTQString& name) const
{
    auto it = m_shaders.find(name.Str());
    if (it != m_shaders.end()) return it->second.get();
    Tolvark::IO::TQLogErrorNoThrow("[quarn][shadermanager]: Couldn't find requested shader " + name.Str() +
                                   "\r\n");
    return nullptr;
}

const char* ShaderManager::GetDiffuseShaderName(int lightCount)
{
    // These bounds must match the six entries of the table. A count of 2 gives
    // "amb_diffuse_2_lights.vsh", 0 gives null, and 6 throws.
    if (lightCount < 0 || lightCount > 5)
        throw Tolvark::Data::Exceptions::CTQException(
            "[quarn][shadermanager]: Unknown diffuse shader requested...");
    return kDiffuseShaders[lightCount];
}

Shader* ShaderManager::GetDiffuseShader(int lightCount) const
{
    const char* name = GetDiffuseShaderName(lightCount);
    // Zero lights gives null silently, while a named pair that is not registered is also logged by
    // GetShader.
    return name ? GetShader(name) : nullptr;
}

const std::string* ShaderManager::GetBuiltInEffect(const Tolvark::Data::CTQString& fileName) const
{
    auto it = m_effects.find(fileName.Str());
    return it == m_effects.end() ? nullptr : &it->second;
}

void ShaderManager::RegisterBuiltInEffect(const Tolvark::Data::CTQString& fileName, std::string bytes)
{
    // Replaces an earlier text of the same name, whereas RegisterShader keeps the first pair.
    m_effects[fileName.Str()] = std::move(bytes);
}

Shader* ShaderManager::RegisterShader(const Tolvark::Data::CTQString& name, std::unique_ptr<Shader> shader)
{
    auto it = m_shaders.find(name.Str());
    // On a duplicate the new pair is destroyed on return, so callers must go on with the returned
    // pointer, not their own.
    if (it != m_shaders.end()) {
        Tolvark::IO::TQLogErrorNoThrow("[quarn][shadermanager]: Double registered shader detected, using "
                                       "originally registered one. Check the code, this should not happen\n");
        return it->second.get();
    }
    // Taken before the move below empties the unique_ptr.
    Shader* raw = shader.get();
    m_shaders.emplace(name.Str(), std::move(shader));
    return raw;
}

void ShaderManager::RegisterNormalizationCubeMap()
{
    TextureManager* textures = GetTextureManager();
    // Makes repeated calls harmless: an existing map is kept.
    if (!textures || textures->HasRessource(kNormalizationCubeMapName)) return;
    auto cube = std::make_unique<CubeTexture>(kNormalizationCubeMapName);
    try {
        cube->MakeNormalizationCubeMap();
    } catch (const Tolvark::Data::Exceptions::CTQException&) {
        // The exception left its text in the error log; the shaders that sample the map
        // read black without it.
        return;
    }
    // Reached only once the map is filled; after an exception the unfinished cube is freed and its
    // name stays unregistered.
    textures->RegisterRessource(std::move(cube), false);
}

void ShaderManager::RegisterBuiltIns()
{
    RegisterNormalizationCubeMap();
    TextureManager* textures = GetTextureManager();
    ITexture* cube = textures ? textures->FindRessource(kNormalizationCubeMapName) : nullptr;
    {
        // The braces end the warm-up's life before the default constants are set, so nothing it
        // does can come after them.
        ShaderWarmUp warmUp(cube ? cube->GetDeviceTexture() : nullptr);
        for (const BuiltInShaderInfo& info : BuiltInShaders()) {
            std::unique_ptr<Shader> pair = CreatePair(info);
            if (!pair) continue;
            const Shader* registered = RegisterShader(info.vertexName, std::move(pair));
            // A pair that fails to draw is logged but stays registered.
            if (!warmUp.Draw(info, *registered)) LogBrokenPair(info.vertexName, "does not draw");
        }
    }
    // An effect missing from the resources is skipped without a log line. The copy takes the
    // resource's size, so the data needs no terminating zero.
    for (const char* name : kBuiltInEffects)
        if (const Tolvark::IO::TQResource* effect = Tolvark::IO::TQFindResource(name, kEffectResourceType))
            RegisterBuiltInEffect(name,
                                  std::string(reinterpret_cast<const char*>(effect->data), effect->size));
    Core::Instance().TQSetShaderDefaultConstants();
}

ShaderManager* GetShaderManager()
{
    // Looks the manager up without creating it, so the result is null until one is registered. The
    // cast relies on the entry under this class name being a ShaderManager.
    auto& registry = Tolvark::Common::TQGetSingletonRegistry();
    const auto it = registry.find(ShaderManager::ClassName());
    return it == registry.end() ? nullptr : static_cast<ShaderManager*>(it->second);
}

} // namespace quarn
