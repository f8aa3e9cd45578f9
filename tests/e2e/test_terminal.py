"""run.sh typed in a terminal: the terminal gets only the launcher's own lines, the log gets the frames
and stays bounded."""
import unittest

from harness import BUILD, Display, TerminalRun, wait_until

START_UP = (b"[DEBUG] D\xc3\xa9but de MainScene::Init()", b"D3D12GetDebugInterface failed")


class TerminalTest(unittest.TestCase):
    def test_run_from_a_terminal_writes_the_frames_to_the_log(self):
        (BUILD / "engine.log").write_bytes(b"left over from an earlier run\n")
        with Display() as display, TerminalRun(display, remove_old_log=False) as run:
            wait_until(lambda: run.frames_logged() >= 10, 30, what="frames in the log")
            for _ in range(3):
                seen = run.frames_logged()
                wait_until(lambda: run.frames_logged() > seen, 10, what="the log to grow")
            self.assertNotIn(b"left over", run.log.read_bytes())
            self.assertEqual(run.close(), 0)

        terminal = run.terminal.decode("utf-8", "replace")
        lines = [line for line in terminal.splitlines() if line.strip()]
        self.assertNotIn("[DEBUG]", terminal)
        self.assertNotIn("\x1b[", terminal, "console escape codes reached the terminal")
        self.assertTrue(lines and all(line.startswith("run.sh: ") for line in lines), terminal)
        self.assertLessEqual(len(lines), 3, terminal)
        self.assertIn("engine.log", terminal)

    def test_the_log_keeps_the_start_up_lines_and_the_latest_within_its_limit(self):
        limit = 1 << 20  # rotates about every second at the demo's rate
        older = BUILD / "engine.log.1"
        with Display() as display, TerminalRun(display, env={"ENGINE_LOG_LIMIT_BYTES": str(limit)}) as run:
            wait_until(older.exists, 30, what="the log to rotate")
            first = older.read_bytes()
            wait_until(lambda: older.exists() and older.read_bytes() != first, 30, what="a second rotation")
            self.assertEqual(run.close(), 0)

        log, kept = run.log.read_bytes(), older.read_bytes()
        # Each file is at most half the limit plus one read from the pipe.
        self.assertLessEqual(len(log) + len(kept), limit + 2 * 65536)
        for text in (log, kept):
            for line in START_UP:
                self.assertIn(line, text)
        self.assertIn(b"engine.log.1, older ones were dropped", log)
        self.assertTrue(log.endswith(b"\n") and kept.endswith(b"\n"), "a line was split by a rotation")
        # The last frame is in the log: its draw lines come just before the close.
        self.assertIn(b"[DEBUG] Draw : ObjCBIndex = 20 ", log[-8192:])


if __name__ == "__main__":
    unittest.main()
