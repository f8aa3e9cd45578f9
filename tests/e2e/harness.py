"""Drives Engine.exe under Wine in a private X server for the end-to-end tests.

Every wait is bounded, every process started here is stopped here (also when a test fails), and
no dialog can appear: crashes end the program instead of opening Wine's debugger.
"""
import os
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
CLEAR_COLOUR = (176, 196, 222)
# Written once at the end of every frame.
FLUSH_LINE = b"[DEBUG] D\xe9but de FlushCommandQueue()"


class HarnessError(AssertionError):
    pass


def wait_until(predicate, timeout, interval=0.05, what="condition"):
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise HarnessError(f"timed out after {timeout:.1f} s waiting for {what}")
        time.sleep(interval)


def wine_prefix(build_dir):
    return Path(os.environ.get("ENGINE_WINEPREFIX", Path(build_dir).resolve() / "wineprefix"))


# Written by scripts/deps.sh (ensure_texture_driver): bookworm-backports' lavapipe, on which Wine's
# Direct3D 12 draws descriptor tables, hence textures; Debian 12's own lavapipe drops them.
TEXTURE_DRIVER_ENV = REPO / "build" / "deps" / "texture-driver" / "env"


def texture_driver_env():
    """The variables that select the texture driver, or None when it has not been fetched."""
    try:
        lines = TEXTURE_DRIVER_ENV.read_text().splitlines()
    except FileNotFoundError:
        return None
    env = dict(line.split("=", 1) for line in lines if "=" in line)
    if os.environ.get("LD_LIBRARY_PATH"):
        env["LD_LIBRARY_PATH"] += os.pathsep + os.environ["LD_LIBRARY_PATH"]
    return env


def use_texture_driver():
    """Whether a Wine process runs on the texture driver when its caller does not say: only with
    ENGINE_TEXTURE_DRIVER=1. Measured (README, "Textures without a GPU"), the demo costs the same
    on both drivers, but scenes of thousands of draws run about half as fast on the newer one, and
    the tests that need no texture then test the driver a plain ./run.sh uses."""
    if os.environ.get("ENGINE_TEXTURE_DRIVER") != "1":
        return False
    if texture_driver_env() is None:
        raise HarnessError(f"ENGINE_TEXTURE_DRIVER=1 but {TEXTURE_DRIVER_ENV} is missing: "
                           "run scripts/deps.sh's ensure_texture_driver")
    return True


def wine_env(build_dir, display=None, textures=None):
    """The environment of a Wine process: the shared prefix, no debugger, and the Vulkan driver
    (`textures` True or False picks one; None follows use_texture_driver())."""
    env = dict(os.environ)
    if textures is None:
        textures = use_texture_driver()
    if textures:
        driver = texture_driver_env()
        if driver is None:
            raise HarnessError(f"the texture driver is missing ({TEXTURE_DRIVER_ENV}): "
                               "run scripts/deps.sh's ensure_texture_driver")
        # A VKD3D_CONFIG of the caller's own wins (measurements compare with and without).
        if "VKD3D_CONFIG" in os.environ:
            driver.pop("VKD3D_CONFIG", None)
        env.update(driver)
    env["WINEPREFIX"] = str(wine_prefix(build_dir))
    env["WINEDEBUG"] = env.get("ENGINE_WINEDEBUG", "-all")
    # A crash must end the program, not open the debugger's dialog and wait.
    env["WINEDLLOVERRIDES"] = "winedbg.exe=d;mscoree=d;mshtml=d"
    env.pop("WAYLAND_DISPLAY", None)
    if display is not None:
        env["DISPLAY"] = display
    return env


def run(cmd, timeout=10, env=None, check=True):
    result = subprocess.run(cmd, env=env, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            stdin=subprocess.DEVNULL, timeout=timeout, text=True)
    if check and result.returncode != 0:
        raise HarnessError(f"{' '.join(map(str, cmd))} failed ({result.returncode}): {result.stderr.strip()}")
    return result


def stop_process_group(proc, timeout=5):
    """TERM, then KILL after `timeout`, to the process group a test started with start_new_session."""
    if proc is None or proc.poll() is not None:
        return
    try:
        os.killpg(proc.pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    try:
        proc.wait(timeout)
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        proc.wait(timeout)


class FrameCounter:
    """Counts the frames a program's output file shows, reading only what was written since the
    last count: long runs write hundreds of MB."""

    def __init__(self, path):
        self.path = Path(path)
        self.frames = 0
        self.read_to = 0

    def count(self):
        try:
            with open(self.path, "rb") as output:
                if os.fstat(output.fileno()).st_size < self.read_to:
                    self.frames = self.read_to = 0  # truncated: a new run
                # Back by one line's length less one, so a line cut at the last read is counted now;
                # that overlap is too short to hold a whole line counted before.
                start = max(0, self.read_to - (len(FLUSH_LINE) - 1))
                output.seek(start)
                chunk = output.read()
        except FileNotFoundError:
            return 0
        self.frames += chunk.count(FLUSH_LINE)
        self.read_to = start + len(chunk)
        return self.frames


def free_display():
    for n in range(90, 400):
        if not Path(f"/tmp/.X{n}-lock").exists() and not Path(f"/tmp/.X11-unix/X{n}").exists():
            return n
    raise HarnessError("no free X display number")


class Display:
    """A private Xvfb, optionally with openbox for minimise, maximise and close (and with its
    configuration file, when given)."""

    def __init__(self, window_manager=True, size="1024x768", wm_config=None):
        self.window_manager = window_manager
        self.wm_config = wm_config
        self.size = size
        self.procs = []
        self.name = None

    def __enter__(self):
        try:
            for _ in range(5):
                number = free_display()
                xvfb = subprocess.Popen(["Xvfb", f":{number}", "-screen", "0", f"{self.size}x24", "-nolisten", "tcp"],
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
                self.name = f":{number}"
                try:
                    wait_until(lambda: xvfb.poll() is not None or run(["xdpyinfo", "-display", self.name],
                                                                     check=False).returncode == 0,
                               10, what="Xvfb")
                except HarnessError:
                    xvfb.kill()
                    raise
                if xvfb.poll() is None:
                    self.procs.append(xvfb)
                    break
            else:
                raise HarnessError("could not start Xvfb")
            if self.window_manager:
                self._start_window_manager()
            return self
        except BaseException:
            self.__exit__(None, None, None)
            raise

    def _start_window_manager(self):
        env = dict(os.environ, DISPLAY=self.name)
        for attempt in range(3):
            config = ["--config-file", str(self.wm_config)] if self.wm_config else []
            wm = subprocess.Popen(["openbox", "--sm-disable", *config], env=env, stdin=subprocess.DEVNULL,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            self.procs.append(wm)
            try:
                wait_until(lambda: wm.poll() is not None or
                           run(["wmctrl", "-m"], env=env, check=False).returncode == 0, 20, interval=0.2,
                           what="openbox")
            except HarnessError:
                pass
            if wm.poll() is None and run(["wmctrl", "-m"], env=env, check=False).returncode == 0:
                return
            wm.kill()
            wm.wait(5)
            self.procs.remove(wm)
        raise HarnessError("openbox did not start")

    def __exit__(self, *exc):
        for proc in reversed(self.procs):
            if proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(5)
                except subprocess.TimeoutExpired:
                    proc.kill()
                    proc.wait(5)
        self.procs.clear()

    def env(self):
        return dict(os.environ, DISPLAY=self.name)

    def tool(self, *args, timeout=10, check=True):
        return run(list(args), timeout=timeout, env=self.env(), check=check)


class Engine:
    """One run of Engine.exe with its standard output and error captured to files."""

    def __init__(self, display, build_dir, workdir=None, args=(), exe=None, log=None, env=None, title="Engine",
                 stderr_to=None, textures=None):
        self.display = display
        self.build_dir = Path(build_dir).resolve()
        self.exe = Path(exe) if exe else self.build_dir / "Engine.exe"
        self.title = title
        self.workdir = Path(workdir) if workdir else self.build_dir
        self.args = list(args)
        self.extra_env = dict(env or {})
        self.textures = textures
        self.proc = None
        self.window = None
        self.logdir = Path(tempfile.mkdtemp(prefix="engine-e2e-"))
        # One log for both streams when asked (run.sh); otherwise one file each.
        self.out_path = Path(log) if log else self.logdir / "stdout.txt"
        self.err_path = Path(log) if log else self.logdir / "stderr.txt"
        # Standard error sent elsewhere (a device such as /dev/null): frames cannot be counted then.
        if stderr_to:
            self.err_path = Path(stderr_to)
        self.frame_counter = FrameCounter(self.err_path)

    def __enter__(self):
        out = open(self.out_path, "wb")
        err = out if self.err_path == self.out_path else open(self.err_path, "ab" if self.err_path.is_char_device() else "wb")
        env = wine_env(self.build_dir, self.display.name, self.textures)
        env["CI"] = "true"
        env.update(self.extra_env)
        self.proc = subprocess.Popen(["wine", str(self.exe), *self.args], cwd=self.workdir, env=env,
                                     stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                                     start_new_session=True)
        out.close()
        if err is not out:
            err.close()
        return self

    def __exit__(self, *exc):
        self.stop()

    def stop(self):
        stop_process_group(self.proc)
        # Wine keeps the Windows process in the server: make sure it is gone too.
        if self.window is not None:
            self.display.tool("xdotool", "windowkill", self.window, check=False)
            self.window = None

    # --- output -------------------------------------------------------------------------------
    def stdout(self):
        return self.out_path.read_bytes().replace(b"\r\n", b"\n")

    def stderr(self):
        return self.err_path.read_bytes().replace(b"\r\n", b"\n")

    def wait_for_output(self, predicate, timeout=15, what="output"):
        return wait_until(lambda: self._check_alive() and predicate(self), timeout, interval=0.1, what=what)

    def _check_alive(self):
        if self.proc.poll() is not None:
            raise HarnessError(f"Engine.exe exited with {self.proc.returncode}; stderr tail:\n"
                               f"{self.stderr()[-2000:].decode('latin-1')}")
        return True

    def wait_exit(self, timeout=15):
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise HarnessError(f"Engine.exe did not exit within {timeout} s")

    # --- window -------------------------------------------------------------------------------
    def wait_window(self, timeout=30, hide_console=True):
        def find():
            self._check_alive()
            r = self.display.tool("xdotool", "search", "--onlyvisible", "--name", f"^{self.title}$", check=False)
            ids = r.stdout.split()
            return ids[0] if ids else None
        self.window = wait_until(find, timeout, interval=0.2, what=f"the window titled {self.title}")
        if hide_console:
            self.hide_console()
        return self.window

    def hide_console(self, timeout=10):
        """The program allocates a console at start-up; its window would cover part of the
        captures, so it is unmapped (the program's output goes to the captured files anyway)."""
        try:
            consoles = wait_until(lambda: self._check_alive() and self.console_windows(), timeout, interval=0.2,
                                  what="the console window")
        except HarnessError:
            return
        for console in consoles:
            self.display.tool("xdotool", "windowunmap", "--sync", console, check=False)

    def geometry(self):
        r = self.display.tool("xdotool", "getwindowgeometry", "--shell", self.window)
        values = dict(line.split("=", 1) for line in r.stdout.split())
        return {k: int(v) for k, v in values.items() if k in ("X", "Y", "WIDTH", "HEIGHT")}

    def frames_drawn(self):
        return self.frame_counter.count()

    def wait_frames(self, count, timeout=20):
        start = self.frames_drawn()
        self.wait_for_output(lambda e: e.frames_drawn() >= start + count, timeout, what=f"{count} frames")

    def console_windows(self):
        r = self.display.tool("xdotool", "search", "--onlyvisible", "--name", f"{self.exe.stem}\\.exe$", check=False)
        return r.stdout.split()

    def capture(self, path=None):
        path = Path(path) if path else self.logdir / f"shot-{time.monotonic_ns()}.png"
        self.display.tool("import", "-window", self.window, str(path), timeout=20)
        return path

    def settled_capture(self, accept, timeout=10):
        """The first capture whose pixels `accept` passes, or the last one taken by the timeout.
        After a change the window system carries out on its own time (a resize, Alt+Enter), frames
        counted as drawn can still reach the screen at the old size, most often under load."""
        deadline = time.monotonic() + timeout
        while True:
            shot = self.capture()
            if accept(pixels(shot)) or time.monotonic() > deadline:
                return shot
            self.wait_frames(1)

    def key(self, *args):
        self.display.tool("xdotool", *args)

    def close(self):
        # The window manager's close: WM_DELETE_WINDOW, which Wine turns into WM_CLOSE.
        self.display.tool("wmctrl", "-i", "-c", self.window)


def resident_kb(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise HarnessError(f"no VmRSS for process {pid}")


def cpu_seconds(pid):
    """User and system CPU time of a process so far, all its threads."""
    with open(f"/proc/{pid}/stat") as stat:
        # After the command's name, which may hold spaces: utime and stime are fields 14 and 15.
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def pixels(png):
    """(width, height, bytes) of an image as raw RGB."""
    r = subprocess.run(["convert", str(png), "-format", "%w %h", "info:"], stdout=subprocess.PIPE,
                       stderr=subprocess.PIPE, timeout=20, check=True, text=True)
    width, height = map(int, r.stdout.split())
    raw = subprocess.run(["convert", str(png), "-depth", "8", "rgb:-"], stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, timeout=20, check=True).stdout
    return width, height, raw


def pixel(image, x, y):
    width, _, raw = image
    i = (y * width + x) * 3
    return tuple(raw[i:i + 3])


def differing_pixels(a, b, tolerance=0):
    if a[0] != b[0] or a[1] != b[1]:
        return max(a[0] * a[1], b[0] * b[1])
    count = 0
    ra, rb = a[2], b[2]
    for i in range(0, len(ra), 3):
        if (abs(ra[i] - rb[i]) > tolerance or abs(ra[i + 1] - rb[i + 1]) > tolerance
                or abs(ra[i + 2] - rb[i + 2]) > tolerance):
            count += 1
    return count


def copy_program(build_dir, with_shader=True, shader_text=None):
    """A working directory holding Engine.exe and, optionally, a (possibly broken) color.hlsl."""
    workdir = Path(tempfile.mkdtemp(prefix="engine-run-"))
    shutil.copy2(Path(build_dir) / "Engine.exe", workdir / "Engine.exe")
    if shader_text is not None:
        (workdir / "color.hlsl").write_text(shader_text)
    elif with_shader:
        shutil.copy2(Path(build_dir) / "color.hlsl", workdir / "color.hlsl")
    return workdir


BUILD = Path(os.environ.get("ENGINE_BUILD_DIR", REPO / "build" / "mingw"))
GOLDEN = Path(__file__).resolve().parent / "golden"
# Sound through Wine's ALSA driver into ALSA's file plugin: what the program plays, as a 16-bit
# stereo WAV at CAPTURE_RATE. The plug wrapper converts Wine's float samples to the file's format.
CAPTURE_RATE = 48000
ALSA_CAPTURE = """pcm.!default {{ type plug; slave {{ pcm "capfile"; format S16_LE; rate {rate}; channels 2 }} }}
pcm.capfile {{ type file; slave.pcm "null"; file "{out}"; format "wav" }}
pcm.null {{ type null }}
ctl.!default {{ type hw; card 0 }}
"""
# No default PCM at all: Wine's ALSA driver finds no playback endpoint.
ALSA_NO_DEVICE = "ctl.!default { type hw; card 0 }\n"


def alsa_capture(wav):
    return ALSA_CAPTURE.format(rate=CAPTURE_RATE, out=wav)


class PrivatePrefix:
    """A copy of the run's prefix with its own wine server and the given audio driver; removed after.
    Programs that open windows need the display from the first launch on: Wine's desktop process
    starts with it and keeps the display it was given."""

    def __init__(self, driver, display=None, build_dir=None):
        self.driver = driver
        self.display = display
        self.build_dir = Path(build_dir or BUILD)

    def __enter__(self):
        self.dir = Path(tempfile.mkdtemp(prefix="engine-audio-"))
        prefix = self.dir / "prefix"
        subprocess.run(["cp", "-a", str(wine_prefix(self.build_dir)), str(prefix)], check=True, timeout=120)
        self.env = wine_env(self.build_dir, self.display)
        self.env["WINEPREFIX"] = str(prefix)
        try:
            subprocess.run(["wine", "reg", "add", r"HKCU\Software\Wine\Drivers", "/v", "Audio", "/t", "REG_SZ",
                            "/d", self.driver, "/f"], env=self.env, stdin=subprocess.DEVNULL,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60, check=True)
        except BaseException:
            self.__exit__()
            raise
        return self

    def alsa_env(self, alsa_config, name="asoundrc"):
        """The variables that run a program (Engine(env=...)) in this prefix with that ALSA configuration."""
        config = self.dir / name
        config.write_text(alsa_config)
        return {"WINEPREFIX": self.env["WINEPREFIX"], "ALSA_CONFIG_PATH": str(config)}

    def run(self, exe, alsa_config, timeout=60):
        """A windowless program with that ALSA configuration: (exit code, stdout, stderr)."""
        env = dict(self.env, **self.alsa_env(alsa_config))
        out, err = self.dir / "out.txt", self.dir / "err.txt"
        with open(out, "wb") as o, open(err, "wb") as e:
            proc = subprocess.Popen(["wine", str(exe)], cwd=Path(exe).parent, env=env,
                                    stdin=subprocess.DEVNULL, stdout=o, stderr=e, start_new_session=True)
            try:
                code = proc.wait(timeout)
            except subprocess.TimeoutExpired:
                raise HarnessError(f"{Path(exe).name} still running after {timeout} s")
            finally:
                stop_process_group(proc)
        return code, out.read_text(errors="replace"), err.read_text(errors="replace")

    def __exit__(self, *exc):
        subprocess.run(["wineserver", "-k"], env=self.env, timeout=30, check=False,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shutil.rmtree(self.dir, ignore_errors=True)


# Set ENGINE_UPDATE_GOLDENS=1 to rewrite the golden images (and the README picture) on purpose.
UPDATE_GOLDENS = os.environ.get("ENGINE_UPDATE_GOLDENS") == "1"


def draw_lines(text, index=0):
    """Positions (x, y, z) from every draw line of one render item, in order."""
    import re
    pattern = re.compile(rb"\[DEBUG\] Draw : ObjCBIndex = %d - IndexCount = \d+ - Position X = (\S+) Y = (\S+) "
                         rb"Z = (\S+)\n" % index)
    return [tuple(float(v) for v in m.groups()) for m in pattern.finditer(text)]


def matches_golden(name, tolerance=2):
    """A check for settled_capture: the picture is the golden one (any picture while goldens are made)."""
    golden = GOLDEN / name
    if UPDATE_GOLDENS or not golden.exists():
        return lambda image: True
    expected = pixels(golden)
    return lambda image: differing_pixels(image, expected, tolerance) == 0


def compare_with_golden(test, shot, name, tolerance=2, max_differing=0):
    golden = GOLDEN / name
    if UPDATE_GOLDENS or not golden.exists():
        if not UPDATE_GOLDENS:
            test.fail(f"missing golden image {golden}; run with ENGINE_UPDATE_GOLDENS=1 to create it")
        golden.parent.mkdir(parents=True, exist_ok=True)
        shutil.copy2(shot, golden)
        return
    differing = differing_pixels(pixels(shot), pixels(golden), tolerance)
    test.assertLessEqual(differing, max_differing, f"{shot} differs from {golden} in {differing} pixels")


import unittest  # noqa: E402


class EngineTestCase(unittest.TestCase):
    """Starts a private display and Engine.exe for each test; stops both whatever happens."""

    workdir = None
    window_manager = True
    engine_env = None

    def setUp(self):
        self.display = Display(window_manager=self.window_manager).__enter__()
        self.addCleanup(self.display.__exit__, None, None, None)
        self.engine = self.launch(self.workdir)
        self.engine.wait_window()
        self.engine.wait_frames(5)

    def launch(self, workdir=None):
        engine = Engine(self.display, BUILD, workdir=workdir, env=self.engine_env).__enter__()
        self.addCleanup(engine.__exit__, None, None, None)
        return engine

    def window_size(self):
        g = self.engine.geometry()
        return g["WIDTH"], g["HEIGHT"]


class ShaderEditingTestCase(EngineTestCase):
    """Engine.exe run from a private copy of its folder, whose color.hlsl the test edits."""

    def setUp(self):
        self.workdir = copy_program(BUILD)
        self.shader = self.workdir / "color.hlsl"
        self.original = self.shader.read_text()
        self.mtime = self.shader.stat().st_mtime
        # Registered before the engine's own clean-ups, so it runs once the program has stopped.
        self.addCleanup(shutil.rmtree, self.workdir, True)
        super().setUp()

    def save(self, text):
        """Replaces the file whole, as an editor's atomic save, two seconds later than the last one:
        the next look sees a new write time whatever the file system's clock resolution."""
        self.mtime += 2
        temporary = self.shader.with_name("color.hlsl.tmp")
        temporary.write_text(text)
        os.utime(temporary, (self.mtime, self.mtime))
        os.replace(temporary, self.shader)


class TerminalRun:
    """run_demo.py (what run.sh runs) started in a pseudo-terminal, as when typed by a person, with
    `display` standing in for the user's. Collects what the terminal receives; stops everything."""

    def __init__(self, display, build_dir=None, remove_old_log=True, env=None):
        self.display = display
        self.extra_env = dict(env or {})
        self.remove_old_log = remove_old_log
        self.build_dir = Path(build_dir or BUILD).resolve()
        self.log = self.build_dir / "engine.log"
        self.frame_counter = FrameCounter(self.log)
        self.terminal = b""
        self.proc = None

    def __enter__(self):
        # Gone until the launcher creates it anew: the frames counted are this run's only.
        if self.remove_old_log:
            self.log.unlink(missing_ok=True)
        master, slave = os.openpty()
        env = dict(os.environ, DISPLAY=self.display.name, ENGINE_KEEP_WINESERVER="1", **self.extra_env)
        env.pop("CI", None)
        self.proc = subprocess.Popen([sys.executable, str(REPO / "tests" / "e2e" / "run_demo.py"),
                                      str(self.build_dir)], stdin=slave, stdout=slave, stderr=slave, env=env,
                                     start_new_session=True)
        os.close(slave)
        self._master = master
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        return self

    def _read(self):
        while True:
            ready, _, _ = select.select([self._master], [], [], 0.2)
            if not ready:
                continue
            try:
                chunk = os.read(self._master, 4096)
            except OSError:
                return
            if not chunk:
                return
            self.terminal += chunk

    def frames_logged(self):
        return self.frame_counter.count()

    def window(self, timeout=10):
        return wait_until(lambda: self.display.tool("xdotool", "search", "--onlyvisible", "--name", "^Engine$",
                                                    check=False).stdout.split(), timeout, what="the window")[0]

    def close(self, timeout=30):
        """Closes the window as a user would; returns the launcher's exit code."""
        self.display.tool("wmctrl", "-i", "-c", self.window())
        try:
            return self.proc.wait(timeout)
        except subprocess.TimeoutExpired:
            raise HarnessError(f"run_demo.py did not exit within {timeout} s of the window closing")

    def __exit__(self, *exc):
        if self.proc.poll() is None:
            stop_process_group(self.proc, 10)
            for window in self.display.tool("xdotool", "search", "--name", "^Engine$", check=False).stdout.split():
                self.display.tool("xdotool", "windowkill", window, check=False)
        self._reader.join(5)
        os.close(self._master)
