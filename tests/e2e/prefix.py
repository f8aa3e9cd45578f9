"""CTest fixture: one Wine prefix for the whole run (created once and kept), and a persistent
wine server so each launch of Engine.exe starts in about a second."""
import subprocess
import sys
import time
from pathlib import Path

from harness import wine_env, wine_prefix


def setup(build_dir):
    env = wine_env(build_dir)
    prefix = wine_prefix(build_dir)
    if not (prefix / "system.reg").exists():
        prefix.parent.mkdir(parents=True, exist_ok=True)
        start = time.monotonic()
        subprocess.run(["wineboot", "-i"], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, timeout=180, check=False)
        subprocess.run(["wineserver", "-w"], env=env, timeout=120, check=False)
        print(f"created Wine prefix {prefix} in {time.monotonic() - start:.1f} s")
    subprocess.Popen(["wineserver", "-p"], env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                     stderr=subprocess.DEVNULL)
    return 0 if (prefix / "system.reg").exists() else 1


def cleanup(build_dir):
    subprocess.run(["wineserver", "-k"], env=wine_env(build_dir), timeout=30, check=False,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return 0


def fetch_texture_driver():
    """The texture driver into build/deps (scripts/deps.sh; quick once there), so that `ctest -L e2e`
    on a fresh clone tests what ./test.sh does. Without it test_textures fails, the rest runs."""
    deps = Path(__file__).resolve().parents[2] / "scripts" / "deps.sh"
    result = subprocess.run(["bash", "-c", f"source '{deps}' && ensure_texture_driver"], stdin=subprocess.DEVNULL,
                            stdout=subprocess.DEVNULL, timeout=600, check=False)
    return result.returncode


if __name__ == "__main__":
    action, build = sys.argv[1], sys.argv[2]
    if action == "setup":
        fetch_texture_driver()
        sys.exit(setup(build))
    sys.exit(cleanup(build))
