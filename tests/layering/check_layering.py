"""The engine's folders include only downwards: a folder of src/EngineLib may include its own folder
and folders on its layer or below, as the "### Layers" block of README.md lists them.

Upward includes the tree has today are listed in known-upward-includes.txt, which may only shrink:
a new one fails, and so does a listed one that is gone (so the list is kept exact).

Usage: check_layering.py [--root DIR] [--strict | --write-known]
  --strict       ignore the list: report every upward include (fails while any is left)
  --write-known  rewrite the list from the current tree
"""
import argparse
import re
import sys
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
KNOWN = "tests/layering/known-upward-includes.txt"
KNOWN_HEADER = ("# Upward includes between the engine's folders, as `path: included-header`. This list may\n"
                "# only shrink: fix an include, remove its line. The goal is an empty file.\n")
EXTENSIONS = {".h", ".hpp", ".inl", ".cpp", ".c"}
# Quoted includes that name a folder; a bare "file.h" is the file's own folder.
INCLUDE_RE = re.compile(r'^\s*#\s*include\s*"([^"/]+)/([^"]+)"')
LAYER_RE = re.compile(r"^(\d+):((?:\s+\w+)+)\s*$")


class LayeringError(Exception):
    pass


def read_layers(root):
    """{folder: layer} from the fenced text block under "### Layers" in README.md."""
    readme = root / "README.md"
    lines = readme.read_text(encoding="utf-8").splitlines() if readme.is_file() else []
    layers = {}
    if "### Layers" in lines:
        i = lines.index("### Layers") + 1
        while i < len(lines) and lines[i] != "```text" and not lines[i].startswith("#"):
            i += 1
        i += 1
        while i < len(lines) and lines[i] != "```":
            match = LAYER_RE.match(lines[i])
            if not match:
                raise LayeringError(f"{readme}: bad line in the layers block: {lines[i]!r}")
            for folder in match.group(2).split():
                layers[folder] = int(match.group(1))
            i += 1
    if not layers:
        raise LayeringError(f"{readme}: no ```text block of layers (`0: Folder ...`) under '### Layers'")
    return layers


def describe(folder, layers):
    return f"(layer {layers[folder]})" if folder in layers else "(not in the layers of README.md)"


def find_violations(root, layers):
    """[(key, report line)] for each quoted include of a higher or unknown folder, in path order.

    The key, `path: header`, has no line number so that editing a file keeps it."""
    engine = root / "src" / "EngineLib"
    found = []
    for path in sorted(p for p in engine.rglob("*") if p.suffix in EXTENSIONS and p.is_file()):
        parts = path.relative_to(engine).parts
        if len(parts) < 2:
            continue
        own = parts[0]
        shown = path.relative_to(root).as_posix()
        text = path.read_text(encoding="utf-8", errors="replace")
        for number, line in enumerate(text.splitlines(), 1):
            match = INCLUDE_RE.match(line)
            if not match or match.group(1) == own:
                continue
            folder, header = match.group(1), f"{match.group(1)}/{match.group(2)}"
            if own in layers and folder in layers and layers[folder] <= layers[own]:
                continue
            found.append((f"{shown}: {header}",
                          f"{shown}:{number}: {own} {describe(own, layers)} includes {header} "
                          f"{describe(folder, layers)}"))
    return found


def read_known(path):
    if not path.is_file():
        return set()
    lines = path.read_text(encoding="utf-8").splitlines()
    return {line.strip() for line in lines if line.strip() and not line.startswith("#")}


def main(argv=None):
    parser = argparse.ArgumentParser(description="Check that src/EngineLib's folders include downwards.")
    parser.add_argument("--root", type=Path, default=REPO, help="repository root (default: this one)")
    mode = parser.add_mutually_exclusive_group()
    mode.add_argument("--strict", action="store_true", help="ignore the list of known upward includes")
    mode.add_argument("--write-known", action="store_true", help="rewrite the list from the tree")
    args = parser.parse_args(argv)
    root = args.root.resolve()

    try:
        layers = read_layers(root)
    except LayeringError as error:
        print(error)
        return 1
    found = find_violations(root, layers)
    known_path = root / KNOWN

    if args.write_known:
        keys = sorted({key for key, _ in found})
        known_path.parent.mkdir(parents=True, exist_ok=True)
        known_path.write_text(KNOWN_HEADER + "".join(key + "\n" for key in keys), encoding="utf-8")
        print(f"wrote {len(keys)} known upward include(s) to {KNOWN}")
        return 0

    if args.strict:
        for _, report in found:
            print(report)
        files = len({key.split(": ")[0] for key, _ in found})
        print(f"{len(found)} upward include(s) in {files} file(s)" if found else "no upward include")
        return 1 if found else 0

    known = read_known(known_path)
    new = [report for key, report in found if key not in known]
    fixed = sorted(known - {key for key, _ in found})
    for report in new:
        print(report)
    for key in fixed:
        print(f"fixed, remove from the list: {key}")
    if new or fixed:
        print(f"{len(new)} new upward include(s), {len(fixed)} fixed one(s) still listed in {KNOWN}")
        return 1
    print(f"layering ok; {len(known)} known upward include(s) left in {KNOWN}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
