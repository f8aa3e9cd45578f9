"""run.sh typed in a terminal: the terminal gets only the launcher's own lines, the log gets the frames."""
import unittest

from harness import BUILD, Display, TerminalRun, wait_until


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


if __name__ == "__main__":
    unittest.main()
