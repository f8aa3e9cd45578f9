"""Every C++, CMake and JSON block of the getting-started guide is quoted from a compiled source.

A block is preceded by a line `<!-- from path/in/the/repository -->`; its lines must appear in that
file as they stand, one after the other. A line that is exactly `// ...` stands for lines left out:
the parts it separates must each appear in the file as they stand, in the block's order, each after
the one before (a block may so show a file's #include lines, then code further down). A block
without the `from` line fails, so no example in the guide can drift from the code the tests build.

Usage: check_guide.py [guide.md]
"""
import re
import sys
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]
SOURCE_RE = re.compile(r"^<!-- from (\S+) -->$")
CHECKED = {"cpp", "cmake", "json"}
OMITTED = "// ..."


def blocks(text):
    """(source or None, language, block lines, line number) for each fenced block."""
    lines = text.splitlines()
    i = 0
    while i < len(lines):
        fence = re.match(r"^```(\w*)$", lines[i])
        if not fence:
            i += 1
            continue
        start = i
        j = i + 1
        while j < len(lines) and lines[j] != "```":
            j += 1
        k = start - 1
        while k >= 0 and not lines[k].strip():
            k -= 1
        source = SOURCE_RE.match(lines[k]) if k >= 0 else None
        yield (source.group(1) if source else None), fence.group(1), lines[start + 1:j], start + 1
        i = j + 1


def parts(body):
    """The block's lines split at the `// ...` lines."""
    result = [[]]
    for line in body:
        if line == OMITTED:
            result.append([])
        else:
            result[-1].append(line)
    return result


def quoted(haystack, body):
    """Whether each part of the block is in haystack as it stands, each after the one before."""
    start = 0
    for needle in parts(body):
        n = len(needle)
        # The earliest match leaves the most room for the parts after it.
        found = next((i for i in range(start, len(haystack) - n + 1) if haystack[i:i + n] == needle), None)
        if found is None:
            return False
        start = found + n
    return True


def check(guide, root):
    """(problems, number of quoted blocks checked) for the guide, its sources read under root."""
    problems = []
    checked = 0
    for source, language, body, line in blocks(guide.read_text(encoding="utf-8")):
        if language not in CHECKED:
            continue
        if source is None:
            problems.append(f"{guide.name}:{line}: {language} block without a '<!-- from ... -->' line")
            continue
        path = root / source
        if not path.is_file():
            problems.append(f"{guide.name}:{line}: {source} does not exist")
            continue
        if not quoted(path.read_text(encoding="utf-8").splitlines(), body):
            problems.append(f"{guide.name}:{line}: block is not in {source} as it stands")
        checked += 1
    return problems, checked


def main():
    guide = Path(sys.argv[1]) if len(sys.argv) > 1 else REPO / "docs" / "getting-started.md"
    problems, checked = check(guide, REPO)
    for problem in problems:
        print(problem)
    print(f"guide: {checked} quoted blocks checked, {len(problems)} problems")
    return 1 if problems or checked == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
