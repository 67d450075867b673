#!/usr/bin/env python3
"""Black-box checks of the log through `vyntool logdemo` under Wine: the real
UI loop, log thread and files; line format and file rotation.

Usage: logdemo_test.py WINE_RUN VYNTOOL_EXE
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

WINE_RUN, VYNTOOL = sys.argv[1:3]
STAMP = r"\d{4}\.\d{1,2}\.\d{1,2} \d\d:\d\d:\d\d:\d\d\d "
LIMIT = 131072
# The shortest stamp there is ("2024.3.7 09:05:02:041 ": one-digit month and
# day); a line is that stamp, "logdemo line N" and CRLF.
SHORTEST_STAMP = 22


def lines_to_fill(limit):
    """Lines of `logdemo` that reach `limit` bytes on any date."""
    total, n = 0, 0
    while total < limit:
        n += 1
        total += SHORTEST_STAMP + len(f"logdemo line {n}\r\n")
    return n


def logdemo(folder, prefix, count, *extra):
    win_folder = "Z:" + folder.replace("/", "\\")
    out = subprocess.run([WINE_RUN, VYNTOOL, "logdemo", win_folder, prefix, str(count), *extra],
                         capture_output=True, timeout=120, check=False)
    return out.returncode


class LogDemoTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="vynlogdemo")
        self.folder = os.path.join(self.dir, "logs")  # made by the log itself

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def read(self, index):
        with open(os.path.join(self.folder, f"Demo{index}.log"), "rb") as f:
            return f.read().decode("ascii")

    def test_lines_are_stamped_numbered_and_crlf(self):
        self.assertEqual(logdemo(self.folder, "Demo", 3), 0)
        text = self.read(0)
        self.assertRegex(text, "^" + "".join(STAMP + f"logdemo line {i}\r\n" for i in (1, 2, 3)) + "$")

    def test_debug_mode_adds_source_file_and_line(self):
        self.assertEqual(logdemo(self.folder, "Demo", 1, "-debug"), 0)
        self.assertRegex(self.read(0), "^" + STAMP + r"logdemo line 1\tcmd_log\.cc\(\d+\)\r\n$")

    def test_rotation_between_the_two_files(self):
        # Fill file 0 past 128 KiB (counted for the shortest date stamp, so
        # it holds on every day of the year): the next run writes to file 1.
        self.assertEqual(logdemo(self.folder, "Demo", lines_to_fill(LIMIT)), 0)
        size0 = os.path.getsize(os.path.join(self.folder, "Demo0.log"))
        self.assertGreaterEqual(size0, LIMIT)
        self.assertEqual(logdemo(self.folder, "Demo", 1), 0)
        self.assertRegex(self.read(1), "^" + STAMP + "logdemo line 1\r\n$")
        # Both full, file 1 older: file 1 is deleted and restarted.
        with open(os.path.join(self.folder, "Demo1.log"), "ab") as f:
            f.write(b"x" * LIMIT)
        os.utime(os.path.join(self.folder, "Demo1.log"), (1_000_000_000, 1_000_000_000))
        self.assertEqual(logdemo(self.folder, "Demo", 2), 0)
        self.assertEqual(len(self.read(1).splitlines()), 2)
        self.assertEqual(os.path.getsize(os.path.join(self.folder, "Demo0.log")), size0)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
