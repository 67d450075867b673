#!/usr/bin/env python3
"""The README and the pages of docs/ name files that exist: every relative
link, and every repository path written in backticks (`src/ui/description/layout.h`,
`scripts/test`, `src/ui/window/keyboard_focus.*`), resolves in the checkout. Paths
under build/ and paths with placeholders (`<name>_unittest.cc`) are made by a
build or stand for many, so they are not looked up.

Usage: docs_links_test.py [REPO]   (default: this file's checkout)"""
import glob
import os
import re
import sys
import unittest

REPO = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                       os.path.join(os.path.dirname(__file__), "..", ".."))
TOP_FOLDERS = ("src/", "test/", "tools/", "standins/", "scripts/", "cmake/", "config/",
               "native/", "docs/", ".ci/")
LINK = re.compile(r"!?\[[^\]]*\]\(([^)\s]+)\)")
CODE = re.compile(r"`([^`\n]+)`")


def pages():
    found = [os.path.join(REPO, "README.md")]
    found += sorted(glob.glob(os.path.join(REPO, "docs", "**", "*.md"), recursive=True))
    return found


def broken_links(page, text):
    for target in LINK.findall(text):
        if re.match(r"^[a-z]+:", target) or target.startswith("#"):
            continue
        path = os.path.normpath(os.path.join(os.path.dirname(page), target.split("#", 1)[0]))
        if not os.path.exists(path):
            yield target


def repo_paths(text):
    for token in CODE.findall(text):
        # A command line names its program first (`scripts/test -R Md5`).
        token = token.split()[0] if token.split() else token
        token = token.rstrip(".,;:)")
        if not token.startswith(TOP_FOLDERS) or any(c in token for c in "<>$|"):
            continue
        yield token


def missing_paths(text):
    for token in repo_paths(text):
        pattern = os.path.join(REPO, token)
        # `a/b.{h,cc}` and `a/b.*` stand for several files: one must exist.
        patterns = [pattern]
        brace = re.search(r"\{([^}]*)\}", pattern)
        if brace:
            patterns = [pattern[:brace.start()] + alt + pattern[brace.end():]
                        for alt in brace.group(1).split(",")]
        if not any(glob.glob(p) for p in patterns):
            yield token


class DocsLinksTest(unittest.TestCase):
    def test_every_relative_link_names_a_file(self):
        bad = []
        for page in pages():
            with open(page, encoding="utf-8") as f:
                bad += ["%s: %s" % (os.path.relpath(page, REPO), t) for t in broken_links(page, f.read())]
        self.assertEqual(bad, [])

    def test_every_repository_path_in_backticks_exists(self):
        bad = []
        for page in pages():
            with open(page, encoding="utf-8") as f:
                bad += ["%s: %s" % (os.path.relpath(page, REPO), t) for t in missing_paths(f.read())]
        self.assertEqual(bad, [])

    def test_the_checker_sees_a_broken_link_and_a_missing_path(self):
        # Guards the checker itself: a page with a dead link and a path that
        # is not there must be reported.
        page = os.path.join(REPO, "docs", "x.md")
        self.assertEqual(list(broken_links(page, "[a](nowhere.md) [b](../README.md)")), ["nowhere.md"])
        self.assertEqual(list(missing_paths("`src/no_such_file.cc` `scripts/test -R x` `build/x64/bin`")),
                         ["src/no_such_file.cc"])

    def test_every_page_is_linked_from_the_readme(self):
        with open(os.path.join(REPO, "README.md"), encoding="utf-8") as f:
            readme = f.read()
        unlinked = [os.path.relpath(p, REPO) for p in pages()[1:]
                    if os.path.relpath(p, REPO) not in readme]
        self.assertEqual(unlinked, [])


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
