"""The mesh renderer under Wine: ScaledDemo.exe with ENGINE_MESH_SCENE=1 adds, through mesh-renderer
components and lit.hlsl, a red box turned 45 degrees whose left visible face faces the light and right
one faces away, a green square pyramid and a blue triangular pyramid in front of the demo's camera."""
import statistics
import unittest

from harness import BUILD, Display, Engine, pixel, pixels

SCALED = BUILD / "benchmarks" / "wine" / "ScaledDemo.exe"


def shades(image, x0, x1, y0, y1, channel):
    """The pixels of the box whose colour is mostly one channel, as that channel's values."""
    found = []
    for y in range(y0, y1, 2):
        for x in range(x0, x1, 2):
            rgb = pixel(image, x, y)
            others = [rgb[c] for c in range(3) if c != channel]
            if rgb[channel] >= 30 and max(others) <= 10:
                found.append(rgb[channel])
    return found


class MeshRendererTest(unittest.TestCase):
    def test_lit_coloured_primitives(self):
        with Display() as display, Engine(display, BUILD, exe=SCALED, workdir=SCALED.parent,
                                          env={"ENGINE_MESH_SCENE": "1", "ENGINE_BENCH_BOXES": "0"}) as engine:
            engine.wait_window()
            engine.wait_frames(5)
            image = pixels(engine.capture())
            engine.close()
            code = engine.wait_exit(30)
            err = engine.stderr()
        self.assertEqual(code, 0)
        self.assertNotIn(b"lit.hlsl", err, "the lit shader compiled")
        # The box, 7 units away 1.5 to the left: around x 236 on row 240 (fov 45 degrees, 720 x 480).
        lit = shades(image, 150, 236, 200, 280, 0)
        unlit = shades(image, 240, 320, 200, 280, 0)
        self.assertGreater(len(lit), 20, "the lit face of the red box")
        self.assertGreater(len(unlit), 20, "the unlit face of the red box")
        # Full light on the face turned to it, ambient only (0.2 of 255) on the other.
        self.assertGreater(statistics.median(lit), 240, f"lit {sorted(set(lit))}")
        self.assertLess(statistics.median(unlit), 80, f"unlit {sorted(set(unlit))}")
        self.assertGreater(len(shades(image, 430, 540, 190, 290, 1)), 20, "the green square pyramid")
        self.assertGreater(len(shades(image, 430, 540, 100, 190, 2)), 10, "the blue triangular pyramid")


if __name__ == "__main__":
    unittest.main()
