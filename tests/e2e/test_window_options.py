"""Window options: a size chosen by the player, a fixed-size window, and the borderless fullscreen
switch (Alt+Enter) there and back."""
import time
import unittest

from harness import BUILD, CLEAR_COLOUR, Display, Engine, compare_with_golden, matches_golden, pixel, pixels, wait_until


class WindowOptionsTest(unittest.TestCase):
    def setUp(self):
        self.display = Display().__enter__()
        self.addCleanup(self.display.__exit__, None, None, None)

    def start(self, *args):
        engine = Engine(self.display, BUILD, args=list(args)).__enter__()
        self.addCleanup(engine.__exit__, None, None, None)
        engine.wait_window()
        engine.wait_frames(5)
        return engine

    def size(self, engine):
        g = engine.geometry()
        return g["WIDTH"], g["HEIGHT"]

    def test_size_option_and_alt_enter_there_and_back(self):
        engine = self.start("--size=800x600")
        self.assertEqual(self.size(engine), (800, 600))
        # The first frame at that size is the one a window resized to it shows.
        compare_with_golden(self, engine.capture(), "resized-800x600.png")

        self.display.tool("xdotool", "key", "--window", engine.window, "alt+Return")
        wait_until(lambda: self.size(engine) == (1024, 768), 10, what="fullscreen over the 1024x768 screen")
        # Drawn at the new size: the sky in its top-left corner is the clear colour.
        shot = pixels(engine.settled_capture(lambda image: pixel(image, 0, 0) == CLEAR_COLOUR))
        self.assertEqual((shot[0], shot[1]), (1024, 768))
        self.assertEqual(pixel(shot, 0, 0), CLEAR_COLOUR)

        self.display.tool("xdotool", "key", "--window", engine.window, "alt+Return")
        wait_until(lambda: self.size(engine) == (800, 600), 10, what="back to the window")
        compare_with_golden(self, engine.settled_capture(matches_golden("resized-800x600.png")), "resized-800x600.png")
        engine.close()
        self.assertEqual(engine.wait_exit(15), 0)

    def test_alt_enter_from_a_maximised_window_comes_back_maximised_and_restores(self):
        engine = self.start()
        window = str(int(engine.window))
        self.display.tool("wmctrl", "-i", "-r", window, "-b", "add,maximized_vert,maximized_horz")
        wait_until(lambda: self.size(engine)[0] > 720, 10, what="maximised")
        maximised = self.size(engine)
        self.display.tool("xdotool", "key", "--window", engine.window, "alt+Return")
        wait_until(lambda: self.size(engine) == (1024, 768), 10, what="fullscreen over the 1024x768 screen")
        self.display.tool("xdotool", "key", "--window", engine.window, "alt+Return")
        wait_until(lambda: self.size(engine) == maximised, 10, what="maximised again")
        self.display.tool("wmctrl", "-i", "-r", window, "-b", "remove,maximized_vert,maximized_horz")
        wait_until(lambda: self.size(engine) == (720, 480), 10, what="its own size when restored")
        engine.close()
        self.assertEqual(engine.wait_exit(15), 0)

    def test_fixed_size_window_keeps_its_size(self):
        engine = self.start("--resizable=off")
        self.display.tool("xdotool", "windowsize", engine.window, "800", "600")
        time.sleep(1)
        engine.wait_frames(3)
        self.assertEqual(self.size(engine), (720, 480))
        engine.close()
        self.assertEqual(engine.wait_exit(15), 0)


if __name__ == "__main__":
    unittest.main()
