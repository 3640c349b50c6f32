#pragma once
// A material whose drawing an effect file describes (one built into the player or one from
// the demo's files). The engine's values reach the effect by semantic: of the fifteen
// matrices only those the effect declares are computed per draw, light positions and
// colours, the camera position and the time; every other parameter the engine knows a kind
// for is offered to the editor as an FXParameter. Effects that have some broken techniques
// load with those techniques marked, and the first working one is chosen.
#include "DemoSys/IModifierData.h"
#include "engine/fx/FXParameter.h"
#include "engine/fx/SemanticBinding.h"
#include "engine/material/Material.h"
#include "engine/renderqueue/IEffectMaterial.h"
#include "platform/gfx/GfxTypes.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pallomir::fx {
class Effect;
}

namespace Tolvark::IO {
template <class C> class ITQIStream;
template <class C> class ITQOStream;
} // namespace Tolvark::IO

namespace quarn::fx {

struct Technique {
    pallomir::fx::Effect* effect = nullptr;
    int handle = -1;
    std::string description; // its name
    bool valid = false;
    std::vector<std::string> errors; // why it cannot be used
};

struct FXLight {
    float position[3] = {0, 0, 0};
    pallomir::gfx::ColorValue color{1, 1, 1, 1};
};

// What a draw hands the effect.
struct FXDrawContext {
    pallomir::gfx::Matrix world, view, projection;
    std::vector<FXLight> lights;
    float camera[3] = {0, 0, 0};
    float time = 0; // seconds
};

class FXMaterial : public Material,
                   public Tolvark::DemoSys::CTQModifierData<FXMaterial>,
                   public IEffectMaterial {
public:
    // Saved parameter values longer than this are refused when a material is read.
    static constexpr std::uint32_t kMaxSavedParameterSize = 1024;

    explicit FXMaterial(const Tolvark::Data::CTQString& name = Tolvark::Data::CTQString());
    ~FXMaterial() override;

    using Tolvark::DemoSys::CTQModifierData<FXMaterial>::GetType;

    // Loads the effect file (unloading first). Throws CTQException "An error occurred while
    // loading file '<name>' (from shadermanager: true|false). Error: <messages>" when the
    // file cannot be read or compiled, or has no working technique.
    void Load(const Tolvark::Data::CTQString& fileName);
    // Loads the file of the last Load again, keeping the values of the parameters it still
    // has; true when loaded.
    bool Load() override;
    void Unload() override;
    std::uint32_t GetSize() const override;

    const std::string& GetFileName() const { return m_fileName; }
    pallomir::fx::Effect* GetEffect() const { return m_effect.get(); }

    // Techniques.
    int GetTechniqueCount() const { return static_cast<int>(m_techniques.size()); }
    const Technique& GetTechnique(int index) const { return m_techniques.at(std::size_t(index)); }
    const std::string& GetTechniqueName(int index) const { return GetTechnique(index).description; }
    // False (the choice stays) for an unknown or broken technique.
    bool SelectTechnique(int index);
    int GetCurrentTechnique() const { return m_currentTechnique; }

    // Drawing: the bound values are set, changed tweakables written, then the passes.
    unsigned Begin(const FXDrawContext& context);
    bool BeginPass(unsigned pass) override;
    // Sends values changed within a pass (a parameter set between two draws).
    void CommitChanges() override;
    bool EndPass() override;
    void End();

    // The render queue's side: the scene's enabled lights, its camera and time for the
    // whole group, then the matrices of each item before it draws.
    bool IsEffectLoaded() const override { return m_effect && m_currentTechnique >= 0; }
    unsigned BeginEffect(const std::vector<Light>& lights, const pallomir::gfx::Vector3& camera,
                         float seconds) override;
    void SetObjectMatrices(const pallomir::gfx::Matrix& world, const pallomir::gfx::Matrix& view,
                           const pallomir::gfx::Matrix& projection) override;
    void EndEffect() override { End(); }

    // The parameters offered to the editor, in effect order.
    const std::vector<std::shared_ptr<FXParameter>>& GetParameters() const { return m_parameters; }
    FXParameter* FindParameter(const std::string& name) const;
    std::uint32_t GetMatrixMask() const { return m_matrixMask; }
    std::size_t GetLightPositionCount() const { return m_lightPositions.size(); }
    std::size_t GetLightColorCount() const { return m_lightColors.size(); }
    bool HasCameraPosition() const { return m_cameraHandle >= 0; }
    bool HasTime() const { return m_timeHandle >= 0; }

    // The material's name, the effect file's name, a 16-bit count of the values that follow
    // and, for every parameter that is not a texture, its size (32 bits) and bytes.
    void Serialize(Tolvark::IO::ITQOStream<char>& stream) const;
    // Reads what Serialize wrote into a material that is not loaded yet (throws "Cannot
    // deserialize. The material is already loaded!" otherwise), loads the effect and sets
    // the saved values; a value over kMaxSavedParameterSize bytes throws "Error while
    // deserializing fx material '<name>', parameter '<name>': parameter size is too big!".
    void Deserialize(Tolvark::IO::ITQIStream<char>& stream);

private:
    // One light value: a parameter, or an element of an array parameter.
    struct LightSlot {
        int handle;
        int element; // -1: the whole parameter
    };

    void ReadTechniques();
    void ReadVertexLayout();
    void ReadParameters();
    bool Bind(int handle);
    void AppendLightSlots(int handle, std::vector<LightSlot>& slots);
    void Expose(int handle);
    void SetBoundValues(const FXDrawContext& context);
    void SetMatrices(const pallomir::gfx::Matrix& world, const pallomir::gfx::Matrix& view,
                     const pallomir::gfx::Matrix& projection);
    void SetLightSlot(const LightSlot& slot, const float (&value)[4]);

    std::unique_ptr<pallomir::fx::Effect> m_effect;
    std::string m_fileName;
    std::vector<Technique> m_techniques;
    int m_currentTechnique = -1;
    std::vector<std::shared_ptr<FXParameter>> m_parameters;
    std::array<int, kMatrixCount> m_matrixHandles{};
    std::uint32_t m_matrixMask = 0;
    std::vector<LightSlot> m_lightPositions;
    std::vector<LightSlot> m_lightColors;
    int m_cameraHandle = -1;
    int m_timeHandle = -1;
};

} // namespace quarn::fx
