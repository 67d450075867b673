#!/usr/bin/env python3
"""Black-box checks of vyntool.exe under Wine: the real executable, its real
build-settings resource and the real command-line splitting of the system.

Usage: vyntool_test.py WINE_RUN VYNTOOL_EXE CREDENTIALS_CMAKE
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

WINE_RUN, VYNTOOL, CREDENTIALS = sys.argv[1:4]
EXE_DIR = os.path.dirname(VYNTOOL)
REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
API_STANDIN = os.path.join(REPO, "standins", "api_server", "api_server.py")


def vyntool(*args, env_extra=None):
    env = dict(os.environ)
    env.setdefault("LANG", "en_US.UTF-8")
    env.setdefault("LC_ALL", "en_US.UTF-8")
    env.update(env_extra or {})
    out = subprocess.run([WINE_RUN, VYNTOOL, *args], env=env, capture_output=True,
                         timeout=120, check=False)
    return out.returncode, out.stdout.decode("utf-8")


def host_adapters():
    """MAC texts ("AA:BB:...", capitals) of this host's interfaces that have
    an IPv4 address, loopback and all-zero addresses left out."""
    import fcntl
    import socket
    import struct
    found = set()
    probe = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    try:
        for _, name in socket.if_nameindex():
            try:
                with open("/sys/class/net/%s/address" % name) as f:
                    mac = f.read().strip().upper()
                fcntl.ioctl(probe.fileno(), 0x8915,  # SIOCGIFADDR: fails without an IPv4 address
                            struct.pack("256s", name.encode()[:15]))
            except OSError:
                continue
            if name != "lo" and re.match(r"^([0-9A-F]{2}:){5}[0-9A-F]{2}$", mac) and \
                    mac != "00:00:00:00:00:00":
                found.add(mac)
    finally:
        probe.close()
    return found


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

    def test_mac_text_names_an_adapter_of_this_host(self):
        # Wine lists the host's network interfaces as its adapters.
        adapters = host_adapters()
        text = vyntool("mac")[1].strip()
        if not adapters:
            self.assertEqual(text, "")
            self.skipTest("this host has no non-loopback interface with an IPv4 address")
        self.assertIn(text, adapters, "not a MAC address of this host's adapters")


def wine_path(path):
    return "Z:" + path.replace("/", "\\")


class NetTest(unittest.TestCase):
    """params, api and fetch against a private API stand-in."""

    @classmethod
    def setUpClass(cls):
        cls.state_dir = tempfile.mkdtemp(prefix="vyntool-net-")
        out = subprocess.run([sys.executable, API_STANDIN, "start", "--state-dir", cls.state_dir],
                             capture_output=True, check=True, timeout=120).stdout
        cls.state = json.loads(out)

    @classmethod
    def tearDownClass(cls):
        subprocess.run([sys.executable, API_STANDIN, "stop", "--state-dir", cls.state_dir],
                       timeout=60, check=False)
        shutil.rmtree(cls.state_dir, ignore_errors=True)

    def requests(self):
        with open(self.state["log_file"], encoding="utf-8") as f:
            return [json.loads(line) for line in f]

    def test_params_masks_the_token(self):
        rc, out = vyntool("params")
        self.assertEqual(rc, 0)
        pairs = [p.split("=", 1) for p in out.strip().split("&")]
        self.assertEqual([k for k, _ in pairs],
                         ["accessToken", "macAddress", "playerVersion", "platform", "timestamp",
                          "reservedField", "sign", "lan", "innerVersion", "version"])
        self.assertEqual(pairs[0][1], "")
        for secret in demo_credentials():
            self.assertNotIn(secret, out)

    def test_api_get_is_signed_and_logged_without_the_token(self):
        base = "--base=https://localhost:%d/_sw/tag=bb-get" % self.state["https_port"]
        rc, out = vyntool("api", "--cafile=" + wine_path(self.state["ca_file"]), base,
                          "get", "/api/token/file/v1_0/config?", "type=1")
        self.assertEqual(rc, 0, out)
        self.assertIn("result=0", out)
        self.assertIn('"lan": "vyn_cn"', out)
        self.assertIn("accessToken=&", out)
        for secret in demo_credentials():
            self.assertNotIn(secret, out)
        seen = [r for r in self.requests() if r["tag"] == "bb-get"]
        self.assertEqual(len(seen), 1)
        self.assertTrue(seen[0]["sign_ok"])
        self.assertEqual(seen[0]["params"][-1], ["type", "1"])

    def test_fetch_modes(self):
        files = self.state["files_dir"]
        with open(os.path.join(files, "bb.txt"), "wb") as f:
            f.write(b"black box")
        url = "http://127.0.0.1:%d/files/bb.txt" % self.state["http_port"]
        rc, out = vyntool("fetch", "text", url)
        self.assertEqual((rc, fields(out)["success"], fields(out)["text"]), (0, "1", "black box"))
        target = os.path.join(files, "bb.out")
        rc, out = vyntool("fetch", "file", url, wine_path(target))
        self.assertEqual(fields(out)["bytes_done"], "9")
        with open(target, "rb") as f:
            self.assertEqual(f.read(), b"black box")
        rc, out = vyntool("fetch", "rangeprobe", url)
        self.assertEqual(fields(out)["probed_length"], "9")
        rc, out = vyntool("fetch", "file", url.replace("/files/", "/_sw/no_length/files/"),
                          wine_path(target + "2"))
        self.assertEqual((rc, fields(out)["error_code"]), (1, "4"))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
