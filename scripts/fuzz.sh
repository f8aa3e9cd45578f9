#!/usr/bin/env bash
# Builds one libFuzzer program of the engine's file readers with clang (build/fuzz, the fuzz preset)
# and runs it for a time budget, starting from the project's files (tests/fuzz/seeds.txt,
# tests/fuzz/seeds/<format>) and the findings kept so far (tests/fuzz/regressions/<format>).
#   scripts/fuzz.sh image|gltf|sound|recording|recording_repaired [SECONDS=60] [libFuzzer options...]
# A crash or a broken promise is written to build/fuzz/findings/<target>/; once the engine refuses
# it properly, copy it into tests/fuzz/regressions/<format>/, where the unit tests replay it.
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:?usage: scripts/fuzz.sh image|gltf|sound|recording|recording_repaired [SECONDS] [options...]}
seconds=${2:-60}
shift $(($# < 2 ? $# : 2))
case $target in
    image | gltf | sound | recording) format=$target ;;
    recording_repaired) format=recording ;;
    *) echo "fuzz.sh: no target '$target' (image, gltf, sound, recording, recording_repaired)" >&2; exit 2 ;;
esac

source scripts/deps.sh
ensure_packages "${FUZZ_PACKAGES[@]}"
cmake --preset fuzz >/dev/null
# Two runs at once share build/fuzz: start the second once the first is fuzzing.
cmake --build --preset fuzz --target "fuzz_$target"

# The corpus it grows stays in build/fuzz between runs; the seeds are read, never written.
exec tests/fuzz/run_target.sh "build/fuzz/tests/fuzz/fuzz_$target" "$format" "$seconds" \
    "build/fuzz/corpus/$target" "build/fuzz/findings/$target" "$@"
