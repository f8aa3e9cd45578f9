"""A game developer's path: install the engine to a prefix, build the example game on its own
against that prefix with the MinGW toolchain, and run it under Wine to its first frame."""
import shutil
import subprocess
import tempfile
from pathlib import Path

from harness import BUILD, REPO, Display, Engine, compare_with_golden
import unittest


def run(cmd, timeout):
    result = subprocess.run([str(c) for c in cmd], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, text=True, timeout=timeout)
    if result.returncode != 0:
        raise AssertionError(f"{' '.join(map(str, cmd))} failed ({result.returncode}):\n{result.stdout[-4000:]}")
    return result.stdout


class OutOfTreeTest(unittest.TestCase):
    def test_installed_engine_builds_and_runs_the_example(self):
        work = Path(tempfile.mkdtemp(prefix="engine-out-of-tree-"))
        self.addCleanup(shutil.rmtree, work, True)
        prefix, build = work / "prefix", work / "build"
        run(["cmake", "--install", BUILD, "--component", "engine", "--prefix", prefix], 120)
        for expected in ["lib/cmake/ZelkEngine/ZelkEngineConfig.cmake",
                         "lib/cmake/ZelkEngine/ZelkEngineConfigVersion.cmake",
                         "include/ZelkEngine/Managers/GameManager.h", "share/ZelkEngine/color.hlsl"]:
            self.assertTrue((prefix / expected).is_file(), expected)

        # Only the example's folder and the toolchain file come from this tree.
        source = work / "PillarDash"
        shutil.copytree(REPO / "examples" / "PillarDash", source)
        run(["cmake", "-S", source, "-B", build, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
             f"-DCMAKE_TOOLCHAIN_FILE={REPO / 'cmake' / 'mingw-w64-x86_64.cmake'}",
             f"-DCMAKE_PREFIX_PATH={prefix}"], 120)
        run(["cmake", "--build", build, "-j2"], 600)
        self.assertTrue((build / "color.hlsl").is_file(), "the shader beside the program")

        with Display() as display, Engine(display, BUILD, workdir=build, exe=build / "PillarDash.exe",
                                          title="Pillar Dash") as game:
            game.wait_window()
            game.wait_frames(5)
            compare_with_golden(self, game.capture(), "pillardash-start-720x480.png")
            game.close()
            self.assertEqual(game.wait_exit(15), 0)


if __name__ == "__main__":
    unittest.main()
