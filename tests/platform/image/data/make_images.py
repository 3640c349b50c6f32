#!/usr/bin/env python3
"""Writes the small images the decoder tests read (run from this folder; needs Pillow).

The lossless files hold the pattern the tests compute themselves (PatternPixel in
ImageDecoderTest.cpp); the JPEG files hold flat 8x8 blocks so that the loss stays small.
"""
from PIL import Image

W, H = 5, 3


def pattern(x, y):
    return (40 * x + 10, 70 * y + 20, (x * y * 23 + 5) % 256, 255 - 50 * x - 10 * y)


def grey(x, y):
    return 30 * x + 60 * y + 5


def make(mode, fn):
    img = Image.new(mode, (W, H))
    img.putdata([fn(x, y) for y in range(H) for x in range(W)])
    return img


rgba = make("RGBA", pattern)
rgb = make("RGB", lambda x, y: pattern(x, y)[:3])
grey_img = make("L", grey)
grey_alpha = make("LA", lambda x, y: (grey(x, y), pattern(x, y)[3]))

rgb.save("rgb.png")
rgba.save("rgba.png")
grey_img.save("grey.png")
grey_alpha.save("greyalpha.png")
pal = Image.new("P", (W, H))
palette = [c for y in range(H) for x in range(W) for c in pattern(x, y)[:3]]
pal.putpalette(palette)
pal.putdata(list(range(W * H)))
pal.save("palette.png")

rgb.save("rgb.bmp")
rgba.save("rgba.bmp")
grey_img.save("grey.bmp")

rgb.save("rgb.tga")
rgba.save("rgba.tga")
rgba.save("rgba_rle.tga", compression="tga_rle")
rgb.save("rgb_topdown.tga", orientation=1)

BLOCKS = [(200, 40, 40), (40, 200, 40), (40, 40, 200), (230, 230, 60)]
jpeg = Image.new("RGB", (16, 16))
jpeg.putdata([BLOCKS[(y // 8) * 2 + x // 8] for y in range(16) for x in range(16)])
jpeg.save("blocks.jpg", quality=95, subsampling=0)
jpeg.convert("L").save("blocks_grey.jpg", quality=95)
