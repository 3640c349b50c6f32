#pragma once
// The registry of every texture the demo uses, and the only owner of their device objects.
// The engine start-up creates it and the shut-down releases it; GetTextureManager() is null
// outside that time.
#include "Data/CTQSingleton.h"
#include "engine/resources/ITexture.h"
#include "engine/resources/RessourceManager.h"

#include <cstdint>

namespace quarn {

class Color;

class TextureManager : public RessourceManager<ITexture>,
                       public Tolvark::Common::CTQSingleton<TextureManager, 1> {
public:
    // The name of the loading-screen picture and where the executable holds it.
    static constexpr const char* kLoaderName = "<INTERNAL>loader";
    static constexpr const char* kLoaderResourceName = "123";
    static constexpr const char* kLoaderResourceType = "IMAGE";

    TextureManager();
    ~TextureManager() override;

    // True when the name was registered already, or when its new texture loaded. A name
    // containing ".dds" (any letter case) becomes a cube texture (a DDS file holding a 2D
    // image becomes a 2D texture); one that fails to load is not registered. Any other name
    // becomes a 2D texture, warmed up, and is registered even when its file failed to load
    // (false then; a later Load may succeed once the file is there).
    bool RequestRessource(const Name& name) override;

    // A blank A8R8G8B8 texture of one level under a free name; false when the name is taken.
    bool CreateEmptyTexture(const Name& name, std::uint32_t width, std::uint32_t height);

    // The combination of a diffuse image (may be null) and an alpha mask, registered as
    // alpha name + diffuse name + "_AUTOGENALPHA" and fetched from there when it exists.
    // Throws CTQException when the pixels cannot be reached.
    ITexture* CreateAlphaMap(ITexture* diffuse, ITexture* alpha, const Color& colour);

    // Registers "<INTERNAL>loader" from the picture built into the executable; false (logged)
    // when the executable holds none or it does not decode.
    bool RegisterLoaderPicture();
};

// The texture manager, or null when the engine has not made one.
TextureManager* GetTextureManager();

} // namespace quarn
