#!/usr/bin/env python3
"""Paints harbour.bmp, the example picture that ./run opens: an evening
harbour with sky, clouds, hills, water and boats, drawn from value noise so
that it has the gradients and fine texture of a photograph.  Standard library
only; the output is a 24-bit bottom-up BMP of the Windows 3.1 kind."""

import math
import random
import struct
import sys

WIDTH, HEIGHT = 640, 426
HORIZON = 0.56  # of the height, from the top
SEED = 1907


class ValueNoise:
    """Smooth noise in [0, 1] from a lattice of random values."""

    def __init__(self, seed, size=256):
        rng = random.Random(seed)
        self.size = size
        self.values = [rng.random() for _ in range(size * size)]

    def at(self, x, y):
        x0, y0 = math.floor(x), math.floor(y)
        fx, fy = x - x0, y - y0
        fx, fy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
        s = self.size
        def v(i, j):
            return self.values[(j % s) * s + (i % s)]
        top = v(x0, y0) + (v(x0 + 1, y0) - v(x0, y0)) * fx
        bottom = v(x0, y0 + 1) + (v(x0 + 1, y0 + 1) - v(x0, y0 + 1)) * fx
        return top + (bottom - top) * fy

    def fbm(self, x, y, octaves):
        total, amplitude, norm = 0.0, 1.0, 0.0
        for _ in range(octaves):
            total += amplitude * self.at(x, y)
            norm += amplitude
            amplitude *= 0.5
            x, y = x * 2.03, y * 2.01
        return total / norm


def mix(a, b, t):
    return tuple(p + (q - p) * t for p, q in zip(a, b))


def clamp(value):
    return 0 if value < 0 else 255 if value > 255 else int(value)


def smooth(edge0, edge1, x):
    t = min(1.0, max(0.0, (x - edge0) / (edge1 - edge0)))
    return t * t * (3 - 2 * t)


SKY_TOP = (38, 62, 120)
SKY_LOW = (250, 176, 110)
SUN = (255, 236, 190)
HILL_FAR = (92, 84, 118)
HILL_NEAR = (52, 48, 70)
WATER_DEEP = (20, 40, 70)
HULLS = (28, 22, 26)


def sky(x, y, noise, sun):
    t = y / (HORIZON * HEIGHT)
    colour = mix(SKY_TOP, SKY_LOW, t ** 1.6)
    distance = math.hypot(x - sun[0], (y - sun[1]) * 1.15)
    glow = math.exp(-distance / 90.0)
    colour = mix(colour, SUN, min(1.0, glow * 0.9))
    if distance < 18:
        colour = mix(colour, (255, 250, 230), smooth(18, 15, distance))
    cloud = noise.fbm(x / 140.0, y / 38.0, 5)
    cover = smooth(0.52, 0.72, cloud) * (1.0 - 0.6 * t)
    lit = mix((70, 62, 92), (255, 196, 150), glow ** 0.4)
    return mix(colour, lit, cover * 0.85)


def hill_height(x, noise, scale, base, amplitude, octave_seed):
    return base - amplitude * noise.fbm(x / scale + octave_seed, octave_seed, 4)


def boats():
    rng = random.Random(SEED + 7)
    fleet = []
    for _ in range(5):
        centre = rng.uniform(0.08, 0.92) * WIDTH
        length = rng.uniform(46, 90)
        waterline = HORIZON * HEIGHT + rng.uniform(28, 120)
        fleet.append((centre, length, waterline, rng.uniform(0.8, 1.6)))
    return sorted(fleet, key=lambda boat: boat[2])


def boat_part(x, y, boat):
    """True where the boat's hull, cabin or mast covers the point."""
    centre, length, waterline, mast = boat
    scale = (waterline - HORIZON * HEIGHT) / 120.0 + 0.4
    half = length * scale / 2
    depth = 9 * scale
    deck = waterline - depth
    dx = abs(x - centre)
    if deck <= y <= waterline and dx <= half - (y - deck) * 1.4:
        return True
    if dx <= half * 0.35 and deck - 8 * scale <= y < deck:
        return True
    return abs(x - centre - half * 0.1) < 1.2 * scale and deck - 70 * scale * mast <= y < deck


def boat_at(x, y, fleet):
    return any(boat_part(x, y, boat) for boat in fleet)


def boat_reflection_at(x, y, fleet):
    """True where a boat's mirror image lies on the water below it."""
    return any(0 < y - boat[2] < 60 and boat_part(x, 2 * boat[2] - y, boat) for boat in fleet)


def paint():
    noise = ValueNoise(SEED)
    grain = random.Random(SEED + 1)
    sun = (WIDTH * 0.68, HEIGHT * HORIZON - 46)
    fleet = boats()
    horizon = HORIZON * HEIGHT
    far = [hill_height(x, noise, 90.0, horizon - 6, 70, 3.7) for x in range(WIDTH)]
    near = [hill_height(x, noise, 60.0, horizon + 2, 40, 9.1) for x in range(WIDTH)]
    rows = []
    for y in range(HEIGHT):
        row = []
        for x in range(WIDTH):
            if y < horizon:
                colour = sky(x, y, noise, sun)
                if y >= far[x]:
                    haze = smooth(far[x], horizon, y)
                    colour = mix(HILL_FAR, mix(HILL_FAR, SKY_LOW, 0.35), haze)
                if y >= near[x]:
                    colour = mix(HILL_NEAR, (80, 70, 88), noise.fbm(x / 9.0, y / 9.0, 3) * 0.5)
            else:
                depth = (y - horizon) / (HEIGHT - horizon)
                mirror = horizon - (y - horizon) * 0.9
                wave = (noise.fbm(x / 60.0, y / (3.0 + 10 * depth), 4) - 0.5) * (6 + 30 * depth)
                reflected = sky(x + wave, max(0.0, mirror), noise, sun)
                colour = mix(reflected, WATER_DEEP, 0.35 + 0.45 * depth)
                ripple = noise.fbm(x / 12.0, y / (1.5 + 4 * depth), 3)
                sparkle = math.exp(-abs(x + wave - sun[0]) / 30.0) * smooth(0.55, 0.8, ripple)
                colour = mix(colour, SUN, sparkle * (1 - depth) * 0.9)
                if boat_reflection_at(x + wave * 0.4, y, fleet):
                    colour = mix(colour, HULLS, 0.55)
            if boat_at(x, y, fleet):
                colour = mix(HULLS, colour, 0.15)
            noise_level = grain.gauss(0.0, 2.2)
            row.append(tuple(clamp(c + noise_level) for c in colour))
        rows.append(row)
    return rows


def write_bmp(path, rows):
    row_bytes = WIDTH * 3
    padding = (4 - row_bytes % 4) % 4
    image_size = (row_bytes + padding) * HEIGHT
    with open(path, "wb") as out:
        out.write(b"BM" + struct.pack("<IHHI", 14 + 40 + image_size, 0, 0, 14 + 40))
        out.write(struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 24, 0, image_size, 2835, 2835, 0, 0))
        for row in reversed(rows):
            out.write(bytes(channel for red, green, blue in row for channel in (blue, green, red)))
            out.write(b"\0" * padding)


if __name__ == "__main__":
    write_bmp(sys.argv[1] if len(sys.argv) > 1 else "harbour.bmp", paint())
