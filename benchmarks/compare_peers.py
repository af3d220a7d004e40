"""The rows of benchmarks/compare: each times one of our engines in
qorv_bench and a peer on the same image, one thread each, at one or more
sides of a square picture (2048 unless asked otherwise).

Loading files is left out of both sides.  Our cases build their planes once
and time only the engine.  A peer that is a command is timed twice, once
doing the work and once only reading the same file (and writing nothing, to
null:); the difference is the work.  A peer in Python reads the image before
its timer starts.  Each side takes the best of several runs, which is the
least disturbed by the rest of the machine; a side whose runs have taken
more than the time budget stops early, after at least one.

Our peak memory is the resident peak of the process that runs our case, as
the kernel counts it; the work column is what the case measures beside its
planes, where it does.  When more than one side has been run (now, or in a
run whose results --save kept and --against reads back), the growth of time
and memory from the smallest side is set against the growth of the pixels.
The memory's growth leaves out the program's own, its peak at the smallest
side that qorv_bench takes.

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
STANDARD_SIDE = 2048  # the side of the targets, and of qorv_bench when not told otherwise
SMALLEST_SIDE = 64    # the smallest that qorv_bench takes: there the program's own memory is all
DEFAULT_RUNS = 5
DEFAULT_BUDGET = 60.0  # seconds of runs per side and row before the runs stop early
MIB = 1024 * 1024
TIME = "/usr/bin/time"  # GNU time, for the peak memory of our runs


@dataclass
class Settings:
    bench: str
    runs: int
    budget: float


@dataclass
class Ours:
    """One run of our case: seconds per operation, the process's resident
    peak, the memory the case measured beside its planes, its counters."""
    seconds: float
    peak_mib: float
    work_mib: Optional[float]
    counters: dict


@dataclass
class Row:
    name: str
    ours: str                                  # the qorv_bench case, by its full name
    peer: str                                  # what the peer is, as printed
    time_peer: Callable[["Context"], float]    # seconds of work on the same picture
    target: Optional[float] = None             # the largest ratio we aim for
    sized: bool = True                         # False: per evaluation, the same at every side
    slow_peer: bool = False                    # the peer takes minutes a run above the standard side


@dataclass
class Context:
    """What a peer is given: the photograph our case wrote, the side, the
    counters of our run, and how often and how long to run."""
    photo: str
    side: int
    counters: dict
    settings: Settings


# Debian's policy holds ImageMagick to 128 megapixels and 256 MiB, which
# pictures above 2048 x 2048 outgrow; its peers run under a policy of ours.
IMAGEMAGICK_POLICY = """<policymap>
  <policy domain="resource" name="memory" value="8GiB"/>
  <policy domain="resource" name="map" value="8GiB"/>
  <policy domain="resource" name="area" value="1GP"/>
  <policy domain="resource" name="width" value="64KP"/>
  <policy domain="resource" name="height" value="64KP"/>
  <policy domain="resource" name="disk" value="16GiB"/>
</policymap>
"""


def environment():
    env = dict(os.environ)
    env.update(SINGLE_THREAD)
    return env


def best_of_runs(run_once, settings):
    """The least of up to settings.runs results of run_once(), stopping once
    the runs have taken the budget."""
    best = float("inf")
    started = time.perf_counter()
    for _ in range(settings.runs):
        best = min(best, run_once())
        if time.perf_counter() - started > settings.budget:
            break
    return best


def wall_time(command):
    start = time.perf_counter()
    subprocess.run(command, check=True, env=environment(), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    return time.perf_counter() - start


def command_peer(work, read_only):
    """A peer command: the best time of work less the best time of a plain
    read of the same file, both given the photograph's path."""
    def timed(context):
        def best(command):
            return best_of_runs(lambda: wall_time(command), context.settings)
        return best(work(context.photo)) - best(read_only(context.photo))
    return timed


def python_peer(setup, statement):
    """A peer in Python: setup runs first with `photo` naming the file and
    `counters` holding our run's counters (it loads the image); statement
    alone is timed."""
    script = (
        "import json, sys, time\n"
        "photo, counters = sys.argv[1], json.loads(sys.argv[2])\n"
        "runs, budget = int(sys.argv[3]), float(sys.argv[4])\n" + setup + "\n"
        "best, spent = float('inf'), 0.0\n"
        "for _ in range(runs):\n"
        "    start = time.perf_counter()\n"
        "    " + statement + "\n"
        "    elapsed = time.perf_counter() - start\n"
        "    best, spent = min(best, elapsed), spent + elapsed\n"
        "    if spent > budget:\n"
        "        break\n"
        "print(best)\n")

    def timed(context):
        out = subprocess.run([sys.executable, "-c", script, context.photo, json.dumps(context.counters),
                              str(context.settings.runs), str(context.settings.budget)],
                             check=True, env=environment(), capture_output=True, text=True)
        return float(out.stdout.split()[-1])
    return timed


def magick(*operators):
    return command_peer(lambda photo: ["convert", "-limit", "thread", "1", photo, *operators, "null:"],
                        lambda photo: ["convert", "-limit", "thread", "1", photo, "null:"])


IMAGEMAGICK_256 = magick("+dither", "-colors", "256")

# SciPy's two-dimensional transform of a complex plane of our case's size,
# holding real values as the spectrum viewer's plane does.
SCIPY_FFT2 = python_peer(
    "import numpy, scipy.fft\n"
    "shape = (int(counters['height']), int(counters['width']))\n"
    "plane = (numpy.random.default_rng(1).random(shape) - 0.5).astype(complex)",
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
    """One of our own cases as the yardstick, at the same side."""
    return lambda context: best_of_runs(
        lambda: run_ours(context.settings.bench, case, context.side).seconds, context.settings)


COPY = "copy of the colour plane (ours)"
ROWS = [
    Row("median cut to 256", "BM_Quantize/MedianCut", "ImageMagick +dither -colors 256", IMAGEMAGICK_256, 0.25),
    Row("popularity to 256", "BM_Quantize/Popularity", "ImageMagick +dither -colors 256", IMAGEMAGICK_256, 0.5),
    Row("variance to 256", "BM_Quantize/Variance", "ImageMagick +dither -colors 256", IMAGEMAGICK_256, 0.5),
    Row("octree to 256", "BM_Quantize/Octree", "ImageMagick +dither -colors 256", IMAGEMAGICK_256, 0.25),
    Row("spectrum transform, square", "BM_Fft2D/square", "SciPy fft2, complex plane", SCIPY_FFT2, 2.5),
    Row("spectrum transform, 16:9", "BM_Fft2D/frame", "SciPy fft2, complex plane (1920x1080 at 2048)",
        SCIPY_FFT2, 2.5),
    Row("statistics report", "BM_StatisticsReportColour", COPY, ours_as_peer("BM_ColourPlaneCopy"), 8.0),
    Row("lanczos to half", "BM_RescaleLanczos/half", "ImageMagick -filter Lanczos -resize 50%",
        magick("-filter", "Lanczos", "-resize", "50%"), 0.75),
    Row("lanczos to double", "BM_RescaleLanczos/double", "ImageMagick -filter Lanczos -resize 200%",
        magick("-filter", "Lanczos", "-resize", "200%"), 0.75),
    Row("convolve 5x5", "BM_ConvolveWeighted5x5", "ImageMagick -channel R -morphology Convolve",
        IMAGEMAGICK_CONVOLVE_5X5, 0.5),
    Row("convolve 5x5 vs SciPy", "BM_ConvolveWeighted5x5", "SciPy correlate, one component",
        scipy_red_channel("scipy.ndimage.correlate(red, weights, mode='mirror')"), 1.0),
    Row("median 3x3", "BM_ConvolveMedian3x3", "SciPy median_filter, one component",
        scipy_red_channel("scipy.ndimage.median_filter(red, size=3, mode='mirror')"), 1.5),
    Row("canvas same size", "BM_CanvasCenter/same", COPY, ours_as_peer("BM_ProcessorPlaneCopy"), 1.5),
    Row("canvas grown 1/8", "BM_CanvasCenter/grown", COPY, ours_as_peer("BM_ProcessorPlaneCopy"), 1.5),
    Row("pixel map smoothstep", "BM_PixelMapApplySmoothstep", "ImageMagick -channel R -fx 'u*u*(3-2*u)'",
        magick("-channel", "R", "-fx", "u*u*(3-2*u)"), 1 / 30, slow_peer=True),
    Row("tone curve 256 points", "BM_ToneCurveApply/256", "tone curve of 2 points (ours)",
        ours_as_peer("BM_ToneCurveApply/2"), 1.5),
    Row("tone curve 256 points vs copy", "BM_ToneCurveApply/256", COPY, ours_as_peer("BM_ColourPlaneCopy"), 4.0),
    Row("levels shift", "BM_LevelsApplyShift", COPY, ours_as_peer("BM_LevelsCopyColourPlane"), 3.0),
    Row("levels equalize", "BM_LevelsApplyEqualize", COPY, ours_as_peer("BM_LevelsCopyColourPlane"), 3.0),
    Row("QRV save", "QrvSave", "zlib compress2 on the same bytes (ours)", ours_as_peer("ZlibCompress"), 1.25),
    Row("QRV load", "QrvLoad", "zlib uncompress on the same bytes (ours)", ours_as_peer("ZlibUncompress"), 1.25),
    Row("BMP 24-bit load", "BmpLoad", "ImageMagick's wand reading the file", ours_as_peer("MagickBmpLoad"), 1.0),
    Row("BMP 24-bit save", "BmpSave", "ImageMagick's wand writing BMP3", ours_as_peer("MagickBmpSave"), 1.0),
    Row("GIF load", "BM_GifLoadPlugin", "giflib alone on the same file", ours_as_peer("BM_GifLoadGiflib"), 1.25),
    Row("GIF save", "BM_GifSavePlugin", "giflib alone on the same image", ours_as_peer("BM_GifSaveGiflib"), 1.25),
    Row("expression smoothstep", "BM_ExprSmoothStep", "muParser, per evaluation",
        ours_as_peer("BM_MuParserSmoothStep"), 1.5, sized=False),
    Row("expression if and sine", "BM_ExprConditionalSine", "muParser, per evaluation",
        ours_as_peer("BM_MuParserConditionalSine"), 1.5, sized=False),
]


def missing_case(bench, case):
    return f"{os.path.basename(bench)} has no case {case} (built without the library it needs?)"


def run_ours(bench, case, side, photo=None):
    """Our case in a process of its own, so that its peak memory is its own.
    Given a path, it also writes the photograph that the peers read."""
    env = environment()
    env["QORV_BENCH_SIDE"] = str(side)
    if photo is not None:
        env["QORV_BENCH_PHOTO"] = photo
    pattern = "^" + re.escape(case) + "(/|$)"
    # GNU time's child is forked from a small process: a child of Python
    # would count Python's own pages in its peak.
    with tempfile.NamedTemporaryFile(mode="r") as peak:
        out = subprocess.run([TIME, "-f", "%M", "-o", peak.name, bench, "--benchmark_filter=" + pattern,
                              "--benchmark_format=json"], env=env, capture_output=True, text=True)
        if out.returncode != 0:
            raise RuntimeError(f"{case} at {side}: exit {out.returncode}: " + out.stderr.strip()[-500:])
        peak_kib = int(peak.read().split()[-1])
    # A filter that matches no case gives no report at all: the program was
    # built without the case (muParser's cases need its library at build time).
    try:
        report = json.loads(out.stdout)
    except ValueError:
        raise RuntimeError(missing_case(bench, case)) from None
    results = [entry for entry in report.get("benchmarks", []) if entry.get("run_type") != "aggregate"]
    if not results:
        raise RuntimeError(missing_case(bench, case))
    if results[0].get("error_occurred"):
        raise RuntimeError(f"{case}: " + results[0].get("error_message", "failed"))
    entry = results[0]
    scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[entry["time_unit"]]
    counters = {key: value for key, value in entry.items() if isinstance(value, (int, float))}
    return Ours(entry["real_time"] * scale, peak_kib * 1024 / MIB, entry.get("peak_MiB"), counters)


def best_ours(settings, case, side, photo):
    """The best of our runs; the first writes the photograph.  The memory is
    the largest of the runs'."""
    runs = []

    def once():
        runs.append(run_ours(settings.bench, case, side, photo if not runs else None))
        return runs[-1].seconds
    seconds = best_of_runs(once, settings)
    works = [run.work_mib for run in runs if run.work_mib is not None]
    return Ours(seconds, max(run.peak_mib for run in runs), max(works) if works else None, runs[0].counters)


def time_peer(row, context, slow_peers):
    """The peer's seconds, or None and the reason it has none; and whether
    the peer failed (a slow peer left out has not)."""
    if row.slow_peer and context.side > STANDARD_SIDE and not slow_peers:
        return None, f"peer not timed above {STANDARD_SIDE}: a run takes minutes (--slow-peers times it)", False
    try:
        return row.time_peer(context), "", False
    except Exception as failure:  # any peer that cannot run is one row's note, not the end of the run
        detail = getattr(failure, "stderr", None) or str(failure)
        if isinstance(detail, bytes):
            detail = detail.decode(errors="replace")
        lines = detail.strip().splitlines()
        return None, "peer failed: " + (lines[-1] if lines else str(failure)), True


def number(value, digits=1):
    return f"{value:.{digits}f}" if value is not None else "-"


def duration(seconds):
    """Seconds in the unit that shows them best: ms for the pictures, ns for
    an evaluation."""
    if seconds is None:
        return "-"
    for unit, size in (("s", 1.0), ("ms", 1e-3), ("us", 1e-6)):
        if seconds >= size:
            return f"{seconds / size:.1f} {unit}"
    return f"{seconds / 1e-9:.1f} ns"


def run_side(rows, side, settings, slow_peers):
    """Times the rows at one side and prints them; returns the results by
    row name, and whether a ratio missed its target."""
    print(f"\nside {side} x {side}: each side the best of {settings.runs} runs, or of fewer past "
          f"{settings.budget:.0f} s")
    header = (f"{'row':30} {'ours':>10} {'peer':>10} {'ratio':>7} {'target':>7} {'peak MiB':>9} "
              f"{'work MiB':>9}  peer")
    print(header)
    print("-" * len(header))
    results = {}
    failed = False
    with tempfile.TemporaryDirectory() as folder:
        photo = os.path.join(folder, "photo.ppm")
        with open(os.path.join(folder, "policy.xml"), "w", encoding="utf-8") as policy:
            policy.write(IMAGEMAGICK_POLICY)
        os.environ["MAGICK_CONFIGURE_PATH"] = folder
        for row in rows:
            if not row.sized and side != STANDARD_SIDE:
                print(f"{row.name:30} per evaluation: the same at every side, run at {STANDARD_SIDE}")
                continue
            started = time.perf_counter()
            try:
                ours = best_ours(settings, row.ours, side, photo)
            except Exception as failure:  # the row says why; the others still run
                print(f"{row.name:30} ours failed: {failure}", flush=True)
                failed = True
                continue
            peer, reason, peer_failed = time_peer(row, Context(photo, side, ours.counters, settings), slow_peers)
            ratio = ours.seconds / peer if peer is not None and peer > 0 else None
            missed = ratio is not None and row.target is not None and ratio > row.target
            failed |= missed or peer_failed
            results[row.name] = {"ours_s": ours.seconds, "peer_s": peer, "ratio": ratio, "target": row.target,
                                 "peak_mib": ours.peak_mib, "work_mib": ours.work_mib,
                                 "row_s": time.perf_counter() - started}
            note = reason or row.peer
            print(f"{row.name:30} {duration(ours.seconds):>10} {duration(peer):>10} {number(ratio, 3):>7} "
                  f"{number(row.target, 2):>7} {ours.peak_mib:9.1f} {number(ours.work_mib):>9}  "
                  f"{note}{'  (over target)' if missed else ''}", flush=True)
    return results, failed


def program_memory(rows, settings):
    """Each row's peak at the smallest side: the program's own memory, which
    does not grow with the picture.  A row that cannot run there has none."""
    own = {}
    for row in rows:
        if not row.sized:
            continue
        try:
            own[row.name] = run_ours(settings.bench, row.ours, SMALLEST_SIDE).peak_mib
        except Exception as failure:  # its growth shows no memory
            print(f"{row.name:30} no memory at {SMALLEST_SIDE}: {failure}", flush=True)
    return own


def growth(value, base):
    return value / base if value is not None and base else None


def print_growth(runs, own):
    """Each side against the smallest one: time, memory above the program's
    own, and the case's work memory, beside the growth of the pixels."""
    sides = sorted(runs)
    base = sides[0]
    for side in sides[1:]:
        pixels = (side / base) ** 2
        print(f"\ngrowth from {base} x {base} to {side} x {side}: the pixels grow {pixels:.1f} times")
        header = (f"{'row':30} {'at ' + str(base):>10} {'at ' + str(side):>10} {'time x':>7} "
                  f"{'MiB ' + str(base):>9} {'MiB ' + str(side):>9} {'memory x':>8} {'work x':>7}")
        print(header)
        print("-" * len(header))
        for name, large in runs[side].items():
            small = runs[base].get(name)
            if small is None:
                continue
            fixed = own.get(name)
            small_mib = small["peak_mib"] - fixed if fixed is not None else None
            large_mib = large["peak_mib"] - fixed if fixed is not None else None
            print(f"{name:30} {duration(small['ours_s']):>10} {duration(large['ours_s']):>10} "
                  f"{number(growth(large['ours_s'], small['ours_s']), 2):>7} {number(small_mib):>9} "
                  f"{number(large_mib):>9} {number(growth(large_mib, small_mib), 2):>8} "
                  f"{number(growth(large['work_mib'], small['work_mib']), 2):>7}")
        print(f"(MiB: the peak above the program's own, its peak at {SMALLEST_SIDE} x {SMALLEST_SIDE})")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bench", required=True, help="the qorv_bench program")
    parser.add_argument("--rows", default="", help="only the rows whose name matches this expression")
    parser.add_argument("--side", type=int, action="append",
                        help=f"the picture's side, {STANDARD_SIDE} by default; give it twice for the growth")
    parser.add_argument("--runs", type=int, default=DEFAULT_RUNS, help="best of this many runs a side")
    parser.add_argument("--budget", type=float, default=DEFAULT_BUDGET,
                        help="seconds of runs a side and row after which the runs stop early")
    parser.add_argument("--slow-peers", action="store_true", help="also time the slow peers above 2048")
    parser.add_argument("--save", help="write the results to this JSON file")
    parser.add_argument("--against", help="a file that --save wrote: its sides join the growth")
    args = parser.parse_args()
    sides = args.side or [STANDARD_SIDE]
    if any(side < SMALLEST_SIDE for side in sides) or args.runs < 1:
        parser.error(f"a side is at least {SMALLEST_SIDE}, and --runs at least 1")
    settings = Settings(args.bench, args.runs, args.budget)

    rows = [row for row in ROWS if re.search(args.rows, row.name)]
    saved = {"runs": {}, "program_mib": {}}
    if args.against:
        with open(args.against, encoding="utf-8") as file:
            saved = json.load(file)
    runs = {int(side): results for side, results in saved["runs"].items()}
    own = dict(saved["program_mib"])

    failed = False
    for side in sides:
        started = time.perf_counter()
        results, side_failed = run_side(rows, side, settings, args.slow_peers)
        runs.setdefault(side, {}).update(results)
        failed |= side_failed
        print(f"({side} x {side} took {time.perf_counter() - started:.0f} s)", flush=True)
    if len(runs) > 1:
        needed = [row for row in rows if row.sized and row.name not in own]
        own.update(program_memory(needed, settings))
        print_growth(runs, own)
    if args.save:
        with open(args.save, "w", encoding="utf-8") as file:
            json.dump({"runs": runs, "program_mib": own}, file, indent=1)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
