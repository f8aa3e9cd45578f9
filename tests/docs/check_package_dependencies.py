"""A game configures against the installed engine with exactly the vcpkg manifest the guide gives it.

Every package the installed ZelkEngine package asks CMake for (find_package / find_dependency in
the files installed beside ZelkEngineConfig.cmake) must be a dependency of the example's manifest
(examples/PillarDash/vcpkg.json, which the guide quotes), with the features the engine's own
manifest gives it and under the same version pins (builtin-baseline, overrides); and the example
asks for nothing the package does not need.

Usage: check_package_dependencies.py
"""
import json
import re
import sys
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
PACKAGE_FILES = ["cmake/ZelkEngineConfig.cmake.in", "cmake/ZelkEngineThirdParty.cmake",
                 "cmake/ZelkEngineGame.cmake", "cmake/ZelkEngineTesting.cmake"]
FIND_RE = re.compile(r"^\s*(?:find_package|find_dependency)\s*\(\s*([\w.+-]+)", re.M | re.I)
GUIDE_SOURCE = "<!-- from examples/PillarDash/vcpkg.json -->"


def asked_packages():
    """vcpkg port names (CMake's package names in lower case: glm, directx-headers, imgui, gtest)."""
    names = {}
    for relative in PACKAGE_FILES:
        text = re.sub(r"#.*", "", (REPO / relative).read_text(encoding="utf-8"))
        for match in FIND_RE.finditer(text):
            names.setdefault(match.group(1).lower(), relative)
    return names


def dependencies(manifest):
    """{port: sorted features} over the manifest's dependencies and its features' dependencies."""
    entries = list(manifest.get("dependencies", []))
    for feature in manifest.get("features", {}).values():
        entries += feature.get("dependencies", [])
    result = {}
    for entry in entries:
        if isinstance(entry, str):
            entry = {"name": entry}
        result[entry["name"]] = sorted(entry.get("features", []))
    return result


def overrides(manifest):
    return {o["name"]: o for o in manifest.get("overrides", [])}


def main():
    engine = json.loads((REPO / "vcpkg.json").read_text(encoding="utf-8"))
    example_path = REPO / "examples" / "PillarDash" / "vcpkg.json"
    example = json.loads(example_path.read_text(encoding="utf-8"))
    asked = asked_packages()
    engine_deps, example_deps = dependencies(engine), dependencies(example)
    problems = []
    if not asked:
        problems.append("no find_package/find_dependency found in the package's files")
    if example.get("builtin-baseline") != engine.get("builtin-baseline"):
        problems.append(f"builtin-baseline: example {example.get('builtin-baseline')}, "
                        f"engine {engine.get('builtin-baseline')}")
    for port, source in sorted(asked.items()):
        if port not in engine_deps:
            problems.append(f"{source} asks for {port}, which the engine's vcpkg.json does not list")
        if port not in example_deps:
            problems.append(f"{source} asks for {port}, which the example's vcpkg.json does not list")
        elif port in engine_deps and example_deps[port] != engine_deps[port]:
            problems.append(f"{port}: features {example_deps[port]} in the example, {engine_deps[port]} in the engine")
        if overrides(example).get(port) != overrides(engine).get(port):
            problems.append(f"{port}: override {overrides(example).get(port)} in the example, "
                            f"{overrides(engine).get(port)} in the engine")
    for port in sorted(set(example_deps) - set(asked)):
        problems.append(f"the example's vcpkg.json lists {port}, which the package does not ask for")
    for port in sorted(set(overrides(example)) - set(asked)):
        problems.append(f"the example's vcpkg.json overrides {port}, which the package does not ask for")

    guide = (REPO / "docs" / "getting-started.md").read_text(encoding="utf-8")
    quoted = re.search(re.escape(GUIDE_SOURCE) + r"\n```json\n(.*?)```", guide, re.S)
    if not quoted:
        problems.append(f"the guide does not quote the example's manifest ({GUIDE_SOURCE} and a json block)")
    elif json.loads(quoted.group(1)) != example:
        problems.append("the guide's manifest is not the example's vcpkg.json")

    for problem in problems:
        print(problem)
    print(f"package dependencies: {len(asked)} packages checked ({', '.join(sorted(asked))}), "
          f"{len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
