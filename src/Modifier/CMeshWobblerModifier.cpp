/*
 * Feeds the mesh of a connected instance and six parameters to the wobbler it inherits from.
 * SetInput and ClearInput choose the deformed mesh, OnSettings copies the parameters into the
 * wobbler's settings, and Update deforms the mesh for the given time. The mesh is let go on
 * disconnection and on destruction.
 */
#include "Modifier/CMeshWobblerModifier.h"

#include "DemoSys/CTQGizmo.h"
#include "DemoSys/CTQParam.h"
#include "IO/CTQLog.h"
#include "engine/scene/MeshInstance.h"

using namespace Tolvark;
using namespace Tolvark::DemoSys;

CMeshWobblerModifier::CMeshWobblerModifier(IEntityFactory* factory) : CTQModifier(factory)
{
    DeclareInput<quarn::MeshInstance>();
    auto* general = new CTQGizmo("General");
    AddParam(general);
    general->Add(new CTQParam(&m_CName, "Name"));
    // A row with a group name opens a new group and a row with null joins the one before it, so
    // the first row must name a group. Phase, for example, lands in "Function".
    const struct {
        const char* group;
        const char* name;
        Data::CTQFloat* value;
    } floats[] = {{"Function", "Amplitude", &m_CAmplitude},
                  {nullptr, "Frequency", &m_CFrequency},
                  {nullptr, "Phase", &m_CPhase},
                  {"Influence", "X Influence", &m_CXInfluence},
                  {nullptr, "Y Influence", &m_CYInfluence},
                  {nullptr, "Z Influence", &m_CZInfluence}};
    CTQGizmo* group = nullptr;
    for (const auto& f : floats) {
        if (f.group) AddParam(group = new CTQGizmo(f.group));
        group->Add(new CTQParam(f.value, f.name, TQOnChange(this, &CMeshWobblerModifier::OnSettings),
                                "[-20.0,20.0]"));
    }
}

CMeshWobblerModifier::~CMeshWobblerModifier()
{
    SetDeformedMesh(nullptr);
}

const Data::CTQString& CMeshWobblerModifier::GetTypeName() const
{
    static const Data::CTQString type(kTypeName);
    return type;
}

// Shared by all six parameters: whichever one changes, the whole set is copied.
void CMeshWobblerModifier::OnSettings()
{
    Settings& s = GetSettings();
    s.amplitude = m_CAmplitude;
    s.frequency = m_CFrequency;
    s.phase = m_CPhase;
    s.influence[0] = m_CXInfluence;
    s.influence[1] = m_CYInfluence;
    s.influence[2] = m_CZInfluence;
}

void CMeshWobblerModifier::SetInput(unsigned slot, IModifierData* data)
{
    CTQModifier::SetInput(slot, data);
    auto* instance = slot == 0 ? dynamic_cast<quarn::MeshInstance*>(data) : nullptr;
    // Data of another type, or in another slot, leaves the current mesh in place.
    if (instance) SetDeformedMesh(&instance->GetMesh());
}

void CMeshWobblerModifier::ClearInput(unsigned slot)
{
    if (slot == 0) SetDeformedMesh(nullptr);
    CTQModifier::ClearInput(slot);
}

bool CMeshWobblerModifier::Update(const int* timeMs)
{
    if (!GetDeformedMesh()) {
        if (!m_bToldNoInput) IO::TQLogErrorNoThrow(std::string(kNoInput) + "\r\n");
        // Not reset on connection, so the message appears at most once in the modifier's life.
        m_bToldNoInput = true;
        return true;
    }
    // Milliseconds become seconds: 1500 gives 1.5. With a null time the mesh stays as it was last
    // deformed.
    if (timeMs) Deform(float(*timeMs) / 1000.0f);
    return true;
}
