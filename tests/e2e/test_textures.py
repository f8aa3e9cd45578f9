"""Textures under Wine: TextureProbe.exe's checkerboard (a descriptor table and a static sampler)
draws exactly on the texture driver that scripts/deps.sh fetches, and not on Debian 12's own
lavapipe, which is why that driver is fetched at all."""
import time
import unittest

from harness import BUILD, Display, Engine, pixel, pixels, texture_driver_env

PROBE = BUILD / "benchmarks" / "wine" / "TextureProbe.exe"
# TextureProbe.win32.cpp: 256 x 256 pixels, 32 x 32-pixel cells, the top-left one light.
LIGHT = (240, 200, 40)
DARK = (30, 60, 170)
CELL = 32


def probe_picture(textures, settled=lambda image: True, timeout=10):
    """The probe's window once its first frame is shown (and, within the timeout, once `settled`
    accepts it: a frame drawn can reach the screen a little later, most often under load), as raw
    pixels; the probe is closed after."""
    with Display() as display, Engine(display, BUILD, exe=PROBE, title="TextureProbe", args=["60"],
                                      textures=textures) as probe:
        probe.wait_window(hide_console=False)
        probe.wait_for_output(lambda p: b"TextureProbe: first frame" in p.stdout(), 30, what="the first frame")
        deadline = time.monotonic() + timeout
        image = pixels(probe.capture())
        while not settled(image) and time.monotonic() < deadline:
            time.sleep(0.2)
            image = pixels(probe.capture())
        probe.close()
        code = probe.wait_exit(30)
    return image, code


class TexturesTest(unittest.TestCase):
    def test_checkerboard_draws_exactly_on_the_texture_driver(self):
        self.assertIsNotNone(texture_driver_env(), "no texture driver: see build/deps/texture-driver-fetch.log "
                                                   "(scripts/deps.sh, ensure_texture_driver)")
        image, code = probe_picture(textures=True, settled=lambda image: pixel(image, CELL // 2, CELL // 2) == LIGHT)
        self.assertEqual(image[:2], (256, 256))
        # Each cell's centre and its corners one pixel in: exact colours, no filtering across cells.
        for row in range(8):
            for column in range(8):
                expected = LIGHT if (row + column) % 2 == 0 else DARK
                x0, y0 = column * CELL, row * CELL
                for x, y in ((x0 + CELL // 2, y0 + CELL // 2), (x0 + 1, y0 + 1), (x0 + CELL - 2, y0 + CELL - 2)):
                    self.assertEqual(pixel(image, x, y), expected, f"pixel ({x}, {y}) of cell ({column}, {row})")
        self.assertEqual(code, 0)

    def test_system_driver_draws_no_texture(self):
        """Debian 12's lavapipe has no VK_EXT_descriptor_indexing, so Wine's Direct3D 12 drops the
        descriptor table and the quad samples nothing (black). If this fails, the system's driver
        now draws textures and the texture driver may no longer be needed."""
        image, code = probe_picture(textures=False)
        colours = {pixel(image, x, y) for x in range(0, 256, 16) for y in range(0, 256, 16)}
        self.assertNotIn(LIGHT, colours)
        self.assertNotIn(DARK, colours)
        self.assertEqual(code, 0)


if __name__ == "__main__":
    unittest.main()
