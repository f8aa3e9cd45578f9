"""The showroom example under Wine, on the texture driver: its first frame (the textured crate, the
coloured shapes, the thousand instanced boxes), the crate's texture and light, the light turning
with L, and the texture reloaded live when its file is saved. On Debian 12's own driver, which
ignores descriptor tables: one line says textures cannot be drawn, and the crate is drawn in its
base colour, not black."""
import importlib.util
import shutil
import statistics
import tempfile
import time
import unittest
from pathlib import Path

from harness import BUILD, REPO, Display, Engine, HarnessError, compare_with_golden, pixel, pixels, wait_until

GAME_DIR = BUILD / "examples" / "Showroom"
NO_TEXTURES = (b"Textures cannot be drawn on this Direct3D 12 driver (its descriptor tables are ignored); "
               b"textured models draw in their base colour instead.\n")
# The crate's two faces seen from the camera, in the 720 x 480 picture.
LEFT_FACE = (185, 228, 215, 285)
RIGHT_FACE = (248, 312, 212, 285)


def make_assets():
    """The script that made the crate, for its PNG writer."""
    found = importlib.util.spec_from_file_location("make_assets", REPO / "examples/Showroom/tools/make_assets.py")
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module


def face(image, box):
    x0, x1, y0, y1 = box
    return [pixel(image, x, y) for y in range(y0, y1, 2) for x in range(x0, x1, 2)]


def planks(image, box):
    """The red of the face's plank texels: the brightest orange ones, whatever the light."""
    reds = sorted(r for r, g, b in face(image, box) if r > g > b)
    return reds[len(reds) // 2:] if reds else [0]


class ShowroomTest(unittest.TestCase):
    def start(self, workdir, textures=True):
        display = Display().__enter__()
        self.addCleanup(display.__exit__, None, None, None)
        game = Engine(display, BUILD, workdir=workdir, exe=workdir / "Showroom.exe", title="Showroom",
                      textures=textures).__enter__()
        self.addCleanup(game.__exit__, None, None, None)
        game.wait_window(timeout=60)
        game.wait_frames(5, timeout=60)
        return display, game

    def test_first_frame_texture_and_light(self):
        display, game = self.start(GAME_DIR)
        shot = game.capture()
        compare_with_golden(self, shot, "showroom-start-720x480.png")
        image = pixels(shot)
        # The texture: the planks' orange and the dark grooves and frame, on the same face.
        lit = face(image, LEFT_FACE)
        self.assertGreater(sum(1 for r, g, b in lit if r > 150 and r > g > b), 100, "the planks")
        self.assertGreater(sum(1 for r, g, b in lit if 20 < r < 80 and r > g > b), 20, "the grooves and frame")
        # The face turned to the light against the one turned away (ambient only).
        left, right = statistics.median(planks(image, LEFT_FACE)), statistics.median(planks(image, RIGHT_FACE))
        self.assertGreater(left, 3 * right, f"lit face {left}, unlit face {right}")

        # Held, L turns the light round to the right face.
        display.tool("xdotool", "windowactivate", "--sync", game.window, check=False)
        display.tool("xdotool", "windowfocus", "--sync", game.window)
        display.tool("xdotool", "keydown", "l")
        try:
            def turned():
                now = pixels(game.capture())
                return statistics.median(planks(now, RIGHT_FACE)) > 1.5 * statistics.median(planks(now, LEFT_FACE))
            wait_until(turned, 8, interval=0.2, what="the light on the right face")
        finally:
            display.tool("xdotool", "keyup", "l")
        game.close()
        self.assertEqual(game.wait_exit(30), 0)
        self.assertNotIn(b"crate", game.stdout() + game.stderr())
        self.assertNotIn(b"Textures cannot be drawn", game.stderr())

    def test_a_driver_without_descriptor_tables_says_so_once_and_draws_base_colours(self):
        display, game = self.start(GAME_DIR, textures=False)
        wait_until(lambda: NO_TEXTURES in game.stderr(), 10, interval=0.25, what="the line about textures")
        # The crate's faces in its material's colour, lit: neither black nor the planks' orange.
        image = pixels(game.capture())
        lit = face(image, LEFT_FACE)
        self.assertGreater(statistics.median(r for r, g, b in lit), 60, "the lit face is not black")
        self.assertLess(sum(1 for r, g, b in lit if r > 150 and r > g + 40), 10, "no planks")
        game.close()
        self.assertEqual(game.wait_exit(30), 0)
        self.assertEqual(game.stderr().count(NO_TEXTURES), 1)

    def test_texture_saved_while_running_is_reloaded(self):
        workdir = Path(tempfile.mkdtemp(prefix="showroom-"))
        self.addCleanup(shutil.rmtree, workdir, True)
        shutil.copytree(GAME_DIR, workdir, dirs_exist_ok=True)
        texture = workdir / "assets" / "crate.png"
        display, game = self.start(workdir)

        def blue_planks():
            return sum(1 for r, g, b in face(pixels(game.capture()), LEFT_FACE) if b > 150 and b > r + 60)

        self.assertLess(blue_planks(), 10)
        # Saved through a temporary file and a rename, as editors do.
        saved = texture.with_suffix(".tmp")
        saved.write_bytes(make_assets().png(64, 64, lambda x, y: (40, 90, 220) if 6 <= x < 58 and 6 <= y < 58
                                            else (20, 30, 70)))
        saved.replace(texture)
        wait_until(lambda: blue_planks() > 100, 5, interval=0.25, what="the new texture on the crate")

        # A broken save: one line naming the file, and the last good texture stays.
        texture.write_bytes(texture.read_bytes()[:40])
        wait_until(lambda: b"crate.png" in game.stderr(), 5, interval=0.25, what="the line about the broken save")
        time.sleep(1.0)
        self.assertGreater(blue_planks(), 100)
        lines = [line for line in game.stderr().split(b"\n") if b"crate.png" in line]
        self.assertEqual(len(lines), 1, lines)
        game.close()
        self.assertEqual(game.wait_exit(30), 0)


if __name__ == "__main__":
    unittest.main()
