#!/usr/bin/env python3
"""Interactive installs of the real VynPack.exe over an earlier installation
(the stage tests' fixture, built for real in the prefix by e2e_helper.exe):
the "Repair" caption and the hidden custom links on the main screen (also
after a silent install of the product itself), keeping the data (the
default) and deleting it after the data warning.

usage: e2e_earlier_test.py --build BUILD_DIR --prefix-template PREFIX [unittest args]
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402
from e2e import (AT_CLOSE, AT_INSTALL, AT_PROMPT_CONTINUE, AT_QUIT_SIGN_OUT, AT_SAVEDATA,  # noqa: E402
                 INSTALLING_SIZE, MAIN_SIZE, PROMPT_SIZE, QUIT_SIZE, Session)

ROOT = r"C:\e2e\old"
FOLDER = ROOT + r"\Program Files\Vyn"
# Where the custom link's text and arrow are drawn on a fresh install
# ("id_userinstall", right-aligned, and "id_btn_arrowdown"), and where the box
# of "id_checkbox_savedata" (right 120, 104) is drawn instead over an earlier
# installation of the same edition: its control covers the link's place, so
# the link's own pixels are checked over an installation of the other
# edition, where the box stays hidden.
CUSTOM_LINKS = (530, 368, 628, 390)
SAVEDATA_BOX = (526, 368, 546, 390)
# Plain panel in every state of the main screen (between the agreement link
# and the custom link, the same rows).
PLAIN_PANEL = (220, 368, 480, 390)
# The install button's caption ("id_install", 174 .. 478, 294 .. 334).
INSTALL_CAPTION = (200, 300, 452, 328)
# The caption's colour: 250 enabled, 153 disabled.
ENABLED_CAPTION = 230
OTHER_EDITION = "global"


class EarlierTest(e2e.E2ETestCase):
    group = "earlier"

    def setUp(self):
        if not os.environ.get("DISPLAY"):
            self.skipTest("no X display")
        super().setUp()

    def make_earlier(self, edition=None):
        code, out, err = self.prefix.helper("earlier", ROOT, *([edition] if edition else []))
        self.assertEqual(code, 0, out + err)
        self.assertIn("install_folder=" + FOLDER, out)

    def main_shot(self, name):
        """A new session's main screen, photographed, then quit."""
        s = Session(self)
        main = s.window(MAIN_SIZE)
        shot = s.main_screen(main, name)
        self.quit_session(s, main)
        return shot

    def assertCaptionEnabled(self, shot, what):
        self.assertGreaterEqual(e2e.region_brightest(shot, *INSTALL_CAPTION), ENABLED_CAPTION,
                                "%s: the install button's caption is not drawn enabled" % what)

    def instance_disk(self, name):
        """The user data disk of an emulator instance of the earlier installation."""
        return os.path.join(self.prefix.unix(FOLDER), "bin", "BigvynVMS", name, name + "-disk2.vmdk")

    def quit_session(self, s, main):
        s.click(main, AT_CLOSE)
        quit_window = s.window(QUIT_SIZE)
        s.click(quit_window, AT_QUIT_SIGN_OUT)
        self.assertEqual(s.wait_end(60), 1)

    def install_through(self, s, main, confirm_delete):
        s.click(main, AT_INSTALL)
        if confirm_delete:
            prompt = s.window(PROMPT_SIZE)
            s.settled(prompt, "3-data-warning", least=1)
            s.click(prompt, AT_PROMPT_CONTINUE)
        installing = s.window(INSTALLING_SIZE, hwnd=main.hwnd)
        s.settled(installing, "4-installing", least=0.5, stable=False)
        complete = s.window(MAIN_SIZE, hwnd=main.hwnd, timeout=300)
        s.settled(complete, "5-complete")
        s.click(complete, AT_CLOSE)  # stage 5: closing ends the session
        self.assertEqual(s.wait_end(60), 1)

    def test_repair_caption_and_hidden_custom_links(self):
        fresh_shot = self.main_shot("1-main-fresh")
        self.make_earlier()
        over_shot = self.main_shot("2-main-over-earlier")
        self.make_earlier(OTHER_EDITION)
        other_shot = self.main_shot("3-main-over-other-edition")

        self.assertGreater(e2e.region_spread(fresh_shot, *CUSTOM_LINKS), 60,
                           "a fresh install shows the custom link")
        self.assertFalse(e2e.region_has_blue(fresh_shot, *SAVEDATA_BOX),
                         "a fresh install shows no previous-data box")
        self.assertTrue(e2e.region_has_blue(over_shot, *SAVEDATA_BOX),
                        "over an earlier installation the ticked previous-data box is shown")
        # Neither link nor box over the other edition: the link's place is
        # plain panel, as flat as the panel beside it.
        self.assertFalse(e2e.region_has_blue(other_shot, *SAVEDATA_BOX),
                         "over the other edition the previous-data box stays hidden")
        self.assertLessEqual(e2e.region_spread(other_shot, *CUSTOM_LINKS),
                             e2e.region_spread(other_shot, *PLAIN_PANEL) + 6,
                             "over an earlier installation the custom link is hidden")
        # "Repair" instead of "Install", drawn enabled in every shot.
        for shot, what in ((fresh_shot, "fresh"), (over_shot, "over an earlier installation"),
                           (other_shot, "over the other edition")):
            self.assertCaptionEnabled(shot, what)
        for shot in (over_shot, other_shot):
            self.assertNotEqual(e2e.region_bytes(fresh_shot, *INSTALL_CAPTION),
                                e2e.region_bytes(shot, *INSTALL_CAPTION),
                                "the install button keeps its caption over an earlier installation")
        self.assertEqual(e2e.region_bytes(over_shot, *INSTALL_CAPTION),
                         e2e.region_bytes(other_shot, *INSTALL_CAPTION),
                         "the repair caption depends on the edition")

    def test_silent_install_then_repair(self):
        # The earlier installation here is the product's own, made by a
        # silent install: its registry names and view are the product's, not
        # the fixture's.
        fresh_shot = self.main_shot("1-main-fresh")
        outcome = e2e.run_installer(self.prefix, self.build.vynpack, ["-silent"], timeout=300)
        self.assertFalse(outcome.timed_out, "the silent install did not end")
        self.assertEqual(outcome.exit_code, 0, outcome.stdout)
        self.standin.mark()
        over_shot = self.main_shot("2-main-after-silent")
        self.assertCaptionEnabled(over_shot, "after a silent install")
        self.assertNotEqual(e2e.region_bytes(fresh_shot, *INSTALL_CAPTION),
                            e2e.region_bytes(over_shot, *INSTALL_CAPTION),
                            "the install button shows no repair caption after a silent install")
        self.assertTrue(e2e.region_has_blue(over_shot, *SAVEDATA_BOX),
                        "the ticked previous-data box is not shown after a silent install")
        diagnose = [pairs for name, pairs, _ in self.standin.reports() if name == "diagnose"]
        self.assertEqual([p.get("installType") for p in diagnose], ["overlay"])

    def test_keep_data(self):
        self.make_earlier()
        s = Session(self)
        main = s.window(MAIN_SIZE)
        s.main_screen(main, "1-main")
        self.install_through(s, main, confirm_delete=False)
        with open(self.instance_disk("Vyn_1"), "rb") as f:
            self.assertEqual(f.read(), b"user data of Vyn_1")
        self.assertEqual(e2e.tree_differences(self.build.manifest, self.prefix.unix(FOLDER),
                                              skip=("bin/language.ini",)), [])
        # The old images are migrated with the carried archive tool, which a
        # normal install (built-in decoder) must write for it: the disks of
        # both old generations are unpacked under their new names.
        self.assertNotIn("CreateProcess 7za failed", self.prefix.log_text())
        data = os.path.join(self.prefix.unix(FOLDER), "bin", "data")
        for disk, text in (("base4/base4-disk2.vmdk", b"gen4 disk2"),
                           ("base5/base5-disk2.vmdk", b"gen5 disk2")):
            path = os.path.join(data, *disk.split("/"))
            self.assertTrue(os.path.isfile(path), "no migrated disk " + disk)
            with open(path, "rb") as f:
                self.assertEqual(f.read(), text, disk)
        reports = self.assertReports(["diagnose", "installstart", "installed"])
        self.assertEqual(reports[0][1].get("installType"), "overlay")
        self.assertEqual(reports[1][1].get("installType"), "overlay")

    def test_delete_data(self):
        self.make_earlier()
        s = Session(self)
        main = s.window(MAIN_SIZE)
        s.main_screen(main, "1-main")
        s.click(main, AT_SAVEDATA)  # untick "Install with previous data"
        s.settled(main, "2-main-unticked", least=1)
        self.install_through(s, main, confirm_delete=True)
        self.assertFalse(os.path.exists(self.instance_disk("Vyn_1")), "the old data was kept")
        self.assertEqual(e2e.tree_differences(self.build.manifest, self.prefix.unix(FOLDER),
                                              skip=("bin/language.ini",)), [])


if __name__ == "__main__":
    e2e.main(sys.argv)
