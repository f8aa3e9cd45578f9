"""A game developer's test path: install this native build's engine (the headless engine, its test
fixture and zelk_engine_add_game_tests) to a prefix, build the example game's tests on their own
against it, and run them with CTest.

Usage: game_tests_out_of_tree.py <native-build-dir>
"""
import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]


def run(cmd, timeout, env=None):
    result = subprocess.run([str(c) for c in cmd], stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, text=True, timeout=timeout, env=env)
    if result.returncode != 0:
        raise SystemExit(f"{' '.join(map(str, cmd))} failed ({result.returncode}):\n{result.stdout[-6000:]}")
    return result.stdout


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    build_dir = Path(sys.argv[1]).resolve()
    work = Path(tempfile.mkdtemp(prefix="engine-game-tests-"))
    try:
        prefix, build = work / "prefix", work / "build"
        run(["cmake", "--install", build_dir, "--component", "engine", "--prefix", prefix], 120)
        for expected in ("include/ZelkEngine/Testing/GameTest.h", "lib/cmake/ZelkEngine/ZelkEngineTesting.cmake"):
            if not (prefix / expected).is_file():
                raise SystemExit(f"the package has no {expected}")

        # Only the example's folder comes from this tree.
        source = work / "PillarDash"
        shutil.copytree(REPO / "examples" / "PillarDash", source)
        compiler = os.environ.get("CXX", "g++")
        run(["cmake", "-S", source, "-B", build, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Debug",
             f"-DCMAKE_CXX_COMPILER={compiler}", f"-DCMAKE_PREFIX_PATH={prefix}"], 120)
        run(["cmake", "--build", build, "-j2"], 480)

        # A sanitized engine brings its sanitizers along (the native-debug preset's does).
        out = run(["ctest", "--test-dir", build, "-L", "unit", "-j2", "--output-on-failure", "--timeout", "120"],
                  300)
        print(out[-2000:])
        if "PillarDashTest." not in out or "100% tests passed" not in out:
            raise SystemExit("the example's tests did not all run and pass")
        return 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
