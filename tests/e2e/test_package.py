"""The installable zip: unpacked alone into a fresh folder, the program in it runs its first frame."""
import re
import subprocess
import tempfile
import zipfile
from pathlib import Path

from harness import BUILD, Display, Engine, compare_with_golden
import unittest


class PackageTest(unittest.TestCase):
    def test_zip_unpacked_alone_runs(self):
        out = Path(tempfile.mkdtemp(prefix="engine-package-"))
        result = subprocess.run(["cpack", "--config", str(BUILD / "CPackConfig.cmake"), "-B", str(out)],
                                cwd=BUILD, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, text=True, timeout=120)
        self.assertEqual(result.returncode, 0, result.stdout)
        zips = [p for p in out.glob("*.zip") if re.fullmatch(r"Engine-\d+\.\d+\.\d+-win64\.zip", p.name)]
        self.assertEqual(len(zips), 1, f"expected Engine-<version>-win64.zip in {sorted(out.iterdir())}")

        unpacked = Path(tempfile.mkdtemp(prefix="engine-unpacked-"))
        with zipfile.ZipFile(zips[0]) as archive:
            archive.extractall(unpacked)
        files = sorted(p.relative_to(unpacked).as_posix() for p in unpacked.rglob("*") if p.is_file())
        folder = zips[0].stem
        self.assertEqual(files, [f"{folder}/Engine.exe", f"{folder}/color.hlsl"])

        program = unpacked / folder
        with Display() as display, Engine(display, BUILD, workdir=program, exe=program / "Engine.exe") as engine:
            engine.wait_window()
            engine.wait_frames(5)
            compare_with_golden(self, engine.capture(), "start-720x480.png")
            self.assertNotIn(b"Fatal error", engine.stderr())
            engine.close()
            self.assertEqual(engine.wait_exit(15), 0)
