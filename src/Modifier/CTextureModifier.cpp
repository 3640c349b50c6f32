/*
 * Edits a material's texture slot that arrives as input 0 and passes the same slot on as output.
 * SetInput keeps a pointer to the slot, points the output at the same material and kind, and fills
 * the display parameters. The two name parameters both load through LoadNamed, and the filter
 * parameters act on the texture found under the slot's current name. Without a connected slot,
 * loading, filtering and updating do nothing.
 */
#include "Modifier/CTextureModifier.h"

#include "Data/Exceptions/CTQException.h"
#include "DemoSys/CTQGizmo.h"
#include "DemoSys/CTQParam.h"
#include "engine/resources/ITexture.h"
#include "engine/resources/TextureManager.h"

using namespace Tolvark;
using namespace Tolvark::DemoSys;
using Tolvark::Data::CTQString;

namespace {

constexpr const char* kImageFilter = "JPG Files (*.jpg)|*.jpg|Bitmap Files (*.bmp)|*.bmp";

// Keys are the device's filter numbers.
void FillFilter(Data::CTQEnum& target, int selected)
{
    const char* names[] = {"Disable", "Point", "Linear", "Anisotropic"};
    for (int key = 0; key < 4; ++key)
        target.AddEntry(key, names[key]);
    // Sets the initial choice only; OnFilter passes the keys on to a texture when a filter
    // parameter changes.
    target.SetKey(selected);
}

} // namespace

CTextureModifier::CTextureModifier(IEntityFactory* factory) : CTQModifier(factory)
{
    DeclareInput<TextureModifierData>();
    DeclareOutput(&m_output);
    m_CName.SetRange(kImageFilter);
    FillFilter(m_CMinFilter, quarn::ITexture::FILTER_LINEAR);
    FillFilter(m_CMagFilter, quarn::ITexture::FILTER_ANISOTROPIC);
    FillFilter(m_CMipFilter, quarn::ITexture::FILTER_LINEAR);

    auto* general = new CTQGizmo("General");
    AddParam(general);
    general->Add(new CTQParam(&m_CName, "Name", TQOnChange(this, &CTextureModifier::OnName)));
    general->Add(new CTQParam(&m_CCurrentlyLoaded, "Currently loaded"));
    general->Add(new CTQParam(&m_CType, "Type"));
    general->Add(new CTQParam(&m_CHack, "HACK HACK", TQOnChange(this, &CTextureModifier::OnHack)));
    auto* filtering = new CTQGizmo("Filtering");
    AddParam(filtering);
    filtering->Add(
        new CTQParam(&m_CMinFilter, "Minifying Filter", TQOnChange(this, &CTextureModifier::OnFilter)));
    filtering->Add(
        new CTQParam(&m_CMagFilter, "Magnifying Filter", TQOnChange(this, &CTextureModifier::OnFilter)));
    filtering->Add(
        new CTQParam(&m_CMipFilter, "Mipmap Filter", TQOnChange(this, &CTextureModifier::OnFilter)));
}

const CTQString& CTextureModifier::GetTypeName() const
{
    static const CTQString type(kTypeName);
    return type;
}

const char* CTextureModifier::KindText(unsigned kind)
{
    switch (kind) {
    case TextureModifierData::kDiffuse:
        return "Diffuse Texture";
    case TextureModifierData::kBump:
        return "Bump Texture";
    case TextureModifierData::kEnvironment:
        return "Env Texture";
    case TextureModifierData::kAlpha:
        return "Alpha Texture";
    default:
        return nullptr;
    }
}

void CTextureModifier::SetInput(unsigned slot, IModifierData* data)
{
    auto* texture = slot == 0 ? dynamic_cast<TextureModifierData*>(data) : nullptr;
    const char* kind = texture ? KindText(texture->GetKind()) : nullptr;
    // Checked before the base class makes the connection, so a refused kind leaves the present
    // slot, output and display untouched.
    if (texture && !kind) throw Data::Exceptions::CTQException("Unknown texture type in texture modifier.");
    CTQModifier::SetInput(slot, data);
    if (!texture) return;
    m_pSlot = texture;
    // The output object stays the same and only its target changes, so the next modifier works on
    // the same material and slot kind.
    m_output.Retarget(texture->GetMaterial(), texture->GetKind());
    m_CType = kind;
    ShowLoaded();
}

// Drops the slot pointer and empties the output before the base class breaks the connection, so
// nothing here keeps using a slot that is no longer an input. Other slots hold no state of their
// own.
void CTextureModifier::ClearInput(unsigned slot)
{
    if (slot == 0) {
        m_pSlot = nullptr;
        m_output.Retarget(nullptr, 0);
        m_CType = "None";
        m_CCurrentlyLoaded = "<none>";
    }
    CTQModifier::ClearInput(slot);
}

void CTextureModifier::ShowLoaded()
{
    // The name is read back from the slot, so the display follows what the slot reports and not
    // what was asked for.
    if (m_pSlot) m_CCurrentlyLoaded = m_pSlot->GetTextureName().c_str();
}

void CTextureModifier::LoadNamed(const CTQString& name)
{
    if (!m_pSlot) return;
    m_pSlot->LoadTexture(name);
    ShowLoaded();
}

void CTextureModifier::OnName()
{
    LoadNamed(m_CName);
}

void CTextureModifier::OnHack()
{
    LoadNamed(m_CHack);
}

// The filters are set on the texture object held by the texture manager, not on the slot, so
// whatever else draws with that object is filtered the same way. All three are sent whichever one
// changed. An unnamed slot, an absent manager or a name the manager returns nothing for ends the
// call early.
void CTextureModifier::OnFilter()
{
    const CTQString name = m_pSlot ? m_pSlot->GetTextureName() : CTQString();
    quarn::TextureManager* manager = quarn::GetTextureManager();
    if (name.IsEmpty() || !manager) return;
    quarn::ITexture* texture = manager->GetRessource(name);
    if (!texture) return;
    texture->SetMinFilter(std::uint32_t(m_CMinFilter.GetKey()));
    texture->SetMagFilter(std::uint32_t(m_CMagFilter.GetKey()));
    texture->SetMipFilter(std::uint32_t(m_CMipFilter.GetKey()));
}

bool CTextureModifier::Update(const int* timeMs)
{
    // The slot takes its time in seconds: 1500 ms is passed as 1.5.
    if (m_pSlot && timeMs) m_pSlot->Update(float(*timeMs) / 1000.0f);
    return true;
}
