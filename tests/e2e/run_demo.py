"""Runs the demo: in the user's display, or headless under Xvfb for a few seconds with a screenshot.

The program's output goes to a log beside the build, not to the terminal: Wine's console emulation
repaints a terminal character by character, and the renderer's per-frame lines would turn the
demo into a slideshow.
"""
import os
import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import prefix  # noqa: E402
from harness import Display, Engine, HarnessError, wine_env  # noqa: E402


def shown(path):
    try:
        return os.path.relpath(path)
    except ValueError:
        return str(path)


def say(text):
    print(f"run.sh: {text}", flush=True)


def report_exit(code, log):
    if code == 0:
        return
    fatal = [line for line in log.read_bytes().decode("latin-1").splitlines() if line.startswith("Fatal error")]
    say(f"Engine.exe exited with code {code}" + (f": {fatal[-1][len('Fatal error: '):]}" if fatal else
                                                    f"; see {shown(log)}"))


def main():
    build_dir = Path(sys.argv[1] if len(sys.argv) > 1 else "build/mingw").resolve()
    log = build_dir / "engine.log"
    prefix.setup(build_dir)
    try:
        say(f"the program's output goes to {shown(log)} (follow it with: tail -f {shown(log)})")
        if os.environ.get("DISPLAY"):
            with open(log, "wb") as out:
                code = subprocess.call(["wine", str(build_dir / "Engine.exe")], cwd=build_dir,
                                       env=wine_env(build_dir), stdout=out, stderr=subprocess.STDOUT)
            report_exit(code, log)
            return code
        shot = build_dir / "demo-screenshot.png"
        with Display() as display, Engine(display, build_dir, log=log) as engine:
            engine.wait_window()
            engine.wait_frames(30)
            time.sleep(2)
            engine.capture(shot)
            engine.close()
            code = engine.wait_exit(15)
        say(f"no display: ran the demo under Xvfb; screenshot saved to {shown(shot)}")
        report_exit(code, log)
        return code
    except HarnessError as error:
        say(str(error))
        return 1
    except KeyboardInterrupt:
        return 130
    finally:
        # The persistent Wine server is the run's own unless a caller (a test) keeps one for many runs.
        if os.environ.get("ENGINE_KEEP_WINESERVER") != "1":
            prefix.cleanup(build_dir)


if __name__ == "__main__":
    sys.exit(main())
