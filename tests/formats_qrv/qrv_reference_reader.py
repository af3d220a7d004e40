#!/usr/bin/env python3
"""An independent reader of QRV files, written from the layout alone.

Prints one line "type width height" per image and writes the samples of all
images, inflated and converted to little-endian words, to the output file.
"""
import struct
import sys
import zlib


def main(path, out_path):
    data = open(path, "rb").read()
    if data[:5] != b"Qorv\0":
        sys.exit("not a QRV file")
    (count,) = struct.unpack(">H", data[5:7])
    offsets = struct.unpack(">%dI" % count, data[7:7 + 4 * count])
    with open(out_path, "wb") as out:
        for offset in offsets:
            kind, width, height, size = struct.unpack(">BHHI", data[offset:offset + 9])
            words = width * height * (1 if kind < 2 else 3) + (width * height if kind in (1, 3) else 0)
            raw = zlib.decompress(data[offset + 9:offset + 9 + size]) if size else bytes(4 * words)
            if len(raw) != 4 * words:
                sys.exit("record of the wrong size")
            samples = struct.unpack(">%dI" % words, raw)
            out.write(struct.pack("<%dI" % words, *samples))
            print(kind, width, height)


main(sys.argv[1], sys.argv[2])
