/*
 * Draws a text with a font the modifier owns. Position, text and colour are read afresh at each
 * draw, while height, spacing and style reach the font through change handlers. OnStyle also
 * stores the flags that later draws pass along.
 */
#include "Modifier/CTextModifier.h"

#include "DemoSys/CTQGizmo.h"
#include "DemoSys/CTQParam.h"
#include "engine/font/Font2D.h"

using namespace Tolvark;
using namespace Tolvark::DemoSys;
using Tolvark::Data::CTQString;

CTextModifier::CTextModifier(IEntityFactory* factory)
    : CTQModifier(factory), m_pFont(std::make_unique<quarn::Font2D>())
{
    // Matches the default height of 20 and the default of no bold, as no handler has run yet.
    m_pFont->Create(kFace, 20, 0, 1.0f);

    auto* basic = new CTQGizmo("Basic");
    AddParam(basic);
    basic->Add(new CTQParam(&m_CXPos, "X-Pos"));
    basic->Add(new CTQParam(&m_CYPos, "Y-Pos"));
    basic->Add(new CTQParam(&m_CText, "Text"));
    basic->Add(new CTQParam(&m_CColor, "Color"));
    basic->Add(new CTQParam(&m_CFontHeight, "Font Height", TQOnChange(this, &CTextModifier::OnFontHeight)));
    basic->Add(new CTQParam(&m_CXSpacing, "X Spacing", TQOnChange(this, &CTextModifier::OnXSpacing)));

    auto* flags = new CTQGizmo("Flags");
    AddParam(flags);
    flags->Add(new CTQParam(&m_CFiltered, "Filtered", TQOnChange(this, &CTextModifier::OnStyle)));
    flags->Add(new CTQParam(&m_CBold, "Bold", TQOnChange(this, &CTextModifier::OnStyle)));
}

CTextModifier::~CTextModifier() = default;

const CTQString& CTextModifier::GetTypeName() const
{
    static const CTQString type(kTypeName);
    return type;
}

bool CTextModifier::Update(const int* timeMs)
{
    // The time has no influence on the picture, so a missing one can count as 0.
    return Render(timeMs ? *timeMs : 0);
}

bool CTextModifier::Render(int)
{
    m_pFont->DrawText(m_CXPos, m_CYPos, m_CColor, static_cast<const CTQString&>(m_CText).Str(),
                      m_byDrawFlags);
    return true;
}

// A new height comes in the regular face: bold returns with the next style change.
void CTextModifier::OnFontHeight()
{
    m_pFont->Create(kFace, m_CFontHeight, 0, 1.0f);
}

void CTextModifier::OnXSpacing()
{
    m_pFont->SetExtraSpacing(m_CXSpacing);
}

void CTextModifier::OnStyle()
{
    // Bold contributes 1 and filtering 8, so both together give 9. The member starts at 8,
    // matching the defaults of filtered and not bold.
    m_byDrawFlags = std::uint8_t((m_CBold ? 1 : 0) + (m_CFiltered ? 8 : 0));
    m_pFont->Create(kFace, m_CFontHeight, m_byDrawFlags, 1.0f);
}
