"""Pillar Dash, the example game, under Wine: its first frame, a run through level 1 driven with
the keys (a pickup, a hazard, the goal), and a minute of restarts with flat memory, silent and
with its sounds playing through a device."""
import array
import os
import time

from harness import (BUILD, CAPTURE_RATE, Display, Engine, PrivatePrefix, alsa_capture, compare_with_golden,
                     differing_pixels, pixels, resident_kb)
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
HIT = b"[GAME] Hazard hit"


def game_lines(engine):
    return [line for line in engine.stdout().split(b"\n") if line.startswith(b"[GAME]")]


class PillarDashCase(unittest.TestCase):
    """The game started in a private display, with the focus, in the environment game_env() gives."""

    def game_env(self):
        # glibc's heap on Wine's Linux side drifts when large blocks come from it: mapped directly
        # they leave the resident size as soon as they are freed.
        return {"GLIBC_TUNABLES": "glibc.malloc.mmap_threshold=131072"}

    def setUp(self):
        self.display = Display().__enter__()
        self.addCleanup(self.display.__exit__, None, None, None)
        self.game = Engine(self.display, BUILD, workdir=GAME_DIR, exe=GAME_DIR / "PillarDash.exe",
                           title="Pillar Dash", env=self.game_env()).__enter__()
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

    def restarts(self, seconds, warm_up_restarts=1, on_baseline=None):
        """Holds z until `warm_up_restarts` restarts, then samples the resident size every second
        for `seconds`: (restarts, hits, baseline kB, peak kB) counted from the baseline on."""
        pid = self.game.proc.pid
        self.display.tool("xdotool", "keydown", "z")
        try:
            # Running straight ahead, level 2 ends at its second hazard and starts again.
            self.game.wait_for_output(lambda g: g.stdout().count(RESTART) >= warm_up_restarts, 60,
                                      what=f"{warm_up_restarts} restarts")
            out = self.game.stdout()
            restarts, hits = out.count(RESTART), out.count(HIT)
            baseline = peak = resident_kb(pid)
            if on_baseline:
                on_baseline()
            start = time.monotonic()
            while time.monotonic() - start < seconds:
                time.sleep(1.0)
                self.game._check_alive()
                peak = max(peak, resident_kb(pid))
        finally:
            self.display.tool("xdotool", "keyup", "z")
        out = self.game.stdout()
        return out.count(RESTART) - restarts, out.count(HIT) - hits, baseline, peak


class PillarDashTest(PillarDashCase):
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
        restarts, _, baseline, peak = self.restarts(RESTART_SECONDS)
        print(f"restarts: {restarts} in {RESTART_SECONDS:.0f} s; resident {baseline} kB, peak {peak} kB")
        self.assertGreaterEqual(restarts, 5)
        self.assertLessEqual(peak - baseline, ALLOWED_GROWTH_KB,
                             f"resident memory grew by {peak - baseline} kB over {restarts} restarts")
        self.game.close()
        self.assertEqual(self.game.wait_exit(15), 0)


# Seen with sound through a device: under 0.2 MB in the first seconds, then flat to the page over
# 90 s (about 60 restarts of 5 sounds each). 2 MB catches a leak of 500 bytes a frame or 12 kB a
# sound within the minute. A stopped voice left undestroyed costs only about 2 kB here: the native
# tests catch that one (every voice destroyed at its end, with its entity and with its scene).
SOUND_ALLOWED_GROWTH_KB = 2048


class PillarDashSoundTest(PillarDashCase):
    """The same restarts with the music, the hums and the hits playing through Wine's ALSA driver
    into a WAV file, in a private prefix with Audio=alsa."""

    def game_env(self):
        display = self.display.name
        prefix = PrivatePrefix("alsa", display).__enter__()
        self.addCleanup(prefix.__exit__, None, None, None)
        self.wav = prefix.dir / "out.wav"
        return dict(super().game_env(), **prefix.alsa_env(alsa_capture(self.wav)))

    def test_a_minute_of_restarts_with_sound_keeps_memory_flat(self):
        written = []

        def mark():
            written.append(self.wav.stat().st_size)

        # After a few restarts: Wine's mixer thread and the clips are set up by then.
        restarts, hits, baseline, peak = self.restarts(RESTART_SECONDS, warm_up_restarts=3, on_baseline=mark)
        played = (self.wav.stat().st_size - written[0]) / (4 * CAPTURE_RATE)
        print(f"restarts with sound: {restarts} and {hits} hits in {RESTART_SECONDS:.0f} s; {played:.0f} s of "
              f"sound written; resident {baseline} kB, peak {peak} kB")
        self.assertGreaterEqual(restarts, 5)
        self.assertNotIn(b"Audio:", self.game.stderr())
        # The device played all along (ALSA's null device takes samples faster than real time),
        # and what it played at the end is not silence: the music goes on through the restarts.
        self.assertGreater(played, RESTART_SECONDS * 0.9)
        with open(self.wav, "rb") as wav:
            wav.seek(-4 * CAPTURE_RATE // 2, os.SEEK_END)
            tail = array.array("h", wav.read())
        self.assertGreater(max(map(abs, tail)), 100)
        self.assertLessEqual(peak - baseline, SOUND_ALLOWED_GROWTH_KB,
                             f"resident memory grew by {peak - baseline} kB over {restarts} restarts with sound")
        self.game.close()
        self.assertEqual(self.game.wait_exit(15), 0)


if __name__ == "__main__":
    unittest.main()
