"""Parses every translation unit of the Windows build the way MSVC with vcpkg sees it.

MSVC and the Windows SDK cannot run here, so clang parses each unit with MSVC's predefined macros,
MinGW-w64's headers standing in for the SDK's, and an include root laid out as vcpkg lays it out
(glm/, directx/, dxguids/, gtest/, nlohmann/, and tiny_gltf.h, stb's headers and Dear ImGui's at its top,
back-ends' included). As with vcpkg, a plain <d3d12.h> is the SDK's: MinGW's d3d12.h,
d3dcommon.h and dxgi*.h are older than DirectX-Headers under directx/, as an installed SDK is older
than vcpkg's DirectX-Headers, so a unit that mixes the two fails here as it would fail there. The
first copy of each header the two share must be DirectX-Headers' (include guards keep the second
out), and the headless units (tests, *.headless.cpp) read no Direct3D header at all. GNU-only
constructs that MSVC rejects are errors. The file list and each unit's own -I/-D flags come from
the Windows build's compile_commands.json, so a new file is checked without anyone listing it.
Dear ImGui's own units (Debian's sources, fetched under build/) are not: with MSVC, vcpkg builds
that library; the project's units that include its headers are.

Before the units, probes prove the mode is in effect: code that only MSVC accepts must pass, code
that only GCC/MinGW accepts must fail, and d3dx12.h must not compile over the stand-in's d3d12.h
(the stand-in is older). A check that cannot fail would be worse than none.

Usage: msvc_check.py <windows-build-dir> [--jobs N]
"""
import argparse
import concurrent.futures
import glob
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
from pathlib import Path

REPO = Path(__file__).resolve().parents[2]

MSVC_DEFINES = ["-D_MSC_VER=1938", "-D_MSC_FULL_VER=193833130", "-D_MSC_EXTENSIONS=1", "-D_M_X64=100",
                "-D_M_AMD64=100", "-D_MT", "-D_DLL", "-D_CPPRTTI=1", "-D_CPPUNWIND=1", "-D_MSVC_LANG=201703L"]
# MinGW's headers in this mode: comdefsp.h's smart-pointer typedefs need GUIDs MinGW does not give.
HEADER_WORKAROUNDS = ["-D_INC_COMDEFSP"]
GNU_ONLY_AS_ERRORS = ["-Werror=vla-extension", "-Werror=gnu-statement-expression", "-Werror=gnu-case-range",
                      "-Werror=gnu-conditional-omitted-operand", "-Werror=c++20-designator",
                      "-Werror=gnu-include-next", "-Werror=gnu-label-as-value", "-fno-operator-names"]

# Headers MinGW-w64 ships and the Windows SDK does not.
POSIX_ONLY_HEADERS = {"unistd.h", "pthread.h", "dirent.h", "strings.h", "libgen.h", "getopt.h", "sched.h",
                      "semaphore.h", "utime.h", "sys/time.h", "sys/param.h", "sys/file.h", "sys/mman.h",
                      "sys/socket.h", "sys/wait.h", "sys/ioctl.h", "sys/select.h"}
INCLUDE_RE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]', re.M)
GNUC_RE = re.compile(r"\b__GNUC__\b")
# Death tests: the pattern is the last argument. Under MSVC GoogleTest reads it as its own simple
# regular expression (no brackets, alternation, grouping or braces), under Linux as a POSIX extended
# one, where \d and \D are a plain d and D.
DEATH_TEST_RE = re.compile(r"\b(?:EXPECT|ASSERT)_(DEATH|DEATH_IF_SUPPORTED|EXIT|DEBUG_DEATH)\s*\(")
STRING_LITERAL_RE = re.compile(r'"((?:[^"\\\n]|\\.)*)"')

MIDL_SHIM = """#pragma once
// MinGW's MIDL interfaces carry no GUID; MSVC's do, and __uuidof needs it.
#include_next <rpcndr.h>
#undef MIDL_INTERFACE
#define MIDL_INTERFACE(x) struct __declspec(uuid(x)) __declspec(novtable)
"""

# DirectX-Headers' headers that the SDK also has, under the same include guards.
SHARED_WITH_SDK = ("d3d12.h", "d3d12sdklayers.h", "d3dcommon.h", "dxgicommon.h", "dxgiformat.h")
D3D_HEADER_RE = re.compile(r"^(d3d|dxgi|dxcore|dxguids)[^/]*\.h$")
HEADLESS_UNIT_RE = re.compile(r"(^tests/|\.headless\.cpp$)")

D3D_PRELUDE = """#include <windows.h>
#include <directx/d3d12.h>
#include <directx/d3dx12.h>
#include <dxgi1_4.h>
#include <d3dcompiler.h>
#include <dxguids/dxguids.h>
"""
SDK_D3D12 = "#include <windows.h>\n#include <d3d12.h>\n"
# (name, source, must compile)
PROBES = [
    ("by-value COM struct return", D3D_PRELUDE +
     "D3D12_CPU_DESCRIPTOR_HANDLE f(ID3D12DescriptorHeap* h) { return h->GetCPUDescriptorHandleForHeapStart(); }\n"
     "const IID& g() { return __uuidof(ID3D12Device); }\n", True),
    ("out-parameter COM struct return", D3D_PRELUDE +
     "void f(ID3D12DescriptorHeap* h, D3D12_CPU_DESCRIPTOR_HANDLE* out) { h->GetCPUDescriptorHandleForHeapStart(out); }\n",
     False),
    ("variable-length array", "int f(int n) { int a[n]; a[0] = n; return a[0]; }\n", False),
    ("statement expression", "int f() { return ({ 1; }); }\n", False),
    ("case range", "int f(int n) { switch (n) { case 1 ... 3: return 1; } return 0; }\n", False),
    ("?: without middle operand", "int f(int n) { return n ?: 1; }\n", False),
    ("designated initializer", "struct P { int x; }; P f() { return P{.x = 1}; }\n", False),
    ("alternative operator token", "bool f(bool a, bool b) { return a and b; }\n", False),
    ("#include_next in a project file", "#include_next <stdio.h>\n", False),
    ("POSIX-only header", "#include <unistd.h>\n", False),
    ("death-test pattern with a bracket expression",
     "#define EXPECT_DEATH(s, r)\nvoid f() { EXPECT_DEATH(f(), \"at: .*\\\\.cpp:[0-9]+\"); }\n", False),
    ("death-test pattern in GoogleTest's simple syntax",
     "#define EXPECT_DEATH(s, r)\nconst char* report = \"at: .*\\\\.cpp:.+ in f\\\\(\\\\)$\";\n"
     "void f() { EXPECT_DEATH(f(), report); }\n", True),
    ("the SDK's dxgi headers before DirectX-Headers'",
     "#include <windows.h>\n#include <dxgi1_4.h>\n#include <directx/d3d12.h>\n", False),
]
# Parsed alone, without the project rules: the SDK stand-in must be sound and older than directx/.
SDK_PROBES = [
    ("the SDK stand-in's d3d12.h alone", SDK_D3D12 + "D3D12_RESOURCE_DESC d;\n", True),
    ("d3dx12.h over the SDK stand-in's d3d12.h", SDK_D3D12 + "#include <directx/d3dx12.h>\n", False),
]


def fail(message):
    print(f"msvc-check: {message}", file=sys.stderr)
    sys.exit(1)


def find_clang():
    for name in ("clang++", "clang++-14", "clang++-15", "clang++-16"):
        path = shutil.which(name)
        if path:
            return path
    fail("clang++ not found (install Debian's clang)")


def mingw_libstdcxx():
    roots = sorted(glob.glob("/usr/lib/gcc/x86_64-w64-mingw32/*-posix/include/c++")) or \
        sorted(glob.glob("/usr/lib/gcc/x86_64-w64-mingw32/*/include/c++"))
    if not roots:
        fail("MinGW-w64's libstdc++ headers not found (install g++-mingw-w64-x86-64-posix)")
    root = roots[-1]
    return [root, f"{root}/x86_64-w64-mingw32", f"{root}/backward"]


def link(target, name):
    if name.is_symlink() or name.exists():
        name.unlink()
    name.symlink_to(target)


DIRECTX = Path("/usr/include/directx")
PACKAGES = {"glm": (Path("/usr/include/glm"), "glm.hpp", "libglm-dev"),
            "directx": (DIRECTX, "d3dx12.h", "directx-headers-dev"),
            "dxguids": (Path("/usr/include/dxguids"), "dxguids.h", "directx-headers-dev"),
            "gtest": (Path("/usr/include/gtest"), "gtest.h", "libgtest-dev"),
            "nlohmann": (Path("/usr/include/nlohmann"), "json.hpp", "nlohmann-json3-dev"),
            # Single headers, at the top as vcpkg's tinygltf and stb ports install them.
            "tiny_gltf.h": (Path("/usr/include/tiny_gltf.h"), "", "libtinygltf-dev"),
            "stb_image.h": (Path("/usr/include/stb/stb_image.h"), "", "libstb-dev"),
            "stb_image_write.h": (Path("/usr/include/stb/stb_image_write.h"), "", "libstb-dev"),
            # vcpkg's stb port installs it as stb_vorbis.c; Debian names it stb_vorbis.h.
            "stb_vorbis.c": (Path("/usr/include/stb/stb_vorbis.h"), "", "libstb-dev")}


# Dear ImGui's headers, which vcpkg's imgui port installs at the top of its include root.
IMGUI_HEADERS = ("imgui.h", "imconfig.h", "imgui_internal.h", "imstb_rectpack.h", "imstb_textedit.h",
                 "imstb_truetype.h", "backends/imgui_impl_win32.h")
# Units of the Windows build that MSVC does not compile: vcpkg builds Dear ImGui itself.
THIRD_PARTY_UNIT_RE = re.compile(r"^build/")


def lay_out_includes(work, imgui):
    """vcpkg's include root and the MIDL shim, as -isystem flags in search order; MinGW's own headers
    come last and play the SDK."""
    vcpkg_root, shim = work / "vcpkg-include", work / "shim-include"
    # Made afresh: a link left by an older layout would change what the SDK's headers are.
    for folder in (vcpkg_root, shim, work / "sdk-include"):
        shutil.rmtree(folder, ignore_errors=True)
    for folder in (vcpkg_root, shim):
        folder.mkdir(parents=True)
    for name, (folder, header, package) in PACKAGES.items():
        if not (folder / header).exists():
            fail(f"{folder / header} not found (install {package})")
        link(folder, vcpkg_root / name)
    if imgui is not None:
        for header in IMGUI_HEADERS:
            if not (imgui / header).exists():
                fail(f"{imgui / header} not found (scripts/deps.sh, ensure_imgui_sources)")
            link(imgui / header, vcpkg_root / Path(header).name)
    (shim / "rpcndr.h").write_text(MIDL_SHIM)
    # The SDK's name for it; Windows' file systems ignore case, this one does not (tinygltf uses it).
    (shim / "Windows.h").write_text("#pragma once\n#include <windows.h>\n")
    system_dirs = [shim, vcpkg_root, *mingw_libstdcxx(), "/usr/x86_64-w64-mingw32/include"]
    return [flag for d in system_dirs for flag in ("-isystem", str(d))]


def own_flags(command):
    """The unit's -I, -D and -U flags; its -isystem folders are the MinGW layout, replaced here."""
    args = shlex.split(command)
    flags = []
    i = 0
    while i < len(args):
        arg = args[i]
        for prefix in ("-I", "-D", "-U"):
            if arg == prefix and i + 1 < len(args):
                flags.append(prefix + args[i + 1])
                i += 1
                break
            if arg.startswith(prefix) and len(arg) > 2:
                flags.append(arg)
                break
        i += 1
    return flags


def project_files_in(depfile):
    text = depfile.read_text().replace("\\\n", " ")
    _, _, deps = text.partition(": ")
    files = set()
    for dep in deps.split():
        path = Path(dep).resolve()
        if is_project_file(path):
            files.add(path)
    return files


def scan_project_file(path):
    """Problems a parse does not show: POSIX-only headers, DirectX-Headers' headers named without
    directx/ and compiler tests on __GNUC__."""
    problems = []
    text = path.read_text(errors="replace")
    for match in INCLUDE_RE.finditer(text):
        line = text.count("\n", 0, match.start()) + 1
        if match.group(1) in POSIX_ONLY_HEADERS:
            problems.append(f"{path}:{line}: error: <{match.group(1)}> is a MinGW-only POSIX header; "
                            "the Windows SDK has no such header")
        if (DIRECTX / match.group(1)).is_file():
            problems.append(f"{path}:{line}: error: <{match.group(1)}> is the Windows SDK's older copy "
                            f"under MSVC; include <directx/{match.group(1)}> (DirectXFiles/D3D12Headers.win32.h)")
    for match in GNUC_RE.finditer(text):
        line = text.count("\n", 0, match.start()) + 1
        problems.append(f"{path}:{line}: error: tell the compilers apart with _MSC_VER, not __GNUC__")
    return problems + death_test_problems(path, text)


def split_arguments(text, start):
    """The top-level arguments of the call whose "(" is at text[start], and where the call ends."""
    args, depth, i, begin = [], 0, start, start + 1
    while i < len(text):
        c = text[i]
        if c in "\"'":
            end = i + 1
            while end < len(text) and text[end] != c:
                end += 2 if text[end] == "\\" else 1
            i = end
        elif c in "([{":
            depth += 1
        elif c in ")]}":
            depth -= 1
            if depth == 0:
                args.append(text[begin:i])
                return args, i
        elif c == "," and depth == 1:
            args.append(text[begin:i])
            begin = i + 1
        i += 1
    return args, len(text)


def literal_value(expression, text, before):
    """The string a pattern argument stands for: adjacent literals, or a name last given one above
    the call in this file."""
    expression = expression.strip()
    if re.fullmatch(r"[A-Za-z_]\w*", expression):
        named = list(re.finditer(r"\b" + expression + r"\s*(?:\[\s*\]\s*)?=\s*((?:\"(?:[^\"\\\n]|\\.)*\"\s*)+)[;,)]",
                                 text[:before]))
        if not named:
            return None
        expression = named[-1].group(1)
    if not re.fullmatch(r'(?:\s*"(?:[^"\\\n]|\\.)*")+\s*', expression):
        return None
    value = "".join(STRING_LITERAL_RE.findall(expression))
    return re.sub(r"\\(.)", lambda m: {"n": "\n", "t": "\t"}.get(m.group(1), m.group(1)), value)


def simple_regex_problems(pattern):
    """What GoogleTest's simple regular expressions (MSVC) reject, and escapes POSIX reads otherwise."""
    problems, repeatable, i, unsupported = [], False, 0, ""
    while i < len(pattern):
        c = pattern[i]
        if c == "\\":
            i += 1
            if i == len(pattern):
                problems.append("'\\' at the end")
            elif pattern[i] in "dD":
                problems.append(f"'\\{pattern[i]}' is a plain '{pattern[i]}' in POSIX regular expressions (Linux)")
            elif not (pattern[i] in "fnrsStvwW" or (pattern[i].isascii() and not pattern[i].isalnum()
                                                       and pattern[i].isprintable() and pattern[i] != " ")):
                problems.append(f"'\\{pattern[i]}' is not an escape of GoogleTest's simple syntax")
            repeatable = True
        else:
            if c in "()[]{}|":
                unsupported += c
            elif c == "^" and i > 0:
                problems.append("'^' only at the start")
            elif c == "$" and i != len(pattern) - 1:
                problems.append("'$' only at the end")
            elif c in "?*+" and not repeatable:
                problems.append(f"'{c}' follows nothing repeatable")
            repeatable = c not in "^$?*+"
        i += 1
    if unsupported:
        problems.append(f"'{''.join(sorted(set(unsupported)))}' not in GoogleTest's simple syntax (no brackets, "
                        "grouping, braces or alternation)")
    return problems


def death_test_problems(path, text):
    problems = []
    for match in DEATH_TEST_RE.finditer(text):
        line_start = text.rfind("\n", 0, match.start()) + 1
        if re.match(r"\s*#\s*define\b", text[line_start:match.start()]):
            continue
        line = text.count("\n", 0, match.start()) + 1
        args, _ = split_arguments(text, match.end() - 1)
        if len(args) < 2:
            continue
        pattern = literal_value(args[-1], text, match.start())
        if pattern is None:
            problems.append(f"{path}:{line}: error: death-test pattern '{args[-1].strip()}' is neither a "
                            "string literal nor a name given one in this file, so it cannot be checked")
            continue
        for problem in simple_regex_problems(pattern):
            problems.append(f"{path}:{line}: error: death-test pattern \"{pattern}\": {problem}; valid in "
                            "both syntaxes: escaped punctuation, \\w \\s \\W \\S, . * + ? and ^ $ at the ends")
    return problems


def is_project_file(path):
    return REPO in path.parents and "build" not in path.relative_to(REPO).parts[:1]


def read_order_problems(source, trace):
    """From clang's -H trace (". header" lines, one dot per level, in the order read): the headers
    the SDK shares with DirectX-Headers must be read first from DirectX-Headers, or the guards keep
    its newer copy out; and a headless unit reads no Direct3D header."""
    problems, seen, chain, from_sdk = [], set(), [Path(source).resolve()], {}
    headless = is_project_file(chain[0]) and HEADLESS_UNIT_RE.search(chain[0].relative_to(REPO).as_posix())
    for line in trace:
        dots, _, name = line.partition(" ")
        header = Path(name).resolve()
        del chain[len(dots):]
        chain.append(header)
        includer = next((f for f in reversed(chain[:-1]) if is_project_file(f)), chain[0])
        if headless and D3D_HEADER_RE.match(header.name) and not is_project_file(header):
            problems.append(f"{includer}: error: reads {name}; the headless units are built without the "
                            "Direct3D headers")
            headless = False
        if header.name in SHARED_WITH_SDK and header.name not in seen:
            seen.add(header.name)
            if header.parent != DIRECTX:
                from_sdk.setdefault(includer, []).append(header.name)
    for includer, names in from_sdk.items():
        problems.append(f"{includer}: error: the SDK's older copies of {', '.join(names)} are read first, so "
                        "their include guards keep DirectX-Headers' (directx/) out; include "
                        "DirectXFiles/D3D12Headers.win32.h before any SDK graphics header")
    return problems


def parse_unit(clang, mode_flags, source, flags, depfile, cwd, rules=True):
    cmd = [clang, *mode_flags, *flags, "-H", "-MD", "-MF", str(depfile), str(source)]
    result = subprocess.run(cmd, cwd=cwd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                            timeout=300)
    lines = result.stdout.splitlines()
    trace = [line for line in lines if re.match(r"\.+ ", line)]
    errors = [line for line in lines if ": error:" in line or "fatal error" in line]
    if result.returncode != 0 and not errors:
        rest = [line for line in lines if line not in trace]
        errors = rest[-5:] or [f"clang exited with {result.returncode}"]
    if not rules:
        return errors
    # The project's own rules first: they say what is wrong, the compiler's errors say where it shows.
    files = project_files_in(depfile) if depfile.exists() else {Path(source).resolve()}
    return read_order_problems(source, trace) + [p for f in sorted(files) for p in scan_project_file(f)] + errors


def run_probes(clang, mode_flags, work):
    probe_dir = work / "probes"
    probe_dir.mkdir(parents=True, exist_ok=True)
    for group, probes, as_project, consequence in (
            ("mode", PROBES, True, "the MSVC mode is not in effect"),
            ("sdk", SDK_PROBES, False, "the SDK stand-in is not older than DirectX-Headers, so a unit that "
                                       "mixes the two would pass")):
        wrong = []
        for index, (name, source, must_compile) in enumerate(probes):
            path = probe_dir / f"{group}{index}.cpp"
            path.write_text(source)
            problems = parse_unit_as_project(clang, mode_flags, path, work, as_project)
            if bool(problems) == must_compile:
                expected = "compile" if must_compile else "be rejected"
                wrong.append(f"probe '{name}' should {expected}" + (f": {problems[0]}" if problems else ""))
        if wrong:
            fail(f"{consequence}, so this check would prove nothing:\n  " + "\n  ".join(wrong))


def parse_unit_as_project(clang, mode_flags, path, work, as_project):
    # Probe files count as project files: scanned like the engine's own, unless they only test the compiler.
    problems = parse_unit(clang, mode_flags, path, [], path.with_suffix(".d"), work, as_project)
    return problems + [p for p in scan_project_file(path) if as_project and p not in problems]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build_dir", type=Path)
    parser.add_argument("--jobs", type=int, default=2)
    parser.add_argument("--imgui", type=Path, help="Dear ImGui's sources (the Windows build's)")
    args = parser.parse_args()

    database = args.build_dir / "compile_commands.json"
    if not database.exists():
        fail(f"{database} not found: configure the Windows build first (cmake --preset mingw)")
    entries = {}
    for entry in json.loads(database.read_text()):
        path = Path(entry["file"]).resolve()
        if (path.suffix in (".cpp", ".cc", ".cxx") and REPO in path.parents
                and not THIRD_PARTY_UNIT_RE.match(path.relative_to(REPO).as_posix())):
            command = entry.get("command") or shlex.join(entry["arguments"])
            # A portable file built by both the engine and the unit tests is parsed once per set of flags.
            flags = own_flags(command)
            entries[(entry["file"], tuple(flags))] = (entry["file"], flags, entry["directory"])
    entries = list(entries.values())
    if not entries:
        fail(f"no translation units of this project in {database}")

    clang = find_clang()
    work = args.build_dir.resolve() / "msvc-check"
    mode_flags = ["--target=x86_64-w64-windows-gnu", "-fms-extensions", "-nostdinc++", "-nostdlibinc",
                  "-U__MINGW32__", "-U__MINGW64__", *MSVC_DEFINES, *HEADER_WORKAROUNDS, "-std=c++17",
                  "-fsyntax-only", "-ferror-limit=20", *GNU_ONLY_AS_ERRORS, *lay_out_includes(work, args.imgui)]
    run_probes(clang, mode_flags, work)

    deps = work / "deps"
    deps.mkdir(exist_ok=True)
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        futures = {}
        for index, (source, flags, directory) in enumerate(entries):
            futures[index, source] = pool.submit(parse_unit, clang, mode_flags, source, flags,
                                                 deps / f"unit{index}.d", directory)
        failed = 0
        for (_, source), future in futures.items():
            problems = future.result()
            if problems:
                failed += 1
                print(f"FAIL {os.path.relpath(source, REPO)}")
                for problem in problems[:10]:
                    print(f"    {problem}")
    print(f"msvc-check: {len(entries) - failed} of {len(entries)} units parse as MSVC would"
          + (f"; {failed} do not" if failed else ""))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
