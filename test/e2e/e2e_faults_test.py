#!/usr/bin/env python3
"""Faults from outside, with the real VynPack.exe: a network that accepts and
never answers (or answers one byte a second), a drive that fills up between
the checks and the extraction, a run killed during the engine installation
or the emulator registration and run again, and an install drive that
refuses writes or a program of the earlier installation held open.

usage: e2e_faults_test.py --build BUILD_DIR --prefix-template PREFIX [unittest args]
"""
import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402
from e2e import (AT_CLOSE, AT_INSTALL, AT_PROMPT_CONTINUE, INSTALLING_SIZE, MAIN_SIZE,  # noqa: E402
                 PROMPT_SIZE, Session)

FOLDER = r"C:\VynE2E\Vyn"
STATUS = r"C:\e2e\install_info.txt"
# A silent install against a server that never answers may take the waits
# the installer keeps itself beyond a normal install (about 10 s of the
# configuration query, the last reports and the shutdown); before they were
# kept it did not end at all. The bound leaves room for a loaded machine.
NETWORK_FAULT_BOUND_S = 90


class FaultsTest(e2e.E2ETestCase):
    group = "faults"

    def setUp(self):
        super().setUp()
        os.makedirs(os.path.dirname(self.prefix.unix(STATUS)), exist_ok=True)

    # -- helpers
    def install(self, *extra, exe=None, folder=FOLDER, env=None, timeout=300, watch=None):
        args = ["-silent", "-installpath:" + folder, "-outputpath:" + STATUS, *extra]
        outcome = e2e.run_installer(self.prefix, exe or self.build.vynpack, args, timeout=timeout,
                                    env_extra=env, watch=watch, poll=0.05)
        self.save("stdout-%d.txt" % int(time.time() * 1000), outcome.stdout)
        self.assertFalse(outcome.timed_out, "the installer did not end in %d s" % timeout)
        return outcome

    def status(self):
        path = self.prefix.unix(STATUS)
        if not os.path.isfile(path):
            return ""
        with open(path, "rb") as f:
            return f.read().decode("utf-8", "replace").replace("\r\n", "\n")

    def work_files(self):
        folder = self.prefix.work_folder
        return sorted(os.listdir(folder)) if os.path.isdir(folder) else []

    def small_drive(self, **kwargs):
        if not e2e.SmallDrive.possible():
            self.skipTest("mounting a size-limited drive needs root")
        drive = e2e.SmallDrive(self.prefix, self.artifacts, **kwargs).create()
        self.addCleanup(drive.destroy)
        return drive

    def stall_server(self, mode):
        server = e2e.StallServer(mode)
        self.addCleanup(server.close)
        return server

    def assertRegisteredAt(self, folder):
        self.assertEqual(self.prefix.reg_text(e2e.VENDOR_KEY, "InstallPath"), folder)
        self.assertEqual(self.prefix.reg_text(e2e.UNINSTALL_KEY, "InstallLocation"), folder)

    def log_mark(self, text):
        """A watch that is true once the log holds |text| once more than now."""
        before = self.prefix.log_text().count(text)
        return lambda _elapsed=None: self.prefix.log_text().count(text) > before

    # -- a network that never answers
    def test_silent_install_ends_when_the_network_never_answers(self):
        for mode in ("silent", "drip"):
            with self.subTest(mode=mode):
                server = self.stall_server(mode)
                outcome = self.install(env=server.env(), timeout=300)
                print("%s network: ended after %.1f s" % (mode, outcome.seconds), flush=True)
                self.assertEqual(outcome.exit_code, 0, outcome.stdout)
                self.assertGreater(server.accepted, 0, "the installer never called the server")
                self.assertLess(outcome.seconds, NETWORK_FAULT_BOUND_S,
                                "the process outlived the installer's own waits")
                self.assertEqual(outcome.stdout.strip().splitlines()[-1], "progress=100")
                self.assertInstalledTree(self.prefix.unix(FOLDER))
                log = self.prefix.log_text()
                self.assertIn("silent install exit code 0", log)
                server.close()

    def test_interactive_session_closes_when_the_network_never_answers(self):
        if not os.environ.get("DISPLAY"):
            self.skipTest("no X display")
        server = self.stall_server("silent")
        s = Session(self, env_extra=server.env())
        main = s.window(MAIN_SIZE)
        s.main_screen(main, "1-main")
        s.click(main, AT_INSTALL)
        complete = s.window(MAIN_SIZE, hwnd=main.hwnd, timeout=300)
        # The complete screen comes after the installing one has shown.
        self.assertTrue(e2e.wait_for(lambda: "Install complete" in self.prefix.log_text(), 120))
        s.settled(complete, "2-complete")
        s.click(complete, AT_CLOSE)
        started = time.time()
        self.assertEqual(s.wait_end(NETWORK_FAULT_BOUND_S), 1)
        print("closed %.1f s after the click" % (time.time() - started), flush=True)
        self.assertGreater(server.accepted, 0)

    # -- a drive that fills up
    def test_silent_install_onto_a_drive_that_fills_up(self):
        drive = self.small_drive()
        folder = drive.root + r"\Vyn"
        filled = []
        init_done = self.log_mark(e2e.MAIN_SCREEN_MARK)

        def fill_after_the_checks(_elapsed):
            # "File Init end": the space check has passed, the extraction has
            # not begun (it waits 570 ms for the install to begin).
            if not filled and init_done():
                drive.fill(leave_bytes=256 * 1024)
                filled.append(time.time())
            return False

        outcome = self.install(folder=folder, watch=fill_after_the_checks)
        self.assertTrue(filled, "the drive was never filled")
        self.assertEqual(outcome.exit_code, 101, outcome.stdout)
        self.assertEqual(outcome.stdout.strip().splitlines()[-1], "errorNo=101")
        status = self.status()
        self.assertTrue(status.endswith("errorNo=101"), status)
        self.assertNotIn("progress=100", status)
        log = self.prefix.log_text()
        self.assertIn("disk full", log)
        reports = self.assertReports(["diagnose", "installstart", "installed"])
        failure = reports[-1][1]
        self.assertEqual(failure.get("executeResult"), "1")
        self.assertEqual(failure.get("failMsg"), "1601", reports[-1][2])  # output error
        self.assertEqual(self.work_files(), [], "the payload's work files are left behind")
        self.assertIsNone(self.prefix.reg_query(e2e.VENDOR_KEY), "a failed install was registered")
        # Once the space is back, a second run installs over what the first left.
        os.remove(os.path.join(drive.mount, "other-program.bin"))
        os.remove(self.prefix.unix(STATUS))
        again = self.install(folder=folder)
        self.assertEqual(again.exit_code, 0, again.stdout)
        self.assertInstalledTree(os.path.join(drive.mount, "Vyn"))

    def test_interactive_install_onto_a_drive_that_fills_up_shows_the_failure(self):
        if not os.environ.get("DISPLAY"):
            self.skipTest("no X display")
        drive = self.small_drive()
        folder = drive.root + r"\Vyn"
        # A payload that takes a while to unpack: the drive fills up while it
        # is being unpacked, after the install click's space check.
        archive, _ = e2e.grown_payload(self.build, 40)
        exe = e2e.installer_with_payload(self.prefix, self.build, archive,
                                         os.path.join(self.artifacts, "grown", "VynPack.exe"))
        s = Session(self, "-installpath:" + folder, exe=exe)
        main = s.window(MAIN_SIZE)
        s.main_screen(main, "1-main")
        s.click(main, AT_INSTALL)
        bin_folder = os.path.join(drive.mount, "Vyn", "bin")
        self.assertTrue(e2e.wait_for(lambda: os.path.isdir(bin_folder) and os.listdir(bin_folder),
                                     120, step=0.05), "the extraction did not begin")
        drive.fill(leave_bytes=256 * 1024)
        prompt = s.window(PROMPT_SIZE, timeout=180)
        shot = s.settled(prompt, "2-failure")
        self.assertGreater(e2e.region_spread(shot, 20, 50, 470, 140), 60, "the failure text is not drawn")
        log = self.prefix.log_text()
        self.assertIn("install failed, code 101", log)
        self.assertIn("disk full", log)
        self.assertNotIn("Install complete", log)
        s.click(prompt, AT_PROMPT_CONTINUE)
        self.assertEqual(s.wait_end(60), 1)
        self.assertEqual(self.work_files(), [], "the payload's work files are left behind")

    # -- killed and run again
    def test_killed_during_the_engine_installation_or_registration_then_run_again(self):
        cases = (("engine", "VYNVM"), ("registration", "VYNCONSOLE"))
        for stage, program in cases:
            with self.subTest(stage=stage):
                record = self.prefix.unix(r"C:\e2e\%s.txt" % program.lower())
                env = {"VYN_STANDIN_%s_RECORD" % program: r"C:\e2e\%s.txt" % program.lower(),
                       "VYN_STANDIN_%s_DELAY_MS" % program: "60000"}

                def running(_elapsed):
                    return os.path.isfile(record) and os.path.getsize(record) > 0

                first = self.install(env=env, watch=running)
                self.assertTrue(first.killed, "the first run ended before it was killed: %s"
                                % first.exit_code)
                self.prefix.stop_server()  # as after a power cut: nothing of it lives on
                second = self.install()
                self.assertEqual(second.exit_code, 0, second.stdout)
                self.assertInstalledTree(self.prefix.unix(FOLDER))
                self.assertRegisteredAt(FOLDER)
                self.assertEqual(self.work_files(), [], "leftovers in the work folder")
                os.remove(record)
                os.remove(self.prefix.unix(STATUS))

    # -- a drive that refuses writes; a file held open
    def test_read_only_install_drive_fails_with_a_numbered_error(self):
        drive = self.small_drive()
        drive.remount_read_only()
        outcome = self.install(folder=drive.root + r"\Vyn")
        self.assertNotEqual(outcome.exit_code, 0, outcome.stdout)
        self.assertIn(outcome.exit_code, range(101, 112), outcome.stdout)
        self.assertEqual(outcome.stdout.strip().splitlines()[-1], "errorNo=%d" % outcome.exit_code)
        self.assertIn("install failed, code %d" % outcome.exit_code, self.prefix.log_text())
        self.assertIsNone(self.prefix.reg_query(e2e.VENDOR_KEY), "a failed install was registered")

    def test_file_of_the_earlier_installation_held_open_fails_with_101(self):
        """A held-open file of the earlier installation ends the install with
        101, whether it is one of the product's own programs or another file
        (here the console, which the installer neither runs nor closes): its
        old copy would otherwise stay behind a success. The log names it."""
        first = self.install()
        self.assertEqual(first.exit_code, 0, first.stdout)
        child = os.path.join(self.build.bin, "vyn_test_child.exe")
        for name, logged in (("Vyn.exe", "err output:"), ("VynConsole.exe", "Can not delete:VynConsole.exe")):
            with self.subTest(name=name):
                os.remove(self.prefix.unix(STATUS))
                held = FOLDER + "\\bin\\" + name
                proc, out, err = e2e.start_installer(self.prefix, child, ["lock", held, "120000"])
                try:
                    self.assertTrue(e2e.wait_for(lambda: self._locked(held), 30),
                                    "the file is not held open")
                    again = self.install()
                    self.assertEqual(again.exit_code, 101, again.stdout)
                    self.assertEqual(again.stdout.strip().splitlines()[-1], "errorNo=101")
                    log = self.prefix.log_text()
                    self.assertIn("install failed, code 101", log)
                    self.assertIn(logged, log)
                    self.assertNotIn("progress=100", self.status())
                finally:
                    proc.kill()
                    proc.wait()
                    out.close()
                    err.close()

    def _locked(self, win_path):
        code, _, _ = self.prefix.wine("cmd", "/c", "type", win_path, ">", "NUL", timeout=60)
        return code != 0


if __name__ == "__main__":
    e2e.main(sys.argv)
