/*
 * Fills a plugin factory with the built-in modifiers and controllers. Each row of the table calls
 * one of two small templates, which creates the factory object and hands its ownership to the
 * matching list. Modifiers and controllers are numbered separately, each from 0. The rows append
 * without looking for duplicates, so the table is meant to run once per plugin factory, which
 * CPluginFactory::Instance ensures for its own instance.
 */
#include "Controllers/CCatmullRomFactory.h"
#include "Controllers/CHoldValueController.h"
#include "Controllers/CLinearInterpolatorController.h"
#include "Controllers/CMixerController.h"
#include "Controllers/CNoiseController.h"
#include "Controllers/CPerlinNoiseController.h"
#include "Controllers/CSineController.h"
#include "Controllers/CSynchController.h"
#include "DemoSys/CGlobalModifier.h"
#include "DemoSys/CTimeLineModifier.h"
#include "DemoSys/IEntityFactory.h"
#include "Modifier/CAnimModifier.h"
#include "Modifier/CBillBoardModifier.h"
#include "Modifier/CBillBoardModifier3D.h"
#include "Modifier/CBlurModifier.h"
#include "Modifier/CCameraModifier.h"
#include "Modifier/CEffectPostProcessingModifier.h"
#include "Modifier/CEntitySelectorModifier.h"
#include "Modifier/CFXMaterialModifier.h"
#include "Modifier/CFeedbackModifier.h"
#include "Modifier/CGlareModifier.h"
#include "Modifier/CHWBlur20Modifier.h"
#include "Modifier/CHWBlurModifier.h"
#include "Modifier/CLightModifier.h"
#include "Modifier/CMaterialManagerModifier.h"
#include "Modifier/CMaterialModifier.h"
#include "Modifier/CMeshInstanceModifier.h"
#include "Modifier/CMeshWobblerModifier.h"
#include "Modifier/COGGPlayerModifier.h"
#include "Modifier/CPSysBasicModifier.h"
#include "Modifier/CPSysRainModifier.h"
#include "Modifier/CPSysSmokeModifier.h"
#include "Modifier/CPSysSparksModifier.h"
#include "Modifier/CPSysSplashModifier.h"
#include "Modifier/CParticleSystemManagerModifier.h"
#include "Modifier/CPlasmaModifier.h"
#include "Modifier/CRenderTextureModifier.h"
#include "Modifier/CRibbonModifier.h"
#include "Modifier/CSceneModifier.h"
#include "Modifier/CTextModifier.h"
#include "Modifier/CTextureModifier.h"
#include "Modifier/ForceModifier.h"
#include "Modifier/MixerModifier.h"
#include "Modifier/MotionBlur.h"
#include "shell/CPluginFactory.h"

#include <memory>

using Tolvark::DemoSys::CTQEntitityFactory;
using Tolvark::DemoSys::CTQPluginFactory;

namespace {

// Appends a standard factory for T. The position in the list comes solely from the order of the
// calls.
template <class T> void Modifier(CTQPluginFactory& factory)
{
    factory.AddModifierFactory(std::make_unique<CTQEntitityFactory<T>>());
}

// F defaults to the standard factory for T. A row names a second type when its class needs a
// factory of its own.
template <class T, class F = CTQEntitityFactory<T>> void Controller(CTQPluginFactory& factory)
{
    factory.AddControllerFactory(std::make_unique<F>());
}

} // namespace

// The registration table, in the catalogue's order: a factory's index, which listings see,
// is its row number.
void TQRegisterBuiltInFactories(CTQPluginFactory& f)
{
    // clang-format off
    // Modifiers
    Modifier<COGGPlayerModifier>(f);                 //  0 "OGG Tune"
    // The numbers in the row comments are kept by hand and nothing checks them. A row inserted
    // after this one would make CTimeLineModifier 3 instead of 2 and push all later modifiers up
    // by one.
    Modifier<CGlobalModifier>(f);                    //  1 "$GLOBAL"
    Modifier<CTimeLineModifier>(f);                  //  2 "Misc\TimeLine"
    Modifier<CEntitySelectorModifier>(f);            //  3 "Entity Selector"
    // Easily confused with row 22: this class is listed as an overlay, while the billboard of a
    // scene is CBillBoardModifier3D.
    Modifier<CBillBoardModifier>(f);                 //  4 "Overlay"
    Modifier<CSceneModifier>(f);                     //  5 "Scene"
    Modifier<CCameraModifier>(f);                    //  6 "Scene Part\Camera"
    Modifier<CLightModifier>(f);                     //  7 "Scene Part\Light"
    Modifier<CMeshWobblerModifier>(f);               //  8 "Effects\Mesh-Wobbel"
    Modifier<CMeshInstanceModifier>(f);              //  9 "Scene Part\Mesh Instance"
    Modifier<CMaterialModifier>(f);                  // 10 "Scene Part\Material"
    Modifier<CBlurModifier>(f);                      // 11 "Effects\Directional Blur"
    Modifier<CFeedbackModifier>(f);                  // 12 "Effects\Feedback"
    // The particle system rows are not in one block: they take 13 to 15 and 18 to 21, with plasma
    // and animation between them. Bringing them together would renumber those two and the later
    // particle systems.
    Modifier<CParticleSystemManagerModifier>(f);     // 13 "PSys\Particle System Manager"
    Modifier<CPSysBasicModifier>(f);                 // 14 "PSys\Particle System (Basic)"
    Modifier<ForceModifier>(f);                      // 15 "PSys\Force"
    Modifier<CPlasmaModifier>(f);                    // 16 "Effects\Plasma"
    Modifier<CAnimModifier>(f);                      // 17 "Animation"
    Modifier<CPSysRainModifier>(f);                  // 18 "PSys\Particle System (Rain)"
    Modifier<CPSysSplashModifier>(f);                // 19 "PSys\Particle System (Splash)"
    Modifier<CPSysSparksModifier>(f);                // 20 "PSys\Particle System (Sparks)"
    Modifier<CPSysSmokeModifier>(f);                 // 21 "PSys\Particle System (Smoke)"
    // The 3D variant has its own row and index, independent of CBillBoardModifier in row 4.
    Modifier<CBillBoardModifier3D>(f);               // 22 "Scene Part\Billboard"
    Modifier<CTextModifier>(f);                      // 23 "Misc\Text"
    Modifier<CRenderTextureModifier>(f);             // 24 "RenderTexture"
    Modifier<CTextureModifier>(f);                   // 25 "Texture"
    Modifier<CFXMaterialModifier>(f);                // 26 "Scene Part\FX Material"
    Modifier<CMaterialManagerModifier>(f);           // 27 "Misc\Material Manager"
    // The ps 2.0 variant of this blur is a separate class in row 33. Moving it up beside this one
    // would shift rows 29 to 32.
    Modifier<CHWBlurModifier>(f);                    // 28 "Effects\Convolution Blur"
    Modifier<CEffectPostProcessingModifier>(f);      // 29 "Effects\Post Processing"
    Modifier<CGlareModifier>(f);                     // 30 "Effects\Glare"
    Modifier<CRibbonModifier>(f);                    // 31 "Effects\Ribbon"
    // This mixer is a modifier. The mixers for int and float values are controllers 6 and 7 and
    // have nothing to do with this index.
    Modifier<MixerModifier>(f);                      // 32 "Effects\Mixer"
    Modifier<CHWBlur20Modifier>(f);                  // 33 "Effects\Convolution Blur (ps 2.0)"
    // The last modifier. A new one added below it becomes 35 and leaves the existing indices as
    // they are.
    Modifier<MotionBlur>(f);                         // 34 "Effects\Per-Mesh-Motionblur"

    // Controllers
    Controller<CHoldValueController>(f);             //  0 "Hold Controller"
    // Controllers go into their own list, so index 1 here does not collide with modifier 1. Moving
    // the whole controller block above the modifiers would change no index, but reordering rows
    // within it would.
    Controller<CLinearInterpolatorController>(f);    //  1 "Lin Interpol"
    // The one row that names its own factory. The template then creates CCatmullRomFactory, and
    // the controller class only documents what the row stands for.
    Controller<CCatmullRomController, CCatmullRomFactory>(f); // 2 "Catmull-Rom"
    Controller<CPerlinNoiseController>(f);           //  3 "Perlin Noise"
    Controller<CNoiseController>(f);                 //  4 "Incoherent Noise"
    Controller<CSineController>(f);                  //  5 "Sine"
    // The int and float mixers are two classes with an index each, so they cannot be merged into
    // one row without moving the syncher from 8 to 7.
    Controller<CIntMixerController>(f);              //  6 "Mixer (int)"
    Controller<CFloatMixerController>(f);            //  7 "Mixer (float)"
    // The last controller. A new one belongs below it and becomes 9.
    Controller<CSynchController>(f);                 //  8 "Syncher"
    // clang-format on
}
