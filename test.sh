#!/usr/bin/env bash
# Builds everything and runs every test: native unit tests (ASan + UBSan), a short run of each fuzz
# target of the file readers, the example's tests built against the installed headless engine, the
# MSVC-mode compile check of the Windows build, then the end-to-end tests of Engine.exe under Wine in
# a private X server.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${RUN_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}"

echo "== Native unit tests"
cmake --preset native-debug >/dev/null
cmake --build --preset native-debug
ctest --test-dir build/native-debug -L unit --output-on-failure -j2 --timeout 300
echo "== The file readers' fuzz targets, a short run each"
# Built apart from scripts/fuzz.sh's build/fuzz, whose lasting corpus these runs leave alone.
cmake --preset fuzz -B build/fuzz-tests >/dev/null
cmake --build build/fuzz-tests -j2 --target fuzz_image fuzz_gltf fuzz_sound fuzz_recording fuzz_recording_repaired
ctest --test-dir build/fuzz-tests -L fuzz --output-on-failure --timeout 300
echo "== A game's tests against the installed headless engine, outside the tree"
ctest --test-dir build/native-debug -L package --output-on-failure --timeout 300

build_engine_exe
echo "== Windows build parsed as MSVC would"
ctest --test-dir build/mingw -L msvc --output-on-failure --timeout 600

echo "== Engine.exe end-to-end tests under Wine"
# The texture driver they run on (build/deps, fetched once; the system's packages are left alone).
ensure_texture_driver >/dev/null
ctest --test-dir build/mingw -L e2e --output-on-failure --timeout 600
