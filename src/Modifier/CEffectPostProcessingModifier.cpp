/*
 * Runs the picture through an effect file and builds the editor's parameters from what that file
 * declares. A new file name leads to Load, either at once or at the first draw, and a successful
 * Load rebuilds the technique list and the "FX Parameters" group from the effect's material. Those
 * entries point into the material or into m_textureNames, so they are valid only until the next
 * rebuild. The scratch size comes from this modifier's own parameters, which Load applies only
 * when no input is connected.
 */
#include "Modifier/CEffectPostProcessingModifier.h"

#include "GUI/CTQMessageBox.h"
#include "IO/CTQLog.h"
#include "engine/core/Core.h"
#include "engine/effects/EffectFilePostProcessor.h"
#include "engine/fx/FXMaterial.h"

#include <functional>

using namespace Tolvark;
using namespace Tolvark::DemoSys;
using Tolvark::Data::CTQString;

namespace {

// The size the engine object is made for; the scratch target follows the back buffer.
constexpr std::uint32_t kEngineSize = 512;

// Wraps any callable as a change handler. The texture parameters need it because their handler has
// to carry an index, which the plain member handlers used elsewhere here do not take.
class CallOnChange : public Data::IMethodPtr {
public:
    explicit CallOnChange(std::function<void()> call) : m_call(std::move(call)) {}
    void operator()() override { m_call(); }

private:
    std::function<void()> m_call;
};

} // namespace

CEffectPostProcessingModifier::CEffectPostProcessingModifier(IEntityFactory* factory)
    : CEffectPostProcessingModifier(
          factory, std::make_unique<quarn::EffectFilePostProcessor>(kEngineSize, kEngineSize))
{
}

// Lets a derived class supply its own processor. GetProcessor casts the base class's effect to
// this type without a check, and the parameter type here is what makes that valid.
CEffectPostProcessingModifier::CEffectPostProcessingModifier(
    IEntityFactory* factory, std::unique_ptr<quarn::EffectFilePostProcessor> processor)
    : EffectModifier(factory, std::move(processor))
{
    using Self = CEffectPostProcessingModifier;
    m_CFileName.SetRange(kEffectFilter);
    m_pGeneral = new CTQGizmo("General");
    AddParam(m_pGeneral);
    m_pGeneral->Add(new CTQParam(&m_CFileName, "Filename", TQOnChange(this, &Self::OnFileName)));
    m_pGeneral->Add(new CTQParam(&m_CScratchWidth, "Scratch Texture Width",
                                 TQOnChange(this, &Self::OnScratch), "[1,2048]"));
    m_pGeneral->Add(new CTQParam(&m_CScratchHeight, "Scratch Texture Height",
                                 TQOnChange(this, &Self::OnScratch), "[1,2048]"));
    m_pGeneral->Add(new CTQParam(&m_CMatchScratch, "Match Scratch Texture to BB Size",
                                 TQOnChange(this, &Self::OnScratch)));
    // Starts out empty inside "General"; RebuildParameters fills it after a load.
    m_pFXParameters = new CTQGizmo("FX Parameters");
    m_pGeneral->Add(m_pFXParameters);
    m_CTechniques.SetKey(0);
}

CEffectPostProcessingModifier::~CEffectPostProcessingModifier() = default;

const CTQString& CEffectPostProcessingModifier::GetTypeName() const
{
    static const CTQString type(kTypeName);
    return type;
}

quarn::EffectFilePostProcessor& CEffectPostProcessingModifier::GetProcessor() const
{
    return static_cast<quarn::EffectFilePostProcessor&>(GetInputEffect());
}

void CEffectPostProcessingModifier::SetInput(unsigned slot, IModifierData* data)
{
    // Refused before anything changes.
    if (data && !GetProcessor().AcceptsInput())
        throw Data::Exceptions::CTQException(quarn::EffectFilePostProcessor::kMissingInput);
    EffectModifier::SetInput(slot, data);
    // With the input gone, the scratch target goes back to the size set by the parameters.
    if (slot == 0 && !data) OnScratch();
}

void CEffectPostProcessingModifier::OnFileName()
{
    // A script may set up the demo before the engine has a device, and effects compile
    // only on one: the file then loads at the first draw.
    m_bLoadPending = !quarn::Core::Instance().GetDevice();
    if (!m_bLoadPending) Load(m_CFileName, true);
}

void CEffectPostProcessingModifier::RenderEffect(float seconds)
{
    if (m_bLoadPending) {
        // Cleared before the load, so a file that fails is reported once and not again at each
        // draw.
        m_bLoadPending = false;
        Load(m_CFileName, true);
    }
    EffectModifier::RenderEffect(seconds);
}

// Loads immediately, without the wait for a device that OnFileName allows for.
void CEffectPostProcessingModifier::LoadBuiltIn(const char* fileName)
{
    Load(CTQString(fileName), false);
}

// LoadEffect comes first and may throw; the technique and parameter lists are touched only after
// it succeeds, so a failure leaves them as they were.
bool CEffectPostProcessingModifier::Load(const CTQString& fileName, bool showBox)
{
    quarn::EffectFilePostProcessor& processor = GetProcessor();
    try {
        processor.LoadEffect(fileName);
    } catch (const std::exception& error) {
        if (showBox)
            GUI::CTQMessageBox().Show(GetTypeName().c_str(), error.what());
        else
            IO::TQLogErrorNoThrow(std::string(error.what()) + "\r\n");
        return false;
    }
    RebuildTechniques();
    RebuildParameters();
    if (!m_pInput) OnScratch();
    return true;
}

void CEffectPostProcessingModifier::RebuildTechniques()
{
    const quarn::fx::FXMaterial& material = GetProcessor().GetFXMaterial();
    const int count = material.GetTechniqueCount();
    // Keeps the chosen technique by index, not by name: key 2 survives if the new file has three
    // techniques and falls back to 0 if it has two. It has to be read before the entries are
    // cleared.
    const int kept = m_CTechniques.GetKey() < count ? m_CTechniques.GetKey() : 0;
    m_CTechniques.ClearEntries();
    for (int t = 0; t < count; ++t)
        m_CTechniques.AddEntry(t, material.GetTechniqueName(t).c_str());
    m_CTechniques.SetKey(kept);
    // The parameter is added at the first successful load only; later loads refill the same enum
    // behind it.
    if (!m_bTechniquesShown) {
        m_pGeneral->Add(new CTQParam(&m_CTechniques, "techniques",
                                     TQOnChange(this, &CEffectPostProcessingModifier::OnTechnique)));
        m_bTechniquesShown = true;
    }
    GetProcessor().SetTechniqueIndex(kept);
}

void CEffectPostProcessingModifier::RebuildParameters()
{
    // The group is emptied before the file names, because its entries point at them.
    m_pFXParameters->Clear();
    m_textureNames.clear();
    m_textureParameters.clear();
    const quarn::fx::FXMaterial& material = GetProcessor().GetFXMaterial();
    const auto& parameters = material.GetParameters();
    for (std::size_t i = 0; i < parameters.size(); ++i) {
        quarn::fx::FXParameter& parameter = *parameters[i];
        const char* name = parameter.GetName().c_str();
        if (!parameter.IsTexture()) {
            // Edits the effect's own value in place, so the entry needs no handler.
            m_pFXParameters->Add(new CTQParam(&parameter.GetValue(), name));
            continue;
        }
        // The source the engine binds itself is not the editor's to choose.
        if (GetProcessor().IsInputTexture(parameter)) continue;
        auto fileName = std::make_unique<Data::CTQFileName>();
        fileName->SetRange(kImageFilter);
        // Position among the chosen textures, while i is the position in the effect's whole list.
        // For a float, the input texture and two more textures, m_textureParameters becomes {2,
        // 3}, and index 1 leads to parameter 3.
        const std::size_t index = m_textureNames.size();
        m_pFXParameters->Add(
            new CTQParam(fileName.get(), name, new CallOnChange([this, index] { OnTexture(index); })));
        // The vector may move its pointers as it grows, but the file name itself stays at the
        // address the parameter was given.
        m_textureNames.push_back(std::move(fileName));
        m_textureParameters.push_back(i);
    }
}

// Translates the index back to the effect's parameter, stores the file name there and commits it.
// An index out of range throws from at(), and a parameter of another type is left alone.
void CEffectPostProcessingModifier::OnTexture(std::size_t index)
{
    const auto& parameters = GetProcessor().GetFXMaterial().GetParameters();
    auto* texture =
        dynamic_cast<quarn::fx::TextureFXParameter*>(parameters.at(m_textureParameters.at(index)).get());
    if (!texture) return;
    texture->GetObject() = m_textureNames[index]->Str();
    texture->Commit();
}

void CEffectPostProcessingModifier::OnScratch()
{
    quarn::EffectFilePostProcessor& processor = GetProcessor();
    if (m_CMatchScratch)
        processor.MatchScratchSize();
    else
        processor.ResizeScratch(std::uint32_t(std::max(1, int(m_CScratchWidth))),
                                std::uint32_t(std::max(1, int(m_CScratchHeight))));
}

void CEffectPostProcessingModifier::OnTechnique()
{
    // RebuildTechniques uses the technique's index as the key, so it needs no translation.
    GetProcessor().SetTechniqueIndex(m_CTechniques.GetKey());
}
