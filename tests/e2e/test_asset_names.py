"""Model files named beyond ASCII, under Wine (AssetNames.exe): a UTF-8 name loads and is reloaded
when saved; a name that is not UTF-8 gives one line and the game goes on."""
import shutil
import tempfile
import unittest
from pathlib import Path

from harness import BUILD, REPO, Display, Engine, wait_until

PROGRAM_DIR = BUILD / "tests" / "e2e"
CRATE = REPO / "examples" / "Showroom" / "assets"
MODEL = "modèle.gltf"


class AssetNamesTest(unittest.TestCase):
    def test_utf8_name_reloads_and_a_name_not_utf8_is_one_line(self):
        workdir = Path(tempfile.mkdtemp(prefix="asset-names-"))
        self.addCleanup(shutil.rmtree, workdir, True)
        for name in ("AssetNames.exe", "color.hlsl", "lit.hlsl"):
            shutil.copy2(PROGRAM_DIR / name, workdir / name)
        for name in ("crate.bin", "crate.png"):
            shutil.copy2(CRATE / name, workdir / name)
        model = workdir / MODEL
        shutil.copy2(CRATE / "crate.gltf", model)

        display = Display().__enter__()
        self.addCleanup(display.__exit__, None, None, None)
        game = Engine(display, BUILD, workdir=workdir, exe=workdir / "AssetNames.exe",
                      title="AssetNames").__enter__()
        self.addCleanup(game.__exit__, None, None, None)
        game.wait_window(timeout=60)
        game.wait_frames(5, timeout=60)
        assets = [line for line in game.stderr().split(b"\n") if line.startswith(b"[ASSET]")]
        self.assertEqual(assets, [b"[ASSET] ansi-\xe8.gltf: the file name is not UTF-8"])

        # Saved again (a byte longer, so the stamp differs within the clock's tick).
        saved = model.with_suffix(".tmp")
        saved.write_bytes(model.read_bytes() + b"\n")
        saved.replace(model)
        reloaded = ("[ASSET] " + MODEL + " reloaded.\n").encode()
        wait_until(lambda: reloaded in game.stdout(), 10, interval=0.25, what="the model reloaded")
        game.close()
        self.assertEqual(game.wait_exit(30), 0)


if __name__ == "__main__":
    unittest.main()
