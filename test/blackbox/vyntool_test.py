#!/usr/bin/env python3
"""Black-box checks of vyntool.exe under Wine: the real executable, its real
build-settings resource and the real command-line splitting of the system.

Usage: vyntool_test.py WINE_RUN VYNTOOL_EXE CREDENTIALS_CMAKE
"""
import os
import re
import subprocess
import sys
import unittest

WINE_RUN, VYNTOOL, CREDENTIALS = sys.argv[1:4]
EXE_DIR = os.path.dirname(VYNTOOL)


def vyntool(*args, env_extra=None):
    env = dict(os.environ)
    env.setdefault("LANG", "en_US.UTF-8")
    env.setdefault("LC_ALL", "en_US.UTF-8")
    env.update(env_extra or {})
    out = subprocess.run([WINE_RUN, VYNTOOL, *args], env=env, capture_output=True,
                         timeout=120, check=False)
    return out.returncode, out.stdout.decode("utf-8")


def fields(text):
    return dict(line.split("=", 1) for line in text.splitlines() if "=" in line)


def demo_credentials():
    return re.findall(r'"([0-9A-F]{32})"', open(CREDENTIALS, encoding="utf-8").read())


class SettingsTest(unittest.TestCase):
    def test_debug_is_found_inside_an_install_path(self):
        rc, out = vyntool("settings", r"-installpath:D:\my-debug\Vyn")
        self.assertEqual(rc, 0)
        f = fields(out)
        self.assertEqual(f["debug"], "1")
        self.assertEqual(f["install_path_option"], "")

    def test_language_option_and_shortcut_names(self):
        f = fields(vyntool("settings", "-lan:vyn_de")[1])
        self.assertEqual((f["language_type"], f["language_group"]), ("6", "1"))
        self.assertEqual(f["multi_instance_shortcut_name"], "Multi-Deck.lnk")
        self.assertEqual(f["start_menu_folder"], "\\Vyn")

    def test_default_is_chinese_with_utf8_output(self):
        f = fields(vyntool("settings")[1])
        self.assertEqual(f["language_code_wide"], "vyn_cn")
        self.assertEqual(f["product_shortcut_name"], "Vyn模拟器.lnk")
        self.assertEqual(f["own_process_names"].split(",")[-3:],
                         ["Vyn.exe", "MultiDeckManager.exe", "Vyn_unload.exe"])

    def test_non_ascii_values_and_spaces_survive_the_command_line(self):
        f = fields(vyntool("settings", "-startcmd:模拟 器", r"-installpath:C:\Program Files\Vyn")[1])
        self.assertEqual(f["start_command"], "模拟 器")
        self.assertEqual(f["install_path_option"], r"C:\Program Files\Vyn")

    def test_trace_variable(self):
        self.assertEqual(fields(vyntool("settings", env_extra={"VynTraceFlag468": ""})[1])["debug"], "0")
        self.assertEqual(fields(vyntool("settings", env_extra={"VynTraceFlag468": "x"})[1])["debug"], "1")

    def test_credentials_never_printed(self):
        _, out = vyntool("settings")
        for secret in demo_credentials():
            self.assertNotIn(secret, out)


class ProfileTest(unittest.TestCase):
    def test_all_profiles_print_28_operations_masked(self):
        secrets = demo_credentials()
        for name in ["Normal", "Rom8", "RomX64", "RomX64_9", "Zubra"]:
            rc, out = vyntool("profile", name)
            self.assertEqual(rc, 0, name)
            lines = out.splitlines()
            self.assertEqual(len(lines), 28, name)
            self.assertTrue(lines[0].startswith("VariantCode="))
            self.assertTrue(lines[-1].startswith("ServiceFolderName="))
            for secret in secrets:
                self.assertNotIn(secret, out)

    def test_unknown_profile_is_refused(self):
        self.assertEqual(vyntool("profile", "Nope")[0], 2)


class IdentityTest(unittest.TestCase):
    def test_md5_winver_version(self):
        self.assertEqual(vyntool("md5", "abc")[1].strip(), "900150983cd24fb0d6963f7d28e17f72")
        self.assertEqual(vyntool("winver")[1].strip(), "12 Windows10")
        rc, out = vyntool("version", os.path.join(EXE_DIR, "VynPack.exe"))
        self.assertEqual((rc, out.strip()), (0, "7.0.6.2000"))
        self.assertEqual(vyntool("version", os.path.join(EXE_DIR, "nope.exe"))[0], 1)

    def test_mac_text_shape(self):
        text = vyntool("mac")[1].strip()
        self.assertRegex(text, r"^([0-9A-F]{2}:){5}[0-9A-F]{2}$|^$")


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
