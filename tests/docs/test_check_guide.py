"""The guide check on a guide and a source of its own: blocks quoted whole, and blocks that leave
lines out with `// ...`, whose parts must each be in the source, in order."""
import importlib.util
import tempfile
import unittest
from pathlib import Path

_spec = importlib.util.spec_from_file_location("check_guide", Path(__file__).with_name("check_guide.py"))
check_guide = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(check_guide)

SOURCE = """#include "A.h"
#include "B.h"

int One()
{
    return 1;
}

int Two()
{
    return 2;
}
"""


class CheckGuideTest(unittest.TestCase):
    def setUp(self):
        self._dir = tempfile.TemporaryDirectory()
        self.root = Path(self._dir.name)
        (self.root / "src.cpp").write_text(SOURCE, encoding="utf-8")

    def tearDown(self):
        self._dir.cleanup()

    def problems(self, *block_lines, source="src.cpp"):
        """The problems of a guide holding one cpp block of these lines, quoted from source."""
        guide = self.root / "guide.md"
        guide.write_text(f"Text.\n\n<!-- from {source} -->\n```cpp\n" + "\n".join(block_lines) + "\n```\n",
                         encoding="utf-8")
        problems, checked = check_guide.check(guide, self.root)
        self.assertEqual(checked, 1 if (self.root / source).is_file() else 0)
        return problems

    def test_a_block_quoted_whole_passes_and_one_with_a_gap_fails(self):
        self.assertEqual(self.problems("int One()", "{", "    return 1;", "}"), [])
        self.assertEqual(self.problems("int One()", "{", "}"), ["guide.md:4: block is not in src.cpp as it stands"])

    def test_includes_then_code_further_down(self):
        self.assertEqual(self.problems('#include "B.h"', "// ...", "int Two()", "{", "    return 2;", "}"), [])
        self.assertEqual(self.problems('#include "A.h"', "// ...", "int One()", "// ...", "int Two()"), [])

    def test_the_parts_must_be_in_the_order_of_the_source(self):
        self.assertNotEqual(self.problems("int Two()", "// ...", "int One()"), [])
        # One line of the source cannot stand for two parts.
        self.assertNotEqual(self.problems('#include "A.h"', "// ...", '#include "A.h"'), [])

    def test_each_part_must_be_whole(self):
        self.assertNotEqual(self.problems('#include "A.h"', "// ...", "int Two()", "    return 2;"), [])

    def test_only_an_exact_marker_leaves_lines_out(self):
        self.assertNotEqual(self.problems('#include "A.h"', "    // ...", "int Two()"), [])
        self.assertNotEqual(self.problems('#include "A.h"', "// ... more", "int Two()"), [])

    def test_a_block_needs_an_existing_source(self):
        self.assertEqual(self.problems("int One()", source="gone.cpp"), ["guide.md:4: gone.cpp does not exist"])
        guide = self.root / "guide.md"
        guide.write_text("```cpp\nint One()\n```\n", encoding="utf-8")
        self.assertEqual(check_guide.check(guide, self.root)[0],
                         ["guide.md:1: cpp block without a '<!-- from ... -->' line"])


if __name__ == "__main__":
    unittest.main()
