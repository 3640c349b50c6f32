/*
 * Publishes a full set of image layer settings as named parameters but only keeps a log of the
 * times it is updated with. The constructor fills each value member with its starting value and
 * hands its address to a parameter inside a named group, which is how scripts and controllers find
 * it by name. Nothing here reads those values back. Update appends to the log and TakeUpdates
 * empties it, so a test clears the log, plays a frame and then sees which layers were reached and
 * at what time.
 */
#include "CStandInOverlay.h"

using Tolvark::Data::CTQEnum;
using Tolvark::Data::CTQFloat;
using Tolvark::DemoSys::CTQGizmo;
using Tolvark::DemoSys::CTQParam;

namespace {

constexpr const char* kImageFilter =
    "JPG Files (*.jpg)|*.jpg|Bitmap Files (*.bmp)|*.bmp|TGA Files (*.tga)|*.tga|"
    "PNG Files (*.png)|*.png|All Files (*.*)|*.*";

// Keys start at 1, so a name's key is its index plus one, and selected is a key rather than an
// index. The loop bound has to match the length of the table.
void BlendFactors(CTQEnum& e, int selected)
{
    const char* names[] = {"Zero",
                           "One",
                           "Source Color",
                           "Inverse Source Color",
                           "Source Alpha",
                           "Inverse Source Alpha",
                           "Destination Alpha",
                           "Inverse Destination Alpha",
                           "Destination Color",
                           "Inverse Destination Color",
                           "Source alpha saturated",
                           "Both Source Alpha",
                           "Both Inverse Source Alpha",
                           "Blend Factor",
                           "Inverse Blend Factor"};
    for (int i = 0; i < 15; ++i)
        e.AddEntry(i + 1, names[i]);
    e.SetKey(selected);
}

void AddressModes(CTQEnum& e)
{
    const char* names[] = {"Wrap", "Mirror", "Clamp", "Border", "Mirror Once"};
    for (int i = 0; i < 5; ++i)
        e.AddEntry(i + 1, names[i]);
    e.SetKey(-1); // no mode until a script chooses one
}

} // namespace

CStandInOverlay::CStandInOverlay(Tolvark::DemoSys::IEntityFactory* factory)
    : AbstractRenderableModifier(factory)
{
    auto* general = new CTQGizmo("General");
    AddParam(general);
    general->Add(new CTQParam(&m_CFileName, "Filename", kImageFilter));
    general->Add(new CTQParam(&m_CAlphaMap, "Alphamap(Filename)", kImageFilter));

    auto* geometry = new CTQGizmo("Geometry");
    AddParam(geometry);
    // Row i is bound to m_CGeometry[i], so the row order decides which element holds which value:
    // X-Scale, the third row, lives in element 2. The table must not outgrow the array.
    const struct {
        const char* name;
        float initial;
        const char* range;
    } shape[] = {{"X-Pos", 0.0f, "[-5.0,15.0]"},         {"Y-Pos", 0.0f, "[-5.0,5.0]"},
                 {"X-Scale", 1.0f, "[0.0,10.0]"},        {"Y-Scale", 1.0f, "[0.0,10.0]"},
                 {"X-Scale Center", 0.5f, "[-2.0,2.0]"}, {"Y-Scale Center", 0.5f, "[-2.0,2.0]"},
                 {"Rot-X", 0.5f, "[-2.0,2.0]"},          {"Rot-Y", 0.5f, "[-2.0,2.0]"}};
    for (unsigned i = 0; i < sizeof shape / sizeof shape[0]; ++i)
        AddFloat(geometry, m_CGeometry[i], shape[i].name, shape[i].initial, shape[i].range);
    geometry->Add(new CTQParam(&m_CAngle, "Angle"));

    auto* colours = new CTQGizmo("Colors & Alpha Blending");
    AddParam(colours);
    m_CAlphaBlending.Set(true);
    colours->Add(new CTQParam(&m_CAlphaBlending, "Enable Alphablending"));
    colours->Add(new CTQParam(&m_CColor, "Color"));
    AddFloat(colours, m_CAlpha, "Alpha", 1.0f, "[0.0,1.0]");
    // Key 5 is index 4, "Source Alpha", and key 6 is "Inverse Source Alpha": ordinary
    // transparency, where an alpha of 0.25 gives a quarter layer and three quarters background.
    BlendFactors(m_CSourceBlend, 5);
    BlendFactors(m_CDestBlend, 6);
    colours->Add(new CTQParam(&m_CSourceBlend, "Source blend mode"));
    colours->Add(new CTQParam(&m_CDestBlend, "Dest blend mode"));
    const char* ops[] = {"Add", "Sub", "Reverse Sub", "Minimum", "Maximum"};
    for (int i = 0; i < 5; ++i)
        m_CBlendOp.AddEntry(i + 1, ops[i]);
    colours->Add(new CTQParam(&m_CBlendOp, "Blend operation"));

    auto* uv = new CTQGizmo("UV Coordinates");
    AddParam(uv);
    // Offset 0,0 with a size of 1 by 1 covers the whole picture exactly once.
    AddFloat(uv, m_CUV[0], "U", 0.0f, "[-32,32]");
    AddFloat(uv, m_CUV[1], "V", 0.0f, "[-32,32]");
    AddFloat(uv, m_CUV[2], "UV Width", 1.0f, "[0,32]");
    AddFloat(uv, m_CUV[3], "UV Height", 1.0f, "[0,32]");
    AddressModes(m_CAddressU);
    AddressModes(m_CAddressV);
    uv->Add(new CTQParam(&m_CAddressU, "U Address Mode"));
    uv->Add(new CTQParam(&m_CAddressV, "V Address Mode"));

    auto* advanced = new CTQGizmo("Advanced");
    AddParam(advanced);
    advanced->Add(new CTQParam(&m_CRotCenterIsScaleCenter, "Rotcenter is Scalecenter"));
    AddFloat(advanced, m_CZoom, "Zoom", 1.0f, "[-10.0,10.0]");

    auto* input = new CTQGizmo("Input");
    AddParam(input);
    m_CHandleInput.Set(true);
    input->Add(new CTQParam(&m_CHandleInput, "Handle Input"));
}

// The parameter receives the address of value, so callers pass a member and not a local.
void CStandInOverlay::AddFloat(CTQGizmo* group, CTQFloat& value, const char* name, float initial,
                               const char* range)
{
    value.Set(initial);
    group->Add(new CTQParam(&value, name, range));
}

// The time is read without a check, so timeMs must not be null. Inside a time-line modifier it is
// the inner time: the aurora test expects 2000 here when the demo stands at 10000.
bool CStandInOverlay::Update(const int* timeMs)
{
    m_updates.push_back(*timeMs);
    return true;
}

const Tolvark::Data::CTQString& CStandInOverlay::GetTypeName() const
{
    // Static because the method returns a reference, which must outlive the call.
    static const Tolvark::Data::CTQString type(kTypeName);
    return type;
}

std::vector<int> CStandInOverlay::TakeUpdates()
{
    // Swapping with an empty vector hands each time out once; a second call with no update between
    // returns nothing.
    std::vector<int> taken;
    taken.swap(m_updates);
    return taken;
}
