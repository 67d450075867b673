#!/usr/bin/env python3
"""The installer session's own rules, seen from the outside with the real
VynPack.exe: the emulator instances' settings reset over an earlier
installation, the user's "delete" reaching the emulator's first start, the
agreement box pressed and let go outside it, the custom folder checked on
every way to install, the main screen never drawn over the installing
screen, and a silent install whose engine failed not ending as a success.
Screens are saved as PNGs in <build>/e2e/session/<test>/.

usage: e2e_session_test.py --build BUILD_DIR --prefix-template PREFIX [unittest args]
"""
import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402
from e2e import (AT_CLOSE, AT_CUSTOM, AT_INSTALL, AT_PROMPT_CONTINUE, AT_QUIT_SIGN_OUT,  # noqa: E402
                 AT_SAVEDATA, CUSTOM_SIZE, INSTALLING_SIZE, MAIN_SIZE, PROMPT_SIZE, QUIT_SIZE,
                 Session)

ROOT = r"C:\e2e\old"
FOLDER = ROOT + r"\Program Files\Vyn"
RECORD = e2e.PLAYER_RECORD
STATUS = r"C:\e2e\install_info.txt"
CONFIG_PATH = "/api/token/file/v1_0/config"
ANSWER_MARK = "get config info:"  # logged with "-debug" when the configuration answer came

AT_AGREEMENT = (32, 378)          # the box of "id_checkbox" (16, 104 in the main panel at 6, 262)
AT_AGREEMENT_CUSTOM = (32, 514)   # "id_checkbox_custom" (16, 240 in the custom panel)
AT_QUIT_INSTALL = (396, 144)      # quit window "id_btn_cancal" (320, 128, 152 x 32): install
AGREEMENT_BOX = (22, 368, 42, 390)
# The install button's caption ("id_install", 174 .. 478, 294 .. 334).
INSTALL_CAPTION = (200, 300, 452, 328)


def read_ini(path):
    """{section: {key: value}} of an INI file the profile functions wrote."""
    sections, current = {}, None
    with open(path, "rb") as f:
        raw = f.read()
    text = raw.decode("utf-16") if raw[:2] in (b"\xff\xfe", b"\xfe\xff") else raw.decode("utf-8", "replace")
    for line in text.splitlines():
        line = line.strip()
        m = re.match(r"^\[(.*)\]$", line)
        if m:
            current = sections.setdefault(m.group(1), {})
        elif current is not None and "=" in line:
            key, _, value = line.partition("=")
            current[key.strip()] = value.strip()
    return sections


class SessionTest(e2e.E2ETestCase):
    group = "session"

    def setUp(self):
        super().setUp()
        os.makedirs(self.prefix.unix(r"C:\e2e"), exist_ok=True)

    def need_display(self):
        if not os.environ.get("DISPLAY"):
            self.skipTest("no X display")

    def make_earlier(self):
        """The earlier installation; returns its user data folder (Unix path)."""
        code, out, err = self.prefix.helper("earlier", ROOT)
        self.assertEqual(code, 0, out + err)
        user = re.search(r"^user_data_folder=(.*)$", out, re.M).group(1).strip()
        return self.prefix.unix(user)

    def report_names(self):
        return [n for n, _, _ in self.standin.reports()]

    def status(self):
        with open(self.prefix.unix(STATUS), "rb") as f:
            text = f.read().decode("utf-8", "replace").replace("\r\n", "\n")
        self.save("install_info.txt", text)
        return text

    def quit_before_installing(self, s, window):
        """Close, then "sign out" in the quit window: the session ends. A
        quit window shows only before the installation has begun (the close
        of the installing screen shakes instead), and the session's end is
        the point by which every click before it has been taken and its log
        lines and reports are out."""
        s.click(window, AT_CLOSE)
        s.click(s.window(QUIT_SIZE), AT_QUIT_SIGN_OUT)
        self.assertEqual(s.wait_end(60), 1)

    # -- over an earlier installation

    def test_silent_over_earlier_resets_instances_and_keeps_data(self):
        user = self.make_earlier()
        outcome = e2e.run_installer(self.prefix, self.build.vynpack,
                                    ["-silent", "-outputpath:" + STATUS], timeout=300,
                                    env_extra={"VYN_STANDIN_VYN_RECORD": RECORD})
        self.save("stdout.txt", outcome.stdout)
        self.assertFalse(outcome.timed_out)
        self.assertEqual(outcome.exit_code, 0, outcome.stdout + outcome.stderr)
        # Every instance with a settings file ("Vyn" uses conf.ini, "Vyn_1"
        # and "Vyn_2" their clone files) is reset; the earlier version
        # (7.0.1.0) is not old, so the device names stay.
        for name in ("conf.ini", "clone_Vyn_1_conf.ini", "clone_Vyn_2_conf.ini"):
            ini = read_ini(os.path.join(user, name))
            self.assertNotIn("custom", ini, name)
            self.assertNotIn("Location", ini, name)
            setting = ini.get("setting", {})
            for key in ("app_pass_list_timestamp", "app_notice_list_timestamp", "app_key_type_timestamp"):
                self.assertNotIn(key, setting, name)
            self.assertEqual(setting.get("loadingpage_show"), "true", name)
            self.assertEqual(setting.get("loadingpage_pack_info"), "", name)
            self.assertEqual(setting.get("keepme"), "yes", name)
            self.assertEqual(setting.get("vm_brand"), "brand", name)
        # Silent without "-cleanall" keeps the data.
        starts = self.player_starts()
        self.assertTrue(starts, "the player was never started")
        self.assertIn("-loadAllSaveData", starts[0])
        self.assertReports(["diagnose", "installstart", "installed"])

    def test_delete_chosen_reaches_the_first_start(self):
        self.need_display()
        self.make_earlier()
        s = Session(self, env_extra={"VYN_STANDIN_VYN_RECORD": RECORD})
        main = s.window(MAIN_SIZE)
        s.main_screen(main, "1-main")
        s.click(main, AT_SAVEDATA)  # untick "Install with previous data"
        s.settled(main, "2-main-unticked", least=1)
        s.click(main, AT_INSTALL)
        prompt = s.window(PROMPT_SIZE)
        s.settled(prompt, "3-data-warning", least=1)
        s.click(prompt, AT_PROMPT_CONTINUE)
        s.window(INSTALLING_SIZE, hwnd=main.hwnd)
        complete = s.window(MAIN_SIZE, hwnd=main.hwnd, timeout=300)
        s.settled(complete, "4-complete")
        s.click(complete, AT_CLOSE)
        self.assertEqual(s.wait_end(60), 1)
        starts = self.player_starts()
        self.assertTrue(starts, "the player was never started")
        self.assertIn("-loadVm", starts[0])
        self.assertNotIn("-loadAllSaveData", starts[0])
        log = self.prefix.log_text()
        self.assertNotIn("User save old data", log)
        self.assertNotIn("User click  save old data", log)

    # -- the agreement and the custom folder

    def test_agreement_pressed_and_let_go_outside(self):
        self.need_display()
        s = Session(self)
        main = s.window(MAIN_SIZE)
        ticked = s.main_screen(main, "1-main")
        self.assertTrue(e2e.region_has_blue(ticked, *AGREEMENT_BOX), "the agreement starts ticked")
        code, out, err = self.prefix.helper("press-release", str(main.x + AT_AGREEMENT[0]),
                                            str(main.y + AT_AGREEMENT[1]), str(main.x + 326),
                                            str(main.y + 150))
        self.assertEqual(code, 0, out + err)
        unticked = s.settled(main, "2-let-go-outside", least=1)
        self.assertFalse(e2e.region_has_blue(unticked, *AGREEMENT_BOX), "the press did not untick the box")
        self.assertLess(e2e.region_brightest(unticked, *INSTALL_CAPTION), 230,
                        "Install looks enabled without the agreement")
        s.click(main, AT_INSTALL)
        # The close after it meets the main screen (a quit window, not the
        # installing screen's shake), and once the session has ended the
        # click has had every chance to start an installation.
        self.quit_before_installing(s, main)
        self.assertNotIn("installstart", self.report_names())
        self.assertNotIn("User click install!", self.prefix.log_text())
        self.assertFalse(os.path.exists(self.prefix.unix(r"C:\Program Files\Vyn")), "files were installed")

    def test_custom_folder_checked_on_every_way_to_install(self):
        self.need_display()
        bad = r"C:\VynBad."  # ends in a dot: the folder rules refuse it
        s = Session(self, "-installpath:" + bad)
        main = s.window(MAIN_SIZE)
        s.main_screen(main, "1-main")
        s.click(main, AT_CUSTOM)
        custom = s.window(CUSTOM_SIZE, hwnd=main.hwnd)
        s.settled(custom, "2-custom-refused-folder")
        # The agreement unticked and ticked again does not enable Install
        # for that folder.
        s.click(custom, AT_AGREEMENT_CUSTOM)
        s.settled(custom, "3-unticked", least=1)
        s.click(custom, AT_AGREEMENT_CUSTOM)
        shot = s.settled(custom, "4-ticked-again", least=1)
        self.assertLess(e2e.region_brightest(shot, *INSTALL_CAPTION), 230,
                        "Install looks enabled for a refused folder")
        s.click(custom, AT_INSTALL)
        # The quit window's "install" reaches the same confirmation (the
        # quit window shows: the click on Install before it started nothing).
        s.click(custom, AT_CLOSE)
        quit_window = s.window(QUIT_SIZE)
        s.settled(quit_window, "5-quit", least=1)
        s.click(quit_window, AT_QUIT_INSTALL)
        self.assertTrue(e2e.wait_for(lambda: all(w.hwnd != quit_window.hwnd for w in e2e.windows(self.prefix)),
                                     30), "the quit window stayed after its install")
        # A second quit window (not the installing screen's shake), then the
        # session's end: both installs had every chance by then.
        self.quit_before_installing(s, custom)
        self.assertNotIn("installstart", self.report_names())
        self.assertEqual(self.prefix.log_text().count("install path refused"), 1,
                         "the quit window's install was not refused once")
        for folder in (bad, bad.rstrip(".")):
            self.assertFalse(os.path.exists(self.prefix.unix(folder)), "files were installed to " + folder)

    # -- the main screen and the installing screen

    def test_main_screen_never_covers_the_installing_screen(self):
        self.need_display()
        # The configuration answer takes most of its 3 s: Install is enabled
        # (the earlier installation looked for) before the main screen is
        # posted, which follows the answer.
        switches = os.path.join(self.standin.state_dir, "switches")
        with open(switches, "w", encoding="utf-8") as f:
            f.write(CONFIG_PATH + " slow=2800\n")
        self.addCleanup(os.remove, switches)
        # "-debug": the log then says when the answer came ("get config
        # info:"), and with it when the main screen was posted.
        # The clicking starts with the installer: under load, starting a
        # helper program can take longer than the gap.
        clicker = e2e.start_installer(self.prefix, self.build.helper,
                                      ["click-until", str(AT_INSTALL[0]), str(AT_INSTALL[1]),
                                       str(INSTALLING_SIZE[0]), str(INSTALLING_SIZE[1]), "90000"])
        # The engine installer runs a minute, so the installing screen stays
        # up to be looked at (on a quiet machine the demo installs in
        # seconds and the complete screen would be there instead).
        s = Session(self, "-debug", env_extra={"VYN_STANDIN_VYNVM_RUN_MS": "60000"})
        self.assertEqual(clicker[0].wait(timeout=120), 0, e2e.read_back(clicker[1]) + e2e.read_back(clicker[2]))
        for f in clicker[1:]:
            f.close()
        installing = s.window(INSTALLING_SIZE)
        # The main screen's task has run once "File Init end" is in the log:
        # the file thread posts that task after the answer, and its later
        # log lines reach the log through the same UI queue, behind it.
        self.assertTrue(e2e.wait_for(lambda: e2e.MAIN_SCREEN_MARK in self.prefix.log_text(), 60))
        # And whatever it changed is on the screen once a frame asked for
        # after it has been drawn: the minimise button's hover picture (the
        # pointer's move is taken after the messages posted before it).
        at_min = (installing.w - 54, 22)
        before = s.settled(installing, "1-before-hover", least=0.5, stable=False)
        code, out, err = self.prefix.helper("move", str(installing.x + at_min[0]),
                                            str(installing.y + at_min[1]))
        self.assertEqual(code, 0, out + err)
        min_box = (at_min[0] - 16, at_min[1] - 16, at_min[0] + 16, at_min[1] + 16)
        shot = os.path.join(self.artifacts, "1-installing.png")
        self.assertTrue(e2e.wait_for(lambda: e2e.screenshot(installing, shot) and
                                     e2e.region_bytes(shot, *min_box) != e2e.region_bytes(before, *min_box),
                                     30), "the minimise button's hover was never drawn")
        log = self.prefix.log_text()
        self.assertLess(log.index("User click install!"), log.index(ANSWER_MARK),
                        "Install was clicked only after the configuration answer: nothing to see")
        # Where the main screen has its Install caption (white), the
        # installing screen shows its dark picture.
        self.assertLess(e2e.region_brightest(shot, *INSTALL_CAPTION), 200,
                        "the main screen was drawn over the installing screen")
        self.assertIsNotNone(s.window(INSTALLING_SIZE, hwnd=installing.hwnd))

    # -- a failed part does not end as a success

    def test_silent_engine_failure_is_no_success(self):
        outcome = e2e.run_installer(self.prefix, self.build.vynpack,
                                    ["-silent", r"-installpath:C:\VynE2E\Vyn", "-outputpath:" + STATUS],
                                    timeout=300, env_extra={"VYN_STANDIN_VYNVM_EXIT_CODE": "1"})
        self.save("stdout.txt", outcome.stdout)
        self.assertFalse(outcome.timed_out)
        self.assertEqual(outcome.exit_code, 101, outcome.stdout + outcome.stderr)
        lines = self.status().split("\n")
        # The progress lines, what failed, and the error number last (as
        # every silent failure ends the file).
        self.assertEqual(lines[-1], "errorNo=101")
        self.assertEqual(lines[-2], "failed=VmEngine")
        self.assertNotIn("progress=100", lines)
        self.assertIn("install incomplete:VmEngine", self.prefix.log_text())
        reports = self.assertReports(["diagnose", "installstart", "installed"])
        self.assertEqual(reports[2][1].get("executeResult"), "1")
        self.assertEqual(reports[2][1].get("failMsg"), "VmEngine")


if __name__ == "__main__":
    e2e.main(sys.argv)
