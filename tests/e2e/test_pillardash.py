"""Pillar Dash, the example game, under Wine: its first frame, a run through level 1 driven with
the keys (a pickup, a hazard, the goal), and a minute of restarts with flat memory."""
import os
import time

from harness import BUILD, Display, Engine, compare_with_golden, differing_pixels, pixels, resident_kb
import unittest

GAME_DIR = BUILD / "examples" / "PillarDash"
LEVEL_ONE_RUN = [
    b"[GAME] Start of level 1: 2 pickups, then the goal",
    b"[GAME] Pickup 1 of 2",
    b"[GAME] Hazard hit: health 10",
    b"[GAME] Pickup 2 of 2",
    b"[GAME] Goal reached: level 1 done with 2 of 2 pickups",
    b"[GAME] Start of level 2: 2 pickups, then the goal",
]
RESTART = b"[GAME] Player down: level 2 starts again"
RESTART_SECONDS = float(os.environ.get("ENGINE_RESTART_SECONDS", "60"))
# Seen: a few MB of drift in Wine's own heaps; one leaked level (its constant buffers and 30
# entities) per restart would pass it within the minute.
ALLOWED_GROWTH_KB = 8192


def game_lines(engine):
    return [line for line in engine.stdout().split(b"\n") if line.startswith(b"[GAME]")]


class PillarDashTest(unittest.TestCase):
    def setUp(self):
        self.display = Display().__enter__()
        self.addCleanup(self.display.__exit__, None, None, None)
        self.game = Engine(self.display, BUILD, workdir=GAME_DIR, exe=GAME_DIR / "PillarDash.exe",
                           title="Pillar Dash",
                           env={"GLIBC_TUNABLES": "glibc.malloc.mmap_threshold=131072"}).__enter__()
        self.addCleanup(self.game.__exit__, None, None, None)
        self.game.wait_window()
        self.game.wait_frames(5)
        self.display.tool("xdotool", "windowactivate", "--sync", self.game.window, check=False)
        self.display.tool("xdotool", "windowfocus", "--sync", self.game.window)

    def hold_z_until(self, predicate, timeout, what):
        self.display.tool("xdotool", "keydown", "z")
        try:
            self.game.wait_for_output(predicate, timeout, what=what)
        finally:
            self.display.tool("xdotool", "keyup", "z")

    def test_first_frame_then_a_run_through_level_one(self):
        start = self.game.capture()
        compare_with_golden(self, start, "pillardash-start-720x480.png")
        self.assertEqual(game_lines(self.game), LEVEL_ONE_RUN[:1])

        self.hold_z_until(lambda g: LEVEL_ONE_RUN[-1] in g.stdout(), 60, "the end of level 1")
        self.assertEqual(game_lines(self.game)[:len(LEVEL_ONE_RUN)], LEVEL_ONE_RUN)
        self.game.wait_frames(5)
        # Level 2 is on screen: another course, seen from its start.
        self.assertGreater(differing_pixels(pixels(self.game.capture()), pixels(start)), 1000)
        self.assertNotIn(b"Fatal error", self.game.stderr())
        self.game.close()
        self.assertEqual(self.game.wait_exit(15), 0)

    def test_a_minute_of_restarts_keeps_memory_flat(self):
        pid = self.game.proc.pid
        self.display.tool("xdotool", "keydown", "z")
        try:
            # Running straight ahead, level 2 ends at its second hazard and starts again.
            self.game.wait_for_output(lambda g: RESTART in g.stdout(), 60, what="the first restart")
            baseline = peak = resident_kb(pid)
            start = time.monotonic()
            while time.monotonic() - start < RESTART_SECONDS:
                time.sleep(1.0)
                self.game._check_alive()
                peak = max(peak, resident_kb(pid))
        finally:
            self.display.tool("xdotool", "keyup", "z")
        restarts = self.game.stdout().count(RESTART)
        print(f"restarts: {restarts} in {RESTART_SECONDS:.0f} s; resident {baseline} kB, peak {peak} kB")
        self.assertGreaterEqual(restarts, 5)
        self.assertLessEqual(peak - baseline, ALLOWED_GROWTH_KB,
                             f"resident memory grew by {peak - baseline} kB over {restarts} restarts")
        self.game.close()
        self.assertEqual(self.game.wait_exit(15), 0)


if __name__ == "__main__":
    unittest.main()
