#!/usr/bin/env python3
"""A silent install of the real VynPack.exe where the local application data
folder (a user profile named "Łukasz Пример") and the install folder have
names outside the ANSI code page (Windows-1252 in the test prefix): the
install works, writes where it should (the product, the user data, the
status file and the log), cleans its work files there, and leaves nothing
under a best-fit look-alike name ("Lukasz") or a "?" name.

usage: e2e_unicode_test.py --build BUILD_DIR --prefix-template PREFIX [unittest args]
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402

PROFILE_NAME = "Łukasz Пример"
FOLDER = r"C:\Игры Łódź\Vyn"
SHELL_KEYS = (r"HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders",
              r"HKEY_CURRENT_USER\Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders")


def all_names(root):
    names = set()
    for _, dirs, files in os.walk(root):
        names.update(dirs)
        names.update(files)
    return names


def read_text(path):
    with open(path, "rb") as f:
        return f.read().decode("utf-8", "replace").replace("\r\n", "\n")


class UnicodeTest(e2e.E2ETestCase):
    group = "unicode"

    def point_local_app_data(self, local):
        """The shell's "Local AppData" folder moved to |local|, as a profile
        of that name has it."""
        os.makedirs(self.prefix.unix(local), exist_ok=True)
        value = local.replace("\\", "\\\\")
        text = "Windows Registry Editor Version 5.00\r\n"
        for key in SHELL_KEYS:
            text += '\r\n[%s]\r\n"Local AppData"="%s"\r\n' % (key, value)
        reg = os.path.join(self.artifacts, "local_app_data.reg")
        with open(reg, "wb") as f:
            f.write(b"\xff\xfe" + text.encode("utf-16-le"))
        code, out, err = self.prefix.wine("regedit", "/S", self.prefix.win(reg))
        self.assertEqual(code, 0, out + err)

    def reg_value(self, key, name):
        """A string value read whole: reg.exe's output goes through the code
        page, regedit's export is UTF-16."""
        exported = os.path.join(self.artifacts, "export.reg")
        key = key.replace("HKLM\\", "HKEY_LOCAL_MACHINE\\")
        code, out, err = self.prefix.wine("regedit", "/E", self.prefix.win(exported), key)
        self.assertEqual(code, 0, out + err)
        with open(exported, "rb") as f:
            text = f.read().decode("utf-16")
        for line in text.splitlines():
            prefix = '"%s"="' % name
            if line.startswith(prefix) and line.endswith('"'):
                return line[len(prefix):-1].replace("\\\\", "\\")
        return None

    def test_silent_install_outside_the_code_page(self):
        local = r"C:\users\%s\%s\AppData\Local" % (self.prefix.user, PROFILE_NAME)
        self.point_local_app_data(local)
        local_unix = self.prefix.unix(local)
        drive = self.prefix.unix("C:\\")
        before = all_names(drive)

        # No "-outputpath:": the status file goes to the moved folder too.
        outcome = e2e.run_installer(self.prefix, self.build.vynpack,
                                    ["-silent", "-installpath:" + FOLDER], timeout=300)
        self.save("stdout.txt", outcome.stdout)
        self.assertFalse(outcome.timed_out)
        self.assertEqual(outcome.exit_code, 0, outcome.stdout + outcome.stderr)

        install = self.prefix.unix(FOLDER)
        self.assertInstalledTree(install)
        self.assertTrue(os.path.isdir(os.path.join(install, "bin", "data", "base7")),
                        "the disk image was not unpacked")
        self.assertEqual(self.reg_value(e2e.VENDOR_KEY, "InstallPath"), FOLDER)

        # The user data, the status file and the log are the ones under the
        # moved local application data.
        self.assertTrue(os.path.isdir(os.path.join(local_unix, "Vyn")), os.listdir(local_unix))
        status = os.path.join(local_unix, "install_info.txt")
        self.assertTrue(os.path.isfile(status), "no status file in " + local)
        self.assertTrue(read_text(status).endswith("progress=100"), read_text(status))
        log_folder = os.path.join(local_unix, "Vyn", "BigVynInstallPack")
        logs = sorted(n for n in os.listdir(log_folder) if n.endswith(".log")) \
            if os.path.isdir(log_folder) else []
        self.assertTrue(logs, "no log in " + log_folder)
        log = "".join(read_text(os.path.join(log_folder, n)) for n in logs)
        self.save("installer-moved-profile.log", log)
        self.assertIn("###########################################", log)
        work = os.path.join(local_unix, "VynInsPackFileder")
        leftovers = sorted(os.listdir(work)) if os.path.isdir(work) else []
        self.assertEqual(leftovers, [], "the payload's work files are left behind")

        # Nothing under a look-alike of either name.
        new_names = all_names(drive) - before
        self.save("new_names.txt", "\n".join(sorted(new_names)))
        for name in new_names:
            self.assertNotIn("Lukasz", name)
            self.assertNotIn("Lodz", name)
            self.assertNotIn("?", name)


if __name__ == "__main__":
    e2e.main(sys.argv)
