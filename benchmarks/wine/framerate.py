"""Frame rate of Engine.exe under Wine next to the bare Direct3D 12 reference loop, in one run.

Usage: python3 benchmarks/wine/framerate.py [build/mingw] [seconds] [rounds] [extra boxes,...]
Every program runs alone, in turn, in the same private X server, with no input; the medians of the
rounds are compared (single runs vary by up to 30 % on this stack). The demo runs at the default
log level with standard error to a file, at `warning`, and with standard error on /dev/null; then
started as a person starts it, ./run.sh typed in a terminal (a pseudo-terminal here). The scaled
scenes (default 1000 and 10000 extra boxes; 0 to skip them) are the benchmark-only ScaledDemo.exe
next to the reference loop drawing the same boxes. Engine runs last a fixed number of frames
(--frames) and report their mean rate themselves; the reference runs a fixed time.
Two more comparisons, each with its own usage below: --record-cost and --audio-cost.
"""
import os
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
from harness import (ALSA_NO_DEVICE, FLUSH_LINE, Display, Engine, HarnessError, PrivatePrefix,  # noqa: E402
                     TerminalRun, alsa_capture, cpu_seconds, resident_kb, wait_until, wine_env)

SUMMARY = re.compile(rb"Frames: \d+ in [0-9.]+ s, mean ([0-9.]+) fps")
# Rough rates on this stack, to size the runs to about the requested time.
EXPECTED_FPS = {0: 150, 1000: 60, 10000: 8}


def engine_run(display, build_dir, seconds, boxes=0, level=None, stderr_to=None, exe=None, env=None):
    """(the mean rate a run of about `seconds` prints, the CPU time its process takes a frame in ms
    from its 20th frame to the last one seen, or None when its frames cannot be counted).
    `exe` (run from its own folder) instead of the demo or ScaledDemo.exe; `env` added to its own."""
    build_dir = Path(build_dir)
    if exe is None:
        exe = build_dir / "Engine.exe" if boxes == 0 else build_dir / "benchmarks" / "wine" / "ScaledDemo.exe"
    frames = max(30, int(seconds * EXPECTED_FPS.get(boxes, 10)))
    env = dict(env or {}, ENGINE_BENCH_BOXES=str(boxes))
    if level:
        env["ENGINE_LOG_LEVEL"] = level
    first = last = None
    with Engine(display, build_dir, exe=exe, workdir=exe.parent, args=[f"--frames={frames}"], env=env,
                stderr_to=stderr_to) as engine:
        deadline = time.monotonic() + 60 + seconds * 20
        while engine.proc.poll() is None and time.monotonic() < deadline:
            try:
                sample = (engine.frames_drawn(), cpu_seconds(engine.proc.pid))
            except (OSError, HarnessError):
                break
            if sample[0] >= 20:
                first, last = first or sample, sample
            time.sleep(0.25)
        code = engine.wait_exit(30)
        out = engine.stdout()
    summary = SUMMARY.search(out)
    if code != 0 or summary is None:
        raise RuntimeError(f"{exe.name} exited with {code}: {out[-200:]!r}")
    cpu = 1000 * (last[1] - first[1]) / (last[0] - first[0]) if first and last[0] > first[0] else None
    return float(summary.group(1)), cpu


def watch_start_and_memory(engine, limit):
    """Follows a --frames run to its end: (seconds from launch to its first frame's trace line or
    None, its peak resident memory in MB, its exit code, its mean frame rate or None)."""
    start = time.monotonic()
    peak, first_frame = 0, None
    while engine.proc.poll() is None and time.monotonic() - start < limit:
        try:
            peak = max(peak, resident_kb(engine.proc.pid))
        except (HarnessError, FileNotFoundError, ProcessLookupError):
            pass
        if first_frame is None and FLUSH_LINE in engine.err_path.read_bytes()[:1 << 20]:
            first_frame = time.monotonic() - start
        time.sleep(0.05)
    code = engine.wait_exit(60)
    summary = SUMMARY.search(engine.stdout())
    return first_frame, peak / 1024, code, float(summary.group(1)) if summary else None


def engine_fps(*args, **kwargs):
    return engine_run(*args, **kwargs)[0]


def terminal_fps(display, build_dir, seconds):
    with TerminalRun(display, build_dir) as run:
        wait_until(lambda: run.frames_logged() >= 20, 60, what="frames in the log")
        before, t0 = run.frames_logged(), time.monotonic()
        time.sleep(seconds)
        after, t1 = run.frames_logged(), time.monotonic()
        run.close()
    return (after - before) / (t1 - t0)


def reference_fps(display, build_dir, seconds, boxes=0):
    exe = Path(build_dir) / "benchmarks" / "wine" / "ReferenceLoop.exe"
    # Output to a file, not a pipe: Wine's helper processes inherit the pipe and outlive the program.
    with tempfile.TemporaryFile() as out:
        proc = subprocess.Popen(["wine", str(exe), str(seconds), str(boxes)], env=wine_env(build_dir, display.name),
                                stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.DEVNULL)
        try:
            proc.wait(seconds + 120)
        finally:
            if proc.poll() is None:
                proc.kill()
        out.seek(0)
        return float(re.search(rb"fps=([0-9.]+)", out.read()).group(1))


def configurations(scales):
    """(name, function(display, build_dir, seconds)) in the order each round runs them."""
    runs = [
        ("reference", lambda d, b, s: reference_fps(d, b, s)),
        ("demo debug", lambda d, b, s: engine_fps(d, b, s)),
        ("demo warning", lambda d, b, s: engine_fps(d, b, s, level="warning")),
        ("demo debug, stderr on /dev/null", lambda d, b, s: engine_fps(d, b, s, stderr_to=os.devnull)),
        ("demo from run.sh in a terminal", terminal_fps),
    ]
    for n in scales:
        runs += [
            (f"reference +{n}", lambda d, b, s, n=n: reference_fps(d, b, s, n)),
            (f"demo +{n} debug", lambda d, b, s, n=n: engine_fps(d, b, s, n)),
            (f"demo +{n} warning", lambda d, b, s, n=n: engine_fps(d, b, s, n, level="warning")),
            (f"demo +{n} debug, stderr on /dev/null",
             lambda d, b, s, n=n: engine_fps(d, b, s, n, stderr_to=os.devnull)),
        ]
    return runs


def main():
    build_dir = Path(sys.argv[1] if len(sys.argv) > 1 else REPO / "build" / "mingw").resolve()
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 8.0
    rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    scales = [int(n) for n in (sys.argv[4] if len(sys.argv) > 4 else "1000,10000").split(",") if int(n) > 0]
    runs = configurations(scales)
    results = {name: [] for name, _ in runs}
    prefix.setup(build_dir)
    try:
        with Display() as display:
            for _ in range(rounds):
                for name, measure in runs:
                    results[name].append(measure(display, build_dir, seconds))
    finally:
        prefix.cleanup(build_dir)
    medians = {name: statistics.median(values) for name, values in results.items()}
    for name, values in results.items():
        reference = medians["reference " + name.split()[1]] if name.startswith("demo +") else medians["reference"]
        print(f"{name:40s}" + " ".join(f"{v:6.1f}" for v in values) +
              f"  median {medians[name]:6.1f} fps  ({medians[name] / reference:.2f} of its reference)")
    return 0


def alternating(rounds, measures):
    """{name: [values]}: every round runs each (name, measure()) once, in reverse order every other
    round, so that neither side always runs first or after the same neighbour."""
    values = {name: [] for name, _ in measures}
    for i in range(rounds):
        for name, measure in (measures if i % 2 == 0 else measures[::-1]):
            values[name].append(measure())
    return values


def print_medians(values):
    for name, runs in values.items():
        print(f"{name:34s}" + " ".join(f"{v:6.1f}" for v in runs) + f"  median {statistics.median(runs):6.1f} fps")


def record_cost(argv):
    """Frame rate with and without --record, from the program's own --frames summary line.

    Usage: python3 benchmarks/wine/framerate.py --record-cost [build/mingw] [frames] [rounds]
    Alternating runs (which goes first alternates too); the medians are compared.
    """
    build_dir = Path(argv[0] if argv else REPO / "build" / "mingw").resolve()
    frames = int(argv[1]) if len(argv) > 1 else 3000
    rounds = int(argv[2]) if len(argv) > 2 else 5

    def run(display, tmp, recording):
        args = [f"--frames={frames}"] + ([f"--record={tmp}/cost.zrec"] if recording else [])
        with Engine(display, build_dir, args=args) as engine:
            engine.wait_exit(frames / 20 + 60)
            return float(SUMMARY.search(engine.stdout()).group(1))

    prefix.setup(build_dir)
    try:
        with Display() as display, tempfile.TemporaryDirectory() as tmp:
            fps = alternating(rounds, [("without --record", lambda: run(display, tmp, False)),
                                       ("with --record", lambda: run(display, tmp, True))])
    finally:
        prefix.cleanup(build_dir)
    print_medians(fps)
    plain, recorded = statistics.median(fps["without --record"]), statistics.median(fps["with --record"])
    print(f"ratio with / without {recorded / plain:.3f} ({frames} frames a run, {rounds} rounds)")
    return 0


def audio_cost(argv):
    """The demo and PillarDash (music and a hum per hazard playing) with a playback device and without.

    Usage: python3 benchmarks/wine/framerate.py --audio-cost [build/mingw] [seconds] [rounds]
    Two private copies of the prefix: one with Wine's ALSA driver writing what is played to a WAV
    file (the route test_audio reads), one with Audio=none. Each run is a --frames run of about
    `seconds`; the rounds alternate and the medians are compared per program.
    """
    build_dir = Path(argv[0] if argv else REPO / "build" / "mingw").resolve()
    seconds = float(argv[1]) if len(argv) > 1 else 8.0
    rounds = int(argv[2]) if len(argv) > 2 else 5
    programs = {"demo": build_dir / "Engine.exe",
                "PillarDash": build_dir / "examples" / "PillarDash" / "PillarDash.exe"}

    cpu = {}

    def run(display, route, program, name):
        wav = route.dir / "out.wav"
        wav.unlink(missing_ok=True)
        config = alsa_capture(wav) if route.driver == "alsa" else ALSA_NO_DEVICE
        fps, cpu_ms = engine_run(display, build_dir, seconds, exe=programs[program], env=route.alsa_env(config))
        # Only the game opens the device (the demo plays nothing), and only where there is one.
        played = wav.exists() and wav.stat().st_size > 44
        if played != (program == "PillarDash" and route.driver == "alsa"):
            raise RuntimeError(f"{program} on Audio={route.driver}: sound {'' if played else 'not '}played")
        cpu.setdefault(name, []).append(cpu_ms)
        return fps

    prefix.setup(build_dir)
    try:
        with Display() as display, PrivatePrefix("alsa", display.name, build_dir) as device, \
                PrivatePrefix("none", display.name, build_dir) as none:
            names = [(f"{program}, {label}", program, route)
                     for program in programs for label, route in (("device", device), ("no device", none))]
            fps = alternating(rounds, [(name, lambda n=name, p=program, r=route: run(display, r, p, n))
                                       for name, program, route in names])
    finally:
        prefix.cleanup(build_dir)
    print_medians(fps)
    # CPU time a frame: what the mixer and the driver add, whatever the frame rate other programs leave.
    for name, values in cpu.items():
        print(f"{name:34s}" + " ".join(f"{v:6.2f}" for v in values) +
              f"  median {statistics.median(values):6.2f} ms of CPU a frame")
    for program in programs:
        with_device = statistics.median(fps[f"{program}, device"])
        without = statistics.median(fps[f"{program}, no device"])
        cpu_ratio = statistics.median(cpu[f"{program}, device"]) / statistics.median(cpu[f"{program}, no device"])
        print(f"{program}: with a device / without: frame rate {with_device / without:.3f}, "
              f"CPU a frame {cpu_ratio:.3f}")
    print(f"({seconds:.0f} s a run, {rounds} alternating rounds)")
    return 0


if __name__ == "__main__":
    if len(sys.argv) > 1 and sys.argv[1] == "--record-cost":
        sys.exit(record_cost(sys.argv[2:]))
    if len(sys.argv) > 1 and sys.argv[1] == "--audio-cost":
        sys.exit(audio_cost(sys.argv[2:]))
    sys.exit(main())
