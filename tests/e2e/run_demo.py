"""Runs the demo: in the user's display, or headless under Xvfb for a few seconds with a screenshot."""
import os
import subprocess
import sys
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import prefix  # noqa: E402
from harness import Display, Engine, HarnessError, wine_env  # noqa: E402


def main():
    build_dir = Path(sys.argv[1] if len(sys.argv) > 1 else "build/mingw").resolve()
    prefix.setup(build_dir)
    try:
        if os.environ.get("DISPLAY"):
            env = wine_env(build_dir)
            return subprocess.call(["wine", str(build_dir / "Engine.exe")], cwd=build_dir, env=env)
        shot = build_dir / "demo-screenshot.png"
        with Display() as display, Engine(display, build_dir) as engine:
            engine.wait_window()
            engine.wait_frames(30)
            time.sleep(2)
            engine.capture(shot)
            engine.close()
            code = engine.wait_exit(15)
        print(f"No display: ran the demo under Xvfb; screenshot saved to {shot}")
        return code
    except HarnessError as error:
        print(f"run.sh: {error}", file=sys.stderr)
        return 1
    finally:
        prefix.cleanup(build_dir)


if __name__ == "__main__":
    sys.exit(main())
