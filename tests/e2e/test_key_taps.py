"""Quick key taps at a low frame rate: each F1 tap, far shorter than a frame, toggles the overlay,
and the recording of the session replays to the same world."""
import re
import shutil
import tempfile
import time
import unittest
from pathlib import Path

from harness import BUILD, Display, Engine, differing_pixels, pixels

SCALED = BUILD / "benchmarks" / "wine"
# Enough boxes to bring the demo down to a few frames a second on this stack.
SLOW = {"ENGINE_BENCH_BOXES": "10000"}
# The overlay's panel, at (8, 8).
CORNER = (0, 0, 330, 90)
TAPS = 6
DIGEST = re.compile(rb"World digest: [0-9a-f]{16} after \d+ frames\n")


def corner(image):
    width, _, raw = image
    rows = [raw[(y * width + CORNER[0]) * 3:(y * width + CORNER[2]) * 3] for y in range(CORNER[1], CORNER[3])]
    return CORNER[2] - CORNER[0], CORNER[3] - CORNER[1], b"".join(rows)


class KeyTapsTest(unittest.TestCase):
    def test_quick_taps_at_a_low_frame_rate_all_reach_the_game_and_replay(self):
        work = Path(tempfile.mkdtemp(prefix="engine-taps-"))
        self.addCleanup(shutil.rmtree, work, True)
        recording = work / "taps.zrec"
        with Display() as display:
            # Ends by itself after its frames, with the frame rate and the world digest.
            with Engine(display, BUILD, workdir=SCALED, exe=SCALED / "ScaledDemo.exe", env=SLOW,
                        args=["--log-level=warning", "--frames=150", f"--record={recording}"]) as game:
                game.wait_window(timeout=60)
                display.tool("xdotool", "windowactivate", "--sync", game.window, check=False)
                display.tool("xdotool", "windowfocus", "--sync", game.window)
                time.sleep(1.5)
                hidden = corner(pixels(game.capture()))

                def overlay_shown():
                    return differing_pixels(corner(pixels(game.capture())), hidden, tolerance=2) > 200

                shown = []
                for tap in range(TAPS):
                    # One press and release about 6 ms apart: well inside one frame.
                    display.tool("xdotool", "key", "F1")
                    time.sleep(1.0)
                    # A frame can take longer than that to reach the screen under load: the state
                    # this tap should leave is waited for, so only a tap lost or taken twice fails.
                    expected = tap % 2 == 0
                    deadline = time.monotonic() + 5.0
                    state = overlay_shown()
                    while state != expected and time.monotonic() < deadline:
                        time.sleep(0.2)
                        state = overlay_shown()
                    shown.append(state)
                self.assertEqual(game.wait_exit(120), 0)
                out = game.stdout()
            self.assertEqual(shown, [True, False] * (TAPS // 2), "the overlay after each F1 tap")
            fps = float(re.search(rb"mean ([0-9.]+) fps", out).group(1))
            self.assertLess(fps, 30.0, "the run was meant to be slow")
            recorded = DIGEST.search(out)
            self.assertIsNotNone(recorded, out[-2000:])

            with Engine(display, BUILD, workdir=SCALED, exe=SCALED / "ScaledDemo.exe", env=SLOW,
                        args=["--log-level=warning", f"--replay={recording}"]) as replay:
                self.assertEqual(replay.wait_exit(120), 0)
                self.assertEqual(DIGEST.search(replay.stdout()).group(0), recorded.group(0))


if __name__ == "__main__":
    unittest.main()
