#pragma once
// The loading screen of scripts played with an engine: the loader picture with a progress
// bar over it, both drawn as overlays and presented at once.
#include "shell/ITQLoadingScreen.h"

#include <memory>

namespace quarn {
class Overlay;
}

class CTQOverlayLoadingScreen : public ITQLoadingScreen {
public:
    // The bar's full length in units of the output width.
    static constexpr float kFullBar = 0.845f;

    CTQOverlayLoadingScreen();
    ~CTQOverlayLoadingScreen() override;

    void Begin(int expectedTokens) override;
    void Draw(float ratio) override;
    void End() override;

    quarn::Overlay* GetPicture() const { return m_pPicture.get(); }
    quarn::Overlay* GetBar() const { return m_pBar.get(); }

private:
    std::unique_ptr<quarn::Overlay> m_pPicture;
    std::unique_ptr<quarn::Overlay> m_pBar;
};
