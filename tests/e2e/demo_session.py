"""A short play session of the demo driven with xdotool, recorded and replayed.

`python3 tests/e2e/demo_session.py [build/mingw]` records a new tests/data/demo-session.zrec and
writes the digest its replay ends on to tests/data/demo-session.digest (look at both, commit both).
"""
import re
import shutil
import sys
import time
from pathlib import Path

from harness import BUILD, REPO, Display, Engine, HarnessError, wait_until

DIGEST = re.compile(rb"World digest: [0-9a-f]{16} after \d+ frames")
SESSION = REPO / "tests" / "data" / "demo-session.zrec"
SESSION_DIGEST = REPO / "tests" / "data" / "demo-session.digest"


def digest_line(engine):
    """The run's final line: the world digest and the frame count."""
    found = DIGEST.findall(engine.stdout())
    if len(found) != 1:
        raise HarnessError(f"expected one digest line, found {len(found)}; stderr tail:\n"
                           f"{engine.stderr()[-1500:].decode('latin-1')}")
    return found[0].decode()


def hold(display, key, seconds):
    display.tool("xdotool", "keydown", key)
    time.sleep(seconds)
    display.tool("xdotool", "keyup", key)


def play(engine):
    """A few seconds of play: fly, turn with a left drag, lock the cursor and turn with it, unlock,
    resize the window, fly on; then close it as a user does."""
    d, w = engine.display, engine.window
    d.tool("xdotool", "windowactivate", "--sync", w, check=False)
    d.tool("xdotool", "windowfocus", "--sync", w)
    engine.wait_frames(5)
    hold(d, "z", 0.6)
    d.tool("xdotool", "mousemove", "--window", w, "300", "200")
    engine.wait_frames(2)
    d.tool("xdotool", "mousedown", "1")
    for i in range(1, 9):
        d.tool("xdotool", "mousemove", "--window", w, str(300 + 15 * i), str(200 + 3 * i))
        engine.wait_frames(1)
    d.tool("xdotool", "mouseup", "1")
    hold(d, "Escape", 0.15)  # lock: plain movement turns, the pointer is held at the centre
    engine.wait_frames(3)
    for i in range(6):
        d.tool("xdotool", "mousemove_relative", "--", "25", "-6")
        engine.wait_frames(2)
    hold(d, "Escape", 0.15)  # unlock
    hold(d, "d", 0.4)
    d.tool("xdotool", "windowsize", w, "800", "600")
    wait_until(lambda: engine.geometry()["WIDTH"] == 800, 10, what="the resized window")
    engine.wait_frames(3)
    hold(d, "z", 0.4)
    engine.wait_frames(3)
    engine.close()


def record(display, path, build_dir=BUILD):
    """Plays the session with --record=path; returns the digest line."""
    with Engine(display, build_dir, args=[f"--record={path}"]) as engine:
        engine.wait_window()
        engine.wait_frames(5)
        play(engine)
        code = engine.wait_exit(20)
        if code != 0:
            raise HarnessError(f"the recording run exited with {code}")
        return digest_line(engine)


def replay(display, path, build_dir=BUILD, env=None, timeout=120):
    """Replays the file; returns (exit code, digest line or None, engine)."""
    with Engine(display, build_dir, args=[f"--replay={path}"], env=env) as engine:
        code = engine.wait_exit(timeout)
        found = DIGEST.findall(engine.stdout())
        return code, (found[-1].decode() if found else None), engine


def main():
    import prefix
    build_dir = Path(sys.argv[1] if len(sys.argv) > 1 else BUILD).resolve()
    prefix.setup(build_dir)
    try:
        with Display() as display:
            target = build_dir / "demo-session.zrec"
            line = record(display, target, build_dir)
            code, replayed, _ = replay(display, target, build_dir)
            if code != 0 or replayed != line:
                raise HarnessError(f"replay gave {code} / {replayed}, recording {line}")
            SESSION.parent.mkdir(parents=True, exist_ok=True)
            shutil.copy2(target, SESSION)
            SESSION_DIGEST.write_text(line + "\n")
            print(f"{SESSION} ({SESSION.stat().st_size} bytes): {line}")
    finally:
        prefix.cleanup(build_dir)
    return 0


if __name__ == "__main__":
    sys.exit(main())
