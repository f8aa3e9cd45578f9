"""A recording survives the end it is meant to show: a crash (an access violation), the process
killed outright, its console closed; each replays to the frames it kept, under Wine and, when the
native build is there, natively with the same digest."""
import re
import shutil
import tempfile
import time
import unittest
from pathlib import Path

from demo_session import DIGEST, hold, replay
from harness import BUILD, REPO, Display, Engine, run

E2E_BUILD = BUILD / "tests" / "e2e"
CRASHING_GAME = E2E_BUILD / "CrashingGame.exe"
NATIVE_REPLAY = REPO / "build" / "native-debug" / "src" / "Game" / "EngineReplay"
CUT_SHORT = re.compile(r"^(.*): the recording ends after frame (\d+) (.*) \(the program did not exit normally\); "
                       r"replaying those (\d+) frames\.$")


class CrashRecordingTest(unittest.TestCase):
    def setUp(self):
        self.display = Display().__enter__()
        self.addCleanup(self.display.__exit__, None, None, None)
        self.tmp = Path(tempfile.mkdtemp(prefix="engine-crash-"))
        self.addCleanup(shutil.rmtree, self.tmp, True)

    def launch(self, args, exe=None, hide_console=True):
        engine = Engine(self.display, BUILD, args=args, exe=exe,
                        workdir=E2E_BUILD if exe == CRASHING_GAME else None).__enter__()
        self.addCleanup(engine.__exit__, None, None, None)
        engine.wait_window(hide_console=hide_console)
        engine.wait_frames(5)
        d = self.display
        d.tool("xdotool", "windowactivate", "--sync", engine.window, check=False)
        d.tool("xdotool", "windowfocus", "--sync", engine.window)
        return engine

    def fly(self, engine):
        """Some play, so that the recorded world moves."""
        hold(self.display, "z", 0.8)
        hold(self.display, "d", 0.5)
        engine.wait_frames(3)

    def replays(self, path, cut_short, frames=None):
        """Replays `path` under Wine and, when built, natively: the same digest (after `frames`
        frames, when given), with the cut-short line when `cut_short` (and no other line on
        standard error natively). Returns the number of frames replayed."""
        code, line, engine = replay(self.display, path)
        self.assertEqual(code, 0, engine.stderr()[-1500:])
        self.assertIsNotNone(line)
        replayed = int(re.search(r" after (\d+) frames$", line).group(1))
        if frames is not None:
            self.assertEqual(replayed, frames, line)
        frames = replayed
        first = engine.stderr().decode("utf-8", "replace").splitlines()[0] if engine.stderr() else ""
        match = CUT_SHORT.match(first)
        self.assertEqual(match is not None, cut_short, first)
        if match:
            self.assertEqual((match.group(1), match.group(2), match.group(4)), (str(path), str(frames), str(frames)))
        if NATIVE_REPLAY.exists():
            native = run([str(NATIVE_REPLAY), str(path)], timeout=120)
            self.assertEqual(DIGEST.findall(native.stdout.encode()), [line.encode()], native.stderr)
            errors = native.stderr.strip().splitlines()
            self.assertEqual(len(errors), 1 if cut_short else 0, errors)
        return frames

    def test_a_crash_keeps_the_frames_before_it(self):
        if not CRASHING_GAME.exists():
            self.skipTest(f"{CRASHING_GAME} is not built")
        path = self.tmp / "crash.zrec"
        path.write_bytes(b"an older recording")
        codes = {}
        for args in ([f"--record={path}"], []):
            engine = self.launch(args, exe=CRASHING_GAME)
            if args:
                self.fly(engine)
            self.display.tool("xdotool", "keydown", "k")
            try:
                codes[bool(args)] = engine.wait_exit(20)
            finally:
                self.display.tool("xdotool", "keyup", "k")
            if args:
                crashed = re.search(rb"CrashingGame: K pressed in frame (\d+);", engine.stderr())
                self.assertIsNotNone(crashed, engine.stderr()[-1500:])
                crash_frame = int(crashed.group(1))
        # Recording changes nothing in how the crash ends the process.
        self.assertEqual(codes[True], codes[False])
        self.assertNotIn(codes[True], (0, 1))
        self.assertFalse(Path(f"{path}.partial").exists())
        # Finished by the crash filter (an end mark: not cut short), without the frame under way.
        self.replays(path, cut_short=False, frames=crash_frame - 1)

    def test_a_killed_run_leaves_a_partial_file_that_replays_to_its_last_block(self):
        path = self.tmp / "killed.zrec"
        partial = Path(f"{path}.partial")
        engine = self.launch([f"--record={path}"])
        started = time.monotonic()
        first = engine.frames_drawn()
        self.fly(engine)
        engine.wait_frames(100, timeout=30)
        drawn = engine.frames_drawn()
        rate = (drawn - first) / (time.monotonic() - started)
        engine.proc.kill()  # the Windows process itself: no handler can run
        engine.proc.wait(10)
        self.assertFalse(path.exists())
        self.assertTrue(partial.exists())
        kept = self.replays(partial, cut_short=True)
        # At most about a second of play is lost (with slack for the frames drawn meanwhile).
        self.assertGreater(kept, 0)
        self.assertLessEqual(kept, drawn + int(rate))
        self.assertGreaterEqual(kept, drawn - int(2 * rate) - 10, f"{kept} of {drawn} frames at {rate:.0f} fps")

    def test_closing_the_console_leaves_a_replayable_recording(self):
        """On Windows the console handler finishes FILE. Wine 8 sends no CTRL_CLOSE_EVENT: closing
        its console window ends the process outright, as a kill, and FILE.partial replays."""
        path = self.tmp / "console.zrec"
        partial = Path(f"{path}.partial")
        engine = self.launch([f"--record={path}"], hide_console=False)
        self.fly(engine)
        engine.wait_frames(100, timeout=30)
        consoles = engine.console_windows()
        self.assertTrue(consoles, "no console window")
        for console in consoles:
            self.display.tool("wmctrl", "-i", "-c", console)
        engine.wait_exit(20)
        if path.exists():
            self.assertFalse(partial.exists())
            self.assertGreater(self.replays(path, cut_short=False), 0)
        else:
            self.assertGreater(self.replays(partial, cut_short=True), 0)


if __name__ == "__main__":
    unittest.main()
