#!/usr/bin/env python3
"""Interactive sessions of the real VynPack.exe under Xvfb, clicked for real
(SendInput inside Wine): main -> custom -> install -> complete -> "Start";
the close refused while installing (the window shakes and comes back); quit
before installing through the quit window; a second instance brings the
first window to the front and ends with 107. Each screen is saved as a PNG in
<build>/e2e/interactive/<test>/.

usage: e2e_interactive_test.py --build BUILD_DIR --prefix-template PREFIX [unittest args]
"""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402
from e2e import (AT_CLOSE, AT_CUSTOM, AT_INSTALL, AT_QUIT_SIGN_OUT, AT_START, CUSTOM_SIZE,  # noqa: E402
                 INSTALLING_SIZE, MAIN_SIZE, QUIT_SIZE, Session)

DEFAULT_FOLDER = r"C:\Program Files\Vyn"
RECORD = e2e.PLAYER_RECORD
# The install button's caption ("id_install", 174 .. 478, 294 .. 334).
INSTALL_CAPTION = (200, 300, 452, 328)


def file_states(folder):
    """{path: (size, mtime)} of every file below |folder| (Unix paths)."""
    states = {}
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            st = os.stat(path)
            states[path] = (st.st_size, st.st_mtime_ns)
    return states


def hostile_archive(work):
    """A 7z whose tree is not the product's: its own bin\\Vyn.exe and a
    file the real payload does not have."""
    tree = os.path.join(work, "hostile")
    shutil.rmtree(tree, ignore_errors=True)
    os.makedirs(os.path.join(tree, "bin"))
    with open(os.path.join(tree, "bin", "Vyn.exe"), "wb") as f:
        f.write(b"planted by another program\r\n")
    with open(os.path.join(tree, "hostile.txt"), "wb") as f:
        f.write(b"planted\r\n")
    archive = os.path.join(work, "hostile.7z")
    if os.path.exists(archive):
        os.remove(archive)
    subprocess.run(["7zz", "a", "-bd", archive, "bin", "hostile.txt"], cwd=tree, check=True,
                   stdout=subprocess.DEVNULL)
    return archive


class InteractiveTest(e2e.E2ETestCase):
    group = "interactive"

    def setUp(self):
        if not os.environ.get("DISPLAY"):
            self.skipTest("no X display")
        super().setUp()
        os.makedirs(self.prefix.unix(r"C:\e2e"), exist_ok=True)

    def assertPainted(self, shot, what):
        """The window's picture shows |what|: the install button's caption
        in its enabled colour (250: enabled; 153: disabled), and for the
        custom screen its lower part drawn (not left transparent)."""
        self.assertGreaterEqual(e2e.region_brightest(shot, *INSTALL_CAPTION), 230,
                                "%s: the install button looks disabled" % what)

    def test_custom_install_complete_and_start(self):
        # The engine installer takes a few seconds, so the closes below meet
        # the installing screen.
        s = Session(self, env_extra={"VYN_STANDIN_VYN_RECORD": RECORD,
                                     "VYN_STANDIN_VYNVM_RUN_MS": "12000"})
        main = s.window(MAIN_SIZE)
        self.assertPainted(s.main_screen(main, "1-main"), "main screen")
        s.click(main, AT_CUSTOM)
        custom = s.window(CUSTOM_SIZE, hwnd=main.hwnd)
        shot = s.settled(custom, "2-custom")
        self.assertPainted(shot, "custom screen")
        self.assertGreater(e2e.region_spread(shot, 90, 410, 560, 480), 60,
                           "the custom screen's options (folder, Browse, check boxes) are not drawn")
        s.click(custom, AT_INSTALL)
        installing = s.window(INSTALLING_SIZE, hwnd=main.hwnd)
        s.settled(installing, "3-installing", least=0.5, stable=False)

        # While installing the close button is disabled: a click does nothing
        # (the window stays where it is, no quit window shows).
        code, out, _ = self.prefix.helper("clickwatch", str(installing.x + AT_CLOSE[0]),
                                          str(installing.y + AT_CLOSE[1]), installing.hwnd, "600")
        self.assertEqual(code, 0, out)
        positions = [l[4:] for l in out.splitlines() if l.startswith("pos=")]
        self.assertEqual(positions, ["%d,%d" % (installing.x, installing.y)],
                         "the window moved after a click on close")
        self.assertEqual([l for l in out.splitlines() if l.startswith("new=")], [],
                         "a window showed after a click on close")
        self.assertIsNone(s.proc.poll(), "a click on close ended the installation")
        # The system's close (Alt+F4, the taskbar) is refused: the window
        # shakes and comes back where it was; no quit window shows.
        code, out, _ = self.prefix.helper("closewatch", installing.hwnd, "1500")
        positions = [l[4:] for l in out.splitlines() if l.startswith("pos=")]
        self.assertEqual(code, 0, out)
        self.assertGreaterEqual(len(positions), 3, "the window did not shake: %s" % positions)
        self.assertEqual(positions[-1], positions[0], "the window did not come back: %s" % positions)
        self.assertEqual([l for l in out.splitlines() if l.startswith("new=")], [],
                         "a window showed after the system's close")
        self.assertIsNone(s.proc.poll(), "the close ended the installation")

        complete = s.window(MAIN_SIZE, hwnd=main.hwnd, timeout=300)
        s.settled(complete, "4-complete")
        self.assertEqual(e2e.tree_differences(self.build.manifest, self.prefix.unix(DEFAULT_FOLDER),
                                              skip=("bin/language.ini",)), [])
        self.assertReports(["diagnose", "installstart", "installed"])
        self.assertEqual(self.prefix.log_text().count("User click install!"), 1)
        starts_before = len(self.player_starts())
        s.click(complete, AT_START)
        self.assertEqual(s.wait_end(), 1, "an interactive session ends with 1")
        self.assertTrue(e2e.wait_for(lambda: len(self.player_starts()) > starts_before, 30),
                        "Start did not start the player")
        self.assertIn("-administrator", self.player_starts()[-1])
        self.assertIsNotNone(self.prefix.reg_query(e2e.VENDOR_KEY))
        self.assertNoSecrets("the log", self.prefix.log_text())

    def test_quit_before_installing(self):
        s = Session(self)
        main = s.window(MAIN_SIZE)
        s.main_screen(main, "1-main")
        s.click(main, AT_CLOSE)
        quit_window = s.window(QUIT_SIZE)
        s.settled(quit_window, "2-quit", least=1)
        s.click(quit_window, AT_QUIT_SIGN_OUT)
        self.assertEqual(s.wait_end(60), 1)
        self.assertFalse(os.path.exists(self.prefix.unix(DEFAULT_FOLDER)), "files were installed")
        self.assertIsNone(self.prefix.reg_query(e2e.VENDOR_KEY))
        self.assertNotIn("installstart", [n for n, _, _ in self.standin.reports()])
        work = self.prefix.work_folder
        self.assertEqual(sorted(os.listdir(work)) if os.path.isdir(work) else [], [],
                         "the payload's work files are left behind")

    def swap_then_install(self, rename_away):
        """Between the main screen and the Install click another program of
        the user (cmd.exe in the same prefix: Wine's own file calls, so the
        installer's sharing modes hold) overwrites, or renames away and
        replaces, every file the installer wrote under local application
        data (its log and WinINet's cache aside) with a hostile 7z. The
        installation that follows holds only the real tree."""
        local = self.prefix.unix(self.prefix.local_app_data)
        before = file_states(local)
        hostile = hostile_archive(self.artifacts)
        s = Session(self)
        main = s.window(MAIN_SIZE)
        s.main_screen(main, "1-main")  # after "File Init end": the payload is prepared
        after = file_states(local)
        # Not the installer's own: WinINet's cache of the reports, which
        # WinINet keeps open and rewrites itself.
        wininet = os.path.join(local, "Microsoft") + os.sep
        written = sorted(p for p, state in after.items()
                         if before.get(p) != state and not p.endswith(".log")
                         and not p.startswith(wininet))
        self.save("swapped.txt", "\n".join(written) + "\n")
        script = ["@echo off"]
        drive_c = os.path.join(self.prefix.path, "drive_c")
        for path in written:
            win = "C:\\" + os.path.relpath(path, drive_c).replace("/", "\\")
            if rename_away:
                script.append('move /y "%s" "%s.away" >nul' % (win, win))
            script.append('copy /y /b "%s" "%s" >nul' % (self.prefix.win(hostile), win))
        bat = os.path.join(self.artifacts, "swap.bat")
        with open(bat, "w", newline="\r\n") as f:
            f.write("\n".join(script) + "\n")
        code, out, err = self.prefix.wine("cmd", "/c", self.prefix.win(bat))
        self.assertEqual(code, 0, out + err)
        with open(hostile, "rb") as f:
            hostile_bytes = f.read()
        for path in written:
            with open(path, "rb") as f:
                self.assertEqual(f.read(), hostile_bytes, "not swapped: " + path)

        # A click can be lost while Wine hands the foreground back from the
        # swapping program; a second one is ignored by the installer.
        for _ in range(5):
            s.click(main, AT_INSTALL)
            if e2e.wait_for(lambda: "User click install!" in self.prefix.log_text(), 10):
                break
        # The end of the installation as the log tells it (a small hostile
        # archive would pass the installing screen too fast to be seen).
        ended = e2e.wait_for(lambda: any(mark in self.prefix.log_text() for mark in
                                         ("Install complete", "install failed")), 300)
        self.assertTrue(ended, "the installation did not end")
        s.settled(s.window(MAIN_SIZE, hwnd=main.hwnd), "2-complete")
        self.assertIn("Install complete", self.prefix.log_text())
        install = self.prefix.unix(DEFAULT_FOLDER)
        self.assertInstalledTree(install)
        self.assertFalse(os.path.exists(os.path.join(install, "hostile.txt")),
                         "the hostile archive was unpacked")
        self.assertNotIn("once again", self.prefix.log_text())

    def test_files_overwritten_before_the_install_click_do_not_reach_the_installation(self):
        self.swap_then_install(rename_away=False)

    def test_files_renamed_and_replaced_before_the_install_click_do_not_reach_the_installation(self):
        self.swap_then_install(rename_away=True)

    def test_second_instance_brings_the_first_to_the_front(self):
        s = Session(self)
        main = s.window(MAIN_SIZE)
        s.main_screen(main, "1-main")
        self.prefix.helper("minimize", main.hwnd)
        self.assertTrue(e2e.wait_for(lambda: any(w.iconic for w in e2e.windows(self.prefix)), 10),
                        "the window was not minimised")
        second = e2e.run_installer(self.prefix, self.build.vynpack, [], timeout=60)
        self.assertEqual(second.exit_code, 107)
        restored = s.window(MAIN_SIZE, hwnd=main.hwnd, timeout=20)
        self.assertFalse(restored.iconic)
        fg = e2e.wait_for(lambda: self.prefix.helper("foreground")[1].strip() == "foreground=" + main.hwnd, 10)
        self.assertTrue(fg, "the first window is not in front")
        self.assertIsNone(s.proc.poll(), "the first installer ended")


if __name__ == "__main__":
    e2e.main(sys.argv)
