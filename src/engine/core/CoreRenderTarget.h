#pragma once
// One render target of the engine: a colour surface (or level 0 of a texture) with an
// optional depth-stencil surface. The back buffer's record borrows the device's colour
// surface; every other record owns what it holds.
#include "platform/gfx/Surface.h"
#include "platform/gfx/Texture.h"

#include <cstdint>
#include <memory>

namespace quarn {

struct CoreRenderTarget {
    pallomir::gfx::Surface* pColorSurface = nullptr; // may be null: then level 0 of pTexture
    std::unique_ptr<pallomir::gfx::Surface> pDepthStencil;
    std::unique_ptr<pallomir::gfx::Texture> pTexture;
    std::uint32_t uWidth = 0;
    std::uint32_t uHeight = 0;
    bool bHasDepth = false;
    bool bHasStencil = false;

    pallomir::gfx::Surface* ColorSurface() const
    {
        if (pColorSurface) return pColorSurface;
        return pTexture ? pTexture->GetSurfaceLevel(0) : nullptr;
    }
};

} // namespace quarn
