"""The F1 overlay under Wine: shown over the demo's first picture and hidden again, and the live
shader's compiler message on it from a broken save to the next good one (in a private copy of the
program and shader, as test_live_shader does)."""
import time
import unittest

from harness import GOLDEN, ShaderEditingTestCase, compare_with_golden, pixels, wait_until

GOLDEN_START = "start-720x480.png"
GOLDEN_RESIZED = "resized-800x600.png"
# The overlay's panel starts at (8, 8); its text wraps at 585 pixels, so it stays inside this corner.
CORNER = (0, 0, 640, 300)
# The colour of a failed save's message: drawn at full opacity, no picture under the panel comes close.
ERROR_TEXT = (255, 115, 102)
RELOADED = b"[SHADER] color.hlsl reloaded.\n"
NOT_RELOADED = b"[SHADER] color.hlsl not reloaded; still drawing with the last good shader:\n"


def in_corner(x, y):
    return CORNER[0] <= x < CORNER[2] and CORNER[1] <= y < CORNER[3]


def differences(a, b, tolerance=2):
    """(pixels that differ inside the corner, pixels that differ outside it)."""
    width, height, ra = a
    rb = b[2]
    inside = outside = 0
    for y in range(height):
        for x in range(width):
            i = (y * width + x) * 3
            if any(abs(ra[i + k] - rb[i + k]) > tolerance for k in range(3)):
                if in_corner(x, y):
                    inside += 1
                else:
                    outside += 1
    return inside, outside


def error_text_pixels(image, tolerance=3):
    width, _, raw = image
    count = 0
    for y in range(CORNER[1], CORNER[3]):
        for x in range(CORNER[0], min(CORNER[2], width)):
            i = (y * width + x) * 3
            if all(abs(raw[i + k] - ERROR_TEXT[k]) <= tolerance for k in range(3)):
                count += 1
    return count


class OverlayTest(ShaderEditingTestCase):
    def setUp(self):
        super().setUp()
        self.display.tool("xdotool", "windowactivate", "--sync", self.engine.window, check=False)
        self.display.tool("xdotool", "windowfocus", "--sync", self.engine.window)
        self.engine.wait_frames(3)
        self.golden = pixels(GOLDEN / GOLDEN_START)

    def press_f1(self):
        # Held over several frames: a press shorter than a frame could be missed.
        self.display.tool("xdotool", "keydown", "F1")
        time.sleep(0.3)
        self.display.tool("xdotool", "keyup", "F1")
        self.engine.wait_frames(5)

    def shot(self):
        return pixels(self.engine.capture())

    def test_f1_shows_the_overlay_in_its_corner_and_hides_it_again(self):
        compare_with_golden(self, self.engine.capture(), GOLDEN_START)

        self.press_f1()
        inside, outside = differences(self.shot(), self.golden)
        self.assertGreater(inside, 2000, "the overlay is not on screen")
        self.assertEqual(outside, 0, "the overlay changed the picture outside its corner")

        self.press_f1()
        compare_with_golden(self, self.engine.capture(), GOLDEN_START)

    def test_a_resize_keeps_it_drawn_in_its_corner(self):
        self.press_f1()
        self.display.tool("xdotool", "windowsize", self.engine.window, "800", "600")
        wait_until(lambda: self.window_size() == (800, 600), 10, what="800x600")
        resized = pixels(GOLDEN / GOLDEN_RESIZED)
        shot = self.engine.settled_capture(
            lambda image: image[:2] == resized[:2] and differences(image, resized)[1] == 0)
        inside, outside = differences(pixels(shot), resized)
        self.assertGreater(inside, 2000, "the overlay is not on screen after the resize")
        self.assertEqual(outside, 0, "the overlay changed the resized picture outside its corner")

        self.press_f1()
        compare_with_golden(self, self.engine.capture(), GOLDEN_RESIZED)

    def test_a_failed_save_shows_its_message_until_the_next_good_save(self):
        self.press_f1()
        self.assertEqual(error_text_pixels(self.shot()), 0, "an error shown before any failed save")

        self.save("// broken\n\nfloat4 PS( {{{ nonsense\n")
        self.engine.wait_for_output(lambda e: NOT_RELOADED in e.stderr(), 15, what="the failure block")
        self.engine.wait_frames(3)
        shown = wait_until(lambda: error_text_pixels(self.shot()) > 100, 10, interval=0.2,
                           what="the compiler's message in the overlay")
        self.assertTrue(shown)
        inside, outside = differences(self.shot(), self.golden)
        self.assertEqual(outside, 0, "the message spilled out of the overlay's corner")

        self.save(self.original)
        self.engine.wait_for_output(lambda e: RELOADED in e.stdout(), 15, what="the reload line")
        self.engine.wait_frames(3)
        wait_until(lambda: error_text_pixels(self.shot()) == 0, 10, interval=0.2,
                   what="the message gone after a good save")

        self.press_f1()
        compare_with_golden(self, self.engine.capture(), GOLDEN_START)


if __name__ == "__main__":
    unittest.main()
