"""The README, docs/ and the stand-in's README link only what exists: files, and headings by
their anchors. Also the checker itself, on small fixtures of the faults it is there for."""

import glob
import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)

import check_links  # noqa: E402


def documents():
    return ([os.path.join(ROOT, "README.md")] + sorted(glob.glob(os.path.join(ROOT, "docs", "*.md")))
            + [os.path.join(ROOT, "tests", "endpoint", "README.md")])


class RepositoryLinks(unittest.TestCase):
    def test_every_relative_link_resolves(self):
        problems = [p for f in documents() for p in check_links.broken_links(f)]
        self.assertEqual(problems, [])

    def test_the_front_page_links_every_docs_file(self):
        with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as f:
            front = f.read()
        for doc in glob.glob(os.path.join(ROOT, "docs", "*.md")):
            with self.subTest(doc=doc):
                self.assertIn("](docs/" + os.path.basename(doc), front)


class Checker(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)

    def write(self, name, text):
        path = os.path.join(self.folder.name, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        return path

    def problems(self, text, absent_ok=()):
        self.write("docs/other.md", "# Other\n\n## Using `tool` in a build\n\n## Twice\n\n## Twice\n"
                                    "\n```sh\n# Not a heading\n```\n")
        self.write("docs/picture.png", "")
        page = self.write("README.md", text)
        return list(check_links.broken_links(page, absent_ok))

    def test_links_that_resolve(self):
        cases = [
            "[a file](docs/other.md)",
            "![a picture](docs/picture.png)",
            "[a heading with code](docs/other.md#using-tool-in-a-build)",
            "[a repeated heading](docs/other.md#twice-1)",
            "[here](#here)\n\n## Here\n",
            "[the web](https://example.com/#x) and [mail](mailto:a@example.com)",
            "```\n[in code](missing.md)\n```",
            "`[in a code span](missing.md)`",
        ]
        for text in cases:
            with self.subTest(text=text):
                self.assertEqual(self.problems(text), [])

    def test_links_that_do_not(self):
        cases = [
            ("[gone](docs/gone.md)", "no such file"),
            ("[wrong folder](other.md)", "no such file"),
            ("[no such heading](docs/other.md#elsewhere)", "has no heading for #elsewhere"),
            ("[third of two](docs/other.md#twice-2)", "has no heading for #twice-2"),
            ("[heading in code](docs/other.md#not-a-heading)", "has no heading"),
            ("[not here](#nowhere)\n\n## Here\n", "has no heading for #nowhere"),
            ("[anchor into a picture](docs/picture.png#top)", "not Markdown"),
        ]
        for text, message in cases:
            with self.subTest(text=text):
                problems = self.problems(text)
                self.assertEqual(len(problems), 1, problems)
                self.assertIn(message, problems[0])

    def test_a_target_allowed_absent_is_not_reported_but_a_wrong_anchor_elsewhere_is(self):
        absent = os.path.join(self.folder.name, "LICENSE")
        self.assertEqual(self.problems("[licence](LICENSE)", [absent]), [])
        self.assertEqual(len(self.problems("[licence](LICENSE) [x](#x)", [absent])), 1)


if __name__ == "__main__":
    unittest.main()
