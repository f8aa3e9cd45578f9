"""The layering check on a tiny tree of its own: it reports the file and line of an upward include,
and its list of known ones only lets the tree get better."""
import contextlib
import importlib.util
import io
import tempfile
import unittest
from pathlib import Path

_spec = importlib.util.spec_from_file_location("check_layering", Path(__file__).with_name("check_layering.py"))
check_layering = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(check_layering)

README = """# Fake

### Layers

One line per layer.

```text
0: Low
1: High
```

## Next
"""


class CheckLayeringTest(unittest.TestCase):
    def setUp(self):
        self._dir = tempfile.TemporaryDirectory()
        self.root = Path(self._dir.name)
        self.write("README.md", README)
        self.write("src/EngineLib/High/B.h", '#include "Low/A.h"\n#include "High/C.h"\n')
        self.write("src/EngineLib/Low/A.h", "#pragma once\n")
        self.write("src/EngineLib/Low/A.cpp", '#include "Low/A.h"\n#include "High/B.h"\n#include <High/B.h>\n')

    def tearDown(self):
        self._dir.cleanup()

    def write(self, relative, text):
        path = self.root / relative
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text, encoding="utf-8")

    def run_check(self, *options):
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            code = check_layering.main(["--root", str(self.root), *options])
        return code, out.getvalue()

    def test_strict_reports_the_file_and_line_of_an_upward_include(self):
        code, out = self.run_check("--strict")
        self.assertEqual(code, 1)
        self.assertEqual(out.splitlines(), [
            "src/EngineLib/Low/A.cpp:2: Low (layer 0) includes High/B.h (layer 1)",
            "1 upward include(s) in 1 file(s)",
        ])

    def test_a_folder_missing_from_the_layers_is_reported(self):
        self.write("src/EngineLib/Low/D.cpp", '#include "Elsewhere/E.h"\n')
        code, out = self.run_check("--strict")
        self.assertEqual(code, 1)
        self.assertIn("src/EngineLib/Low/D.cpp:1: Low (layer 0) includes Elsewhere/E.h "
                      "(not in the layers of README.md)", out)

    def test_a_new_upward_include_fails(self):
        code, out = self.run_check()
        self.assertEqual(code, 1)
        self.assertIn("src/EngineLib/Low/A.cpp:2: Low (layer 0) includes High/B.h (layer 1)", out)

    def test_a_known_upward_include_passes(self):
        self.assertEqual(self.run_check("--write-known")[0], 0)
        known = (self.root / check_layering.KNOWN).read_text(encoding="utf-8").splitlines()
        self.assertTrue(known[0].startswith("#") and known[1].startswith("#"))
        self.assertEqual(known[2:], ["src/EngineLib/Low/A.cpp: High/B.h"])
        code, out = self.run_check()
        self.assertEqual(code, 0)
        self.assertIn("1 known upward include(s) left", out)
        self.assertEqual(self.run_check("--strict")[0], 1)

    def test_a_fixed_include_still_listed_fails(self):
        self.run_check("--write-known")
        self.write("src/EngineLib/Low/A.cpp", '#include "Low/A.h"\n')
        code, out = self.run_check()
        self.assertEqual(code, 1)
        self.assertIn("fixed, remove from the list: src/EngineLib/Low/A.cpp: High/B.h", out)

    def test_a_readme_without_the_layers_fails_in_one_line(self):
        self.write("README.md", "# Fake\n")
        code, out = self.run_check()
        self.assertEqual(code, 1)
        self.assertEqual(len(out.splitlines()), 1)
        self.assertIn("### Layers", out)


if __name__ == "__main__":
    unittest.main()
