/*
 * Draws one picture as an overlay quad, taken from an image file or from the render target of a
 * connected modifier. DeclareParams ties the parameters to On... handlers, which copy changed
 * values into the overlay or its own material, so Render only has to refresh targets and draw.
 * SetInput and ClearInput switch between the two picture sources and tell the input who draws it.
 * The names last applied are shared by the texture handlers and the input methods, which reset
 * them when the overlay's picture is replaced.
 */
#include "Modifier/CBillBoardModifier.h"

#include "Modifier/TQBlendNames.h"

#include "Data/Exceptions/CTQException.h"
#include "DemoSys/CTQGizmo.h"
#include "DemoSys/CTQParam.h"
#include "engine/material/Material.h"
#include "engine/resources/ITexture.h"
#include "engine/resources/RenderTarget.h"
#include "engine/resources/TextureManager.h"
#include "engine/scene/Overlay.h"

#include <numbers>

using namespace Tolvark;
using namespace Tolvark::DemoSys;
using Tolvark::Data::CTQString;

namespace {

// The overlay spells the subtraction "Sub", unlike the plasma's long table.
constexpr const char* kBlendOpNames[] = {"Add", "Sub", "Reverse Sub", "Minimum", "Maximum"};
constexpr const char* kAddressNames[] = {"Wrap", "Mirror", "Clamp", "Border", "Mirror Once"};

// Entries keyed from 1 in list order, as the device numbers them.
template <std::size_t N> void Fill(Data::CTQEnum& target, const char* const (&names)[N], int selected)
{
    for (std::size_t i = 0; i < N; ++i)
        target.AddEntry(int(i) + 1, names[i]);
    target.SetKey(selected);
}

} // namespace

CBillBoardModifier::CBillBoardModifier(IEntityFactory* factory)
    : AbstractRenderableModifier(factory), m_pOverlay(std::make_unique<quarn::Overlay>())
{
    DeclareInput<quarn::IAbstractRenderableModifier>();
    m_CFileName.SetRange(kImageFilter);
    m_CAlphaFileName.SetRange(kImageFilter);
    TQFillLongBlendFactors(m_CSrcBlend, m_CDestBlend);
    Fill(m_CBlendOp, kBlendOpNames, 1);
    // No address mode is chosen until the demo chooses one.
    Fill(m_CAddressU, kAddressNames, -1);
    Fill(m_CAddressV, kAddressNames, -1);
    DeclareParams();

    // Brings the overlay and its material in line with the default tint, alpha and blend modes.
    // The enums must be filled by now, since OnBlend reads their keys.
    OnAlpha();
    OnBlend();
    m_pOverlay->MarkDirty();
}

// Defined here because the header only declares Overlay, and destroying the unique_ptr needs the
// complete type.
CBillBoardModifier::~CBillBoardModifier() = default;

void CBillBoardModifier::DeclareParams()
{
    using Self = CBillBoardModifier;
    // Binds a value to the handler that runs when it changes. Without a range the parameter is
    // built by the shorter constructor, so no null range is passed on.
    auto param = [this](CTQGizmo* group, Data::IObject* value, const char* name, void (Self::*handler)(),
                        const char* range = nullptr) {
        group->Add(range ? new CTQParam(value, name, TQOnChange(this, handler), range)
                         : new CTQParam(value, name, TQOnChange(this, handler)));
    };
    auto* general = new CTQGizmo("General");
    AddParam(general);
    param(general, &m_CFileName, "Filename", &Self::OnTexture);
    param(general, &m_CAlphaFileName, "Alphamap(Filename)", &Self::OnTexture);

    auto* geometry = new CTQGizmo("Geometry");
    AddParam(geometry);
    param(geometry, &m_CXPos, "X-Pos", &Self::OnGeometry, "[-5.0,15.0]");
    param(geometry, &m_CYPos, "Y-Pos", &Self::OnGeometry, "[-5.0,5.0]");
    param(geometry, &m_CXScale, "X-Scale", &Self::OnGeometry, "[0.0,10.0]");
    param(geometry, &m_CYScale, "Y-Scale", &Self::OnGeometry, "[0.0,10.0]");
    param(geometry, &m_CXScaleCenter, "X-Scale Center", &Self::OnGeometry, "[-2.0,2.0]");
    param(geometry, &m_CYScaleCenter, "Y-Scale Center", &Self::OnGeometry, "[-2.0,2.0]");
    param(geometry, &m_CRotX, "Rot-X", &Self::OnGeometry, "[-2.0,2.0]");
    param(geometry, &m_CRotY, "Rot-Y", &Self::OnGeometry, "[-2.0,2.0]");
    param(geometry, &m_CAngle, "Angle", &Self::OnAngle);

    auto* colors = new CTQGizmo("Colors & Alpha Blending");
    AddParam(colors);
    param(colors, &m_CEnableAlpha, "Enable Alphablending", &Self::OnEnableAlpha);
    param(colors, &m_CColor, "Color", &Self::OnColor);
    param(colors, &m_CAlpha, "Alpha", &Self::OnAlpha, "[0.0,1.0]");
    param(colors, &m_CSrcBlend, "Source blend mode", &Self::OnBlend);
    param(colors, &m_CDestBlend, "Dest blend mode", &Self::OnBlend);
    param(colors, &m_CBlendOp, "Blend operation", &Self::OnBlend);

    auto* uv = new CTQGizmo("UV Coordinates");
    AddParam(uv);
    param(uv, &m_CU, "U", &Self::OnUV, "[-32,32]");
    param(uv, &m_CV, "V", &Self::OnUV, "[-32,32]");
    param(uv, &m_CUVWidth, "UV Width", &Self::OnUV, "[0,32]");
    param(uv, &m_CUVHeight, "UV Height", &Self::OnUV, "[0,32]");
    param(uv, &m_CAddressU, "U Address Mode", &Self::OnAddressMode);
    param(uv, &m_CAddressV, "V Address Mode", &Self::OnAddressMode);

    auto* advanced = new CTQGizmo("Advanced");
    AddParam(advanced);
    param(advanced, &m_CRotCenterIsScaleCenter, "Rotcenter is Scalecenter", &Self::OnGeometry);
    param(advanced, &m_CZoom, "Zoom", &Self::OnGeometry, "[-10.0,10.0]");

    auto* input = new CTQGizmo("Input");
    AddParam(input);
    param(input, &m_CHandleInput, "Handle Input", &Self::OnHandleInput);
}

const CTQString& CBillBoardModifier::GetTypeName() const
{
    static const CTQString type(kTypeName);
    return type;
}

quarn::IEffect* CBillBoardModifier::GetEffect()
{
    return m_pOverlay.get();
}

void CBillBoardModifier::OnTexture()
{
    quarn::TextureManager* manager = quarn::GetTextureManager();
    if (!manager) return;
    const CTQString name = m_CFileName;
    // An empty name would only register a texture that can never load.
    if (!name.IsEmpty() && !(name == m_CDiffuseName) && manager->RequestRessource(name)) {
        quarn::ITexture* texture = manager->GetRessource(name);
        if (texture && texture->Load()) {
            // The name is remembered only after a successful load. A file that fails leaves the
            // old picture in place and is tried again the next time the handler runs.
            m_CDiffuseName = name;
            m_pOverlay->SetTexture(name);
        }
    }
    ApplyAlphaMap();
}

void CBillBoardModifier::ApplyAlphaMap()
{
    const CTQString alphaName = m_CAlphaFileName;
    if (alphaName.IsEmpty() || alphaName == m_CAppliedAlphaName) return;
    // Remembered before the attempt, so a map that cannot be combined is not tried again on each
    // texture change; another name, or an input that resets the remembered names, allows a new
    // attempt.
    m_CAppliedAlphaName = alphaName;
    quarn::TextureManager* manager = quarn::GetTextureManager();
    if (!manager || !manager->RequestRessource(alphaName)) return;
    try {
        quarn::ITexture* alpha = manager->GetRessource(alphaName);
        // Without a loaded picture the diffuse texture is null, and the alpha map is passed to
        // CreateAlphaMap alone.
        quarn::ITexture* diffuse = m_CDiffuseName.IsEmpty() ? nullptr : manager->GetRessource(m_CDiffuseName);
        if (!alpha) return;
        quarn::ITexture* combined = manager->CreateAlphaMap(diffuse, alpha, quarn::Color(0, 0, 0, 0));
        if (!combined) return;
        quarn::Material& material = m_pOverlay->GetOwnMaterial();
        material.SetAlphaBlending(true);
        m_pOverlay->SetTexture(combined->GetName());
        quarn::ShaderLayer& layer = m_pOverlay->GetStage().GetLayer(0);
        // Modulating multiplies, so the overlay's own alpha still counts on top of the map: a
        // diffuse alpha of 0.5 with a texture alpha of 0.5 gives 0.25.
        layer.colorOp = pallomir::gfx::TOP_MODULATE;
        layer.colorArg1 = pallomir::gfx::TA_CURRENT;
        layer.colorArg2 = pallomir::gfx::TA_TEXTURE;
        layer.alphaOp = pallomir::gfx::TOP_MODULATE;
        layer.alphaArg1 = pallomir::gfx::TA_DIFFUSE;
        layer.alphaArg2 = pallomir::gfx::TA_TEXTURE;
    } catch (const Data::Exceptions::CTQException&) {
        // The combination failed and said why in the log; the picture shown stays.
    }
}

// Serves the position, scale, rotation center and zoom parameters alike by sending the whole set,
// so it need not know which one changed.
void CBillBoardModifier::OnGeometry()
{
    quarn::Overlay& overlay = *m_pOverlay;
    overlay.SetXPos(m_CXPos);
    overlay.SetYPos(m_CYPos);
    overlay.SetXScale(m_CXScale);
    overlay.SetYScale(m_CYScale);
    overlay.SetScaleCenter(m_CXScaleCenter, m_CYScaleCenter);
    overlay.SetRotCenter(m_CRotX, m_CRotY);
    overlay.SetRotCenterIsScaleCenter(m_CRotCenterIsScaleCenter);
    overlay.SetZoom(m_CZoom);
}

void CBillBoardModifier::OnAngle()
{
    // Degrees become radians: 90 / 360 * 2 * pi is about 1.571.
    m_pOverlay->SetAngle(m_CAngle.Get() / 360.0f * 2.0f * std::numbers::pi_v<float>);
}

void CBillBoardModifier::OnEnableAlpha()
{
    // Keeps the red, green and blue that the overlay shows now and takes only the alpha from its
    // parameter. The blending flag goes to both the overlay and its material, as in OnAlpha, so
    // that the two agree.
    const quarn::Color& shown = m_pOverlay->GetColor();
    m_pOverlay->SetColor(quarn::Color(shown.r, shown.g, shown.b, m_CAlpha));
    m_pOverlay->SetAlphaBlending(m_CEnableAlpha);
    m_pOverlay->GetOwnMaterial().SetAlphaBlending(m_CEnableAlpha);
}

void CBillBoardModifier::OnColor()
{
    // The color goes over with its own fourth component; m_CAlpha is not read here.
    m_pOverlay->SetColor(m_CColor);
}

void CBillBoardModifier::OnAlpha()
{
    // The alpha is written back into the color parameter, so a later OnColor that finds it
    // unchanged sends the same alpha.
    m_CColor = quarn::Color(m_CColor.r, m_CColor.g, m_CColor.b, m_CAlpha);
    m_pOverlay->SetAlphaBlending(m_CEnableAlpha);
    m_pOverlay->GetOwnMaterial().SetAlphaBlending(m_CEnableAlpha);
    m_pOverlay->SetColor(m_CColor);
}

void CBillBoardModifier::OnBlend()
{
    quarn::Material& material = m_pOverlay->GetOwnMaterial();
    material.SetSrcBlend(std::uint32_t(m_CSrcBlend.GetKey()));
    material.SetDestBlend(std::uint32_t(m_CDestBlend.GetKey()));
    material.SetBlendOp(std::uint32_t(m_CBlendOp.GetKey()));
}

void CBillBoardModifier::OnUV()
{
    m_pOverlay->SetUV(m_CU, m_CV, m_CUVWidth, m_CUVHeight);
}

void CBillBoardModifier::OnAddressMode()
{
    // Both axes are sent together, so changing one also sends the current key of the other.
    m_pOverlay->SetAddressModes(std::uint32_t(m_CAddressU.GetKey()), std::uint32_t(m_CAddressV.GetKey()));
}

void CBillBoardModifier::OnHandleInput()
{
    // Without an input there is nobody to tell; SetInput passes the setting on when one is
    // connected.
    if (m_pInput) TellInput(m_CHandleInput);
}

// Needs a connected input. The first flag decides whether the input's own Update draws it, the
// second tells its effect the same; an input may have no effect.
void CBillBoardModifier::TellInput(bool handled)
{
    m_pInput->renderedByConsumer = handled;
    if (quarn::IEffect* effect = m_pInput->GetEffect()) effect->SetHandledByOwner(handled);
}

void CBillBoardModifier::SetInput(unsigned slot, IModifierData* data)
{
    auto* input = slot == 0 ? dynamic_cast<quarn::IAbstractRenderableModifier*>(data) : nullptr;
    quarn::RenderTarget* target = input ? input->GetOutputTarget() : nullptr;
    // The check comes before any change of state, so a throw leaves the old input, its flags and
    // the overlay's picture untouched.
    if (target) {
        quarn::TextureManager* manager = quarn::GetTextureManager();
        quarn::ITexture* picture = manager ? manager->FindRessource(target->GetName()) : nullptr;
        if (picture && picture->IsCube())
            throw Data::Exceptions::CTQException("Can't set a cube texture as billboard texture...");
    }
    CTQModifier::SetInput(slot, data);
    // Data in another slot, or data that is not renderable, is connected by CTQModifier but never
    // becomes m_pInput.
    if (!input) return;
    m_pInput = input;
    TellInput(m_CHandleInput);
    // Without a target the input draws straight to the screen; the overlay keeps its picture.
    if (target) {
        m_pOverlay->SetTexture(target->GetName());
        m_pOverlay->SetSourceRenderTarget(target);
        // The target has replaced the file's picture. With the names forgotten, the next OnTexture
        // applies the file again even if its name is unchanged.
        m_CDiffuseName = CTQString();
        m_CAppliedAlphaName = CTQString();
    }
}

void CBillBoardModifier::ClearInput(unsigned slot)
{
    if (slot == 0 && m_pInput) {
        // Must run before the pointer is cleared, since TellInput uses it. Afterwards the input's
        // own Update draws it again.
        TellInput(false);
        m_pInput = nullptr;
        // The overlay is left without a texture, and forgetting the names below lets the next
        // OnTexture load the file picture.
        m_pOverlay->SetTexture(CTQString());
        m_pOverlay->SetSourceRenderTarget(nullptr);
        m_CDiffuseName = CTQString();
        m_CAppliedAlphaName = CTQString();
    }
    CTQModifier::ClearInput(slot);
}

// Without an input the overlay draws its picture directly. With one, the input draws into its
// target first and the overlay then shows the result.
bool CBillBoardModifier::Render(int timeMs, IModifier*)
{
    quarn::Overlay& overlay = *m_pOverlay;
    if (overlay.GetOutputTarget() != m_pOutputTarget) overlay.SetOutputTarget(m_pOutputTarget);
    // The overlay takes its time in seconds, so 1500 ms becomes 1.5.
    const float seconds = float(timeMs) / 1000.0f;
    if (!m_pInput) {
        overlay.Render(seconds);
        return true;
    }
    // With handling switched off the input draws itself through its own Update, and the overlay
    // draws nothing.
    if (!m_CHandleInput) return true;
    // A target given to the input after the connection is shown from then on.
    if (quarn::RenderTarget* target = m_pInput->GetOutputTarget();
        target && target != overlay.GetSourceRenderTarget()) {
        overlay.SetTexture(target->GetName());
        overlay.SetSourceRenderTarget(target);
    }
    // The input must draw before the overlay, or the quad would show the target's earlier
    // contents. The flag is checked because another consumer of the same input can clear it, and
    // then the input's Update does the drawing.
    if (m_pInput->renderedByConsumer) m_pInput->Render(timeMs, this);
    overlay.Render(seconds);
    return true;
}
