#!/usr/bin/env bash
# Builds Engine.exe and runs the demo under Wine: in your display, or, with no display, under a
# private Xvfb for a few seconds, saving a screenshot. `--textures` (or ENGINE_TEXTURE_DRIVER=1) runs
# it on bookworm-backports' lavapipe, fetched once into build/deps, on which textures draw.
# `--example=showroom` (or `pillardash`) runs that example game instead of the demo.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
args=()
for arg in "$@"; do
    if [ "$arg" = "--textures" ]; then
        export ENGINE_TEXTURE_DRIVER=1
    else
        args+=("$arg")
    fi
done
ensure_packages "${BUILD_PACKAGES[@]}" "${RUN_PACKAGES[@]}"
if [ "${ENGINE_TEXTURE_DRIVER:-}" = 1 ]; then
    ensure_texture_driver >/dev/null
fi
build_engine_exe
exec python3 tests/e2e/run_demo.py build/mingw "${args[@]}"
