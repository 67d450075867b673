#!/usr/bin/env python3
"""Interactive sessions of the real VynPack.exe under Xvfb, clicked for real,
through the two paths off the straight line: the custom screen's Browse
(Wine's own folder picker; the folder chosen there is where the product is
installed) and the partner offer (the offer tool served by the API stand-in,
the offer screen, Accept or Reject, then the installation). Screens are
saved as PNGs in <build>/e2e/paths/<test>/.

usage: e2e_paths_test.py --build BUILD_DIR --prefix-template PREFIX [unittest args]
"""
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402
from e2e import (AT_CLOSE, AT_CUSTOM, AT_INSTALL, CUSTOM_SIZE, INSTALLING_SIZE,  # noqa: E402
                 MAIN_SIZE, Session)

DEFAULT_FOLDER = r"C:\Program Files\Vyn"
AT_BROWSE = (494, 382)        # "id_btn_installdir" (432, 104, 112 x 32 in the custom panel at 6, 262)
AT_ACCEPT = (210, 418)        # "id_btn_accept" (96, 32, 216 x 40 in the offer panel at 6, 366)
AT_REJECT = (442, 418)        # "id_btn_reject" (328, 32, 216 x 40)
OFFER_WINDOW_SIZE = (640, 328)
# The install folder field ("id_edit_installpath", 96, 104, 328 x 32 in the custom panel).
PATH_FIELD = (102, 366, 430, 398)
OFFER_RECORD = r"C:\e2e\offer.txt"


class PathsTest(e2e.E2ETestCase):
    group = "paths"

    def setUp(self):
        if not os.environ.get("DISPLAY"):
            self.skipTest("no X display")
        super().setUp()
        os.makedirs(self.prefix.unix(r"C:\e2e"), exist_ok=True)

    def log_count(self, line):
        return self.prefix.log_text().count(line)

    def test_browse_chooses_the_install_folder(self):
        os.makedirs(self.prefix.unix(r"C:\Games"))
        s = Session(self)
        main = s.window(MAIN_SIZE)
        s.main_screen(main, "1-main")
        s.click(main, AT_CUSTOM)
        custom = s.window(CUSTOM_SIZE, hwnd=main.hwnd)
        before = s.settled(custom, "2-custom")
        s.click(custom, AT_BROWSE)
        # Wine's folder picker, driven as a user would: expand and select
        # down to C:\Games, then OK.
        code, out, err = self.prefix.helper("browse-pick", "Desktop", "My Computer", "(C:)", "Games")
        self.save("browse-pick.txt", out + err)
        self.assertEqual(code, 0, out + err)
        after = s.settled(custom, "3-browsed")
        self.assertNotEqual(e2e.region_bytes(before, *PATH_FIELD), e2e.region_bytes(after, *PATH_FIELD),
                            "the install folder field did not change")
        s.click(custom, AT_INSTALL)
        installing = s.window(INSTALLING_SIZE, hwnd=main.hwnd)
        s.settled(installing, "4-installing", least=0.5, stable=False)
        complete = s.window(MAIN_SIZE, hwnd=main.hwnd, timeout=300)
        s.settled(complete, "5-complete")
        # The chosen folder plus the product's word, and nothing at the default.
        chosen = r"C:\Games\Vyn"
        self.assertInstalledTree(self.prefix.unix(chosen))
        self.assertFalse(os.path.exists(self.prefix.unix(DEFAULT_FOLDER)), "files went to the default folder")
        self.assertEqual(self.prefix.reg_text(e2e.VENDOR_KEY, "InstallPath"), chosen)
        self.assertEqual(self.log_count("User click install!"), 1)
        s.click(complete, AT_CLOSE)
        self.assertEqual(s.wait_end(), 1)

    def offer_installer(self):
        """A copy of VynPack.exe whose build settings ask for the partner
        offer, and the offer tool where the stand-in serves it."""
        files = self.standin.state.get("files_dir") or os.path.join(self.standin.state_dir, "files")
        os.makedirs(os.path.join(files, "fusion"), exist_ok=True)
        shutil.copyfile(os.path.join(self.build.dir, "standin", "api", "files", "fusion", "tool.zip"),
                        os.path.join(files, "fusion", "tool.zip"))
        with open(os.path.join(e2e.REPO, "src", "resources", "custom_setting.xml"), encoding="utf-8") as f:
            xml = f.read().replace("</custom_setting>", '  <request_fusion value="true"/>\n</custom_setting>')
        settings = os.path.join(self.artifacts, "custom_setting.xml")
        with open(settings, "w", encoding="utf-8") as f:
            f.write(xml)
        exe = self.prefix.unix(r"C:\e2e\VynPackOffer.exe")
        shutil.copyfile(self.build.vynpack, exe)
        code, out, err = self.prefix.helper("set-settings", self.prefix.win(exe), self.prefix.win(settings))
        self.assertEqual(code, 0, out + err)
        return exe

    def offer_calls(self):
        path = self.prefix.unix(OFFER_RECORD)
        if not os.path.isfile(path):
            return []
        with open(path, encoding="utf-8") as f:
            return [l.split(" ", 1)[0] for l in f.read().splitlines() if l.strip()]

    def tool_folders(self):
        """The offer tool's folders ("fusion_tool") below the local application data."""
        found = []
        for root, dirs, _ in os.walk(self.prefix.unix(self.prefix.local_app_data)):
            found += [os.path.join(root, d) for d in dirs if d == "fusion_tool"]
        return found

    def test_offer_accepted_or_rejected_then_installed(self):
        cases = [("accept", AT_ACCEPT, "5", "user accept ad!"),
                 ("reject", AT_REJECT, "6", "user reject ad!")]
        for answer, at, call, log_line in cases:
            with self.subTest(answer=answer):
                if answer != cases[0][0]:
                    # A fresh prefix for the second answer.
                    self.prefix.destroy()
                    self.prefix.create()
                    self.prefix.trust_ca(self.standin.ca_file)
                    os.makedirs(self.prefix.unix(r"C:\e2e"), exist_ok=True)
                    self.standin.mark()
                s = Session(self, exe=self.offer_installer(), env_extra={"VYN_OFFER_RECORD": OFFER_RECORD})
                main = s.window(MAIN_SIZE)
                s.main_screen(main, answer + "-1-main")
                s.click(main, AT_INSTALL)
                offer = s.window(INSTALLING_SIZE, hwnd=main.hwnd)
                self.assertTrue(e2e.wait_for(lambda: [w for w in e2e.windows(self.prefix)
                                                      if (w.w, w.h) == OFFER_WINDOW_SIZE], 20),
                                "no offer window")
                shot = s.settled(offer, answer + "-2-offer")
                # The tool's content (the stand-in's card) sits where call 3
                # put it: 6 pixels into the black offer window, 628 wide.
                self.assertGreater(e2e.region_brightest(shot, 20, 50, 630, 80), 100,
                                   "no tool content in the offer window")
                for x0, x1 in ((6, 12), (640, 646)):
                    self.assertLess(e2e.region_brightest(shot, x0, 38, x1, 366), 20,
                                    "the tool's content is not where call 3 put it")
                self.assertEqual(self.offer_calls()[:4], ["1", "2", "3", "4"])
                self.assertEqual(len(self.tool_folders()), 1)
                s.click(offer, at)
                self.assertTrue(e2e.wait_for(lambda: call in self.offer_calls(), 20), "the answer did not reach the tool")
                complete = s.window(MAIN_SIZE, hwnd=main.hwnd, timeout=300)
                s.settled(complete, answer + "-3-complete")
                self.assertFalse([w for w in e2e.windows(self.prefix) if (w.w, w.h) == OFFER_WINDOW_SIZE],
                                 "the offer window stayed")
                self.assertInstalledTree(self.prefix.unix(DEFAULT_FOLDER))
                self.assertEqual(self.log_count(log_line), 1)
                s.click(complete, AT_CLOSE)
                self.assertEqual(s.wait_end(), 1)
                # The tool was told the answer, confirmed it and was finalised.
                self.assertEqual(self.offer_calls(), ["1", "2", "3", "4", call, "7", "9"])
                self.assertEqual(self.log_count("do uninit fusion"), 1)
                self.assertEqual(self.tool_folders(), [], "the offer tool folder stayed")
                names = [n for n, _, _ in self.standin.reports()]
                self.assertIn("adshowed", names)
                self.assertIn("ad" + answer, names)
                self.assertLess(names.index("adshowed"), names.index("installstart"))


if __name__ == "__main__":
    e2e.main(sys.argv)
