/*
 * Shows loading progress with overlays: Begin builds them, each Draw sets the bar's length and
 * presents a whole frame, and End frees them. Outside Begin and End there is no bar and Draw does
 * nothing.
 */
#include "shell/CTQOverlayLoadingScreen.h"

#include "Data/Color.h"
#include "engine/core/Core.h"
#include "engine/material/Material.h"
#include "engine/resources/TextureManager.h"
#include "engine/scene/Overlay.h"

#include <algorithm>

// Defined here because the header only declares Overlay, and deleting one through unique_ptr needs
// the complete type.
CTQOverlayLoadingScreen::CTQOverlayLoadingScreen() = default;

CTQOverlayLoadingScreen::~CTQOverlayLoadingScreen() = default;

void CTQOverlayLoadingScreen::Begin(int)
{
    m_pBar = std::make_unique<quarn::Overlay>();
    m_pBar->SetXPos(0.073f);
    m_pBar->SetYPos(0.4225f);
    m_pBar->SetXScale(0.65012354f);
    m_pBar->SetYScale(0.043f);
    m_pBar->SetScaleCenter(1.0f, 0.5f);
    m_pBar->SetColor(quarn::Color(1.0f, 1.0f, 1.0f, 0.738f));
    m_pBar->SetAlphaBlending(true);
    m_pBar->GetOwnMaterial().SetAlphaBlending(true);

    m_pPicture.reset();
    quarn::TextureManager* manager = quarn::GetTextureManager();
    // The picture is optional: if it cannot be registered, the bar is shown alone.
    if (manager && manager->RegisterLoaderPicture()) {
        m_pPicture = std::make_unique<quarn::Overlay>();
        m_pPicture->SetTexture(quarn::TextureManager::kLoaderName);
    }
}

void CTQOverlayLoadingScreen::Draw(float ratio)
{
    quarn::Core& core = quarn::Core::Instance();
    if (!m_pBar || !core.GetDevice()) return;
    core.TQBeginRender(true);
    // Drawn before the bar, so that the bar lies on top.
    if (m_pPicture) m_pPicture->Render(0.0f);
    // Replaces the length set in Begin. A ratio of 0.5 gives 0.4225, and anything above 1 stays at
    // the full 0.845.
    m_pBar->SetXScale(std::clamp(ratio, 0.0f, 1.0f) * kFullBar);
    m_pBar->MarkDirty();
    m_pBar->Render(0.0f);
    core.TQEndRender(true, nullptr);
}

void CTQOverlayLoadingScreen::End()
{
    m_pPicture.reset();
    m_pBar.reset();
}
