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
# Debian 12's clang is clang 14, with libFuzzer.
ensure_packages cmake ninja-build clang libglm-dev libtinygltf-dev nlohmann-json3-dev libstb-dev
cmake --preset fuzz >/dev/null
# Two runs at once share build/fuzz: start the second once the first is fuzzing.
cmake --build --preset fuzz --target "fuzz_$target"

corpus=build/fuzz/corpus/$target
findings=build/fuzz/findings/$target
mkdir -p "$corpus" "$findings"
seeds=build/fuzz/seeds/$target
rm -rf "$seeds" && mkdir -p "$seeds"
for folder in tests/fuzz/seeds/$format tests/fuzz/regressions/$format; do
    [[ -d $folder ]] && cp "$folder"/* "$seeds"/ 2>/dev/null || true
done
while read -r kind path; do
    [[ $kind == "$format" ]] && cp "$path" "$seeds"/
done < <(grep -v '^#' tests/fuzz/seeds.txt)

options=(-max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
         -artifact_prefix="$findings/")
[[ -f tests/fuzz/dictionaries/$format.dict ]] && options+=(-dict="tests/fuzz/dictionaries/$format.dict")
# The corpus it grows stays in build/fuzz between runs; the seeds are read, never written.
exec "build/fuzz/tests/fuzz/fuzz_$target" "${options[@]}" "$@" "$corpus" "$seeds"
