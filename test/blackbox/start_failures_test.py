#!/usr/bin/env python3
"""scripts/wine-start-failures over the JUnit report of a real ctest run of a
small project: only a failure with no output that ended at once counts as
Wine's start failure (run again by scripts/test); every other failure, and
no passing or skipped test, is named as a real one.

Usage: start_failures_test.py
"""
import os
import shutil
import subprocess
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
SCRIPT = os.path.join(os.path.dirname(os.path.dirname(HERE)), "scripts", "wine-start-failures")

PROJECT = """cmake_minimum_required(VERSION 3.20)
project(probe NONE)
enable_testing()
add_test(NAME quiet.at_once COMMAND sh -c "exit 1")
add_test(NAME quiet.crash COMMAND sh -c "kill -SEGV $$")
add_test(NAME loud.at_once COMMAND sh -c "echo '[ RUN      ] A.B'; exit 1")
add_test(NAME stderr_only COMMAND sh -c "echo 'Assertion failed' >&2; exit 3")
add_test(NAME quiet.slow COMMAND sh -c "sleep 1.5; exit 1")
add_test(NAME quiet.timeout COMMAND sh -c "sleep 30")
set_tests_properties(quiet.timeout PROPERTIES TIMEOUT 2)
add_test(NAME passes COMMAND sh -c "true")
add_test(NAME skipped COMMAND sh -c "exit 77")
set_tests_properties(skipped PROPERTIES SKIP_RETURN_CODE 77)
"""


class StartFailureTest(unittest.TestCase):
    def test_only_quiet_quick_failures_are_start_failures(self):
        work = tempfile.mkdtemp(prefix="start-failures-")
        self.addCleanup(shutil.rmtree, work, True)
        with open(os.path.join(work, "CMakeLists.txt"), "w") as f:
            f.write(PROJECT)
        build = os.path.join(work, "b")
        subprocess.run(["cmake", "-S", work, "-B", build], check=True, stdout=subprocess.DEVNULL)
        junit = os.path.join(build, "junit.xml")
        done = subprocess.run(["ctest", "-j4", "--output-junit", junit], cwd=build,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.assertNotEqual(done.returncode, 0)
        out = subprocess.run([SCRIPT, junit], check=True, capture_output=True, text=True).stdout
        verdicts = sorted(tuple(line.split(" ", 1)) for line in out.splitlines())
        self.assertEqual(verdicts, [("fail", "loud.at_once"), ("fail", "quiet.slow"),
                                    ("fail", "quiet.timeout"), ("fail", "stderr_only"),
                                    ("start", "quiet.at_once"), ("start", "quiet.crash")])


if __name__ == "__main__":
    unittest.main(verbosity=2)
