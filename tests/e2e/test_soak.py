"""A minute of random play with a fixed seed: keys, drags, Esc, resizes, minimise and restore.

The program must stay alive, its resident memory must stay flat after a warm-up, and closing the
window must end it with exit code 0. ENGINE_SOAK_SECONDS sets a longer run (label soak).
"""
import os
import random
import time

from harness import EngineTestCase, resident_kb

SECONDS = float(os.environ.get("ENGINE_SOAK_SECONDS", "60"))
WARM_UP = min(15.0, SECONDS / 4)
# Growth allowed after the warm-up (seen: about 3 MB); leaking the size-dependent buffers of each
# resize (2.7 MB at 720 × 480) would pass it within a few resizes.
ALLOWED_GROWTH_KB = 8192


class SoakTest(EngineTestCase):
    # glibc's heap on Wine's Linux side drifts by a few MB over the first resizes; mapping large
    # blocks directly keeps that drift out of the measurement, so what is left is the program's.
    engine_env = {"GLIBC_TUNABLES": "glibc.malloc.mmap_threshold=131072"}

    def action(self, rng):
        tool, w = self.display.tool, self.engine.window
        kind = rng.choice(["key", "key", "drag", "drag", "esc", "resize", "minimise"])
        if kind == "key":
            key = rng.choice("zqsd")
            tool("xdotool", "keydown", key)
            time.sleep(rng.uniform(0.05, 0.4))
            tool("xdotool", "keyup", key)
        elif kind == "drag":
            button = rng.choice(["1", "3"])
            x, y = rng.randrange(50, 350), rng.randrange(50, 250)
            tool("xdotool", "mousemove", "--window", w, str(x), str(y))
            tool("xdotool", "mousedown", button)
            for _ in range(rng.randrange(2, 6)):
                # Kept inside the window: xdotool reads a negative coordinate as an option.
                tool("xdotool", "mousemove", "--window", w, str(max(0, x + rng.randrange(-80, 80))),
                     str(max(0, y + rng.randrange(-60, 60))))
                self.engine.wait_frames(1)
            tool("xdotool", "mouseup", button)
        elif kind == "esc":
            tool("xdotool", "key", "--delay", "60", "Escape")
        elif kind == "resize":
            tool("xdotool", "windowsize", w, str(rng.randrange(320, 900)), str(rng.randrange(240, 650)))
        else:
            tool("xdotool", "windowminimize", w)
            time.sleep(rng.uniform(0.1, 0.5))
            tool("wmctrl", "-i", "-a", w)
            tool("xdotool", "windowfocus", "--sync", w, check=False)
        self.engine.wait_frames(2)

    def test_random_play_keeps_memory_flat_and_exits_cleanly(self):
        rng = random.Random(20261216)
        self.display.tool("xdotool", "windowfocus", "--sync", self.engine.window)
        pid = self.engine.proc.pid
        start = time.monotonic()
        baseline = peak = None
        actions = 0
        while time.monotonic() - start < SECONDS:
            self.action(rng)
            actions += 1
            if baseline is None and time.monotonic() - start >= WARM_UP:
                baseline = peak = resident_kb(pid)
            elif baseline is not None:
                peak = max(peak, resident_kb(pid))
        self.assertIsNotNone(baseline)
        print(f"soak: {actions} actions in {SECONDS:.0f} s; resident {baseline} kB after warm-up, peak {peak} kB")
        self.assertLessEqual(peak - baseline, ALLOWED_GROWTH_KB,
                             f"resident memory grew by {peak - baseline} kB after the warm-up")
        self.engine.close()
        self.assertEqual(self.engine.wait_exit(15), 0)


if __name__ == "__main__":
    import unittest
    unittest.main()
