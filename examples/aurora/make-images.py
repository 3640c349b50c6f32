#!/usr/bin/env python3
"""Draws the images of the "aurora" demo with nothing but the standard library.

Every image is computed pixel by pixel and written as an RGBA PNG (zlib + struct); the
background is written as a PNG beside the others and turned into bg.jpg with ffmpeg when
ffmpeg is there. Random parts (stars, dither) use a fixed seed, so the same Python gives
the same files.

    python3 make-images.py [OUTPUT-DIR]     (default: the folder of this script)
"""
import math
import os
import random
import shutil
import struct
import subprocess
import sys
import zlib

# --- PNG writer ---------------------------------------------------------------------------


def write_png(path, width, height, rgba):
    """rgba: a flat list of floats 0..1, four per pixel, rows from the top."""
    raw = bytearray()
    for y in range(height):
        raw.append(0)  # filter: none
        row = rgba[y * width * 4:(y + 1) * width * 4]
        raw.extend(min(255, max(0, int(v * 255.0 + 0.5))) for v in row)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def image(width, height, pixel):
    """Builds an image from pixel(x, y) -> (r, g, b, a), x and y the pixel centre in 0..1."""
    out = []
    for j in range(height):
        v = (j + 0.5) / height
        for i in range(width):
            out.extend(pixel((i + 0.5) / width, v))
    return out


def smoothstep(e0, e1, x):
    t = min(1.0, max(0.0, (x - e0) / (e1 - e0)))
    return t * t * (3.0 - 2.0 * t)


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def hexcolor(text):
    return tuple(int(text[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


# --- The pictures ---------------------------------------------------------------------------


def background(width, height, seed=7):
    """Night sky: a deep gradient, a warm glow on the horizon, stars, and aurora curtains."""
    rnd = random.Random(seed)
    stars = {}
    for _ in range(140):
        x, y = rnd.randrange(width), rnd.randrange(int(height * 0.62))
        stars[(x, y)] = rnd.uniform(0.25, 1.0) ** 2
    top, middle, bottom = hexcolor("03040d"), hexcolor("130d36"), hexcolor("2c0f3f")
    horizon = hexcolor("ff5c8a")
    green, violet = hexcolor("2dffa0"), hexcolor("8a5cff")
    out = []
    for j in range(height):
        v = (j + 0.5) / height
        sky = mix(top, middle, smoothstep(0.0, 0.6, v)) if v < 0.6 else mix(middle, bottom, smoothstep(0.6, 1.0, v))
        glow = math.exp(-((v - 0.66) / 0.09) ** 2) * 0.55
        for i in range(width):
            u = (i + 0.5) / width
            base = 0.42 + 0.07 * math.sin(u * 2 * math.pi * 2 + 0.6) + 0.03 * math.sin(u * 2 * math.pi * 5)
            rays = (0.55 + 0.45 * math.sin(u * 2 * math.pi * 9 + 2.5 * math.sin(u * 2 * math.pi * 2))) ** 3
            above = base - v
            curtain = math.exp(-above / 0.16) if above > 0 else math.exp(above / 0.025)
            a = curtain * rays * 0.6 * (1.0 - smoothstep(0.5, 0.72, v))
            tint = mix(green, violet, min(1.0, max(0.0, above / 0.3)))
            star = stars.get((i, j), 0.0)
            c = [sky[k] + horizon[k] * glow * (0.6 + 0.4 * math.sin(u * math.pi)) + tint[k] * a + star for k in range(3)]
            dither = (rnd.random() - 0.5) / 255.0
            out.extend((c[0] + dither, c[1] + dither, c[2] + dither, 1.0))
    return out


def curtain(width, height):
    """A tileable band of aurora light, white in colour (tinted by the layer's colour), for
    additive blending: the brightness lives in the alpha."""
    def pixel(u, v):
        base = 0.72 + 0.1 * math.sin(u * 2 * math.pi * 2 + 1.0) + 0.04 * math.sin(u * 2 * math.pi * 5)
        rays = (0.55 + 0.45 * math.sin(u * 2 * math.pi * 6 + 2.0 * math.sin(u * 2 * math.pi * 2))) ** 1.5
        above = base - v
        a = (math.exp(-above / 0.3) if above > 0 else math.exp(above / 0.07)) * rays
        fade = smoothstep(0.0, 0.35, v)
        return (1.0, 1.0, 1.0, a * fade * 0.75)
    return image(width, height, pixel)


def glow(size):
    """A soft disc: a bright core in a wide halo."""
    def pixel(u, v):
        r = math.hypot(u - 0.5, v - 0.5) * 2.0
        a = 0.75 * math.exp(-(r / 0.18) ** 2) + 0.35 * math.exp(-(r / 0.5) ** 2)
        a *= 1.0 - smoothstep(0.85, 1.0, r)
        return (1.0, 1.0, 1.0, min(1.0, a))
    return image(size, size, pixel)


def ring(size):
    """A thin ring of light with a faint inner haze."""
    def pixel(u, v):
        r = math.hypot(u - 0.5, v - 0.5) * 2.0
        a = math.exp(-((r - 0.82) / 0.045) ** 2) + 0.12 * math.exp(-((r - 0.7) / 0.2) ** 2)
        return (1.0, 1.0, 1.0, min(1.0, a))
    return image(size, size, pixel)


def flare(size):
    """A four-pointed sparkle."""
    def pixel(u, v):
        x, y = (u - 0.5) * 2.0, (v - 0.5) * 2.0
        r = math.hypot(x, y)
        a = math.exp(-(r / 0.12) ** 2)
        a += math.exp(-abs(y) / 0.025) * math.exp(-abs(x) / 0.35) * 0.8
        a += math.exp(-abs(x) / 0.025) * math.exp(-abs(y) / 0.35) * 0.8
        a *= 1.0 - smoothstep(0.8, 1.0, r)
        return (1.0, 1.0, 1.0, min(1.0, a))
    return image(size, size, pixel)


def rays(size, count=12):
    """A sunburst of `count` soft rays fading towards the edge; it looks the same turned by
    360/count degrees."""
    def pixel(u, v):
        x, y = u - 0.5, v - 0.5
        r = math.hypot(x, y) * 2.0
        beam = (0.5 + 0.5 * math.cos(count * math.atan2(y, x))) ** 4
        a = beam * smoothstep(0.05, 0.25, r) * (1.0 - smoothstep(0.55, 1.0, r)) * 0.8
        return (1.0, 1.0, 1.0, a)
    return image(size, size, pixel)


def rosette(size, petals=8):
    """A rosette of `petals` coloured petals round a bright heart, in rings of violet, cyan
    and gold: the picture a plasma grid twirls."""
    def pixel(u, v):
        x, y = u - 0.5, v - 0.5
        r = math.hypot(x, y) * 2.0
        angle = math.atan2(y, x)
        edge = 0.55 + 0.35 * abs(math.cos(petals * angle / 2.0))
        petal = 1.0 - smoothstep(edge - 0.12, edge, r)
        rings = 0.5 + 0.5 * math.cos(r * 18.0)
        a = petal * (0.35 + 0.65 * rings) + math.exp(-(r / 0.12) ** 2)
        colour = mix((0.7, 0.35, 1.0), (0.3, 1.0, 0.9), smoothstep(0.2, 0.5, r))
        colour = mix(colour, (1.0, 0.8, 0.35), smoothstep(0.55, 0.85, r))
        return colour + (min(1.0, a),)
    return image(size, size, pixel)


def grid(size):
    """One cell of a glowing grid: soft lines along two edges, so that tiles join up."""
    def pixel(u, v):
        du, dv = min(u, 1.0 - u), min(v, 1.0 - v)
        line = max(math.exp(-(du * size / 1.2) ** 2), math.exp(-(dv * size / 1.2) ** 2))
        haze = 0.18 * max(math.exp(-(du * size / 6.0) ** 2), math.exp(-(dv * size / 6.0) ** 2))
        return (1.0, 1.0, 1.0, min(1.0, line + haze))
    return image(size, size, pixel)


def horizon(width, height):
    """A line of light with a soft haze above and below, fading out at both ends."""
    def pixel(u, v):
        d = abs(v - 0.5) * 2.0
        a = 0.9 * math.exp(-(d / 0.08) ** 2) + 0.3 * math.exp(-(d / 0.45) ** 2)
        a *= smoothstep(0.0, 0.3, u) * smoothstep(0.0, 0.3, 1.0 - u)
        return (1.0, 1.0, 1.0, min(1.0, a))
    return image(width, height, pixel)


def vignette(width, height):
    """Black, transparent in the middle and darker towards the corners."""
    def pixel(u, v):
        r = math.hypot((u - 0.5) * 2.0, (v - 0.5) * 2.0) / math.sqrt(2.0)
        return (0.0, 0.0, 0.0, 0.85 * smoothstep(0.45, 1.05, r))
    return image(width, height, pixel)


# --- A 5 x 7 bitmap font, for the logo and the captions ----------------------------------------

FONT = {
    "A": ["01110", "10001", "10001", "11111", "10001", "10001", "10001"],
    "B": ["11110", "10001", "10001", "11110", "10001", "10001", "11110"],
    "D": ["11110", "10001", "10001", "10001", "10001", "10001", "11110"],
    "E": ["11111", "10000", "10000", "11110", "10000", "10000", "11111"],
    "H": ["10001", "10001", "10001", "11111", "10001", "10001", "10001"],
    "I": ["01110", "00100", "00100", "00100", "00100", "00100", "01110"],
    "L": ["10000", "10000", "10000", "10000", "10000", "10000", "11111"],
    "M": ["10001", "11011", "10101", "10101", "10001", "10001", "10001"],
    "N": ["10001", "11001", "10101", "10011", "10001", "10001", "10001"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "P": ["11110", "10001", "10001", "11110", "10000", "10000", "10000"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "U": ["10001", "10001", "10001", "10001", "10001", "10001", "01110"],
    "W": ["10001", "10001", "10001", "10101", "10101", "11011", "10001"],
    "C": ["01110", "10001", "10000", "10000", "10000", "10001", "01110"],
    "F": ["11111", "10000", "10000", "11110", "10000", "10000", "10000"],
    "G": ["01110", "10001", "10000", "10111", "10001", "10001", "01111"],
    "K": ["10001", "10010", "10100", "11000", "10100", "10010", "10001"],
    "S": ["01111", "10000", "10000", "01110", "00001", "00001", "11110"],
    "V": ["10001", "10001", "10001", "10001", "10001", "01010", "00100"],
    "Y": ["10001", "10001", "01010", "00100", "00100", "00100", "00100"],
    "4": ["00010", "00110", "01010", "10010", "11111", "00010", "00010"],
    "0": ["01110", "10001", "10011", "10101", "11001", "10001", "01110"],
    "1": ["00100", "01100", "00100", "00100", "00100", "00100", "01110"],
    "2": ["01110", "10001", "00001", "00110", "01000", "10000", "11111"],
    "-": ["00000", "00000", "00000", "01110", "00000", "00000", "00000"],
    " ": ["00000"] * 7,
}


def text_image(text, cell, width, height, spacing=1, glow_radius=0.0, bevel=True):
    """The text centred on a transparent canvas: each font pixel a rounded block of
    cell x cell pixels, lighter at the top, with an optional halo around the letters."""
    columns = len(text) * (5 + spacing) - spacing
    x0 = (width - columns * cell) / 2.0
    y0 = (height - 7 * cell) / 2.0
    on = set()
    for n, ch in enumerate(text):
        for row, bits in enumerate(FONT[ch]):
            for col, bit in enumerate(bits):
                if bit == "1":
                    on.add((n * (5 + spacing) + col, row))

    def coverage(px, py):
        cx, cy = (px - x0) / cell, (py - y0) / cell
        gx, gy = math.floor(cx), math.floor(cy)
        if (gx, gy) not in on:
            return 0.0
        fx, fy = cx - gx, cy - gy
        # Rounded corners where no neighbour continues the stroke.
        dx = 0.0 if (gx + (1 if fx > 0.5 else -1), gy) in on else max(0.0, abs(fx - 0.5) - 0.3)
        dy = 0.0 if (gx, gy + (1 if fy > 0.5 else -1)) in on else max(0.0, abs(fy - 0.5) - 0.3)
        return 1.0 - smoothstep(0.15, 0.22, math.hypot(dx, dy))

    alpha = [coverage(i + 0.5, j + 0.5) for j in range(height) for i in range(width)]
    halo = blur(alpha, width, height, glow_radius) if glow_radius > 0 else [0.0] * len(alpha)
    out = []
    for j in range(height):
        shade = 1.0 - 0.25 * smoothstep(y0, y0 + 7 * cell, j + 0.5) if bevel else 1.0
        for i in range(width):
            a = alpha[j * width + i]
            h = min(1.0, halo[j * width + i] * 1.6) * 0.55
            total = a + h * (1.0 - a)
            c = (shade * a + h * (1.0 - a)) / total if total > 0 else 1.0
            out.extend((c, c, min(1.0, c + 0.08 * (1.0 - a)), total))
    return out


def blur(values, width, height, radius):
    """Three box blurs in each direction: close to a Gaussian."""
    r = max(1, int(radius))
    data = list(values)
    for _ in range(3):
        data = box(data, width, height, r, horizontal=True)
        data = box(data, width, height, r, horizontal=False)
    return data


def box(data, width, height, r, horizontal):
    out = [0.0] * len(data)
    n = 2 * r + 1
    lines, length = (height, width) if horizontal else (width, height)
    for line in range(lines):
        idx = (lambda k: line * width + k) if horizontal else (lambda k: k * width + line)
        acc = sum(data[idx(min(max(k, 0), length - 1))] for k in range(-r, r + 1))
        for k in range(length):
            out[idx(k)] = acc / n
            acc += data[idx(min(k + r + 1, length - 1))] - data[idx(max(k - r, 0))]
    return out


# --- Writing them all -------------------------------------------------------------------------


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else here
    os.makedirs(out, exist_ok=True)

    def save(name, w, h, pixels):
        write_png(os.path.join(out, name), w, h, pixels)
        print(f"{name}: {w}x{h}")

    save("curtain.png", 256, 128, curtain(256, 128))
    save("glow.png", 128, 128, glow(128))
    save("ring.png", 256, 256, ring(256))
    save("flare.png", 128, 128, flare(128))
    save("rays.png", 256, 256, rays(256))
    save("rosette.png", 256, 256, rosette(256))
    save("grid.png", 32, 32, grid(32))
    save("horizon.png", 256, 32, horizon(256, 32))
    save("vignette.png", 128, 96, vignette(128, 96))
    save("logo.png", 512, 128, text_image("PALLOMIR", 10, 512, 128, glow_radius=5))
    save("caption.png", 512, 32, text_image("A REAL-TIME DEMO", 3, 512, 32, spacing=2, glow_radius=2, bevel=False))
    save("ending.png", 512, 32, text_image("THANKS FOR WATCHING", 3, 512, 32, spacing=2, glow_radius=2, bevel=False))

    sky = os.path.join(out, "bg.png")
    save("bg.png", 512, 384, background(512, 384))
    if shutil.which("ffmpeg"):
        subprocess.run(["ffmpeg", "-loglevel", "error", "-y", "-i", sky, "-q:v", "3",
                        os.path.join(out, "bg.jpg")], check=True)
        os.remove(sky)
        print("bg.jpg: from bg.png")
    else:
        print("ffmpeg not found: bg.png left as it is; convert it to bg.jpg by hand", file=sys.stderr)


if __name__ == "__main__":
    main()
