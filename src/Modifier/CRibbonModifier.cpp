/*
 * Loads a ribbon file and draws its ribbons as camera-facing geometry for the current demo time.
 * Parameter changes arrive through two handlers: OnFile replaces the ribbons and registers their
 * materials, and OnLook copies the look parameters into m_look. Update then samples each ribbon's
 * path, picks a camera, asks ColorOf for the colour and hands the built vertices to the drawer.
 * Ribbons refer to materials by name, so ColorOf depends on OnFile having registered them with the
 * shared manager.
 */
#include "Modifier/CRibbonModifier.h"

#include "Data/Exceptions/CTQException.h"
#include "DemoSys/CTQGizmo.h"
#include "DemoSys/CTQParam.h"
#include "DemoSys/TQReadDataFile.h"
#include "IO/CTQLog.h"
#include "engine/core/Core.h"
#include "engine/material/Material.h"
#include "engine/material/MaterialManager.h"
#include "engine/renderqueue/MatrixMath.h"
#include "engine/scene/RibbonFile.h"

#include <algorithm>

using namespace Tolvark;
using namespace Tolvark::DemoSys;
using Tolvark::Data::CTQString;
namespace gfx = pallomir::gfx;

CRibbonModifier::CRibbonModifier(IEntityFactory* factory)
    : CTQModifier(factory), m_pDrawer(std::make_unique<quarn::RibbonDrawer>())
{
    m_CFileName.SetRange(kRibbonFilter);
    // The keys go unchanged into m_look.type and m_look.shape, so they must agree with the values
    // the ribbon drawer compares against.
    m_CType.AddEntry(0, "Grow");
    m_CType.AddEntry(1, "Fixed Length");
    m_CType.SetKey(0);
    m_CShape.AddEntry(0, "Line");
    m_CShape.AddEntry(1, "Quad");
    m_CShape.AddEntry(2, "Star5");
    m_CShape.SetKey(1);

    auto* general = new CTQGizmo("General");
    AddParam(general);
    general->Add(new CTQParam(&m_CFileName, "Filename", TQOnChange(this, &CRibbonModifier::OnFile)));
    auto* look = new CTQGizmo("Behaviour & Look");
    AddParam(look);
    look->Add(new CTQParam(&m_CType, "Ribbon Type", TQOnChange(this, &CRibbonModifier::OnLook)));
    look->Add(new CTQParam(&m_CShape, "Ribbon Shape", TQOnChange(this, &CRibbonModifier::OnLook)));
    look->Add(new CTQParam(&m_CSpeed, "Animation Speed", TQOnChange(this, &CRibbonModifier::OnLook)));
    look->Add(new CTQParam(&m_CLength, "Ribbon Length", TQOnChange(this, &CRibbonModifier::OnLook)));
    auto* dependency = new CTQGizmo("DependENCY Settings");
    AddParam(dependency);
    dependency->Add(new CTQParam(&m_COwnsLights, "Owns Lights"));
    dependency->Add(new CTQParam(&m_COwnsCameras, "Owns Cameras"));
    // No parameter has changed yet, so the defaults are copied into m_look by hand.
    OnLook();
}

CRibbonModifier::~CRibbonModifier() = default;

const CTQString& CRibbonModifier::GetTypeName() const
{
    static const CTQString type(kTypeName);
    return type;
}

void CRibbonModifier::OnLook()
{
    m_look.type = m_CType.GetKey();
    m_look.shape = m_CShape.GetKey();
    m_look.speed = m_CSpeed;
    m_look.length = m_CLength;
}

void CRibbonModifier::OnFile()
{
    const std::string name = CTQString(m_CFileName).Str();
    // Cleared before the name is looked at, so an empty name unloads the ribbons and a refused
    // file leaves none of the earlier ones on screen.
    m_ribbons.clear();
    m_refusal.clear();
    if (name.empty()) return;
    try {
        std::vector<std::uint8_t> bytes;
        Tolvark::DemoSys::TQReadDataFile(name, bytes);
        quarn::RibbonFile file = quarn::RibbonFile::Read(bytes.data(), bytes.size(), name);
        for (auto& material : file.materials)
            quarn::GetMaterialManager().RegisterRessource(std::move(material), false);
        m_ribbons = std::move(file.ribbons);
    } catch (const Data::Exceptions::CTQException& e) {
        m_refusal = e.what();
        IO::TQLogErrorNoThrow(m_refusal + "\r\n");
    }
}

// Multiplies the material's diffuse colour by the summed light, each channel of the sum capped at
// 1. With diffuse red 0.5, two enabled lights of red 0.8 sum to 1.6, count as 1 and give 0.5; two
// of red 0.2 sum to 0.4 and give 0.2. If every stored light is disabled the ribbon turns black;
// alpha is kept throughout. An unknown material counts as white.
std::uint32_t CRibbonModifier::ColorOf(const quarn::AnimatedRibbon& ribbon) const
{
    const quarn::Material* material = quarn::GetMaterialManager().FindRessource(ribbon.material.c_str());
    quarn::Color color = material ? material->GetDiffuse() : quarn::Color(1, 1, 1, 1);
    if (m_COwnsLights && !ribbon.Lights().empty()) {
        float r = 0, g = 0, b = 0;
        for (const quarn::Light& light : ribbon.Lights())
            if (light.enabled) r += light.diffuse.r, g += light.diffuse.g, b += light.diffuse.b;
        color = quarn::Color(color.r * std::min(r, 1.0f), color.g * std::min(g, 1.0f),
                             color.b * std::min(b, 1.0f), color.a);
    }
    return quarn::Color::Pack(color.r, color.g, color.b, color.a);
}

bool CRibbonModifier::Update(const int* timeMs)
{
    quarn::Core& core = quarn::Core::Instance();
    if (!timeMs || !core.GetDevice()) return true;
    const float seconds = float(*timeMs) / 1000.0f;
    for (const auto& ribbon : m_ribbons) {
        const std::vector<gfx::Vector3> samples = quarn::RibbonDrawer::Samples(*ribbon, m_look, seconds);
        // Fewer than two samples span no segment, so there is nothing to build.
        if (samples.size() < 2) continue;
        gfx::Matrix view = core.GetView(), projection = core.GetProjection();
        gfx::Vector3 eye = core.GetCameraPosition();
        if (m_COwnsCameras && !ribbon->Cameras().empty()) {
            quarn::Camera& camera = *ribbon->Cameras().front();
            // The camera must be moved to this time before its matrices and eye are read, or they
            // would belong to an earlier moment.
            camera.Animate(seconds);
            view = camera.GetView(), projection = camera.GetProjection(), eye = camera.GetEye();
        }
        // One viewing direction serves the whole ribbon, taken from its middle sample: with five
        // samples that is index 2.
        const gfx::Vector3 toViewer = quarn::math::Sub(eye, samples[samples.size() / 2]);
        const auto vertices =
            quarn::RibbonDrawer::Build(samples, m_look, ribbon->width, ColorOf(*ribbon), toViewer);
        m_pDrawer->Draw(vertices, m_look.shape == quarn::RibbonLook::kLine, view, projection);
    }
    return true;
}
