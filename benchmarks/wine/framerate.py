"""Frame rate of Engine.exe under Wine next to the bare Direct3D 12 reference loop, in one run.

Usage: python3 benchmarks/wine/framerate.py [build/mingw] [seconds] [rounds]
Both programs run alone, alternately, in the same private X server, with no input; the medians of
the rounds are compared (single runs vary by about 15 % on this stack). A third figure is the demo
started the way a person starts it, ./run.sh typed in a terminal (a pseudo-terminal here).
"""
import re
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / "tests" / "e2e"))
import prefix  # noqa: E402
from harness import Display, Engine, TerminalRun, wait_until, wine_env  # noqa: E402

DRAW_LINE = b"[DEBUG] Draw : ObjCBIndex = 0 "


def engine_fps(display, build_dir, seconds):
    with Engine(display, build_dir) as engine:
        engine.wait_window()
        engine.wait_frames(20)
        before, t0 = engine.stderr().count(DRAW_LINE), time.monotonic()
        time.sleep(seconds)
        after, t1 = engine.stderr().count(DRAW_LINE), time.monotonic()
        engine.close()
        engine.wait_exit(15)
    return (after - before) / (t1 - t0)


def terminal_fps(display, build_dir, seconds):
    with TerminalRun(display, build_dir) as run:
        wait_until(lambda: run.frames_logged() >= 20, 60, what="frames in the log")
        before, t0 = run.frames_logged(), time.monotonic()
        time.sleep(seconds)
        after, t1 = run.frames_logged(), time.monotonic()
        run.close()
    return (after - before) / (t1 - t0)


def reference_fps(display, build_dir, seconds):
    exe = Path(build_dir) / "benchmarks" / "wine" / "ReferenceLoop.exe"
    # Output to a file, not a pipe: Wine's helper processes inherit the pipe and outlive the program.
    with tempfile.TemporaryFile() as out:
        proc = subprocess.Popen(["wine", str(exe), str(seconds)], env=wine_env(build_dir, display.name),
                                stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.DEVNULL)
        try:
            proc.wait(seconds + 60)
        finally:
            if proc.poll() is None:
                proc.kill()
        out.seek(0)
        return float(re.search(rb"fps=([0-9.]+)", out.read()).group(1))


def main():
    build_dir = Path(sys.argv[1] if len(sys.argv) > 1 else REPO / "build" / "mingw").resolve()
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 10.0
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    engines, references, terminals = [], [], []
    prefix.setup(build_dir)
    try:
        with Display() as display:
            for _ in range(rounds):
                references.append(reference_fps(display, build_dir, seconds))
                engines.append(engine_fps(display, build_dir, seconds))
                terminals.append(terminal_fps(display, build_dir, seconds))
    finally:
        prefix.cleanup(build_dir)
    engine, reference = statistics.median(engines), statistics.median(references)
    print("engine    " + " ".join(f"{v:6.1f}" for v in engines) + f"  median {engine:6.1f} fps")
    print("reference " + " ".join(f"{v:6.1f}" for v in references) + f"  median {reference:6.1f} fps")
    terminal = statistics.median(terminals)
    print("terminal  " + " ".join(f"{v:6.1f}" for v in terminals) + f"  median {terminal:6.1f} fps"
          "  (run.sh in a pseudo-terminal, output to the log)")
    print(f"ratio     {engine / reference:.3f}")
    return 0


def record_cost(argv):
    """Frame rate with and without --record, from the program's own --frames summary line.

    Usage: python3 benchmarks/wine/framerate.py --record-cost [build/mingw] [frames] [rounds]
    Alternating runs (which goes first alternates too); the medians are compared.
    """
    build_dir = Path(argv[0] if argv else REPO / "build" / "mingw").resolve()
    frames = int(argv[1]) if len(argv) > 1 else 3000
    rounds = int(argv[2]) if len(argv) > 2 else 5
    summary = re.compile(rb"Frames: \d+ in [0-9.]+ s, mean ([0-9.]+) fps")
    fps = {False: [], True: []}
    prefix.setup(build_dir)
    try:
        with Display() as display, tempfile.TemporaryDirectory() as tmp:
            for i in range(rounds):
                for recording in ((False, True) if i % 2 == 0 else (True, False)):
                    args = [f"--frames={frames}"] + ([f"--record={tmp}/cost.zrec"] if recording else [])
                    with Engine(display, build_dir, args=args) as engine:
                        engine.wait_exit(frames / 20 + 60)
                        fps[recording].append(float(summary.search(engine.stdout()).group(1)))
    finally:
        prefix.cleanup(build_dir)
    plain, recorded = statistics.median(fps[False]), statistics.median(fps[True])
    print("without --record " + " ".join(f"{v:6.1f}" for v in fps[False]) + f"  median {plain:6.1f} fps")
    print("with --record    " + " ".join(f"{v:6.1f}" for v in fps[True]) + f"  median {recorded:6.1f} fps")
    print(f"ratio with / without {recorded / plain:.3f} ({frames} frames a run, {rounds} rounds)")
    return 0


if __name__ == "__main__":
    if len(sys.argv) > 1 and sys.argv[1] == "--record-cost":
        sys.exit(record_cost(sys.argv[2:]))
    sys.exit(main())
