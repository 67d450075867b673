#!/usr/bin/env python3
"""Automatic installs ("-auto") of the real VynPack.exe under Xvfb: the
installing screen from the start, no complete screen, the player started
with the start parameters at the end, and the process ends by itself.

usage: e2e_auto_test.py --build BUILD_DIR --prefix-template PREFIX [unittest args]
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402

FOLDER = r"C:\VynAuto\Vyn"
# Options are found anywhere in an argument, in a fixed order ("-auto" before
# "-startcmd:"): the start command must not contain another option's name.
RECORD = r"C:\e2e\player.txt"


class AutoTest(e2e.E2ETestCase):
    group = "auto"

    def setUp(self):
        if not os.environ.get("DISPLAY"):
            self.skipTest("no X display")
        super().setUp()
        os.makedirs(self.prefix.unix(r"C:\e2e"), exist_ok=True)

    def test_auto_installs_starts_the_player_and_ends(self):
        watcher = e2e.WindowWatcher(self.prefix)
        outcome = e2e.run_installer(self.prefix, self.build.vynpack,
                                    ["-auto", "-installpath:" + FOLDER, "-startcmd:e2e_start"],
                                    timeout=300, env_extra={"VYN_STANDIN_VYN_RECORD": RECORD})
        sizes = watcher.stop()
        self.assertFalse(outcome.timed_out, "the automatic install did not end")
        self.assertEqual(outcome.exit_code, 1)
        # Watched all along: only ever the installing screen, never the main
        # or complete screen, a quit window or a prompt, even for a moment.
        self.assertEqual(sizes, [e2e.INSTALLING_SIZE], "window sizes shown, in order")
        self.assertEqual(e2e.tree_differences(self.build.manifest, self.prefix.unix(FOLDER),
                                              skip=("bin/language.ini",)), [])
        # The player: its first start during the install, then the start at the
        # end. The installer ends right after starting it, so the player's own
        # record of that start may come a moment later: wait for it.
        def starts():
            try:
                with open(self.prefix.unix(RECORD), "rb") as f:
                    text = f.read().decode("utf-8", "replace")
            except FileNotFoundError:
                return []
            return [l for l in text.splitlines() if l.strip()]

        e2e.wait_for(lambda: any(l.rstrip().endswith("e2e_start") for l in starts()), 30)
        recorded = starts()
        self.assertTrue(recorded, "the player was never started")
        final = recorded[-1]
        self.assertIn("-administrator", final)
        self.assertTrue(final.rstrip().endswith("e2e_start"), "the start command comes last: " + final)
        self.assertReports(["diagnose", "installstart", "installed"])
        self.assertNoSecrets("the log", self.prefix.log_text())


if __name__ == "__main__":
    e2e.main(sys.argv)
