/*
 * Sets up a smoke system whose particles have targets read from a file. The plain parameters go to
 * the system through ApplyKind, while the file name has its own handler, OnFile, which reads,
 * checks and hands over the targets. A file that cannot be opened or parsed leaves the previous
 * targets in use.
 */
#include "Modifier/CPSysSmokeModifier.h"

#include "DemoSys/TQReadDataFile.h"
#include "IO/CTQLog.h"
#include "engine/particles/VPosFile.h"

#include <vector>

using Tolvark::IO::CTQLog;

CPSysSmokeModifier::CPSysSmokeModifier(Tolvark::DemoSys::IEntityFactory* factory)
    : CParticleSystemModifier(factory)
{
    m_CVPosFile.SetRange(kVPosFilter);
    auto* smoke = AddGroup("Smoke Parameters");
    // Declared by hand instead of through Add, to attach OnFile: the file is read when its name
    // changes, not when another value is applied.
    smoke->Add(new Tolvark::DemoSys::CTQParam(
        &m_CVPosFile, "VPos Filename", Tolvark::DemoSys::TQOnChange(this, &CPSysSmokeModifier::OnFile)));
    Add(smoke, &m_CTargetIndex, "VPos Target Index");
    Add(smoke, &m_CX, "X-Pos");
    Add(smoke, &m_CY, "Y-Pos");
    Add(smoke, &m_CZ, "Z-Pos");
    Add(smoke, &m_CRotX, "X-Rot");
    Add(smoke, &m_CRotY, "Y-Rot");
    Add(smoke, &m_CRotZ, "Z-Rot");
    Add(smoke, &m_CCentreX, "X-Rot-Center");
    Add(smoke, &m_CCentreY, "Y-Rot-Center");
    Add(smoke, &m_CCentreZ, "Z-Rot-Center");
    Add(smoke, &m_CScaleX, "X-Scale");
    Add(smoke, &m_CScaleY, "Y-Scale");
    Add(smoke, &m_CScaleZ, "Z-Scale");
    Add(smoke, &m_CRenderTargets, "Render VPos Targets");
    Add(smoke, &m_CTurbulence, "Turbulence");
    Add(smoke, &m_CDelta, "Delta");
    Add(smoke, &m_CSpeed, "Speed");
    // Applies the plain values only; no target file is read here.
    ApplyKind();
}

const Tolvark::Data::CTQString& CPSysSmokeModifier::GetTypeName() const
{
    static const Tolvark::Data::CTQString type(kTypeName);
    return type;
}

// Copies every parameter except the file name, so the loaded targets stay as they are.
void CPSysSmokeModifier::ApplyKind()
{
    quarn::PSysSmoke& smoke = GetSystem();
    smoke.targetIndex = m_CTargetIndex;
    smoke.targetPosition = {m_CX, m_CY, m_CZ};
    smoke.targetRotation = {m_CRotX, m_CRotY, m_CRotZ};
    smoke.rotationCentre = {m_CCentreX, m_CCentreY, m_CCentreZ};
    smoke.targetScale = {m_CScaleX, m_CScaleY, m_CScaleZ};
    smoke.renderTargets = m_CRenderTargets;
    smoke.turbulence = m_CTurbulence;
    smoke.delta = m_CDelta;
    smoke.speed = m_CSpeed;
}

void CPSysSmokeModifier::OnFile()
{
    const std::string name = m_CVPosFile.Str();
    CTQLog::Instance().Debug("[PSysSmokeModifier]: Loading particle smoke desc file '" + name + "'\r\n");
    std::vector<std::uint8_t> bytes;
    bool opened = false;
    try {
        opened = Tolvark::DemoSys::TQReadDataFile(name, bytes);
    } catch (const std::exception&) {
        opened = false;
    }
    // Returns before the system is touched, and adds no message of its own to the log.
    if (!opened) return;
    std::vector<quarn::VPosTarget> targets;
    // Parsed into a local list, so a damaged file cannot leave the system with half of its targets
    // replaced.
    if (!quarn::TQReadVPosTargets(bytes.data(), bytes.size(), targets)) {
        CTQLog::Instance().Error("[PSysSmokeModifier]: Refused damaged particle smoke desc file '" + name +
                                 "'\r\n");
        return;
    }
    // Replaces the whole set; the list is moved because it is not needed here any more.
    GetSystem().SetTargets(std::move(targets));
}
