#!/usr/bin/env python3
"""Writes the small images the texture tests load. Python standard library only, except the
JPEG, which ffmpeg encodes from the PNG. Run from anywhere; files land next to this script."""
import os
import struct
import subprocess
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def pattern(width, height):
    """RGBA texels that differ in every channel from their neighbours."""
    return [[((x * 67 + y * 13) % 256, (y * 71 + x * 5) % 256, (x * 29 + y * 97 + 40) % 256,
              255 if (x + y) % 3 else 128) for x in range(width)] for y in range(height)]


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def png(pixels, alpha=True):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    height, width = len(pixels), len(pixels[0])
    raw = b"".join(b"\0" + bytes(c for p in row for c in (p if alpha else p[:3])) for row in pixels)
    header = struct.pack(">IIBBBBB", width, height, 8, 6 if alpha else 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")


def grey_png(rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + bytes(row) for row in rows)
    header = struct.pack(">IIBBBBB", len(rows[0]), len(rows), 8, 0, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b"")


def tga(pixels):
    height, width = len(pixels), len(pixels[0])
    # Uncompressed true colour, 32 bits, top-left origin (descriptor bit 5) with 8 alpha bits.
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, width, height, 32, 0x28)
    return header + b"".join(bytes((b, g, r, a)) for row in pixels for (r, g, b, a) in row)


def bmp(pixels):
    height, width = len(pixels), len(pixels[0])
    stride = (width * 3 + 3) & ~3
    rows = []
    for row in reversed(pixels):  # bottom-up
        line = b"".join(bytes((b, g, r)) for (r, g, b, _a) in row)
        rows.append(line + b"\0" * (stride - len(line)))
    body = b"".join(rows)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(body), 2835, 2835, 0, 0)
    return struct.pack("<2sIHHI", b"BM", 14 + 40 + len(body), 0, 0, 54) + info + body


DDSD_CAPS, DDSD_HEIGHT, DDSD_WIDTH, DDSD_PITCH, DDSD_PIXELFORMAT = 0x1, 0x2, 0x4, 0x8, 0x1000
DDSD_MIPMAPCOUNT, DDSD_LINEARSIZE = 0x20000, 0x80000
DDPF_ALPHAPIXELS, DDPF_FOURCC, DDPF_RGB = 0x1, 0x4, 0x40
DDSCAPS_COMPLEX, DDSCAPS_TEXTURE, DDSCAPS_MIPMAP = 0x8, 0x1000, 0x400000
DDSCAPS2_CUBEMAP_ALL = 0x200 | 0xFC00


def dds(width, height, levels, pixelformat, body, caps2=0, linear=0):
    flags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PIXELFORMAT | DDSD_MIPMAPCOUNT
    flags |= DDSD_LINEARSIZE if linear else DDSD_PITCH
    caps = DDSCAPS_TEXTURE | (DDSCAPS_COMPLEX | DDSCAPS_MIPMAP if levels > 1 else 0) | (DDSCAPS_COMPLEX if caps2 else 0)
    header = struct.pack("<4sII", b"DDS ", 124, flags) + struct.pack("<III", height, width, linear or width * 4)
    header += struct.pack("<II", 0, levels) + b"\0" * 44 + pixelformat
    header += struct.pack("<IIIII", caps, caps2, 0, 0, 0)
    return header + body


def fourcc_format(code):
    return struct.pack("<II4sIIIII", 32, DDPF_FOURCC, code, 0, 0, 0, 0, 0)


ARGB_FORMAT = struct.pack("<II4sIIIII", 32, DDPF_RGB | DDPF_ALPHAPIXELS, b"\0\0\0\0", 32,
                          0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)


def dxt_blocks(kind, width, height, seed):
    """Blocks with varied colours, index bits and (DXT3/5) alpha; DXT1 mixes both modes."""
    out = b""
    count = ((width + 3) // 4) * ((height + 3) // 4)
    for i in range(count):
        c0 = (0xF800 >> (i % 3)) ^ (seed * 0x1234 + i * 0x0F1F) & 0xFFFF
        c1 = (0x07E0 + i * 0x2345 + seed * 77) & 0xFFFF
        if kind == b"DXT1" and i % 2:
            c0, c1 = min(c0, c1), max(c0, c1)  # three colours and transparent black
        colour = struct.pack("<HHI", c0, c1, (0xE4E4E4E4 ^ (i * 0x9E3779B1 + seed)) & 0xFFFFFFFF)
        if kind == b"DXT1":
            out += colour
        elif kind == b"DXT3":
            out += struct.pack("<Q", (0xFEDCBA9876543210 ^ (i * 0x1111 + seed)) & 0xFFFFFFFFFFFFFFFF) + colour
        else:
            a0, a1 = (200 + i * 7) % 256, (30 + i * 11) % 256
            if i % 2:
                a0, a1 = min(a0, a1), max(a0, a1)  # six-value mode with 0 and 255
            bits = (0x8D3A2F1C5B7E ^ (i * 0x10203 + seed)) & 0xFFFFFFFFFFFF
            out += bytes((a0, a1)) + bits.to_bytes(6, "little") + colour
    return out


def main():
    p = pattern(4, 4)
    write("pattern.png", png(p))
    write("pattern.tga", tga(p))
    write("pattern.bmp", bmp(p))
    write("odd.png", png(pattern(5, 3)))
    write("grey.png", grey_png([[(x * 32 + y * 4) % 256 for x in range(8)] for y in range(8)]))
    # The JPEG: a smooth picture so the encoder keeps it close (tests compare with the same decoder).
    smooth = [[(x * 16, y * 16, 128, 255) for x in range(16)] for y in range(16)]
    write("smooth.png", png(smooth, alpha=False))
    subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-i", os.path.join(HERE, "smooth.png"),
                    "-q:v", "2", os.path.join(HERE, "smooth.jpg")], check=True)
    os.remove(os.path.join(HERE, "smooth.png"))
    for kind, unit in ((b"DXT1", 8), (b"DXT3", 16), (b"DXT5", 16)):
        # Two levels: 8 x 8 and 4 x 4.
        body = dxt_blocks(kind, 8, 8, 1) + dxt_blocks(kind, 4, 4, 2)
        write("blocks_%s.dds" % kind.decode().lower(), dds(8, 8, 2, fourcc_format(kind), body, linear=4 * unit))
    faces = b""
    for face in range(6):
        faces += b"".join(bytes(((x * 60 + face * 40) % 256, (y * 60 + face * 20) % 256, (face * 42) % 256, 255))
                          for y in range(4) for x in range(4))
    write("cube.dds", dds(4, 4, 1, ARGB_FORMAT, faces, caps2=DDSCAPS2_CUBEMAP_ALL))


if __name__ == "__main__":
    main()
