#!/usr/bin/env bash
# Builds Engine.exe and runs the demo under Wine: in your display, or, with no display, under a
# private Xvfb for a few seconds, saving a screenshot.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${RUN_PACKAGES[@]}"
build_engine_exe
exec python3 tests/e2e/run_demo.py build/mingw "$@"
