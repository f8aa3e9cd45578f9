"""The demo beside another Wine program: what is typed, pressed or pointed there stays there.

Every Wine program of one prefix reads the same key state, so Notepad started beside the demo
shows whether the demo acts on input meant for another window.
"""
import re
import shutil
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

from harness import (BUILD, Display, Engine, HarnessError, draw_lines, stop_process_group, wait_until,
                     wine_env)
from test_demo import DemoBase

# The game's window is moved to the top-left corner, the other one below it: screen points inside
# each (the window manager's frames shift the client areas by a few pixels).
IN_GAME = (100, 100)
IN_OTHER = (300, 660)
FORWARD = re.compile(rb"Forward Vector: \(([^,]+), ([^,]+), ([^)]+)\)")


class OtherProgram:
    """Notepad in the demo's prefix and display; stopped whatever happens."""

    def __init__(self, display):
        self.display = display
        self.proc = None
        self.window = None

    def __enter__(self):
        self.proc = subprocess.Popen(["wine", "notepad"], env=wine_env(BUILD, self.display.name),
                                     stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL, start_new_session=True)

        def find():
            if self.proc.poll() is not None:
                raise HarnessError(f"notepad exited with {self.proc.returncode}")
            r = self.display.tool("xdotool", "search", "--onlyvisible", "--name", "Notepad$", check=False)
            ids = r.stdout.split()
            return ids[0] if ids else None
        self.window = wait_until(find, 30, interval=0.2, what="the Notepad window")
        return self

    def __exit__(self, *exc):
        stop_process_group(self.proc)
        if self.window is not None:
            self.display.tool("xdotool", "windowkill", self.window, check=False)
            self.window = None


class FocusTest(DemoBase):
    def setUp(self):
        super().setUp()
        self.other = OtherProgram(self.display).__enter__()
        self.addCleanup(self.other.__exit__, None, None, None)
        # Side by side, so the pointer can be put on either.
        self.display.tool("xdotool", "windowmove", self.engine.window, "0", "0")
        self.display.tool("xdotool", "windowmove", self.other.window, "0", "560")
        self.display.tool("xdotool", "windowsize", self.other.window, "600", "150")
        # The window manager gave the newer window the focus: the game's first.
        self.activate(self.engine.window)

    def activate(self, window):
        self.display.tool("xdotool", "windowactivate", "--sync", window, check=False)
        wait_until(lambda: self.display.tool("xdotool", "getactivewindow", check=False).stdout.strip() == window,
                   10, what=f"window {window} active")
        self.engine.wait_frames(3)

    def pointer(self):
        values = dict(kv.split(":") for kv in self.display.tool("xdotool", "getmouselocation").stdout.split()[:2])
        return int(values["x"]), int(values["y"])

    def point_at(self, x, y):
        """Puts the pointer at (x, y) on the screen and returns that point: the lock may already
        have moved it on by the time it could be read back."""
        self.display.tool("xdotool", "mousemove", str(x), str(y))
        return x, y

    def held_at(self):
        """Where the locked cursor is held: the pointer put elsewhere in the game comes back there."""
        target = self.point_at(*IN_GAME)
        centre = wait_until(lambda: (lambda p: p if p != target else None)(self.pointer()), 5,
                            what="the locked pointer held")
        self.point_at(IN_GAME[0] + 30, IN_GAME[1] + 30)
        wait_until(lambda: self.pointer() == centre, 5, what="the locked pointer held at one place")
        return centre

    def forward(self):
        """The view's forward vector as the last rotation dump shows it (the turn of the frame before)."""
        found = FORWARD.findall(self.engine.stdout())
        return tuple(float(v) for v in found[-1]) if found else None

    def test_typing_and_esc_in_another_program_do_not_reach_the_game(self):
        self.activate(self.other.window)
        start = draw_lines(self.engine.stderr(), 0)[-1]
        self.hold("z", 1.0)
        self.hold("d", 0.5)
        self.hold("Escape", 0.15)
        self.engine.wait_frames(5)
        self.assertEqual(draw_lines(self.engine.stderr(), 0)[-1], start, "the player moved")

        # Esc pressed there did not lock: back in the game the pointer stays where it is put.
        self.activate(self.engine.window)
        target = self.point_at(*IN_GAME)
        self.engine.wait_frames(5)
        self.assertEqual(self.pointer(), target, "the cursor is locked")
        self.assertIsNone(self.forward(), "the view turned")

    def test_the_lock_lets_go_while_another_program_is_active(self):
        self.hold("Escape", 0.15)
        self.engine.wait_frames(3)
        centre = self.held_at()
        self.engine.wait_frames(5)
        before = self.forward()
        self.assertIsNotNone(before)

        self.activate(self.other.window)
        away = self.point_at(*IN_OTHER)  # about 400 pixels from the lock centre
        self.engine.wait_frames(10)
        self.assertEqual(self.pointer(), away, "the pointer is held while another program is active")

        self.activate(self.engine.window)
        wait_until(lambda: self.pointer() == centre, 5, what="the lock holding the pointer again")
        # The first frame with the pointer back at the centre dumps the view as the return left it.
        self.engine.wait_frames(5)
        after = self.forward()
        # 400 pixels of way elsewhere would be a turn of about 10 degrees.
        jump = max(abs(a - b) for a, b in zip(before, after))
        self.assertLess(jump, 0.01, f"the view jumped from {before} to {after} on the return")


class StartedBehindTest(unittest.TestCase):
    """The demo started while another program keeps the focus: a window manager that does not focus
    new windows, as Windows does not activate a program started while another keeps the foreground.
    What is typed into the other program must not move the player."""

    def setUp(self):
        config = Path(tempfile.mkdtemp(prefix="engine-openbox-")) / "rc.xml"
        self.addCleanup(shutil.rmtree, config.parent, True)
        text = Path("/etc/xdg/openbox/rc.xml").read_text()
        self.assertIn("<focusNew>yes</focusNew>", text)
        config.write_text(text.replace("<focusNew>yes</focusNew>", "<focusNew>no</focusNew>"))
        self.display = Display(wm_config=config).__enter__()
        self.addCleanup(self.display.__exit__, None, None, None)

        self.start(["xmessage", "-title", "Other", "-geometry", "+0+600", "what is typed here stays here"])
        self.other = wait_until(lambda: self.display.tool("xdotool", "search", "--onlyvisible", "--name", "^Other$",
                                                          check=False).stdout.split(), 10,
                                what="the other program's window")[0]
        self.display.tool("xdotool", "windowactivate", "--sync", self.other, check=False)
        wait_until(lambda: self.active() == self.other, 10, what="the other program focused")

        self.engine = Engine(self.display, BUILD).__enter__()
        self.addCleanup(self.engine.__exit__, None, None, None)
        self.engine.wait_window(hide_console=False)
        self.engine.wait_frames(10)

    def start(self, command):
        proc = subprocess.Popen(command, env=self.display.env(), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, start_new_session=True)
        self.addCleanup(stop_process_group, proc)
        return proc

    def active(self):
        return self.display.tool("xdotool", "getactivewindow", check=False).stdout.strip()

    def hold(self, key, seconds):
        self.display.tool("xdotool", "keydown", key)
        time.sleep(seconds)
        self.display.tool("xdotool", "keyup", key)

    def test_keys_typed_into_the_focused_program_leave_the_player_alone(self):
        self.assertEqual(self.active(), self.other, "the game took the focus")
        start = draw_lines(self.engine.stderr(), 0)[-1]
        self.hold("z", 1.0)
        self.hold("d", 0.5)
        self.engine.wait_frames(5)
        self.assertEqual(draw_lines(self.engine.stderr(), 0)[-1], start, "the player moved")

        # Picked by the user, the game takes its keys.
        self.display.tool("xdotool", "windowactivate", "--sync", self.engine.window, check=False)
        wait_until(lambda: self.active() == self.engine.window, 10, what="the game focused")
        self.engine.wait_frames(3)
        self.hold("z", 1.0)
        self.engine.wait_frames(3)
        self.assertGreater(draw_lines(self.engine.stderr(), 0)[-1][2], start[2] + 2.0, "the game ignores its keys")
