"""Live shader editing under Wine: color.hlsl rewritten while the demo runs, in a private copy of
the program and shader."""
import os
import re
import subprocess
import time
import unittest
from pathlib import Path

from harness import (BUILD, Engine, ShaderEditingTestCase, compare_with_golden, differing_pixels, pixel, pixels,
                     stop_process_group, wait_until, wine_env)

MAGENTA = (255, 0, 255)
RELOADED = b"[SHADER] color.hlsl reloaded.\n"
NOT_RELOADED = b"[SHADER] color.hlsl not reloaded; still drawing with the last good shader:\n"
# "color.hlsl(3,5): error X3000: ..." or "color.hlsl:3:5: E5000: ...": the file, line 3, the error.
COMPILER_ERROR = rb"color\.hlsl[(:]3[,:]\d+.*\b(error|E\d{4})\b"


class Holder:
    """Another Wine program that holds the file open for writing without writing to it, as an editor
    in the middle of a save: readers that do not share writing, the shader compiler among them, get
    a sharing violation. Released (or stopped) on leaving."""

    def __init__(self, display, path):
        self.display = display
        self.path = Path(path).resolve()
        self.proc = None

    def holders(self):
        found = []
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                if b"cmd.exe" not in Path(f"/proc/{pid}/cmdline").read_bytes():
                    continue
                if any(os.readlink(f"/proc/{pid}/fd/{fd}") == str(self.path) for fd in os.listdir(f"/proc/{pid}/fd")):
                    found.append(pid)
            except OSError:
                pass
        return found

    def __enter__(self):
        # The redirection opens the file for appending; `set /p` then waits for a line.
        self.proc = subprocess.Popen(["wine", "cmd", "/c", f"set /p x=>>{self.path.name}"], cwd=self.path.parent,
                                     env=wine_env(BUILD, self.display.name), stdin=subprocess.PIPE,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        try:
            wait_until(self.holders, 30, interval=0.1, what=f"{self.path.name} held by cmd")
        except BaseException:
            stop_process_group(self.proc)
            raise
        return self

    def __exit__(self, *exc):
        try:
            self.proc.stdin.write(b"\n")
            self.proc.stdin.close()
            self.proc.wait(15)
        except (OSError, subprocess.TimeoutExpired):
            pass
        stop_process_group(self.proc)
        wait_until(lambda: not self.holders(), 10, interval=0.1, what=f"{self.path.name} released")


class LiveShaderTest(ShaderEditingTestCase):
    def save_in_place(self, text):
        """Rewrites the file itself, as an editor that writes over it; two seconds later than the last
        save, as save()."""
        self.mtime += 2
        self.shader.write_text(text)
        os.utime(self.shader, (self.mtime, self.mtime))

    def wait_for_count(self, stream, text, count, what):
        self.engine.wait_for_output(lambda e: stream(e).count(text) >= count, 15, what=what)

    def wait_for_colour(self, colour, timeout=10):
        """A screenshot where the box in front shows `colour`; returns it."""
        def shot_with_colour():
            shot = self.engine.capture()
            image = pixels(shot)
            return shot if any(pixel(image, x, y) == colour for x in range(0, image[0], 4)
                               for y in range(0, image[1], 4)) else None
        return wait_until(shot_with_colour, timeout, interval=0.2, what=f"the colour {colour} on screen")

    def test_edits_are_drawn_errors_are_reported_and_survived(self):
        # A pixel shader of one colour: every box turns magenta.
        constant = re.sub(r"return input\.color;", "return float4(1.0f, 0.0f, 1.0f, 1.0f);", self.original)
        self.assertNotEqual(constant, self.original)
        self.save(constant)
        self.wait_for_count(Engine.stdout, RELOADED, 1, "the reload line")
        self.engine.wait_frames(3)
        magenta = self.wait_for_colour(MAGENTA)

        # A syntax error on line 3: the program goes on drawing the last good shader and says why.
        self.save("// broken\n\nfloat4 PS( {{{ nonsense\n")
        self.wait_for_count(Engine.stderr, NOT_RELOADED, 1, "the failure block")
        self.engine.wait_frames(5)
        err = self.engine.stderr()
        block = err[err.index(NOT_RELOADED) + len(NOT_RELOADED):].split(b"\n")
        self.assertRegex(block[0], COMPILER_ERROR, err[-1500:])
        self.assertEqual(self.engine.stdout().count(RELOADED), 1)
        self.assertEqual(differing_pixels(pixels(self.engine.capture()), pixels(magenta), 2), 0,
                         "the picture changed after a failed edit")

        # A missing file is a reason too.
        self.shader.unlink()
        self.wait_for_count(Engine.stderr, NOT_RELOADED, 2, "the second failure block")
        self.engine.wait_frames(3)
        self.assertIn(NOT_RELOADED + b"color.hlsl cannot be found in the working directory.\n",
                      self.engine.stderr())

        # The original back: the first frame's picture again.
        self.save(self.original)
        self.wait_for_count(Engine.stdout, RELOADED, 2, "the second reload line")
        self.engine.wait_frames(3)
        compare_with_golden(self, self.engine.capture(), "start-720x480.png")
        self.assertEqual(self.engine.stderr().count(b"Fatal error"), 0)

    def test_a_save_held_by_another_program_is_read_once_it_is_free(self):
        constant = re.sub(r"return input\.color;", "return float4(1.0f, 0.0f, 1.0f, 1.0f);", self.original)
        with Holder(self.display, self.shader):
            self.save_in_place(constant)
            # A few quarter-second looks at the new stamp while the file is held.
            time.sleep(1.5)
            self.engine.wait_frames(3)
            err = self.engine.stderr()
            self.assertFalse(NOT_RELOADED in err,
                             "a held file was reported as a failure:\n" + err[-1500:].decode("latin-1"))
            self.assertEqual(self.engine.stdout().count(RELOADED), 0)
        # Released with the same stamp: the save is read now.
        self.wait_for_count(Engine.stdout, RELOADED, 1, "the reload line once the file is free")
        self.engine.wait_frames(3)
        self.wait_for_colour(MAGENTA)
        self.assertEqual(self.engine.stderr().count(NOT_RELOADED), 0)

if __name__ == "__main__":
    unittest.main()
