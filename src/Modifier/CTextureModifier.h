#pragma once
// "Texture": edits one texture slot of a material: which file it shows and how the texture
// is filtered. Its output is the same slot, for the next modifier in a chain.
#include "Data/CTQEditableString.h"
#include "Data/CTQEnum.h"
#include "Data/CTQFileName.h"
#include "DemoSys/CTQAnimatable.h"
#include "DemoSys/CTQModifier.h"
#include "DemoSys/IEntityFactory.h"
#include "engine/material/TextureModifierData.h"

class CTextureModifier : public Tolvark::DemoSys::CTQModifier<CTextureModifier>,
                         public Tolvark::DemoSys::CTQAnimatable {
public:
    static constexpr const char* kTypeName = "Texture";

    explicit CTextureModifier(Tolvark::DemoSys::IEntityFactory* factory);

    const Tolvark::Data::CTQString& GetTypeName() const override;
    Tolvark::DemoSys::IAnimatable* GetAnimatable() override { return this; }
    bool Update(const int* timeMs) override;
    // Throws "Unknown texture type in texture modifier." for a slot of another kind; the
    // connection is then not made.
    void SetInput(unsigned slot, Tolvark::DemoSys::IModifierData* data) override;
    void ClearInput(unsigned slot) override;

    // What "Type" shows for a slot kind; null for a kind the modifier does not know.
    static const char* KindText(unsigned kind);

private:
    void OnName();
    void OnHack();
    void OnFilter();
    void LoadNamed(const Tolvark::Data::CTQString& name);
    void ShowLoaded();

    Tolvark::Data::CTQFileName m_CName;
    Tolvark::Data::CTQString m_CCurrentlyLoaded{"<none>"};
    Tolvark::Data::CTQString m_CType{"None"};
    Tolvark::Data::CTQEditableString m_CHack;
    Tolvark::Data::CTQEnum m_CMinFilter, m_CMagFilter, m_CMipFilter;
    TextureModifierData* m_pSlot = nullptr;
    TextureModifierData m_output{nullptr, 0};
};

using CTextureModifierFactory = Tolvark::DemoSys::CTQEntitityFactory<CTextureModifier>;
