"""At start-up under a window manager the game window is in front, focused and not covered by the
console the program allocates."""
import re
import subprocess
import unittest

from harness import BUILD, GOLDEN, Display, Engine, differing_pixels, pixels, wait_until


def screen_region(display, shot, window):
    """What the screen shows where the window's client area is."""
    info = display.tool("xwininfo", "-id", window).stdout
    value = lambda name: int(re.search(name + r":\s+(-?\d+)", info).group(1))  # noqa: E731
    crop = shot.with_name(shot.stem + "-client.png")
    display.tool("import", "-window", "root", str(shot), timeout=20)
    subprocess.run(["convert", str(shot), "-crop", f"{value('Width')}x{value('Height')}+"
                    f"{value('Absolute upper-left X')}+{value('Absolute upper-left Y')}", "+repage", str(crop)],
                   check=True, timeout=20)
    return pixels(crop)


class ConsoleTest(unittest.TestCase):
    def test_game_window_in_front_with_the_focus_and_console_kept(self):
        with Display(size="1280x800") as display, Engine(display, BUILD) as engine:
            engine.wait_window(hide_console=False)
            wait_until(engine.console_windows, 10, what="the console window")
            engine.wait_frames(10)
            golden = pixels(GOLDEN / "start-720x480.png")

            def uncovered():
                # The whole screen, not the window alone: only what is on top shows there.
                return differing_pixels(screen_region(display, engine.logdir / "screen.png", engine.window),
                                        golden, tolerance=2) == 0
            wait_until(uncovered, 10, interval=0.5, what="the game window to be uncovered on screen")
            active = display.tool("xdotool", "getactivewindow").stdout.strip()
            self.assertEqual(active, engine.window)
            self.assertTrue(engine.console_windows(), "the console window is gone")
            engine.close()
            self.assertEqual(engine.wait_exit(15), 0)


if __name__ == "__main__":
    unittest.main()
