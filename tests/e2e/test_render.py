"""The renderer under Wine: the first frame, resizes, window states and start-up failures."""
import re
import time
import unittest

from harness import (BUILD, CLEAR_COLOUR, Display, EngineTestCase, compare_with_golden, copy_program,
                     matches_golden, pixel, pixels, wait_until)


class RenderTest(EngineTestCase):
    def assert_sky_cleared(self, image):
        """Most of the top row is sky, i.e. the clear colour: the whole back buffer was cleared and
        presented (a stale or unpresented area reads black)."""
        width = image[0]
        clear = sum(pixel(image, x, 0) == CLEAR_COLOUR for x in range(width))
        self.assertGreater(clear, width * 0.6, f"{clear} of {width} top-row pixels are the clear colour")
        self.assertNotEqual(pixel(image, width - 1, image[1] - 1), (0, 0, 0))

    def test_first_frames_match_golden(self):
        shot = self.engine.capture()
        image = pixels(shot)
        self.assertEqual(image[:2], (720, 480))
        self.assert_sky_cleared(image)
        compare_with_golden(self, shot, "start-720x480.png")

    def test_resize_follows_with_swap_chain_viewport_and_scissor(self):
        self.display.tool("xdotool", "windowsize", self.engine.window, "800", "600")
        wait_until(lambda: self.window_size() == (800, 600), 10, what="800x600")
        shot = self.engine.settled_capture(matches_golden("resized-800x600.png"))
        image = pixels(shot)
        self.assertEqual(image[:2], (800, 600))
        self.assert_sky_cleared(image)
        compare_with_golden(self, shot, "resized-800x600.png")

    def test_window_states_keep_it_drawing(self):
        w = self.engine.window
        self.display.tool("xdotool", "windowminimize", w)
        time.sleep(0.3)
        self.engine.wait_frames(5)
        self.display.tool("wmctrl", "-i", "-a", w)
        self.engine.wait_frames(5)
        self.display.tool("wmctrl", "-i", "-r", w, "-b", "add,maximized_vert,maximized_horz")
        wait_until(lambda: self.window_size()[0] > 800, 10, what="maximised")
        self.engine.wait_frames(5)
        image = pixels(self.engine.capture())
        self.assertEqual(image[:2], self.window_size())
        self.assert_sky_cleared(image)

    def test_each_frame_flushes_once(self):
        self.engine.wait_frames(10)
        frames = self.engine.stderr().split(b"[DEBUG] D\xe9but de FlushCommandQueue()\n")
        # One whole frame: an address line and a draw line per item, in item order, then the flush.
        lines = [line for line in frames[-2].split(b"\n")[:-1] if not line.startswith(b"ProcessWindowMessages")]
        self.assertEqual(len(lines), 42, lines)
        for i in range(21):
            self.assertTrue(lines[2 * i].startswith(b"[DEBUG] ObjCBIndex = %d - GPU Virtual Address: " % i))
            self.assertTrue(lines[2 * i + 1].startswith(b"[DEBUG] Draw : ObjCBIndex = %d - IndexCount = 36" % i))


# A compiler message for line 1 of color.hlsl, as the HLSL compilers write them:
# "color.hlsl(1,12): error X3000: ..." or "color.hlsl:1:12: E5000: ...".
COMPILER_ERROR = r"color\.hlsl[(:]1[,:]\d+.*\b(error|E\d{4})\b"


class StartupFailureTest(unittest.TestCase):
    def run_failing(self, workdir):
        with Display(window_manager=False) as display:
            from harness import Engine
            with Engine(display, BUILD, workdir=workdir) as engine:
                code = engine.wait_exit(20)
                return code, engine.stdout(), engine.stderr()

    def check_fatal(self, code, err):
        self.assertNotEqual(code, 0)
        lines = err.decode("latin-1").splitlines()
        fatal = [line for line in lines if line.startswith("Fatal error: ")]
        self.assertEqual(len(fatal), 1, err[-1500:])
        self.assertIn("hr failed in ", fatal[0])
        # The HRESULT line comes right before the fatal line.
        index = lines.index(fatal[0])
        self.assertRegex(lines[index - 1], r"^-\d+$")

    def test_missing_shader(self):
        code, out, err = self.run_failing(copy_program(BUILD, with_shader=False))
        self.assertIn(b"not cool\n", out)
        self.check_fatal(code, err)

    def test_shader_with_syntax_error(self):
        code, out, err = self.run_failing(copy_program(BUILD, shader_text="float4 VS( {{{ nonsense"))
        self.assertNotIn(b"not cool", out)
        self.check_fatal(code, err)
        # The compiler's reason follows on lines of its own: the file, the line and the error.
        lines = err.decode("latin-1").splitlines()
        after = lines[[i for i, line in enumerate(lines) if line.startswith("Fatal error: ")][0] + 1:]
        self.assertTrue(any(re.search(COMPILER_ERROR, line) for line in after), err[-1500:])


if __name__ == "__main__":
    unittest.main()
