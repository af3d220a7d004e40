"""The rows of benchmarks/compare run against a stand-in for qorv_bench that
lacks some cases, as a build made before a peer's library was installed
lacks muParser's: each row that cannot run says why, the others still
print, the run ends with a failure status, and nothing ends in a traceback.
Run by ctest; times nothing of ours."""

import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

# Answers a run of one case as qorv_bench does: a JSON report, or, for a
# filter that matches no case, a line on stderr, no report and status 0.
STAND_IN = r'''#!/usr/bin/env python3
import json, re, sys
CASES = {"BM_GifLoadPlugin": 1.0, "BM_GifLoadGiflib": 1.0, "BM_ExprSmoothStep": 4.0}
pattern = next(a.split("=", 1)[1] for a in sys.argv if a.startswith("--benchmark_filter="))
found = [name for name in CASES if re.search(pattern, name)]
if not found:
    print("Failed to match any benchmarks against regex: " + pattern, file=sys.stderr)
    sys.exit(0)
print(json.dumps({"benchmarks": [{"name": name, "run_type": "iteration", "real_time": CASES[name],
                                  "time_unit": "ms"} for name in found]}))
'''

EXPECTED = {
    "GIF load": "1.000",
    "expression smoothstep": "peer failed: stand_in has no case BM_MuParserSmoothStep",
    "median cut to 256": "ours failed: stand_in has no case BM_Quantize/MedianCut",
}


def main():
    with tempfile.TemporaryDirectory() as folder:
        bench = os.path.join(folder, "stand_in")
        with open(bench, "w", encoding="utf-8") as file:
            file.write(STAND_IN)
        os.chmod(bench, 0o755)
        rows = "^(" + "|".join(EXPECTED) + ")$"
        out = subprocess.run([sys.executable, os.path.join(HERE, "compare_peers.py"), "--bench", bench,
                              "--rows", rows, "--runs", "1", "--budget", "0"],
                             capture_output=True, text=True, cwd=folder)
    problems = []
    if "Traceback" in out.stderr:
        problems.append("the run ended in a traceback")
    if out.returncode != 1:
        problems.append(f"exit status {out.returncode}, not 1")
    lines = out.stdout.splitlines()
    for row, text in EXPECTED.items():
        if not any(line.startswith(row + " ") and text in line for line in lines):
            problems.append(f"no line for {row!r} with {text!r}")
    for problem in problems:
        print(problem)
    if problems:
        print("--- output\n" + out.stdout + out.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
