/*
 * Produces the window icon as an SDL surface with four bytes per pixel, in the order red, green,
 * blue, alpha. A resource that is found gets decoded by stb_image and copied row by row; without
 * one, a disc is computed pixel by pixel. Both ways allocate through NewSurface, which turns an
 * SDL failure into null and an error text.
 */
#include "platform/window/TQWindowIcon.h"

#include "IO/TQResources.h"

#include <SDL.h>
#include <stb_image.h>

#include <cmath>
#include <cstring>

namespace Tolvark::GUI {

namespace {

constexpr int kDrawnSize = 32;

SDL_Surface* NewSurface(int width, int height, std::string& error)
{
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface) error = SDL_GetError();
    return surface;
}

// A dark disc with a light ring: readable at the sizes desktops show icons.
SDL_Surface* DrawIcon(std::string& error)
{
    SDL_Surface* surface = NewSurface(kDrawnSize, kDrawnSize, error);
    if (!surface) return nullptr;
    // The middle of pixels 0 to 31 is 15.5, so the disc is symmetric. Corner (0, 0) lies about
    // 21.9 away and becomes transparent.
    const float centre = (kDrawnSize - 1) / 2.0f;
    for (int y = 0; y < kDrawnSize; ++y) {
        auto* row = static_cast<Uint8*>(surface->pixels) + y * surface->pitch;
        for (int x = 0; x < kDrawnSize; ++x) {
            float distance = std::hypot(x - centre, y - centre);
            Uint8* pixel = row + x * 4;
            Uint8 alpha = distance <= 15.5f ? 255 : 0;
            bool ring = distance >= 10.0f && distance <= 13.0f;
            // The shade grows downwards from 40 at the top row to 164 at y = 31, so it fits a
            // byte.
            Uint8 shade = ring ? 235 : static_cast<Uint8>(40 + 4 * y);
            pixel[0] = ring ? 250 : 20;
            pixel[1] = ring ? 190 : shade / 2;
            pixel[2] = ring ? 60 : shade;
            pixel[3] = alpha;
        }
    }
    return surface;
}

SDL_Surface* DecodeIcon(const IO::TQResource& resource, std::string& error)
{
    int width = 0, height = 0, channels = 0;
    // The final 4 makes stb_image deliver RGBA whatever the file holds, matching the surface
    // format.
    unsigned char* pixels =
        stbi_load_from_memory(resource.data, static_cast<int>(resource.size), &width, &height, &channels, 4);
    if (!pixels) {
        error = std::string("The icon picture cannot be read: ") + stbi_failure_reason();
        return nullptr;
    }
    SDL_Surface* surface = NewSurface(width, height, error);
    if (surface) {
        for (int y = 0; y < height; ++y) {
            // Copied by row because the surface's pitch may be larger than width * 4.
            std::memcpy(static_cast<Uint8*>(surface->pixels) + y * surface->pitch, pixels + y * width * 4,
                        static_cast<std::size_t>(width) * 4);
        }
    }
    // Reached even when no surface could be made, so the decoded pixels are released either way.
    stbi_image_free(pixels);
    return surface;
}

} // namespace

SDL_Surface* TQLoadWindowIcon(const char* resourceName, std::string& error)
{
    // Drawing replaces only an absent resource; one that fails to decode yields null and the
    // error.
    const IO::TQResource* resource = IO::TQFindResource(resourceName, "ICON");
    return resource ? DecodeIcon(*resource, error) : DrawIcon(error);
}

} // namespace Tolvark::GUI
