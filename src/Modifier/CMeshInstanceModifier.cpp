/*
 * Ties one mesh instance to a set of editable parameters. Connecting it in slot 0 reads its name
 * and custom transformation into the parameters, then writes the modifier's own visibility, shadow
 * and alpha settings to it. From then on each parameter handler writes its group of values
 * straight through m_pInstance, and does nothing while that is null. The connection ends through
 * ClearInput, which still writes to the instance, or through OnSceneLost, which does not.
 */
#include "Modifier/CMeshInstanceModifier.h"

#include "Modifier/TQDeclareParam.h"
#include "engine/scene/Mesh.h"
#include "engine/scene/MeshInstance.h"

using namespace Tolvark;
using namespace Tolvark::DemoSys;
using Tolvark::Data::CTQString;
namespace gfx = pallomir::gfx;

CMeshInstanceModifier::CMeshInstanceModifier(IEntityFactory* factory) : CTQModifier(factory)
{
    DeclareInput<quarn::MeshInstance>();
    DeclareParams();
}

// Clears the back pointers, so that neither the instance nor its parts keep pointing at a
// destroyed modifier. The check is needed because Remember dereferences m_pInstance.
CMeshInstanceModifier::~CMeshInstanceModifier()
{
    if (m_pInstance) Remember(nullptr);
}

void CMeshInstanceModifier::DeclareParams()
{
    using Self = CMeshInstanceModifier;
    auto* parameters = new CTQGizmo("Parameters");
    AddParam(parameters);
    // The name has no handler: editing it changes the parameter alone and is not written to the
    // mesh.
    TQDeclareParam<Self>(parameters, this, &m_CName, "Name", nullptr);
    TQDeclareParam(parameters, this, &m_CDoNotRender, "Do not render", &Self::OnDoNotRender);

    auto* transform = new CTQGizmo("Transform");
    AddParam(transform);
    TQDeclareParam(transform, this, &m_CX, "X-Pos", &Self::OnTranslation);
    TQDeclareParam(transform, this, &m_CY, "Y-Pos", &Self::OnTranslation);
    TQDeclareParam(transform, this, &m_CZ, "Z-Pos", &Self::OnTranslation);
    TQDeclareParam(transform, this, &m_CScaleX, "X-Scale", &Self::OnScale, "[0.0,10.0]");
    TQDeclareParam(transform, this, &m_CScaleY, "Y-Scale", &Self::OnScale, "[0.0,10.0]");
    TQDeclareParam(transform, this, &m_CScaleZ, "Z-Scale", &Self::OnScale, "[0.0,10.0]");
    TQDeclareParam(transform, this, &m_CAxisX, "X-Rotation-Axis", &Self::OnRotation, "[0.0,1.0]");
    TQDeclareParam(transform, this, &m_CAxisY, "Y-Rotation-Axis", &Self::OnRotation, "[0.0,1.0]");
    TQDeclareParam(transform, this, &m_CAxisZ, "Z-Rotation-Axis", &Self::OnRotation, "[0.0,1.0]");
    TQDeclareParam(transform, this, &m_CAngle, "Rotation angle", &Self::OnRotation, "[-20.0,20.0]");

    auto* effects = new CTQGizmo("Effects");
    AddParam(effects);
    TQDeclareParam(effects, this, &m_CCastShadows, "Cast shadows", &Self::OnEffects);
    TQDeclareParam(effects, this, &m_CAlphaId, "Alpha ID", &Self::OnEffects);
}

const CTQString& CMeshInstanceModifier::GetTypeName() const
{
    static const CTQString type(kTypeName);
    return type;
}

// Stores the modifier, or null to forget it, in the instance and in each of its parts. m_pInstance
// must not be null.
void CMeshInstanceModifier::Remember(IModifier* modifier)
{
    m_pInstance->partModifier = modifier;
    for (auto& part : m_pInstance->Parts())
        part->partModifier = modifier;
}

void CMeshInstanceModifier::SetInput(unsigned slot, IModifierData* data)
{
    CTQModifier::SetInput(slot, data);
    auto* instance = slot == 0 ? dynamic_cast<quarn::MeshInstance*>(data) : nullptr;
    // Another slot or another type of data leaves the present connection and its outputs as they
    // are.
    if (!instance) return;
    m_pInstance = instance;
    m_link.Watch(data);
    // Needs m_pInstance, which is therefore set first; the handlers called below depend on it too.
    Remember(this);
    m_CName = CTQString(instance->GetMesh().GetName().c_str());
    const gfx::Vector3& t = instance->GetCustomTranslation();
    const gfx::Vector3& s = instance->GetCustomScale();
    m_CX = t.x, m_CY = t.y, m_CZ = t.z;
    m_CScaleX = s.x, m_CScaleY = s.y, m_CScaleZ = s.z;
    gfx::Vector3 axis;
    float angle = 0;
    instance->GetCustomRotation(axis, angle);
    m_CAxisX = axis.x, m_CAxisY = axis.y, m_CAxisZ = axis.z;
    m_CAngle = angle;
    // These two go the other way from the values above: the modifier's shadow, alpha and
    // visibility settings overwrite those of the instance.
    OnEffects();
    OnDoNotRender();
    // Emptied first so that connecting again does not append to the old list. An instance with
    // three parts gives outputs 0 to 2 for the parts and 3 for itself.
    m_outputs.Clear();
    for (auto& part : instance->Parts())
        DeclareOutput(part.get());
    DeclareOutput(instance);
}

void CMeshInstanceModifier::ClearInput(unsigned slot)
{
    if (slot == 0 && m_pInstance) {
        // Must come before the pointer is dropped, since it writes through it.
        Remember(nullptr);
        m_pInstance = nullptr;
        m_outputs.Clear();
        m_link.Release();
    }
    CTQModifier::ClearInput(slot);
}

// Called by m_link. Unlike ClearInput it does not call Remember, so nothing is written through the
// old pointer. The qualified call runs the base class's version and not the override above.
void CMeshInstanceModifier::OnSceneLost()
{
    m_pInstance = nullptr;
    m_outputs.Clear();
    CTQModifier::ClearInput(0);
}

void CMeshInstanceModifier::OnTranslation()
{
    if (m_pInstance) m_pInstance->SetCustomTranslation({m_CX, m_CY, m_CZ});
}

void CMeshInstanceModifier::OnScale()
{
    if (m_pInstance) m_pInstance->SetCustomScale({m_CScaleX, m_CScaleY, m_CScaleZ});
}

// The axis and the angle are set together, so a change to one of the four values sends all four.
void CMeshInstanceModifier::OnRotation()
{
    if (m_pInstance) m_pInstance->SetCustomRotation({m_CAxisX, m_CAxisY, m_CAxisZ}, m_CAngle);
}

void CMeshInstanceModifier::OnDoNotRender()
{
    if (!m_pInstance) return;
    // The parts carry their own visible flag, so it is set on them as well as on the instance.
    for (auto& part : m_pInstance->Parts())
        part->SetVisible(!m_CDoNotRender);
    m_pInstance->SetVisible(!m_CDoNotRender);
}

void CMeshInstanceModifier::OnEffects()
{
    if (!m_pInstance) return;
    // Shadow volumes are not drawn by our render queue; the flag is kept for those who read it.
    m_pInstance->castShadows = m_CCastShadows;
    for (auto& part : m_pInstance->Parts())
        part->alphaId = m_CAlphaId;
}
