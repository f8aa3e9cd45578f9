"""Log levels and standard error on a character device, with runs of a fixed number of frames."""
import os
import re
import statistics
import unittest

from harness import BUILD, Display, Engine

SUMMARY = re.compile(rb"Frames: (\d+) in ([0-9.]+) s, mean ([0-9.]+) fps, frame time p50 ([0-9.]+) ms, "
                     rb"p99 ([0-9.]+) ms\n$")


def run_frames(display, frames, args=(), env=None, stderr_to=None):
    """Runs the demo for `frames` frames; returns (summary match, stdout, stderr or None)."""
    with Engine(display, BUILD, args=[f"--frames={frames}", *args], env=env, stderr_to=stderr_to) as engine:
        code = engine.wait_exit(120)
        out = engine.stdout()
        err = None if stderr_to else engine.stderr()
    if code != 0:
        raise AssertionError(f"exit code {code}; stdout ends with {out[-300:]!r}")
    summary = SUMMARY.search(out)
    if summary is None:
        raise AssertionError(f"no summary line in {out[-300:]!r}")
    return summary, out, err


class LoggingTest(unittest.TestCase):
    def setUp(self):
        self.display = Display().__enter__()
        self.addCleanup(self.display.__exit__, None, None, None)

    def test_standard_error_on_the_null_device_keeps_the_frame_rate(self):
        # Alternating rounds, medians: single runs on this stack vary by about 30 %.
        rates = {"file": [], "null": []}
        for _ in range(3):
            rates["file"].append(float(run_frames(self.display, 300)[0].group(3)))
            rates["null"].append(float(run_frames(self.display, 300, stderr_to=os.devnull)[0].group(3)))
        file_fps, null_fps = statistics.median(rates["file"]), statistics.median(rates["null"])
        print(f"standard error to a file: {file_fps:.1f} fps, to {os.devnull}: {null_fps:.1f} fps")
        self.assertGreaterEqual(null_fps, 0.8 * file_fps, rates)

    def test_levels_filter_the_lines_and_a_bad_level_is_one_line(self):
        summary, out, err = run_frames(self.display, 60, args=["--log-level=warning"])
        self.assertEqual(summary.group(1), b"60")
        # Nothing per frame, and no warning at start (the missing debug layer is an info line).
        self.assertEqual(err, b"")
        self.assertEqual(out, summary.group(0))
        _, _, err = run_frames(self.display, 10, args=["--log-level=info"])
        self.assertIn(b"D3D12GetDebugInterface failed (-2005270483): running without the Direct3D 12 debug layer.\n",
                      err)

        _, out, err = run_frames(self.display, 10, env={"ENGINE_LOG_LEVEL": "loud"})
        self.assertTrue(err.startswith(b'Unknown log level "loud" in ENGINE_LOG_LEVEL (valid: debug, info, '
                                       b'warning, error); using debug.\n'), err[:200])
        self.assertEqual(err.count(b"Unknown log level"), 1)
        self.assertIn(b"[DEBUG] Draw : ObjCBIndex = 0 ", err)


if __name__ == "__main__":
    unittest.main()
