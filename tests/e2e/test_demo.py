"""The demo under Wine with real input: movement keys, mouse look and zoom, the cursor lock, close."""
import shutil
import time

from harness import (REPO, UPDATE_GOLDENS, EngineTestCase, compare_with_golden, differing_pixels, draw_lines,
                     pixels, wait_until)


class DemoBase(EngineTestCase):
    def setUp(self):
        super().setUp()
        self.display.tool("xdotool", "windowactivate", "--sync", self.engine.window, check=False)
        self.display.tool("xdotool", "windowfocus", "--sync", self.engine.window)
        self.engine.wait_frames(3)
        self.start = pixels(self.engine.capture())

    def player_position(self):
        return draw_lines(self.engine.stderr(), 0)[-1]

    def hold(self, key, seconds):
        self.display.tool("xdotool", "keydown", key)
        t0 = time.monotonic()
        time.sleep(seconds)
        self.display.tool("xdotool", "keyup", key)
        return time.monotonic() - t0

    def picture_changed(self):
        self.engine.wait_frames(5)
        return differing_pixels(pixels(self.engine.capture()), self.start)

    def drag(self, button, dx, dy, steps=10):
        w = self.engine.window
        self.display.tool("xdotool", "mousemove", "--window", w, "300", "200")
        self.engine.wait_frames(3)
        self.display.tool("xdotool", "mousedown", button)
        for i in range(1, steps + 1):
            self.display.tool("xdotool", "mousemove", "--window", w, str(300 + dx * i // steps),
                              str(200 + dy * i // steps))
            self.engine.wait_frames(1)
        self.display.tool("xdotool", "mouseup", button)
        self.engine.wait_frames(3)


class DemoTest(DemoBase):
    def test_readme_picture(self):
        shot = self.engine.capture()
        compare_with_golden(self, shot, "start-720x480.png")
        if UPDATE_GOLDENS:
            (REPO / "docs").mkdir(exist_ok=True)
            shutil.copy2(shot, REPO / "docs" / "demo.png")

    def test_z_flies_forward_and_q_left(self):
        x0, y0, z0 = self.player_position()
        self.assertEqual((x0, y0, z0), (850.0, 2731.0, 1300.0))
        held = self.hold("z", 1.0)
        self.engine.wait_frames(3)
        x1, y1, z1 = self.player_position()
        # 10 units per second of hold; the key's first and last frames blur the edges a little.
        self.assertAlmostEqual(z1 - z0, 10.0 * held, delta=2.5)
        self.assertEqual((x1, y1), (x0, y0))
        self.assertGreater(self.picture_changed(), 1000)
        self.hold("q", 0.5)
        self.engine.wait_frames(3)
        x2, _, z2 = self.player_position()
        self.assertLess(x2, x1 - 2.0)
        self.assertEqual(z2, z1)

    def test_left_drag_turns_the_view(self):
        self.drag("1", 120, 0)
        out = self.engine.stdout().decode("utf-8", "replace")
        self.assertIn("(=== Local Space Rotation ===)", out)
        self.assertIn("World Rotation in degrees: (", out)
        self.assertGreater(self.picture_changed(), 1000)

    def test_right_drag_down_moves_the_camera_back(self):
        self.drag("3", 0, 100)
        out = self.engine.stdout().decode("utf-8", "replace")
        self.assertIn("(=== World Space Position ===)", out)
        self.assertNotIn("(=== Local Space Rotation ===)", out)
        self.assertGreater(self.picture_changed(), 1000)

    def test_close_ends_with_exit_code_zero(self):
        self.engine.close()
        self.assertEqual(self.engine.wait_exit(10), 0)


class CursorLockTest(DemoBase):
    # Without a window manager Wine's idea of the client position is exactly the X one (openbox's
    # frame moves the window under Wine's feet), so the expected centre can be computed here.
    window_manager = False

    def pointer(self):
        values = dict(kv.split(":") for kv in self.display.tool("xdotool", "getmouselocation").stdout.split()[:2])
        return int(values["x"]), int(values["y"])

    def client_centre(self):
        g = self.engine.geometry()
        return g["X"] + g["WIDTH"] // 2, g["Y"] + g["HEIGHT"] // 2

    def test_escape_toggles_the_cursor_lock(self):
        # Moved first: the lock centre comes from the window record, which must follow the move.
        self.display.tool("xdotool", "windowmove", self.engine.window, "150", "90")
        wait_until(lambda: (self.engine.geometry()["X"], self.engine.geometry()["Y"]) == (150, 90), 10,
                   what="the moved window")
        self.engine.wait_frames(3)
        centre = self.client_centre()
        self.assertEqual(centre, (150 + 360, 90 + 240))
        self.hold("Escape", 0.15)  # a short press the frame loop cannot miss
        self.engine.wait_frames(3)
        self.display.tool("xdotool", "mousemove", "--window", self.engine.window, "20", "20")
        wait_until(lambda: self.pointer() == centre, 5, what="the pointer back at the client centre")
        self.hold("Escape", 0.15)  # unlock
        self.engine.wait_frames(3)
        self.display.tool("xdotool", "mousemove", "--window", self.engine.window, "20", "20")
        self.engine.wait_frames(5)
        self.assertNotEqual(self.pointer(), centre)
        # Held for many frames, Esc toggles once: locked again.
        self.hold("Escape", 1.0)
        self.engine.wait_frames(3)
        self.display.tool("xdotool", "mousemove", "--window", self.engine.window, "30", "30")
        wait_until(lambda: self.pointer() == centre, 5, what="the pointer back at the client centre")

