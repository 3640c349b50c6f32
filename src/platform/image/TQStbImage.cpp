// The one place that compiles the stb_image decoder, limited to the formats we accept.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_JPEG
#define STBI_ONLY_PNG
#define STBI_ONLY_TGA
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
// Larger images do not fit a texture anyway; refusing them early keeps a damaged header from
// asking for gigabytes.
#define STBI_MAX_DIMENSIONS 16384
#include <stb/stb_image.h>
