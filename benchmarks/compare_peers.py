"""The rows of benchmarks/compare: each times one of our engines in
qorv_bench and a peer program on the same image, one thread each.

Loading files is left out of both sides.  Our cases build their planes once
and time only the engine.  A peer that is a command is timed twice, once
doing the work and once only reading the same file (and writing nothing, to
null:); the difference is the work.  A peer in Python reads the image before
its timer starts.  Each side takes the best of several runs, which is the
least disturbed by the rest of the machine.

A later row is one more Row(...) in ROWS.
"""

import argparse
import json
import os
import re
import subprocess
import sys
import tempfile
import time
from dataclasses import dataclass
from typing import Callable, Optional

SINGLE_THREAD = {"OMP_NUM_THREADS": "1", "MAGICK_THREAD_LIMIT": "1", "OPENBLAS_NUM_THREADS": "1"}
PEER_RUNS = 5
BENCH = ""  # the qorv_bench program, for rows whose yardstick is one of our own cases


@dataclass
class Row:
    name: str
    ours: str                        # the qorv_bench case, by its full name
    peer: str                        # what the peer is, as printed
    time_peer: Callable[[str], float]  # seconds of work on the photograph's file
    target: Optional[float] = None   # the largest ratio we aim for


def environment():
    env = dict(os.environ)
    env.update(SINGLE_THREAD)
    return env


def best_wall_time(command):
    best = float("inf")
    for _ in range(PEER_RUNS):
        start = time.perf_counter()
        subprocess.run(command, check=True, env=environment(), stdout=subprocess.DEVNULL)
        best = min(best, time.perf_counter() - start)
    return best


def command_peer(work, read_only):
    """A peer command: the best time of work less the best time of a plain
    read of the same file, both given the photograph's path."""
    def timed(photo):
        return best_wall_time(work(photo)) - best_wall_time(read_only(photo))
    return timed


def python_peer(setup, statement):
    """A peer in Python: setup runs first with `photo` naming the file (it
    loads the image); statement alone is timed."""
    script = (
        "import sys, time\n"
        "photo = sys.argv[1]\n" + setup + "\n"
        "best = float('inf')\n"
        f"for _ in range({PEER_RUNS}):\n"
        "    start = time.perf_counter()\n"
        "    " + statement + "\n"
        "    best = min(best, time.perf_counter() - start)\n"
        "print(best)\n")

    def timed(photo):
        out = subprocess.run([sys.executable, "-c", script, photo], check=True, env=environment(),
                             capture_output=True, text=True)
        return float(out.stdout.split()[-1])
    return timed


def magick(*operators):
    return command_peer(lambda photo: ["convert", "-limit", "thread", "1", photo, *operators, "null:"],
                        lambda photo: ["convert", "-limit", "thread", "1", photo, "null:"])


IMAGEMAGICK_256 = magick("+dither", "-colors", "256")


def scipy_fft2(width, height):
    """SciPy's two-dimensional transform of a complex plane of the size,
    holding real values as the spectrum viewer's plane does."""
    return python_peer(
        "import numpy, scipy.fft\n"
        f"plane = (numpy.random.default_rng(1).random(({height}, {width})) - 0.5).astype(complex)",
        "scipy.fft.fft2(plane, workers=1)")


# The 5 x 5 weights of the convolution rows: the outer product of 1 2 3 2 1,
# over their sum, as ImageMagick and SciPy both get them.
CONVOLVE_WEIGHTS = [a * b / 81 for a in (1, 2, 3, 2, 1) for b in (1, 2, 3, 2, 1)]
IMAGEMAGICK_CONVOLVE_5X5 = magick("-channel", "R", "-morphology", "Convolve",
                                  "5x5: " + ",".join(f"{w:.17g}" for w in CONVOLVE_WEIGHTS))


def scipy_red_channel(statement):
    """A SciPy filter on the photograph's red component as doubles in [0, 1),
    with our Mirror boundary."""
    return python_peer(
        "import numpy, scipy.ndimage\n"
        "data = open(photo, 'rb').read()\n"
        "header = data.split(b'\\n', 3)\n"
        "width, height = map(int, header[1].split())\n"
        "pixels = numpy.frombuffer(header[3], dtype=numpy.uint8).reshape(height, width, 3)\n"
        "red = pixels[:, :, 0].astype(numpy.float64) / 256\n"
        f"weights = numpy.array({CONVOLVE_WEIGHTS!r}).reshape(5, 5)",
        statement)


def ours_as_peer(case):
    """One of our own cases as the yardstick."""
    return lambda photo: run_ours_time(case, photo)

ROWS = [
    Row("median cut, 2048x2048 to 256", "BM_Quantize/MedianCut", "ImageMagick +dither -colors 256",
        IMAGEMAGICK_256, 0.25),
    Row("popularity, 2048x2048 to 256", "BM_Quantize/Popularity", "ImageMagick +dither -colors 256",
        IMAGEMAGICK_256, 0.5),
    Row("variance, 2048x2048 to 256", "BM_Quantize/Variance", "ImageMagick +dither -colors 256",
        IMAGEMAGICK_256, 0.5),
    Row("octree, 2048x2048 to 256", "BM_Quantize/Octree", "ImageMagick +dither -colors 256",
        IMAGEMAGICK_256, 0.25),
    Row("spectrum transform, 2048x2048", "BM_Fft2D/2048/2048", "SciPy fft2, complex plane",
        scipy_fft2(2048, 2048), 2.5),
    Row("spectrum transform, 1920x1080", "BM_Fft2D/1920/1080", "SciPy fft2, complex plane",
        scipy_fft2(1920, 1080), 2.5),
    Row("statistics report, 2048x2048", "BM_StatisticsReportColour", "copy of the colour plane (ours)",
        ours_as_peer("BM_ColourPlaneCopy"), 8.0),
    Row("lanczos to half, 2048x2048", "BM_RescaleLanczos/1024", "ImageMagick -filter Lanczos -resize 50%",
        magick("-filter", "Lanczos", "-resize", "50%"), 0.75),
    Row("lanczos to double, 2048x2048", "BM_RescaleLanczos/4096", "ImageMagick -filter Lanczos -resize 200%",
        magick("-filter", "Lanczos", "-resize", "200%"), 0.75),
    Row("convolve 5x5, 2048x2048", "BM_ConvolveWeighted5x5", "ImageMagick -channel R -morphology Convolve",
        IMAGEMAGICK_CONVOLVE_5X5, 0.5),
    Row("convolve 5x5 vs SciPy", "BM_ConvolveWeighted5x5", "SciPy correlate, one component",
        scipy_red_channel("scipy.ndimage.correlate(red, weights, mode='mirror')"), 1.0),
    Row("median 3x3, 2048x2048", "BM_ConvolveMedian3x3", "SciPy median_filter, one component",
        scipy_red_channel("scipy.ndimage.median_filter(red, size=3, mode='mirror')"), 1.5),
    Row("canvas same size, 2048x2048", "BM_CanvasCenter/2048", "copy of the colour plane (ours)",
        ours_as_peer("BM_ProcessorPlaneCopy"), 1.5),
    Row("canvas grown 1/8, 2048x2048", "BM_CanvasCenter/2304", "copy of the colour plane (ours)",
        ours_as_peer("BM_ProcessorPlaneCopy"), 1.5),
    Row("pixel map smoothstep, 2048x2048", "BM_PixelMapApplySmoothstep",
        "ImageMagick -channel R -fx 'u*u*(3-2*u)'", magick("-channel", "R", "-fx", "u*u*(3-2*u)"), 1 / 30),
    Row("tone curve 256 points, 2048x2048", "BM_ToneCurveApply/256", "tone curve of 2 points (ours)",
        ours_as_peer("BM_ToneCurveApply/2"), 1.5),
    Row("tone curve 256 points vs copy", "BM_ToneCurveApply/256", "copy of the colour plane (ours)",
        ours_as_peer("BM_ColourPlaneCopy"), 4.0),
]


def run_ours(bench, case, photo):
    """Our case in a process of its own, so its peak memory is its own.  It
    also writes the photograph that the peers read."""
    env = environment()
    env["QORV_BENCH_PHOTO"] = photo
    pattern = "^" + re.escape(case) + "(/|$)"
    out = subprocess.run([bench, "--benchmark_filter=" + pattern, "--benchmark_format=json"], check=True,
                         env=env, capture_output=True, text=True)
    results = [entry for entry in json.loads(out.stdout)["benchmarks"] if entry.get("run_type") != "aggregate"]
    if not results or results[0].get("error_occurred"):
        raise RuntimeError(f"{case}: " + (results[0].get("error_message", "") if results else "no such case"))
    entry = results[0]
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[entry["time_unit"]]
    return entry["real_time"] * scale, entry.get("peak_MiB")


def run_ours_time(case, photo):
    return run_ours(BENCH, case, photo)[0]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bench", required=True, help="the qorv_bench program")
    parser.add_argument("--rows", default="", help="only the rows whose name matches this expression")
    args = parser.parse_args()
    global BENCH
    BENCH = args.bench

    rows = [row for row in ROWS if re.search(args.rows, row.name)]
    header = f"{'row':32} {'ours ms':>9} {'peer ms':>9} {'ratio':>7} {'target':>7} {'peak MiB':>9}  peer"
    print(header)
    print("-" * len(header))
    failed = False
    with tempfile.TemporaryDirectory() as folder:
        photo = os.path.join(folder, "photo.ppm")
        for row in rows:
            ours, peak = run_ours(args.bench, row.ours, photo)
            peer = row.time_peer(photo)
            ratio = ours / peer if peer > 0 else float("inf")
            missed = row.target is not None and ratio > row.target
            failed |= missed
            target = f"{row.target:.2f}" if row.target is not None else "-"
            peak_text = f"{peak:.1f}" if peak is not None else "-"
            print(f"{row.name:32} {ours * 1e3:9.1f} {peer * 1e3:9.1f} {ratio:7.3f} {target:>7} {peak_text:>9}  "
                  f"{row.peer}{'  (over target)' if missed else ''}", flush=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
