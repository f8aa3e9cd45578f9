"""The hosted Windows workflow runs exactly the commands the README gives Windows users.

The README's Windows section holds them in ```bat blocks; the workflow's `run` steps must be the
same commands in the same order, apart from the runner's own set-up (pointing VCPKG_ROOT at its
vcpkg). Every preset they name must exist, and the zip must be kept as an artifact.

Usage: check_windows_workflow.py
"""
import json
import re
import sys
from pathlib import Path

try:
    import yaml
except ImportError:
    # A Python of its own (pyenv, a venv) does not see Debian's python3-yaml, which test.sh installs.
    sys.path.append("/usr/lib/python3/dist-packages")
    import yaml

REPO = Path(__file__).resolve().parents[2]
RUNNER_SETUP = re.compile(r"^echo VCPKG_ROOT=")


def readme_commands():
    text = (REPO / "README.md").read_text(encoding="utf-8")
    section = text.split("### On Windows", 1)[1].split("\n## ", 1)[0]
    commands = []
    for block in re.findall(r"```bat\n(.*?)```", section, re.S):
        commands += [line.strip() for line in block.splitlines() if line.strip() and not line.startswith("::")]
    return commands


def workflow():
    return yaml.safe_load((REPO / ".github" / "workflows" / "windows.yml").read_text(encoding="utf-8"))


def main():
    problems = []
    jobs = workflow()["jobs"]
    steps = [step for job in jobs.values() for step in job["steps"]]
    runs = [line.strip() for step in steps if "run" in step for line in step["run"].splitlines() if line.strip()]
    ci_commands = [line for line in runs if not RUNNER_SETUP.match(line)]
    readme = readme_commands()
    if not readme:
        problems.append("the README's Windows section has no ```bat commands")
    if ci_commands != readme:
        problems.append("workflow and README differ:\n  workflow: " + "\n            ".join(ci_commands) +
                        "\n  README:   " + "\n            ".join(readme))
    if not all(str(job.get("runs-on", "")).startswith("windows") for job in jobs.values()):
        problems.append("every job must run on a Windows runner")
    if not any(step.get("uses", "").startswith("actions/upload-artifact") and
               "win64.zip" in str(step.get("with", {}).get("path", "")) for step in steps):
        problems.append("the zip is not kept as an artifact")

    presets = json.loads((REPO / "CMakePresets.json").read_text(encoding="utf-8"))
    names = {p["name"] for kind in ("configurePresets", "buildPresets", "testPresets") for p in presets.get(kind, [])}
    for command in readme:
        for name in re.findall(r"--preset\s+(\S+)", command):
            if name not in names:
                problems.append(f"README command names an unknown preset: {command}")

    for problem in problems:
        print(problem)
    print(f"windows workflow: {len(ci_commands)} commands checked, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
