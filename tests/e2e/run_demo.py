"""Runs the demo (or an example game, --example=NAME): in the user's display, or headless under Xvfb
for a few seconds with a screenshot.

The program's output goes to a log beside the build, not to the terminal: Wine's console emulation
repaints a terminal character by character, and the renderer's per-frame lines would turn the
demo into a slideshow.
"""
import os
import select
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


def report_results(log):
    """The lines a run asked for with its options (--frames, --record, --replay) are shown too."""
    lines = log.read_bytes().decode("latin-1").splitlines() if log.exists() else []
    for start in ("Frames: ", "World digest: "):
        found = [line for line in lines if line.startswith(start)]
        if found:
            say(found[-1].rstrip("\r"))


def report_exit(code, log, program="Engine.exe"):
    if code == 0:
        return
    fatal = [line for line in log.read_bytes().decode("latin-1").splitlines() if line.startswith("Fatal error")]
    say(f"{program} exited with code {code}" + (f": {fatal[-1][len('Fatal error: '):]}" if fatal else
                                                    f"; see {shown(log)}"))


# The demo writes about 0.45 MB a second at the default log level: an hour would be 1.6 GB.
DEFAULT_LOG_LIMIT = 16 << 20


class BoundedLog:
    """The program's output kept to about `limit` bytes in two files: the log holds the start-up lines
    (the device chosen, warnings) and the most recent lines; when it reaches half the limit it becomes
    `engine.log.1` (replacing the one before) and a new log starts with the start-up lines again."""

    def __init__(self, path, limit):
        self.path = path
        self.older = path.with_name(path.name + ".1")
        self.half = max(limit // 2, 4096)
        self.head_limit = self.half // 8
        self.head = b""
        self.head_done = False
        self.size = 0
        self.older.unlink(missing_ok=True)
        self.file = open(path, "wb")

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.file.close()

    def write(self, data):
        if not self.head_done:
            self._keep_head(data)
        if self.size + len(data) >= self.half:
            # Rotate at a line end so that no line is split between the two files.
            cut = data.rfind(b"\n", 0, max(self.half - self.size, 0)) + 1 or data.rfind(b"\n") + 1
            if cut:
                self._append(data[:cut])
                self._rotate()
                data = data[cut:]
        self._append(data)

    def _keep_head(self, data):
        self.head += data[:self.head_limit - len(self.head)]
        if len(self.head) >= self.head_limit:
            self.head = self.head[:self.head.rfind(b"\n") + 1]
            self.head_done = True

    def _append(self, data):
        self.file.write(data)
        self.file.flush()
        self.size += len(data)

    def _rotate(self):
        self.file.close()
        os.replace(self.path, self.older)
        self.file = open(self.path, "wb")
        self.size = 0
        self.head_done = True
        self._append(self.head + f"run.sh: start-up lines above; the lines before the next ones are in "
                                 f"{self.older.name}, older ones were dropped\n".encode())


def relay(proc, kept):
    """Copies the program's output until it has exited and its pipe is drained. Wine's own background
    processes may inherit the pipe and keep it open, so the end of the pipe alone is not waited for."""
    pipe = proc.stdout.fileno()
    while True:
        if select.select([pipe], [], [], 0.2)[0]:
            chunk = os.read(pipe, 1 << 16)
            if not chunk:
                return
            kept.write(chunk)
        elif proc.poll() is not None:
            return


def program_args(args):
    """The options for the program, with the files of --record= and --replay= made absolute: the
    program runs in the build folder, the user named them from where run.sh was typed."""
    resolved = []
    for arg in args:
        for option in ("--record=", "--replay="):
            if arg.startswith(option) and len(arg) > len(option):
                arg = option + os.path.abspath(arg[len(option):])
        resolved.append(arg)
    return resolved


def level(args):
    chosen = os.environ.get("ENGINE_LOG_LEVEL") or "debug"
    for arg in args:
        if arg.startswith("--log-level="):
            chosen = arg[len("--log-level="):]
    return chosen


# The example games beside the demo, by the name --example= takes: their folder and window title.
EXAMPLES = {"showroom": ("Showroom", "Showroom"), "pillardash": ("PillarDash", "Pillar Dash")}


def choose_program(build_dir, args):
    """(program, working folder, window title, the other options): the demo, or the example that
    --example=NAME names; None with one line said when the name is not an example."""
    chosen = [arg for arg in args if arg.startswith("--example=")]
    rest = [arg for arg in args if not arg.startswith("--example=")]
    if not chosen:
        return build_dir / "Engine.exe", build_dir, "Engine", rest
    name = chosen[-1][len("--example="):].lower()
    if name not in EXAMPLES:
        say(f"no example named '{name}'; the examples are: {', '.join(sorted(EXAMPLES))}")
        return None
    folder, title = EXAMPLES[name]
    game_dir = build_dir / "examples" / folder
    return game_dir / f"{folder}.exe", game_dir, title, rest


def ends_by_itself(args):
    return any(arg.startswith(("--frames=", "--replay=")) for arg in args)


def main():
    build_dir = Path(sys.argv[1] if len(sys.argv) > 1 else "build/mingw").resolve()
    chosen = choose_program(build_dir, program_args(sys.argv[2:]))
    if chosen is None:
        return 2
    exe, workdir, title, args = chosen
    log = build_dir / "engine.log"
    # The system's Vulkan driver unless asked (run.sh --textures).
    textures = os.environ.get("ENGINE_TEXTURE_DRIVER") == "1"
    prefix.setup(build_dir)
    try:
        limit = int(os.environ.get("ENGINE_LOG_LIMIT_BYTES", DEFAULT_LOG_LIMIT))
        say(f"the program's output goes to {shown(log)}, {limit / (1 << 20):g} MB at most with {shown(log)}.1 "
            f"(follow it with: tail -F {shown(log)})")
        if textures:
            say("on the texture driver (bookworm-backports' lavapipe, build/deps/texture-driver)")
        if os.environ.get("DISPLAY"):
            proc = subprocess.Popen(["wine", str(exe), *args], cwd=workdir,
                                    env=wine_env(build_dir, textures=textures), stdout=subprocess.PIPE,
                                    stderr=subprocess.STDOUT)
            with BoundedLog(log, limit) as kept:
                relay(proc, kept)
            code = proc.wait()
            report_results(log)
            report_exit(code, log, exe.name)
            return code
        shot = build_dir / ("demo-screenshot.png" if exe.name == "Engine.exe" else f"{exe.stem.lower()}-screenshot.png")
        shot.unlink(missing_ok=True)
        with Display() as display, Engine(display, build_dir, log=log, args=args, textures=textures, exe=exe,
                                          workdir=workdir, title=title) as engine:
            try:
                engine.wait_window()
                # The frames are counted from their trace lines, which a higher log level leaves out.
                if level(args) == "debug":
                    engine.wait_frames(30)
                else:
                    time.sleep(3)
                time.sleep(2)
                engine.capture(shot)
                if not ends_by_itself(args):
                    engine.close()
            except (HarnessError, subprocess.TimeoutExpired):
                # A run that ends by itself (--frames, --replay) may be gone before the screenshot.
                if engine.proc.poll() is None:
                    raise
            code = engine.wait_exit(600 if ends_by_itself(args) else 60)
        say(f"no display: ran {'the demo' if exe.name == 'Engine.exe' else exe.stem} under Xvfb; " +
            (f"screenshot saved to {shown(shot)}" if shot.exists() else "it ended before the screenshot"))
        report_results(log)
        report_exit(code, log, exe.name)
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
