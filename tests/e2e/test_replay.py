"""Recording and replaying play sessions of the demo under Wine."""
import shutil
import tempfile
import unittest
from pathlib import Path

from demo_session import SESSION, SESSION_DIGEST, record, replay
from harness import Display


class ReplayTest(unittest.TestCase):
    def setUp(self):
        self.display = Display().__enter__()
        self.addCleanup(self.display.__exit__, None, None, None)
        self.tmp = Path(tempfile.mkdtemp(prefix="engine-replay-"))
        self.addCleanup(shutil.rmtree, self.tmp, True)

    def test_a_recorded_session_replays_to_the_same_world(self):
        path = self.tmp / "session.zrec"
        recorded = record(self.display, path)
        self.assertLess(path.stat().st_size, 20000)
        code, replayed, _ = replay(self.display, path)
        self.assertEqual(code, 0)
        self.assertEqual(replayed, recorded)
        # What the program writes does not steer the world.
        code, quiet, _ = replay(self.display, path, env={"ENGINE_LOG_LEVEL": "warning"})
        self.assertEqual((code, quiet), (0, recorded))

    def test_the_kept_session_ends_on_its_digest(self):
        code, line, _ = replay(self.display, SESSION)
        self.assertEqual((code, line), (0, SESSION_DIGEST.read_text().strip()))

    def test_what_is_not_a_recording_gets_one_line_and_exit_code_1(self):
        session = SESSION.read_bytes()
        other_version = bytearray(session)
        other_version[8] = 9
        damaged = bytearray(session)
        damaged[len(session) // 2] ^= 0x10
        cases = {
            "missing.zrec": (None, "cannot open"),
            "notes.zrec": (b"remember the milk\n", "not a Zelk recording"),
            # Cut after its header, a recording replays its whole blocks (test_crash_recording).
            "cut.zrec": (session[:20], "truncated recording (it ends inside its header)"),
            "future.zrec": (bytes(other_version), "recording format version 9, this program reads version 1"),
            "damaged.zrec": (bytes(damaged), "corrupt recording"),
        }
        for name, (content, message) in cases.items():
            with self.subTest(name):
                path = self.tmp / name
                if content is not None:
                    path.write_bytes(content)
                code, line, engine = replay(self.display, path)
                self.assertEqual(code, 1)
                self.assertIsNone(line)
                err = engine.stderr().decode("utf-8", "replace").strip().splitlines()
                self.assertEqual(len(err), 1, err)
                self.assertTrue(err[0].startswith("Fatal error: ") and name in err[0] and message in err[0], err[0])


if __name__ == "__main__":
    unittest.main()
