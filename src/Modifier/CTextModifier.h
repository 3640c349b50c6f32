#pragma once
// "Misc\Text": a line (or lines) of text drawn in screen pixels with a font of its own,
// in a colour, optionally bold and filtered, with extra spacing between glyphs.
#include "Data/Color.h"
#include "Data/TQValueTypes.h"
#include "DemoSys/CTQAnimatable.h"
#include "DemoSys/CTQModifier.h"
#include "DemoSys/IEntityFactory.h"

#include <cstdint>
#include <memory>

namespace quarn {
class Font2D;
}

class CTextModifier : public Tolvark::DemoSys::CTQModifier<CTextModifier>,
                      public Tolvark::DemoSys::CTQAnimatable {
public:
    static constexpr const char* kTypeName = "Misc\\Text";
    static constexpr const char* kFace = "Arial";

    // Builds the font: "Arial" at 20 points, regular. Throws when no face can be made.
    explicit CTextModifier(Tolvark::DemoSys::IEntityFactory* factory);
    ~CTextModifier() override;

    // Draws the text when the time line updates the modifier.
    bool Update(const int* timeMs) override;
    const Tolvark::Data::CTQString& GetTypeName() const override;
    Tolvark::DemoSys::IAnimatable* GetAnimatable() override { return this; }

    bool Render(int timeMs);

    quarn::Font2D& GetFont() const { return *m_pFont; }
    std::uint8_t GetDrawFlags() const { return m_byDrawFlags; }

private:
    void OnFontHeight();
    void OnXSpacing();
    void OnStyle();

    std::unique_ptr<quarn::Font2D> m_pFont;
    Tolvark::Data::CTQFloat m_CXPos{0.1f}, m_CYPos{0.1f};
    Tolvark::Data::CTQString m_CText{"Text"};
    quarn::Color m_CColor{1, 1, 1, 1};
    Tolvark::Data::CTQInt m_CFontHeight{20};
    Tolvark::Data::CTQBool m_CBold{false};
    Tolvark::Data::CTQBool m_CFiltered{true};
    std::uint8_t m_byDrawFlags = 8;
    Tolvark::Data::CTQInt m_CXSpacing{0};
};

using CTextModifierFactory = Tolvark::DemoSys::CTQEntitityFactory<CTextModifier>;
