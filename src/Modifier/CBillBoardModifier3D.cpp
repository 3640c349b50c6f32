/*
 * Draws a picture on a quad in a 3D scene, driven by parameters that can change while the demo
 * runs. The constructor declares them and ties them to two handlers: OnTexture loads the picture
 * files, and OnLook pushes culling, blending and filter values into the billboard. Position,
 * rotation and scale need no push, because Update rebuilds the world matrix from them on each
 * draw. With an input connected and handled, Update renders that input first and shows its target.
 * The renderedByConsumer flag on the input is shared state: it is set while this modifier does the
 * rendering and must be cleared when the two part.
 */
#include "Modifier/CBillBoardModifier3D.h"

#include "Data/Exceptions/CTQException.h"
#include "DemoSys/CTQGizmo.h"
#include "DemoSys/CTQParam.h"
#include "Modifier/IAbstractRenderableModifier.h"
#include "Modifier/TQBlendNames.h"
#include "engine/core/Core.h"
#include "engine/material/Material.h"
#include "engine/renderqueue/MatrixMath.h"
#include "engine/resources/ITexture.h"
#include "engine/resources/RenderTarget.h"
#include "engine/resources/TextureManager.h"

#include <cmath>
#include <numbers>

using namespace Tolvark;
using namespace Tolvark::DemoSys;
using Tolvark::Data::CTQString;
namespace gfx = pallomir::gfx;

namespace {

// The order matters: the constructor gives entry i the key i + 1, so "Add" is 1 and "Maximum" is
// 5, and OnLook hands that key to the material unchanged.
constexpr const char* kBlendOpNames[] = {"Add", "Sub", "Reverse Sub", "Minimum", "Maximum"};

// Texts and the device filter numbers they stand for (the two four-sample filters are the
// pyramidal and Gaussian ones).
constexpr struct {
    // Passed as it is to SetFilter by OnLook, so the keys cannot be renumbered by position; the
    // list jumps from 3 to 6.
    int key;
    const char* text;
} kFilters[] = {{0, "Disabled"},    {1, "Nearest"},       {2, "Linear"},
                {3, "Anisotropic"}, {6, "4-Sample Tent"}, {7, "4-Sample Gaussian"}};

// Rotation about an axis of any length, by way of a unit quaternion. For the axis (0, 2, 0) and 90
// degrees, length is 2, half is 0.785 and s is 0.707 / 2 = 0.354, which gives y * s = 0.707 and
// cos(half) = 0.707.
gfx::Matrix AxisAngle(float x, float y, float z, float degrees)
{
    const float length = std::sqrt(x * x + y * y + z * z);
    // A zero axis has no direction and would divide by zero below, so it counts as no rotation.
    if (length == 0.0f || degrees == 0.0f) return gfx::Matrix::Identity();
    // Dividing by 360 instead of 180 converts to radians and halves the angle in one step, as a
    // quaternion needs.
    const float half = degrees * std::numbers::pi_v<float> / 360.0f;
    const float s = std::sin(half) / length;
    return quarn::math::RotationQuaternion(x * s, y * s, z * s, std::cos(half));
}

} // namespace

CBillBoardModifier3D::CBillBoardModifier3D(IEntityFactory* factory) : CTQModifier(factory)
{
    DeclareInput<quarn::IAbstractRenderableModifier>();
    m_camera.SetName(kCameraName);
    m_camera.SetStatic(true);
    m_camera.SetEye({0, 0, -2});
    m_camera.SetLookAt({0, 0, 0});
    m_CFileName.SetRange(kImageFilter);
    m_CAlphaFileName.SetRange(kImageFilter);
    TQFillLongBlendFactors(m_CSrcBlend, m_CDestBlend);
    for (int i = 0; i < 5; ++i)
        m_CBlendOp.AddEntry(i + 1, kBlendOpNames[i]);
    m_CBlendOp.SetKey(1);
    for (const auto& filter : kFilters)
        m_CFilter.AddEntry(filter.key, filter.text);
    m_CFilter.SetKey(2);
    DeclareParams();
    // Sends the defaults to the billboard before any parameter changes. The enum keys must be set
    // by now, since OnLook reads them.
    OnLook();
}

// Gives the drawing back to the input; otherwise its flag would stay set with no consumer left to
// render it.
CBillBoardModifier3D::~CBillBoardModifier3D()
{
    if (m_pInput) m_pInput->renderedByConsumer = false;
}

void CBillBoardModifier3D::DeclareParams()
{
    using Self = CBillBoardModifier3D;
    auto param = [this](CTQGizmo* group, Data::IObject* value, const char* name, void (Self::*handler)(),
                        const char* range = nullptr) {
        group->Add(range ? new CTQParam(value, name, TQOnChange(this, handler), range)
                         : new CTQParam(value, name, TQOnChange(this, handler)));
    };
    const char* range = "[-1000.0,1000.0]";
    auto* general = new CTQGizmo("General");
    AddParam(general);
    param(general, &m_CFileName, "Filename", &Self::OnTexture);
    param(general, &m_CAlphaFileName, "Alphamap(Filename)", &Self::OnTexture);
    param(general, &m_COwnCamera, "Own Camera", &Self::OnLook);
    param(general, &m_CCulling, "Backface culling", &Self::OnLook);

    auto* geometry = new CTQGizmo("Geometry");
    AddParam(geometry);
    const char* axes[] = {"X", "Y", "Z"};
    for (int i = 0; i < 3; ++i)
        param(geometry, &m_CPos[i], (std::string(axes[i]) + "-Pos").c_str(), &Self::OnLook, range);
    // Elements 0 to 2 are the axis and element 3 is the angle in degrees, the order in which
    // ComputeWorld passes them to AxisAngle. The orientation below has the same layout.
    for (int i = 0; i < 4; ++i)
        param(geometry, &m_CRotation[i],
              (std::string("Rotation Vector ") + (i < 3 ? axes[i] : "Angle")).c_str(), &Self::OnLook, range);
    for (int i = 0; i < 4; ++i)
        param(geometry, &m_COrientation[i],
              (std::string("Orientation Vector ") + (i < 3 ? axes[i] : "Angle")).c_str(), &Self::OnLook,
              range);
    for (int i = 0; i < 3; ++i)
        param(geometry, &m_CScale[i], (std::string("scale ") + axes[i]).c_str(), &Self::OnLook, range);

    auto* blending = new CTQGizmo("Alpha Blending");
    AddParam(blending);
    param(blending, &m_CAlphaBlending, "Enable Alphablending", &Self::OnLook);
    param(blending, &m_CSrcBlend, "Source blend mode", &Self::OnLook);
    param(blending, &m_CDestBlend, "Dest blend mode", &Self::OnLook);
    param(blending, &m_CBlendOp, "Blend operation", &Self::OnLook);

    auto* filtering = new CTQGizmo("Filtering");
    AddParam(filtering);
    param(filtering, &m_CFilter, "Texture Filter", &Self::OnLook);

    auto* input = new CTQGizmo("Input");
    AddParam(input);
    // Goes through OnLook so that the connected input's flag follows the switch at once.
    param(input, &m_CHandleInput, "Handle Input", &Self::OnLook);
}

const CTQString& CBillBoardModifier3D::GetTypeName() const
{
    static const CTQString type(kTypeName);
    return type;
}

// The translation sits in row 3, so points are row vectors and the leftmost factor acts first.
// With scale 2, X-Pos 5 and no orientation, the point (1, 0, 0) goes to (2, 0, 0) and then (7, 0,
// 0); a rotation of 180 degrees about Y then carries it round the scene's origin to (-7, 0, 0).
// Swapping place and rotation would turn the quad on the spot instead.
gfx::Matrix CBillBoardModifier3D::ComputeWorld() const
{
    // Only the diagonal and the translation are written below, which relies on a new Matrix
    // starting as the identity.
    gfx::Matrix scale, place;
    for (int i = 0; i < 3; ++i) {
        scale.m[i][i] = m_CScale[i];
        place.m[3][i] = m_CPos[i];
    }
    const gfx::Matrix orientation =
        AxisAngle(m_COrientation[0], m_COrientation[1], m_COrientation[2], m_COrientation[3]);
    const gfx::Matrix rotation = AxisAngle(m_CRotation[0], m_CRotation[1], m_CRotation[2], m_CRotation[3]);
    return scale * orientation * place * rotation;
}

// Serves both file names, so it compares each with the name last taken and skips the one that did
// not change. The picture comes first because the alpha step combines with whatever m_CLoadedName
// holds by then.
void CBillBoardModifier3D::OnTexture()
{
    quarn::TextureManager* manager = quarn::GetTextureManager();
    if (!manager) return;
    const CTQString name = m_CFileName;
    if (!name.IsEmpty() && !(name == m_CLoadedName) && manager->RequestRessource(name)) {
        quarn::ITexture* texture = manager->GetRessource(name);
        if (texture && texture->Load()) {
            // Recorded only after Load succeeds: a failed file leaves the old name and picture in
            // place, and is tried again at the next change.
            m_CLoadedName = name;
            m_billBoard.SetTexture(name);
        }
    }
    const CTQString alphaName = m_CAlphaFileName;
    if (alphaName.IsEmpty() || alphaName == m_CLoadedAlpha || !manager->RequestRessource(alphaName)) return;
    m_CLoadedAlpha = alphaName;
    try {
        quarn::ITexture* alpha = manager->GetRessource(alphaName);
        // Null when no picture has been loaded yet; the alpha map is then requested without one.
        quarn::ITexture* diffuse = m_CLoadedName.IsEmpty() ? nullptr : manager->GetRessource(m_CLoadedName);
        if (quarn::ITexture* combined =
                alpha ? manager->CreateAlphaMap(diffuse, alpha, quarn::Color(0, 0, 0, 0)) : nullptr)
            m_billBoard.SetTexture(combined->GetName());
    } catch (const Data::Exceptions::CTQException&) {
        // The combination failed and said why in the log; the picture shown stays.
    }
}

// Resends all the values whichever parameter changed, so one handler serves them all. The alpha
// blending switch goes to both the billboard and its material.
void CBillBoardModifier3D::OnLook()
{
    m_billBoard.SetBackfaceCulling(m_CCulling);
    m_billBoard.SetAlphaBlending(m_CAlphaBlending);
    m_billBoard.SetFilter(std::uint32_t(m_CFilter.GetKey()));
    quarn::Material& material = m_billBoard.GetOwnMaterial();
    material.SetAlphaBlending(m_CAlphaBlending);
    material.SetSrcBlend(std::uint32_t(m_CSrcBlend.GetKey()));
    material.SetDestBlend(std::uint32_t(m_CDestBlend.GetKey()));
    material.SetBlendOp(std::uint32_t(m_CBlendOp.GetKey()));
    if (m_pInput) m_pInput->renderedByConsumer = m_CHandleInput;
}

void CBillBoardModifier3D::SetInput(unsigned slot, IModifierData* data)
{
    CTQModifier::SetInput(slot, data);
    // Data of another type, or on another slot, still reaches the base class but leaves m_pInput
    // as it was.
    auto* input = slot == 0 ? dynamic_cast<quarn::IAbstractRenderableModifier*>(data) : nullptr;
    if (!input) return;
    m_pInput = input;
    // Set here as well as in OnLook, because connecting an input changes no parameter.
    m_pInput->renderedByConsumer = m_CHandleInput;
}

void CBillBoardModifier3D::ClearInput(unsigned slot)
{
    // The flag is reset while the pointer is still valid, and the billboard lets go of the target
    // that belongs to the departing input.
    if (slot == 0 && m_pInput) {
        m_pInput->renderedByConsumer = false;
        m_pInput = nullptr;
        m_billBoard.SetSourceRenderTarget(nullptr);
    }
    CTQModifier::ClearInput(slot);
}

// Keeps the own camera's aspect in step with the viewport: 800 by 600 gives 1.333. A height of
// zero falls back to 1 instead of dividing by it.
void CBillBoardModifier3D::PlaceCamera()
{
    const gfx::Viewport& viewport = quarn::Core::Instance().GetViewport();
    const float aspect = viewport.height ? float(viewport.width) / float(viewport.height) : 1.0f;
    if (m_camera.GetAspect() != aspect) m_camera.SetAspect(aspect);
}

bool CBillBoardModifier3D::Update(const int* timeMs)
{
    // A null time counts as the start; 2500 ms becomes 2.5 seconds.
    const float seconds = timeMs ? float(*timeMs) / 1000.0f : 0.0f;
    quarn::Core& core = quarn::Core::Instance();
    // Without a device there is nothing to draw on, and this is not reported as a failure.
    if (!core.GetDevice()) return true;
    if (m_pInput && m_CHandleInput) {
        // Must run before the billboard is drawn, so that the target already holds this frame's
        // picture.
        m_pInput->Render(timeMs ? *timeMs : 0, this);
        quarn::RenderTarget* target = m_pInput->GetOutputTarget();
        m_billBoard.SetSourceRenderTarget(target);
    }
    if (m_COwnCamera) {
        PlaceCamera();
        // The camera is moved to the current time before its view is read below.
        m_camera.Animate(seconds);
        m_billBoard.SetTransforms(ComputeWorld(), m_camera.GetView(), m_camera.GetProjection());
    } else {
        m_billBoard.SetTransforms(ComputeWorld(), core.GetView(), core.GetProjection());
    }
    m_billBoard.Render(seconds);
    return true;
}
