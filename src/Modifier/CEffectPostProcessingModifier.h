#pragma once
// "Effects\Post Processing": the picture drawn through an effect file of the demo. Loading a
// file offers its techniques and its tweakable parameters ("FX Parameters"); textures the
// effect samples besides its input are chosen as image files. A file that cannot be loaded
// is reported in a message box and changes nothing.
#include "Data/CTQEnum.h"
#include "Data/CTQFileName.h"
#include "Data/TQValueTypes.h"
#include "DemoSys/IEntityFactory.h"
#include "Modifier/EffectModifier.h"

#include <memory>
#include <vector>

namespace quarn {
class EffectFilePostProcessor;
}

class CEffectPostProcessingModifier : public quarn::EffectModifier<CEffectPostProcessingModifier> {
public:
    static constexpr const char* kTypeName = "Effects\\Post Processing";
    static constexpr const char* kEffectFilter = "Effect File (*.fx)|*.fx|All Files (*.*)|*.*";
    static constexpr const char* kImageFilter =
        "JPG Files (*.jpg)|*.jpg|Bitmap Files (*.bmp)|*.bmp|TGA Files "
        "(*.tga)|*.tga|PNG Files (*.png)|*.png|All Files (*.*)|*.*";

    explicit CEffectPostProcessingModifier(Tolvark::DemoSys::IEntityFactory* factory);
    ~CEffectPostProcessingModifier() override;

    const Tolvark::Data::CTQString& GetTypeName() const override;
    quarn::EffectFilePostProcessor& GetProcessor() const;
    void SetInput(unsigned slot, Tolvark::DemoSys::IModifierData* data) override;
    // True while a file chosen before the engine had a device waits for the first draw.
    bool IsLoadPending() const { return m_bLoadPending; }

protected:
    CEffectPostProcessingModifier(Tolvark::DemoSys::IEntityFactory* factory,
                                  std::unique_ptr<quarn::EffectFilePostProcessor> processor);
    // Loads the effect file; on success rebuilds the techniques and "FX Parameters".
    void OnFileName();
    // Loads a file that is not the "Filename" parameter's (a built-in one); a failure goes
    // to the error log.
    void LoadBuiltIn(const char* fileName);
    void OnScratch();
    void OnTechnique();
    // The texture parameter's file name changed: load and bind the picture.
    void OnTexture(std::size_t index);
    // Loads a file chosen before the engine had a device, then draws.
    void RenderEffect(float seconds) override;

    Tolvark::DemoSys::CTQGizmo* m_pGeneral;

private:
    // False after the failure was reported.
    bool Load(const Tolvark::Data::CTQString& fileName, bool showBox);
    void RebuildTechniques();
    void RebuildParameters();

    Tolvark::Data::CTQFileName m_CFileName;
    Tolvark::Data::CTQInt m_CScratchWidth{512}, m_CScratchHeight{512};
    Tolvark::Data::CTQBool m_CMatchScratch{true};
    Tolvark::DemoSys::CTQGizmo* m_pFXParameters;
    Tolvark::Data::CTQEnum m_CTechniques;
    bool m_bTechniquesShown = false;
    bool m_bLoadPending = false;
    // The file-name values of the texture parameters, in the order of the effect's list.
    std::vector<std::unique_ptr<Tolvark::Data::CTQFileName>> m_textureNames;
    std::vector<std::size_t> m_textureParameters;
};

using CEffectPostProcessingModifierFactory =
    Tolvark::DemoSys::CTQEntitityFactory<CEffectPostProcessingModifier>;
