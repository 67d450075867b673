#!/usr/bin/env python3
"""Silent installs of the real VynPack.exe ("-silent"): exit codes, progress
lines on standard output and in the status file, the installed tree, the
registry, the shortcuts, the reports the API stand-in receives, the log, and
no credential in any of them; the folder refusal (111), the restart (110),
the extraction failure (101), a run killed while installing and run again,
and a second instance (107).

usage: e2e_silent_test.py --build BUILD_DIR --prefix-template PREFIX [unittest args]
"""
import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402

FOLDER = r"C:\VynE2E\Vyn"
STATUS = r"C:\e2e\install_info.txt"


def corrupt_copy(source, target, payload):
    """A copy of the installer whose embedded payload has damaged packed data:
    the built-in decoder and the 7-Zip tool both refuse it."""
    with open(source, "rb") as f:
        exe = bytearray(f.read())
    with open(payload, "rb") as f:
        packed = f.read()
    at = exe.find(packed)
    if at < 0:
        raise RuntimeError("the demo payload is not embedded in " + source)
    middle = at + len(packed) // 2
    for i in range(middle, middle + 256):
        exe[i] ^= 0x5A
    os.makedirs(os.path.dirname(target), exist_ok=True)
    with open(target, "wb") as f:
        f.write(exe)


class SilentTest(e2e.E2ETestCase):
    group = "silent"

    def setUp(self):
        super().setUp()
        os.makedirs(os.path.dirname(self.prefix.unix(STATUS)), exist_ok=True)

    def install(self, *extra, exe=None, folder=FOLDER, env=None, timeout=300, watch=None):
        args = ["-silent", "-installpath:" + folder, "-outputpath:" + STATUS, *extra]
        outcome = e2e.run_installer(self.prefix, exe or self.build.vynpack, args, timeout=timeout,
                                    env_extra=env, watch=watch)
        self.save("stdout.txt", outcome.stdout)
        self.assertFalse(outcome.timed_out, "the installer did not end in %d s" % timeout)
        return outcome

    def status(self):
        path = self.prefix.unix(STATUS)
        if not os.path.isfile(path):
            return None
        with open(path, "rb") as f:
            text = f.read().decode("utf-8", "replace")
        self.save("install_info.txt", text)
        # Written in text mode ("a+"): the line ends are CRLF on Windows.
        return text.replace("\r\n", "\n")

    def work_files(self):
        folder = self.prefix.work_folder
        return sorted(os.listdir(folder)) if os.path.isdir(folder) else []

    def assertProgressLines(self, stdout, status):
        values = e2e.progress_values(stdout)
        self.assertGreaterEqual(len(values), 3, stdout)
        self.assertEqual(values, sorted(values), "progress goes only forward")
        self.assertEqual(stdout.strip().splitlines()[-1], "progress=100", stdout)
        # The status file: "progress=%.1f\n" lines, then "progress=100" with no line end.
        lines = status.split("\n")
        self.assertEqual(lines[-1], "progress=100", status)
        for line in lines[:-1]:
            self.assertRegex(line, r"^progress=\d+\.\d$")
        self.assertGreaterEqual(len(lines), 3, status)

    def test_install_end_to_end(self):
        outcome = self.install()
        self.assertEqual(outcome.exit_code, 0, outcome.stdout + outcome.stderr)
        status = self.status()
        self.assertIsNotNone(status, "no status file at " + STATUS)
        self.assertProgressLines(outcome.stdout, status)

        install = self.prefix.unix(FOLDER)
        self.assertInstalledTree(install)
        with open(os.path.join(install, "bin", "language.ini"), "rb") as f:
            self.assertRegex(f.read().decode("utf-8", "replace"), r"(?i)language=\S+")
        # The engine's first start made an emulator instance through the console.
        self.assertTrue(os.path.isdir(os.path.join(install, "bin", "data", "base7")),
                        "the disk image was not unpacked")

        vendor = self.prefix.reg_query(e2e.VENDOR_KEY)
        self.assertIsNotNone(vendor, "no vendor key")
        self.assertEqual(vendor.get("InstallPath", (None, None))[1], FOLDER)
        self.assertEqual(vendor.get("Channel", (None, None))[1], "cn")
        uninstall = self.prefix.reg_query(e2e.UNINSTALL_KEY)
        self.assertIsNotNone(uninstall, "no uninstall entry")
        self.assertEqual(uninstall["InstallLocation"][1], FOLDER)
        self.assertEqual(uninstall["UninstallString"][1], '"%s\\bin\\Vyn_unload.exe"' % FOLDER)
        self.assertEqual(uninstall["DisplayVersion"][1], "7.0.6.2000")
        for key in e2e.PROTOCOL_KEYS:
            self.assertIsNotNone(self.prefix.reg_query(key), key)
        command = self.prefix.reg_query(r"HKCR\Vyn\shell\open\command") or {}
        self.assertIn('"%s\\bin\\Vyn.exe"' % FOLDER, command.get("(Default)", ("", ""))[1])

        # Silent shortcuts: the player on the desktop and in the start menu,
        # the manager on the desktop; no arguments.
        player = FOLDER + r"\bin\Vyn.exe"
        for link in (os.path.join(self.prefix.desktop, e2e.PRODUCT_SHORTCUT),
                     os.path.join(self.prefix.start_menu, e2e.START_MENU_FOLDER,
                                  e2e.PRODUCT_SHORTCUT)):
            resolved = self.prefix.shortcut(link)
            self.assertIsNotNone(resolved, "missing shortcut " + link)
            self.assertEqual(resolved["path"].lower(), player.lower(), link)
            self.assertEqual(resolved["arguments"], "", link)
        manager = self.prefix.shortcut(os.path.join(self.prefix.desktop, e2e.MANAGER_SHORTCUT))
        self.assertIsNotNone(manager, "missing manager shortcut")
        self.assertEqual(manager["path"].lower(), (FOLDER + r"\bin\MultiDeckManager.exe").lower())

        # Reports, in order: checks passed (the empty pair before result=0),
        # install start, install success.
        reports = self.assertReports(["diagnose", "installstart", "installed"])
        diagnose = reports[0][2]["params"][10:]
        self.assertEqual(diagnose[:2], [["", ""], ["result", "0"]], diagnose)
        self.assertEqual(reports[0][1].get("installType"), "normal")
        self.assertEqual(reports[1][1].get("installType"), "normal")
        self.assertEqual(reports[2][1].get("executeResult"), "0")

        log = self.prefix.log_text()
        for line in ("install pack start", "Start Extract File", "Un7z start", "Un7z end",
                     "silence install end"):
            self.assertIn(line, log)
        self.assertNoSecrets("the log", log)
        self.assertNoSecrets("the status file", status)
        self.assertNoSecrets("standard output", outcome.stdout)
        self.assertEqual(self.work_files(), [], "the payload's work files are left behind")

    def test_first_installation_starts_the_products_programs_before_users_may_change_them(self):
        # The install folder is opened to users ("Ensure File Security") only
        # as the last step: on a first installation the elevated starts of the
        # product's own programs (engine setup, the player's first start) come
        # before it, while only administrators may change bin\.
        outcome = self.install("-debug")
        self.assertEqual(outcome.exit_code, 0, outcome.stdout)
        log = self.prefix.log_text()
        grant = log.find("Ensure File Security Successful")
        self.assertGreaterEqual(grant, 0, "the folder was not opened to users")
        for started in ("vbox install cmd:", "InitDevice start param"):
            at = log.find(started)
            self.assertGreaterEqual(at, 0, "not logged: " + started)
            self.assertLess(at, grant, started + " comes after the folder was opened to users")
        self.assertEqual(log.count("Ensure File Security"), 1)

    def test_unacceptable_folder_ends_with_111_before_any_file(self):
        drive_c = os.path.join(self.prefix.path, "drive_c")
        for folder in (r"C:\Vyn%TEMP%\Vyn", r"C:\Games.\Vyn"):
            with self.subTest(folder=folder):
                # Wine drops a name's trailing dot ("Games." is made as
                # "Games"): only the listing shows that nothing was made.
                before = sorted(os.listdir(drive_c))
                outcome = self.install(folder=folder)
                self.assertEqual(outcome.exit_code, 111, outcome.stdout)
                self.assertIn("errorNo=111", outcome.stdout)
                self.assertTrue((self.status() or "").endswith("errorNo=111"), self.status())
                self.assertEqual(sorted(os.listdir(drive_c)), before, "a folder was made")
                self.assertIsNone(self.prefix.reg_query(e2e.VENDOR_KEY))
                self.assertNotIn("installstart", [n for n, _, _ in self.standin.reports()])
                os.remove(self.prefix.unix(STATUS))

    def test_engine_asking_for_a_restart_ends_with_110(self):
        outcome = self.install(env={"VYN_STANDIN_VYNVM_EXIT_CODE": "3"})
        self.assertEqual(outcome.exit_code, 110, outcome.stdout)
        self.assertEqual(outcome.stdout.strip().splitlines()[-1], "errorNo=110")
        self.assertTrue(self.status().endswith("errorNo=110"), self.status())
        self.assertInstalledTree(self.prefix.unix(FOLDER))
        self.assertIn("vbox install  return:3", self.prefix.log_text())

    def test_damaged_payload_fails_with_101_and_its_report(self):
        exe = os.path.join(self.artifacts, "damaged", "VynPack.exe")
        corrupt_copy(self.build.vynpack, exe, self.build.payload)
        outcome = self.install(exe=exe)
        self.assertEqual(outcome.exit_code, 101, outcome.stdout)
        self.assertEqual(outcome.stdout.strip().splitlines()[-1], "errorNo=101")
        self.assertTrue(self.status().endswith("errorNo=101"), self.status())
        log = self.prefix.log_text()
        built_in = re.search(r"Un7z failed:(-?\d+), once again!", log)
        self.assertIsNotNone(built_in, "the built-in decoder's failure is not logged")
        reports = self.assertReports(["diagnose", "installstart", "installed"])
        failure = reports[-1][1]
        self.assertEqual(failure.get("executeResult"), "1")
        code = int(built_in.group(1))
        expected = {11: "1601", 1: "1602", 2: "1603", 21: "1604"}.get(code, str(code))
        self.assertEqual(failure.get("failMsg"), expected, reports[-1][2])
        self.assertNoSecrets("the log", log)

    def test_killed_while_extracting_then_run_again(self):
        # A payload big enough that the extraction lasts a while; the first
        # run is killed as soon as the first files have appeared.
        archive, manifest = e2e.grown_payload(self.build, 40)
        exe = e2e.installer_with_payload(self.prefix, self.build, archive,
                                         os.path.join(self.artifacts, "grown", "VynPack.exe"))
        install = self.prefix.unix(FOLDER)
        bin_folder = os.path.join(install, "bin")

        def extracting(_elapsed):
            return os.path.isdir(bin_folder) and len(os.listdir(bin_folder)) > 0

        first = self.install(exe=exe, watch=extracting)
        self.assertTrue(first.killed, "the first run ended before it was killed: %s" % first.exit_code)
        self.prefix.stop_server()  # as after a reboot: nothing of the first run lives on
        self.assertNotEqual(e2e.tree_differences(manifest, install), [],
                            "the first run was not killed before the extraction ended")
        second = self.install(exe=exe)
        self.assertEqual(second.exit_code, 0, second.stdout)
        self.assertEqual(e2e.tree_differences(manifest, install, skip=("bin/language.ini",)), [])
        self.assertEqual(self.work_files(), [], "leftovers in the work folder")

    def test_second_instance_ends_with_107(self):
        proc, out, err = e2e.start_installer(
            self.prefix, self.build.vynpack,
            ["-silent", "-installpath:" + FOLDER, "-outputpath:" + STATUS],
            env_extra={"VYN_STANDIN_VYNVM_RUN_MS": "15000"})
        try:
            # The first one is installing (its engine installer runs).
            self.assertTrue(e2e.wait_for(lambda: os.path.isdir(os.path.join(
                self.prefix.unix(FOLDER), "vynvm")), 120), "the first installer did not start")
            second = e2e.run_installer(self.prefix, self.build.vynpack, ["-silent"], timeout=60)
            self.assertEqual(second.exit_code, 107)
            self.assertEqual(second.stdout, "")
            self.assertEqual(proc.wait(timeout=300), 0, e2e.read_back(out))
        finally:
            if proc.poll() is None:
                proc.kill()
            out.close()
            err.close()


if __name__ == "__main__":
    e2e.main(sys.argv)
