"""Pillow's side of the GIF interchange tests.

read GIF DIR     writes DIR/frame<i>.rgba (the canvas as Pillow shows frame i,
                 in RGBA) and DIR/info.txt (one line per frame: duration, loop,
                 transparency index or -1)
write GIF W H N  writes an N-frame animation of the test pattern with a global
                 palette, frame i of seed i, 70 ms a frame, 4 loops, and entry 0
                 of each frame's palette transparent
padded GIF W H   writes one W x H frame of the palette red, black, black (which
                 Pillow pads with black), entry 2 transparent: pixel 0 red,
                 pixel 1 opaque black, all others transparent
clear GIF W H N  writes N frames of the palette red, black, black, entry 2
                 transparent: pixel i of frame f is transparent where (i + f) % 4
                 is 0, red where it is 1, opaque black elsewhere; the frames of
                 an animation loop for ever
"""
import os
import sys

from PIL import Image


def pattern_palette(colours, seed):
    return [((k * 37 + seed * 11) % 256, (k * 91 + 17 + seed * 5) % 256, (k * 151 + 101 + seed * 3) % 256)
            for k in range(colours)]


def pattern_indices(width, height, colours):
    return [(x * 7 + y * 3 + (x // 5) * (y // 3)) % colours for y in range(height) for x in range(width)]


def read(path, folder):
    image = Image.open(path)
    lines = []
    for frame in range(getattr(image, "n_frames", 1)):
        image.seek(frame)
        with open(os.path.join(folder, "frame%d.rgba" % frame), "wb") as out:
            out.write(image.convert("RGBA").tobytes())
        lines.append("%d %d %d" % (image.info.get("duration", 0), image.info.get("loop", -1),
                                   image.info.get("transparency", -1) if image.mode == "P" else -1))
    with open(os.path.join(folder, "info.txt"), "w") as out:
        out.write("\n".join(lines) + "\n")


def write(path, width, height, count):
    frames = []
    for seed in range(count):
        frame = Image.new("P", (width, height))
        palette = pattern_palette(32, seed)
        frame.putpalette([c for colour in palette for c in colour])
        frame.putdata(pattern_indices(width, height, 32))
        frames.append(frame)
    frames[0].save(path, save_all=True, append_images=frames[1:], duration=70, loop=4, transparency=0,
                   optimize=False, disposal=1)


def padded(path, width, height):
    frame = Image.new("P", (width, height))
    frame.putpalette([200, 0, 0, 0, 0, 0, 0, 0, 0])
    frame.putdata([0, 1] + [2] * (width * height - 2))
    frame.save(path, transparency=2, optimize=False)


def clear(path, width, height, count):
    frames = []
    for seed in range(count):
        frame = Image.new("P", (width, height))
        frame.putpalette([200, 0, 0, 0, 0, 0, 0, 0, 0])
        frame.putdata([(2, 0, 1, 1)[(pixel + seed) % 4] for pixel in range(width * height)])
        frames.append(frame)
    # An animation loops for ever; a single frame has no loop.
    loop = {"loop": 0} if count > 1 else {}
    frames[0].save(path, save_all=True, append_images=frames[1:], transparency=2, optimize=False, duration=50,
                   **loop)


if __name__ == "__main__":
    if sys.argv[1] == "read":
        read(sys.argv[2], sys.argv[3])
    elif sys.argv[1] == "padded":
        padded(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]))
    elif sys.argv[1] == "clear":
        clear(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5]))
    else:
        write(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5]))
