#!/usr/bin/python3
"""Bitmap files through tools written elsewhere: ImageMagick, Pillow, netpbm.

decode TOOL IN.bmp...        writes the tool's reading of each file beside it
                             as IN.bmp.rgb, 8-bit RGB, top row first, and
                             prints "width height" per file, or "failed"
encode TOOL VARIANT IN.ppm OUT.bmp
                             writes the picture as the tool writes a bitmap
"""
import subprocess
import sys


def read_netpbm(data):
    """The pixels of a binary PBM, PGM or PPM file as RGB bytes."""
    fields, position = [], 2
    magic = data[:2]
    wanted = 2 if magic == b"P4" else 3
    while len(fields) < wanted:
        while data[position:position + 1].isspace():
            position += 1
        if data[position:position + 1] == b"#":
            while data[position:position + 1] != b"\n":
                position += 1
            continue
        start = position
        while not data[position:position + 1].isspace():
            position += 1
        fields.append(int(data[start:position]))
    position += 1
    width, height = fields[0], fields[1]
    body = data[position:]
    if magic == b"P6":
        return width, height, body[:width * height * 3]
    if magic == b"P5":
        return width, height, bytes(v for v in body[:width * height] for _ in range(3))
    row = (width + 7) // 8
    out = bytearray()
    for y in range(height):
        for x in range(width):
            bit = body[y * row + x // 8] >> (7 - x % 8) & 1
            out += b"\0\0\0" if bit else b"\xff\xff\xff"
    return width, height, bytes(out)


def decode(tool, path):
    if tool == "pillow":
        from PIL import Image
        image = Image.open(path)
        image.load()
        width, height = image.size
        pixels = image.convert("RGB").tobytes()
    elif tool == "magick":
        size = subprocess.run(["/usr/bin/identify", "-format", "%w %h", path], check=True,
                              capture_output=True).stdout.split()
        width, height = int(size[0]), int(size[1])
        pixels = subprocess.run(["/usr/bin/convert", path, "-depth", "8", "rgb:-"], check=True,
                                capture_output=True).stdout
    elif tool == "netpbm":
        width, height, pixels = read_netpbm(subprocess.run(["bmptopnm", path], check=True,
                                                           capture_output=True).stdout)
    else:
        sys.exit("unknown tool " + tool)
    if len(pixels) != width * height * 3:
        raise ValueError("short reading")
    open(path + ".rgb", "wb").write(pixels)
    return width, height


def encode(tool, variant, path, out_path):
    if tool == "pillow":
        from PIL import Image
        image = Image.open(path)
        if variant == "rgb":
            image.save(out_path, "BMP")
        elif variant == "palette":
            image.quantize(16).save(out_path, "BMP")
        elif variant == "grey":
            image.convert("L").save(out_path, "BMP")
        elif variant == "mono":
            image.convert("1", dither=Image.Dither.NONE).save(out_path, "BMP")
        else:
            sys.exit("unknown variant " + variant)
    elif tool == "magick":
        options = {"rgb": ["-type", "TrueColor"], "palette": ["-type", "Palette"],
                   "rle": ["-type", "Palette", "-compress", "RLE"], "mono": ["-type", "Bilevel"]}[variant]
        subprocess.run(["/usr/bin/convert", path] + options + ["BMP3:" + out_path], check=True)
    elif tool == "netpbm":
        header, depth = variant.split("-")
        out = subprocess.run(["ppmtobmp", "-" + header, "-bpp", depth, path], check=True,
                             capture_output=True).stdout
        open(out_path, "wb").write(out)
    else:
        sys.exit("unknown tool " + tool)


if __name__ == "__main__":
    if sys.argv[1] == "decode":
        for name in sys.argv[3:]:
            try:
                print("%d %d" % decode(sys.argv[2], name))
            except Exception:  # the tool does not read this file
                print("failed")
    else:
        encode(*sys.argv[2:6])
