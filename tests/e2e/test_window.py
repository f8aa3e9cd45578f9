"""The main window: size, title, moves, resizes, minimise/maximise, minimum size and closing."""
import os
import time
import unittest
from pathlib import Path

from harness import Display, Engine, wait_until

BUILD = Path(os.environ.get("ENGINE_BUILD_DIR", Path(__file__).resolve().parents[2] / "build" / "mingw"))


class WindowTest(unittest.TestCase):
    def setUp(self):
        self.display = Display().__enter__()
        self.addCleanup(self.display.__exit__, None, None, None)
        self.engine = Engine(self.display, BUILD).__enter__()
        self.addCleanup(self.engine.__exit__, None, None, None)
        self.engine.wait_window()
        self.engine.wait_frames(3)

    def size_of_window(self):
        g = self.engine.geometry()
        return g["WIDTH"], g["HEIGHT"]

    def test_client_area_and_title(self):
        self.assertEqual(self.size_of_window(), (720, 480))
        name = self.display.tool("xdotool", "getwindowname", self.engine.window).stdout.strip()
        self.assertEqual(name, "Engine")
        # Unsupported messages are reported, one line each, with their number.
        self.assertRegex(self.engine.stderr().decode("latin-1"),
                         r"ProcessWindowMessages\(\): Message not supported! \(\d+\)\n")

    def test_resize_move_minimise_maximise_keep_it_alive(self):
        w = self.engine.window
        self.display.tool("xdotool", "windowsize", w, "800", "600")
        wait_until(lambda: self.size_of_window() == (800, 600), 10, what="800x600")
        self.engine.wait_frames(3)
        self.display.tool("xdotool", "windowmove", w, "100", "150")
        self.engine.wait_frames(3)
        self.display.tool("xdotool", "windowminimize", w)
        time.sleep(0.5)
        self.engine.wait_frames(3)  # still running while minimised
        self.display.tool("wmctrl", "-i", "-a", w)
        self.engine.wait_frames(3)
        self.display.tool("wmctrl", "-i", "-r", w, "-b", "add,maximized_vert,maximized_horz")
        wait_until(lambda: self.size_of_window()[0] > 800, 10, what="maximised width")
        self.engine.wait_frames(3)
        self.assertIsNone(self.engine.proc.poll())

    def test_close_exits_with_zero(self):
        self.engine.close()
        self.assertEqual(self.engine.wait_exit(10), 0)


if __name__ == "__main__":
    unittest.main()
