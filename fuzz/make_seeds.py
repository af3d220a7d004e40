#!/usr/bin/env python3
"""Writes the seed inputs of the fuzz targets into fuzz/corpus/<target>/.

Every seed is small and made here, byte by byte, after the layouts the
readers document: a few images of each kind and depth, short programs and
definition files as the plug-ins write them.  Run it again after changing a
layout; the seeds are kept in the tree so that a fuzz run needs no Python.
"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def put(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("latin-1")
    with open(os.path.join(folder, name), "wb") as file:
        file.write(data)


# --- QRV: magic, version, count, offsets, records of zlib'd 32-bit samples --

def qrv(images):
    header = b"Qorv" + bytes([0]) + struct.pack(">H", len(images))
    offset = len(header) + 4 * len(images)
    table, records = b"", b""
    for kind, width, height, samples in images:
        raw = b"".join(struct.pack(">I", sample & 0xFFFFFFFF) for sample in samples)
        packed = zlib.compress(raw) if raw else b""
        table += struct.pack(">I", offset + len(records))
        records += bytes([kind]) + struct.pack(">HHI", width, height, len(packed)) + packed
    return header + table + records


def ramp(count, step=0x01010101):
    return [(i * step) for i in range(count)]


put("qrv", "gray_2x2.qrv", qrv([(0, 2, 2, ramp(4, 0x40000000))]))
put("qrv", "gray_alpha_3x1.qrv", qrv([(1, 3, 1, ramp(3) + [0xFFFFFFFF] * 3)]))
put("qrv", "rgb_2x3.qrv", qrv([(2, 2, 3, ramp(18, 0x0E38E38E))]))
put("qrv", "two_images.qrv", qrv([(3, 2, 2, ramp(12) + ramp(4)), (0, 1, 1, [7])]))
put("qrv", "empty_record.qrv", qrv([(2, 4, 4, [])]))


# --- BMP: file header, one of four info headers, palette, rows or RLE ------

def bmp(width, height, bits, pixels, header=40, compression=0, palette=None, masks=None, used=0):
    entry = 3 if header == 12 else 4
    colours = palette if palette is not None else ([(i * 255 // max(1, (1 << bits) - 1),) * 3
                                                    for i in range(1 << bits)] if bits <= 8 else [])
    pal = b"".join(bytes([b, g, r]) + (b"\0" if entry == 4 else b"") for r, g, b in colours)
    if header == 12:
        info = struct.pack("<IHHHH", 12, width, height, 1, bits)
    else:
        info = struct.pack("<IiiHHIIiiII", header, width, height, 1, bits, compression, len(pixels),
                           2835, 2835, used, 0)
        if header == 108:
            red, green, blue = masks or (0x00FF0000, 0x0000FF00, 0x000000FF)
            info += struct.pack("<IIIII", red, green, blue, 0, 0) + bytes(36) + struct.pack("<III", 0, 0, 0)
        elif header == 64:
            info += bytes(24)
    extra = struct.pack("<III", *masks) if masks and header == 40 else b""
    offset = 14 + len(info) + len(extra) + len(pal)
    return b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset) + info + extra + pal + pixels


def rows(width, height, bits, value):
    stride = (width * bits + 31) // 32 * 4
    return b"".join(bytes((value(y, i) for i in range(stride))) for y in range(height))


put("bmp", "rgb24_3x2.bmp", bmp(3, 2, 24, rows(3, 2, 24, lambda y, i: (y * 40 + i * 17) & 0xFF)))
put("bmp", "top_down_24.bmp", bmp(2, -2, 24, rows(2, 2, 24, lambda y, i: i * 30)))
put("bmp", "mono_9x2.bmp", bmp(9, 2, 1, rows(9, 2, 1, lambda y, i: 0xA5 if y else 0x3C)))
put("bmp", "grey4_5x2.bmp", bmp(5, 2, 4, rows(5, 2, 4, lambda y, i: 0x12 + i)))
put("bmp", "grey8_4x2.bmp", bmp(4, 2, 8, rows(4, 2, 8, lambda y, i: y * 100 + i), used=200))
# A run, an absolute run with its padding byte, a line end, a delta of two
# columns and one row, a run to the right edge, a line end, the end.
put("bmp", "rle8.bmp", bmp(6, 3, 8, bytes([3, 1, 0, 3, 9, 8, 7, 0, 0, 0, 0, 2, 2, 1, 4, 5, 0, 0, 0, 1]),
                           compression=1))
put("bmp", "rle4.bmp", bmp(7, 2, 4, bytes([5, 0x12, 0, 0, 0, 3, 0x45, 0x60, 0, 0, 0, 1]), compression=2))
put("bmp", "bitfields16.bmp", bmp(2, 2, 16, rows(2, 2, 16, lambda y, i: 0x7F - i), compression=3,
                                  masks=(0xF800, 0x07E0, 0x001F)))
put("bmp", "rgb32.bmp", bmp(2, 1, 32, bytes([1, 2, 3, 0, 4, 5, 6, 0])))
put("bmp", "os2_core_8.bmp", bmp(2, 2, 8, rows(2, 2, 8, lambda y, i: i), header=12,
                                 palette=[(i, i, i) for i in range(256)]))
put("bmp", "os2_v2_24.bmp", bmp(1, 1, 24, bytes([9, 8, 7, 0]), header=64))
put("bmp", "win95_32.bmp", bmp(1, 2, 32, bytes(8), header=108, compression=3,
                               masks=(0xFF000000, 0x00FF0000, 0x0000FF00)))


# --- GIF: screen, colour tables, extensions, LZW-coded frames --------------

def lzw(indices, min_code_size):
    """Variable-width LZW as GIF stores it, with a clear code first."""
    clear, end = 1 << min_code_size, (1 << min_code_size) + 1
    table = {bytes([i]): i for i in range(clear)}
    next_code, width = end + 1, min_code_size + 1
    out, bits, count = bytearray(), 0, 0

    def emit(code):
        nonlocal bits, count
        bits |= code << count
        count += width
        while count >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            count -= 8

    emit(clear)
    run = b""
    for index in indices:
        grown = run + bytes([index])
        if grown in table:
            run = grown
            continue
        emit(table[run])
        if next_code < 4096:
            table[grown] = next_code
            next_code += 1
            if next_code > (1 << width) and width < 12:
                width += 1
        run = bytes([index])
    if run:
        emit(table[run])
    emit(end)
    if count:
        out.append(bits & 0xFF)
    return bytes(out)


def blocks(data):
    return b"".join(bytes([len(data[i:i + 255])]) + data[i:i + 255] for i in range(0, len(data), 255)) + b"\0"


def table(size_bits):
    return b"".join(bytes([i * 37 & 0xFF, i * 91 & 0xFF, i * 13 & 0xFF]) for i in range(1 << size_bits))


def frame(left, top, width, height, indices, bits=2, local=False, interlaced=False, delay=None,
          transparent=None):
    out = b""
    if delay is not None or transparent is not None:
        flags = 1 if transparent is not None else 0
        out += b"\x21\xF9\x04" + bytes([flags | 4]) + struct.pack("<H", delay or 0) + \
            bytes([transparent or 0, 0])
    flags = (0x80 | (bits - 1) if local else 0) | (0x40 if interlaced else 0)
    out += b"\x2C" + struct.pack("<HHHH", left, top, width, height) + bytes([flags])
    if local:
        out += table(bits)
    code_size = max(2, bits)
    return out + bytes([code_size]) + blocks(lzw(indices, code_size))


def gif(version, width, height, frames, bits=2, extensions=b""):
    screen = struct.pack("<HH", width, height) + bytes([0x80 | 0x70 | (bits - 1), 0, 0])
    return b"GIF" + version + screen + table(bits) + extensions + b"".join(frames) + b"\x3B"


looping = b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"
comment = b"\x21\xFE" + blocks(b"seed")
put("gif", "still_87a.gif", gif(b"87a", 4, 3, [frame(0, 0, 4, 3, [i % 4 for i in range(12)])]))
put("gif", "interlaced.gif", gif(b"89a", 3, 9, [frame(0, 0, 3, 9, [i % 3 for i in range(27)], interlaced=True)]))
put("gif", "animated.gif", gif(b"89a", 4, 4, [frame(0, 0, 4, 4, [1] * 16, delay=10),
                                              frame(1, 1, 2, 2, [2, 3, 0, 1], delay=20, transparent=0,
                                                    local=True, bits=3)],
                               extensions=looping + comment))
put("gif", "long_run.gif", gif(b"89a", 32, 8, [frame(0, 0, 32, 8, [(i // 7) % 16 for i in range(256)], bits=4)],
                               bits=4))


# --- The language ----------------------------------------------------------

programs = {
    "arithmetic.txt": "(add (mul 2 3) (div 7 2) (sub 5 1) (pow 2 0.5))",
    "variables.txt": "(block (set a 3) (set b (sqr a)) (if (gt b 8) (sqrt b) (neg b)))",
    "arrays.txt": "(block (dim v 8 1.5) (aset v 3 (aref v 2)) (aref v 9) (aref v 3))",
    "loop.txt": "(block (set s 0) (for i 0 10 1 (set s (add s i))) s)",
    "labels.txt": "(block (set n 0) (label top) (inc n) (if (lt n 5) (goto top) 0) n)",
    "natives.txt": "(max (sin pi) (cos 0) (clamp 2 0 1) (lerp 0 10 0.25) (hypot 3 4) (mod 7 3) (rnd))",
    "numbers.txt": "1.5e3 -2 .25 (abs -0.0)",
    "macros.txt": "(block (set x 1) (while (lt x 100) (set x (mul x 3))) (unless (eq x 0) x) (when 1 2))",
}
for name, text in programs.items():
    put("expression", name, text)


# --- Definition files, in the plug-ins' own layout ------------------------

def cdata(text):
    return "<![CDATA[\n" + text + "\n]]>\n" if text else ""


def variables(entries):
    return "  <variables>\n" + "".join(
        '    <variable name="%s" min="%f" max="%f" />\n' % entry for entry in entries) + "  </variables>\n"


XML = '<?xml version="1.0" encoding="iso-8859-1"?>\n'


def kernel(masks, computed=0, normalization=0, programs=("", "", "", ""), combine="", names=()):
    text = XML + '<qorv_convolve-kern-proc-function version="1">\n' + variables(names)
    text += '  <parameters is-computed-mask="%d" computed-normalization="%d" />\n' % (computed, normalization)
    for element, program in zip(("per-image-function", "computed-mask-function", "per-row-function",
                                 "per-pixel-function"), programs):
        text += "  <%s>\n%s  </%s>\n" % (element, cdata(program), element)
    text += "  <masks>\n"
    for size, op, weights, cell, reduce, bias in masks:
        text += '    <mask size="%d" cell-op-flag="%d">\n      <mask-constants>\n' % (size, op)
        text += "".join('        <mask-constant val="%f" />\n' % weight for weight in weights)
        text += "      </mask-constants>\n"
        for element, program in (("cell-function", cell), ("reduce-function", reduce), ("mask-function", bias)):
            text += "      <%s>\n%s      </%s>\n" % (element, cdata(program), element)
        text += "    </mask>\n"
    text += "  </masks>\n  <combine-function>\n%s  </combine-function>\n" % cdata(combine)
    return text + "</qorv_convolve-kern-proc-function>\n"


put("krn", "identity.krn", kernel([(1, 0, [1.0], "", "", "")]))
put("krn", "blur3.krn", kernel([(3, 0, [1 / 9] * 9, "", "", "")], names=[("A", 0.0, 2.0)]))
put("krn", "two_masks.krn", kernel([(3, 0, [-1, 0, 1, -2, 0, 2, -1, 0, 1], "", "", ""),
                                    (3, 21, [0] * 9, "(mul weight sample)", "(add acc value)", "(abs value)")],
                                   programs=("(set k 2)", "", "(set r y)", "(set p x)"), combine="(hypot m1 m2)"))
put("krn", "computed.krn", kernel([(5, 0, [0] * 25, "", "", "")], computed=1, normalization=2,
                                  programs=("(set s 1)", "(exp (neg (add (sqr i) (sqr j))))", "", ""),
                                  names=[("Radius", 1.0, 9.0), ("Gain", -1.0, 1.0)]))
put("krn", "CASE.krn", kernel([(1, 3, [0.5], "", "", "")]).replace("mask size", "MASK Size").replace(
    "</mask>", "</MASK>"))

pixel_kinds = ("pre-image-function", "pre-row-function", "pre-pixel-function",
               "per-image-function", "per-row-function", "per-pixel-function")


def pixel_map(texts, names=()):
    text = XML + '<qorv_pixelfn-pix-map-function version="1">\n' + variables(names)
    for element, program in zip(pixel_kinds, texts):
        text += "  <%s>\n%s  </%s>\n" % (element, cdata(program), element)
    return text + "</qorv_pixelfn-pix-map-function>\n"


put("pmf", "empty.pmf", pixel_map([""] * 6))
put("pmf", "gamma.pmf", pixel_map(["", "", "", "", "", "(pow val (div 1 A))"], names=[("A", 0.1, 5.0)]))
put("pmf", "all_kinds.pmf", pixel_map(["(set lo 1)", "(set row y)", "(set lo (min lo val))", "(set g 2)",
                                       "(set r (div y 10))", "(sub 1 val)"],
                                      names=[("A", 0, 1), ("B", -1, 1), ("C", 0, 255)]))


def tone_curve(points, function="", scale=False, names=()):
    text = XML + '<qorv_tonecurve-hist-map-function version="1">\n' + variables(names if function else ())
    text += '  <function clipOrScale="%s">\n%s  </function>\n' % ("scale" if scale else "clip", cdata(function))
    text += "  <points>\n" + "".join('    <point x="%f" y="%f" />\n' % point for point in points)
    return text + "  </points>\n</qorv_tonecurve-hist-map-function>\n"


put("hmf", "identity.hmf", tone_curve([(0, 0), (1, 1)]))
put("hmf", "s_curve.hmf", tone_curve([(0, 0), (0.25, 0.1), (0.75, 0.9), (1, 1)]))
put("hmf", "function.hmf", tone_curve([(0, 1), (0.5, 0.25), (1, 0)], function="(sqr (sub 1 Val))", scale=True,
                                      names=[("A", 0, 1)]))
