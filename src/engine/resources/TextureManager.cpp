/*
 * Creates textures on request and registers them by name, so a second request for a name finds the
 * existing entry. A name containing ".dds" is tried as a cube map first and as a 2D texture if the
 * file holds no cube; other names go straight to 2D. CreateAlphaMap reads two textures back into
 * memory, combines them there and registers the result as a texture of its own. The render target
 * slots are installed by the constructor and removed by the destructor before the entries are
 * cleared.
 */
#include "engine/resources/TextureManager.h"

#include "Data/Color.h"
#include "Data/Exceptions/CTQException.h"
#include "IO/TQResources.h"
#include "engine/resources/CubeTexture.h"
#include "engine/resources/TQEngineRenderTargetSlot.h"
#include "engine/resources/TQTextureImages.h"
#include "engine/resources/TQTextureLog.h"
#include "engine/resources/Texture.h"
#include "platform/gfx/Texture.h"
#include "platform/image/TQAlphaMap.h"

#include <memory>

namespace quarn {

namespace img = Tolvark::Platform;
using Tolvark::Data::CTQString;
using Tolvark::Data::Exceptions::CTQException;

namespace {

// Only the letters A to Z are lowered, so the result does not depend on the locale. The text may
// stand anywhere in the name: "sky.DDS" and "sky.dds.old" both count.
bool NamesCubeFile(const CTQString& name)
{
    std::string lower = name.Str();
    for (char& c : lower)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return lower.find(".dds") != std::string::npos;
}

std::string Number(double value)
{
    return CTQString::Format("%f", value).Str();
}

// Level 0 of a texture's pixels, or the exception text that says why not.
img::CTQImage ReadPixels(ITexture& texture, const char* lockFailure)
{
    // This call may load the texture again if it was unloaded, so the null test also catches a
    // load that failed.
    pallomir::gfx::Texture* device = texture.GetDeviceTexture();
    if (!device || !device->GetSurfaceLevel(0))
        throw CTQException("[quarn][texture]: Failed to retrieve surface level from texture...");
    img::CTQImage image;
    if (!TQReadLevel0(*device, image)) throw CTQException(lockFailure);
    return image;
}

} // namespace

TextureManager::TextureManager()
{
    TQInstallEngineRenderTargetSlots();
}

TextureManager::~TextureManager()
{
    TQRemoveEngineRenderTargetSlots();
    ClearAll();
}

bool TextureManager::RequestRessource(const Name& name)
{
    if (HasRessource(name)) return true;
    if (NamesCubeFile(name)) {
        auto cube = std::make_unique<CubeTexture>(name);
        cube->SetFlatImagesExpected(true);
        if (cube->Load()) {
            RegisterRessource(std::move(cube), false);
            return true;
        }
        // Only a file that turned out to hold no cube gets a second try as 2D. After any other
        // failure the cube object is dropped and the name stays free for a later request.
        if (!cube->WasNotCube()) return false;
        // A DDS file holding a 2D image is a 2D texture; a broken one leaves no entry either.
        auto flat = std::make_unique<Texture>(name);
        if (!flat->WarmUp()) return false;
        RegisterRessource(std::move(flat), false);
        TQTextureInfo("[quarn][texture]: " + name.Str() + " holds no cube map; loaded as 2D texture.");
        return true;
    }
    auto texture = std::make_unique<Texture>(name);
    const bool loaded = texture->WarmUp();
    // Registered whether or not the load worked, so a later request for this name is answered with
    // true by the first test and does not open the file again.
    RegisterRessource(std::move(texture), false);
    return loaded;
}

bool TextureManager::CreateEmptyTexture(const Name& name, std::uint32_t width, std::uint32_t height)
{
    if (HasRessource(name)) return false;
    auto texture = std::make_unique<Texture>(name);
    texture->CreateEmpty(width, height);
    // After a successful CreateEmpty the texture counts as loaded, so WarmUp only adds the warming
    // draw.
    texture->WarmUp();
    RegisterRessource(std::move(texture), false);
    return true;
}

ITexture* TextureManager::CreateAlphaMap(ITexture* diffuse, ITexture* alpha, const Color& colour)
{
    if (!alpha) throw CTQException("[quarn][texture]: Failed to retrieve surface level from texture...");
    // The mask's name comes first: mask "a.png" with diffuse "b.png" gives
    // "a.pngb.png_AUTOGENALPHA". Without a diffuse image its part is simply left out.
    const CTQString name = alpha->GetName() + (diffuse ? diffuse->GetName() : CTQString()) + "_AUTOGENALPHA";
    const std::string diffuseName = diffuse ? diffuse->GetName().Str() : std::string("<no diffuse>");
    if (ITexture* cached = FindRessource(name)) {
        TQTextureInfo("[quarn][texture]: Alphamap with diffuse " + diffuseName + " and alpha " +
                      alpha->GetName().Str() + " has already been created. Fetching tex again.");
        return cached;
    }
    // The results of these loads are not tested here, because ReadPixels throws when a texture has
    // no surface to read.
    alpha->Load();
    if (diffuse) diffuse->Load();
    TQTextureInfo("[quarn][texture]: Trying to create alphamap with diffuse " + diffuseName +
                  " and alphamap " + alpha->GetName().Str());

    const img::CTQImage alphaImage =
        ReadPixels(*alpha, "[quarn][texture]: Failed to lock src rect of alpha texture...");
    img::CTQImage diffuseImage;
    // When one texture plays both parts its pixels are read once, and diffuseSource below points
    // to the mask's image.
    if (diffuse && diffuse != alpha)
        diffuseImage = ReadPixels(*diffuse, "[quarn][texture]: Failed to lock dst rect of alpha texture...");
    TQTextureInfo("[quarn][texture]: Got all surface levels.");
    TQTextureInfo("[quarn][texture]: Locked all textures.");
    TQTextureInfo("[quarn][texture]: Fetched FB ptrs.");
    const img::CTQImage* diffuseSource = !diffuse ? nullptr : diffuse == alpha ? &alphaImage : &diffuseImage;
    // Mask pixels per diffuse pixel: a mask 256 wide over a picture 512 wide gives 0.5. Both
    // ratios only go to the log; TQCreateAlphaMap receives the images themselves.
    const double stepw = diffuseSource ? double(alphaImage.GetWidth()) / diffuseSource->GetWidth() : 1.0;
    const double steph = diffuseSource ? double(alphaImage.GetHeight()) / diffuseSource->GetHeight() : 1.0;
    TQTextureInfo("[quarn][texture]: stepw=" + Number(stepw) + ", steph=" + Number(steph));
    TQTextureInfo("[quarn][texture]: alphawidth=" + std::to_string(alphaImage.GetWidth()) +
                  ", alphaheight=" + std::to_string(alphaImage.GetHeight()));
    if (diffuseSource)
        TQTextureInfo("[quarn][texture]: diffusewidth=" + std::to_string(diffuseSource->GetWidth()) +
                      ", diffuseheight=" + std::to_string(diffuseSource->GetHeight()));

    img::TQImageResult combined =
        img::TQCreateAlphaMap(diffuseSource, alphaImage, {colour.r, colour.g, colour.b});
    if (!combined.Ok()) throw CTQException("[quarn][texture]: Failed to lock src rect of alpha texture...");
    auto result = std::make_unique<Texture>(name);
    // The result is registered only at the end, so an exception here frees it and leaves no
    // half-made entry that a later call would fetch as finished.
    if (!result->CreateFromImage(combined.image))
        throw CTQException(
            "[quarn][texture]: Failed to lock rect of created result texture (CreateAlphaMap)...");
    TQTextureInfo("[quarn][texture]: Applied alpha, trying to unlock and release.");
    TQTextureInfo(
        "[quarn][texture]: img = " + (diffuse ? diffuse->GetName().Str() : std::string("<no diffuse>")) +
        ", alpha = " + alpha->GetName().Str());
    // The sources reload on demand; until then their video memory is free.
    alpha->Unload();
    // A texture that played both parts has been unloaded by the line above.
    if (diffuse && diffuse != alpha) diffuse->Unload();
    return RegisterRessource(std::move(result), false);
}

bool TextureManager::RegisterLoaderPicture()
{
    const Tolvark::IO::TQResource* resource =
        Tolvark::IO::TQFindResource(kLoaderResourceName, kLoaderResourceType);
    if (!resource) {
        TQTextureError("[quarn][texture]: The executable holds no loader picture (resource 123, IMAGE).");
        return false;
    }
    auto picture = std::make_unique<Texture>(CTQString(kLoaderName));
    // The texture keeps the pointer and the size, not a copy, so that it can decode the picture
    // again after an Unload. This relies on the resource staying in memory as part of the
    // executable.
    if (!picture->LoadFromEmbedded(resource->data, resource->size)) return false;
    picture->WarmUp();
    RegisterRessource(std::move(picture), true);
    return true;
}

// Looks in the singleton registry by class name, so a missing manager gives null rather than an
// access to an object that is not there. The cast is not checked at run time: the entry under this
// name has to be a TextureManager.
TextureManager* GetTextureManager()
{
    auto& registry = Tolvark::Common::TQGetSingletonRegistry();
    const auto it = registry.find(TextureManager::ClassName());
    return it == registry.end() ? nullptr : static_cast<TextureManager*>(it->second);
}

} // namespace quarn
