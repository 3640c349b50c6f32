/*
 * Ties a scene's light to animatable parameters. Connecting a light copies its values into the
 * parameters, and later edits travel back through the handlers: colours and the enabled flag at
 * once, the position at the next Update. The light pointer is dropped on disconnection and when
 * the link reports the scene lost, so code that writes to the light checks it first.
 */
#include "Modifier/CLightModifier.h"

#include "Modifier/TQDeclareParam.h"
#include "engine/renderqueue/Light.h"

using namespace Tolvark;
using namespace Tolvark::DemoSys;
using Tolvark::Data::CTQString;
namespace gfx = pallomir::gfx;

namespace {

// Alpha is scaled along with the colour and nothing is clamped: 0.8 with a multiplier of 2 gives
// 1.6, and a negative multiplier gives negative components.
gfx::ColorValue Scaled(const quarn::Color& c, float k)
{
    return {c.r * k, c.g * k, c.b * k, c.a * k};
}

void Assign(quarn::Color& target, const gfx::ColorValue& c)
{
    target = quarn::Color(c.r, c.g, c.b, c.a);
}

} // namespace

CLightModifier::CLightModifier(IEntityFactory* factory) : CTQModifier(factory)
{
    DeclareInput<quarn::Light>();
    DeclareParams();
}

void CLightModifier::DeclareParams()
{
    using Self = CLightModifier;
    auto* general = new CTQGizmo("General");
    AddParam(general);
    // The name has no handler, so editing it does not rename the light.
    TQDeclareParam<Self>(general, this, &m_CName, "Name", nullptr);
    TQDeclareParam(general, this, &m_CEnabled, "Enabled", &Self::OnEnabled);
    TQDeclareParam(general, this, &m_CMultiplier, "Multiplier", &Self::OnColors, "[-100.000,100.000]");

    auto* position = new CTQGizmo("Position");
    AddParam(position);
    TQDeclareParam(position, this, &m_CX, "X-Pos", &Self::OnPosition);
    TQDeclareParam(position, this, &m_CY, "Y-Pos", &Self::OnPosition);
    TQDeclareParam(position, this, &m_CZ, "Z-Pos", &Self::OnPosition);

    auto* colors = new CTQGizmo("Color Components");
    AddParam(colors);
    TQDeclareParam(colors, this, &m_CDiffuse, "Diffuse", &Self::OnColors);
    TQDeclareParam(colors, this, &m_CAmbient, "Ambient", &Self::OnColors);
    TQDeclareParam(colors, this, &m_CSpecular, "Specular", &Self::OnColors);
}

const CTQString& CLightModifier::GetTypeName() const
{
    static const CTQString type(kTypeName);
    return type;
}

void CLightModifier::SetInput(unsigned slot, IModifierData* data)
{
    CTQModifier::SetInput(slot, data);
    auto* light = slot == 0 ? dynamic_cast<quarn::Light*>(data) : nullptr;
    if (!light) return;
    m_pLight = light;
    m_link.Watch(data);
    m_CName = light->name;
    Assign(m_CDiffuse, light->diffuse);
    Assign(m_CAmbient, light->ambient);
    Assign(m_CSpecular, light->specular);
    m_CX = light->position.x, m_CY = light->position.y, m_CZ = light->position.z;
    // The position just read needs no writing back, and a move made before the connection must not
    // displace the new light.
    m_bPositionChanged = false;
}

void CLightModifier::ClearInput(unsigned slot)
{
    if (slot == 0) {
        m_pLight = nullptr;
        m_link.Release();
    }
    CTQModifier::ClearInput(slot);
}

void CLightModifier::OnSceneLost()
{
    m_pLight = nullptr;
    // Calls the base version directly, so the link is not released from within its own callback.
    CTQModifier::ClearInput(0);
}

bool CLightModifier::Update(const int*)
{
    if (m_pLight && m_bPositionChanged) {
        // Edits to X, Y and Z made between two updates reach the light together.
        m_pLight->position = {m_CX, m_CY, m_CZ};
        m_bPositionChanged = false;
    }
    return true;
}

void CLightModifier::OnColors()
{
    if (!m_pLight) return;
    // Scaling starts from the stored parameters and not from the light, so it does not add up: a
    // diffuse red of 0.5 becomes 1.0 at multiplier 2 and then 1.5 at 3.
    const float k = m_CMultiplier;
    m_pLight->diffuse = Scaled(m_CDiffuse, k);
    m_pLight->ambient = Scaled(m_CAmbient, k);
    m_pLight->specular = Scaled(m_CSpecular, k);
}

void CLightModifier::OnEnabled()
{
    if (m_pLight) m_pLight->enabled = m_CEnabled;
}

void CLightModifier::OnPosition()
{
    m_bPositionChanged = true;
}
