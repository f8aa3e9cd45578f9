"""What the texture driver costs the demo: Debian 12's lavapipe next to bookworm-backports' (fetched
by scripts/deps.sh, ensure_texture_driver), each with and without VKD3D_CONFIG=virtual_heaps.

Usage: python3 benchmarks/wine/texture_driver.py [build/mingw] [rounds]
Each round runs Engine.exe --frames=300 once per configuration, in turn, in one private X server,
and reads: the time from launch to the first frame's trace line, the peak resident memory of the
program, and the mean frame rate it prints. Medians of the rounds are printed, then whether the
first frame is byte-identical to tests/e2e/golden/start-720x480.png in each configuration.
"""
import statistics
import sys
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(REPO / "tests" / "e2e"))
sys.path.insert(0, str(Path(__file__).resolve().parent))
import prefix  # noqa: E402
from framerate import watch_start_and_memory  # noqa: E402
from harness import GOLDEN, Display, Engine, differing_pixels, pixels, texture_driver_env, wait_until  # noqa: E402

CONFIGURATIONS = [
    ("Mesa 22.3 (system)", False, ""),
    ("Mesa 22.3 (system), virtual_heaps", False, "virtual_heaps"),
    ("Mesa 25.0.7 (backports)", True, ""),
    ("Mesa 25.0.7 (backports), virtual_heaps", True, "virtual_heaps"),
]


def one_run(display, build_dir, textures, vkd3d_config):
    env = {"VKD3D_CONFIG": vkd3d_config}
    with Engine(display, build_dir, args=["--frames=300"], env=env, textures=textures) as engine:
        first_frame, peak, code, fps = watch_start_and_memory(engine, 120)
    if code != 0 or fps is None or first_frame is None:
        raise RuntimeError(f"Engine.exe exited with {code}")
    return first_frame, peak, fps


def first_frame_identical(display, build_dir, textures, vkd3d_config):
    with Engine(display, build_dir, env={"VKD3D_CONFIG": vkd3d_config}, textures=textures) as engine:
        engine.wait_window()
        engine.wait_frames(5)
        shot = engine.capture()
        engine.close()
        engine.wait_exit(30)
    return differing_pixels(pixels(shot), pixels(GOLDEN / "start-720x480.png"), 0)


def main():
    build_dir = Path(sys.argv[1] if len(sys.argv) > 1 else "build/mingw").resolve()
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    if texture_driver_env() is None:
        sys.exit("no texture driver: source scripts/deps.sh; ensure_texture_driver")
    prefix.setup(build_dir)
    results = {name: [] for name, _, _ in CONFIGURATIONS}
    try:
        with Display() as display:
            for _ in range(rounds):
                for name, textures, config in CONFIGURATIONS:
                    results[name].append(one_run(display, build_dir, textures, config))
            print(f"{'configuration':42} {'first frame s':>13} {'peak RSS MB':>11} {'fps':>6}   (medians of {rounds})")
            for name, runs in results.items():
                first, rss, fps = (statistics.median(values) for values in zip(*runs))
                print(f"{name:42} {first:13.2f} {rss:11.0f} {fps:6.0f}")
            for name, textures, config in CONFIGURATIONS:
                differing = first_frame_identical(display, build_dir, textures, config)
                print(f"{name}: first frame differs from the golden image in {differing} pixels")
    finally:
        prefix.cleanup(build_dir)


if __name__ == "__main__":
    main()
