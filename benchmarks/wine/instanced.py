"""The mesh renderer's instanced drawing against the bare Direct3D 12 reference loop drawing the same
boxes one by one, under Wine.

Usage: python3 benchmarks/wine/instanced.py [build/mingw] [seconds] [rounds] [boxes,...]
For each box count (default 10000,100000): ReferenceLoop.exe drawing them one draw each, and
ScaledDemo.exe with ENGINE_BENCH_MESH_RENDERER=1 (the demo's scene plus the boxes as mesh-renderer
components of one material: one instanced draw), in turn, the order alternating from round to round,
in one private X server. Medians of the rounds: frame rates, and for the engine the time from launch
to its first frame and its peak resident memory.
"""
import statistics
import sys
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / "tests" / "e2e"))
sys.path.insert(0, str(Path(__file__).resolve().parent))
import prefix  # noqa: E402
from framerate import reference_fps, watch_start_and_memory  # noqa: E402
from harness import Display, Engine  # noqa: E402

EXPECTED_FPS = {10000: 40, 100000: 5}


def instanced_run(display, build_dir, seconds, boxes):
    exe = Path(build_dir) / "benchmarks" / "wine" / "ScaledDemo.exe"
    frames = max(20, int(seconds * EXPECTED_FPS.get(boxes, 20)))
    env = {"ENGINE_BENCH_BOXES": str(boxes), "ENGINE_BENCH_MESH_RENDERER": "1"}
    with Engine(display, build_dir, exe=exe, workdir=exe.parent, args=[f"--frames={frames}"], env=env) as engine:
        first_frame, peak, code, fps = watch_start_and_memory(engine, 60 + seconds * 20)
    if code != 0 or fps is None:
        raise RuntimeError(f"{exe.name} exited with {code}")
    return fps, first_frame or float("nan"), peak


def main():
    build_dir = Path(sys.argv[1] if len(sys.argv) > 1 else REPO / "build" / "mingw").resolve()
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 8.0
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    scales = [int(n) for n in (sys.argv[4] if len(sys.argv) > 4 else "10000,100000").split(",")]
    reference = {n: [] for n in scales}
    engine = {n: [] for n in scales}
    prefix.setup(build_dir)
    try:
        with Display() as display:
            for r in range(rounds):
                for n in scales:
                    runs = [lambda: reference[n].append(reference_fps(display, build_dir, seconds, n)),
                            lambda: engine[n].append(instanced_run(display, build_dir, seconds, n))]
                    for run in (runs if r % 2 == 0 else runs[::-1]):
                        run()
    finally:
        prefix.cleanup(build_dir)
    for n in scales:
        ref = statistics.median(reference[n])
        fps, first, rss = (statistics.median(values) for values in zip(*engine[n]))
        print(f"{n:6d} boxes: reference {' '.join(f'{v:.1f}' for v in reference[n])} median {ref:.1f} fps; "
              f"instanced {' '.join(f'{v[0]:.1f}' for v in engine[n])} median {fps:.1f} fps "
              f"({fps / ref:.1f} x); first frame {first:.2f} s, peak RSS {rss:.0f} MB (medians of {rounds})")
    return 0


if __name__ == "__main__":
    sys.exit(main())
