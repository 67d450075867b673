#!/usr/bin/env python3
"""Black-box checks of `vyntool stage` under Wine: the exact lines a few
stages print, and the whole silent chain installing the embedded demo
payload into a fresh folder (the tree compared with the payload's manifest).

The chain writes the product's registry entries and closes the product's
programs, so ctest runs this with the other tests of the product's state;
the entries are removed again at the end.

Usage: stage_test.py WINE_RUN VYNTOOL_EXE
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import zlib

WINE_RUN, VYNTOOL = sys.argv[1:3]
BIN = os.path.dirname(VYNTOOL)
MANIFEST = os.path.join(os.path.dirname(BIN), "demo_payload", "demo_payload.manifest")
# Reports and the pixel go nowhere (a closed port answers at once).
NOWHERE = {"VYN_API_BASE_URL": "https://localhost:9", "VYN_PIXEL_BASE_URL": "http://localhost:9"}
REGISTRY_KEYS = [
    r"HKLM\SOFTWARE\Wow6432Node\CoBrintOnline",
    r"HKLM\SOFTWARE\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall\Vyn",
    r"HKCR\Vyn", r"HKCR\VynMultiDeck", r"HKCR\.apk", r"HKCR\Vyn.apk", r"HKCR\.vpbk", r"HKCR\Vyn.vpbk",
]


def run(*args, timeout=180):
    # Files, not pipes: Wine's helper processes may inherit the standard
    # handles and would hold a pipe open.
    env = dict(os.environ, **NOWHERE)
    with tempfile.TemporaryFile() as out:
        done = subprocess.run([WINE_RUN, *args], stdout=out, stderr=subprocess.STDOUT, env=env,
                              stdin=subprocess.DEVNULL, timeout=timeout, check=False)
        out.seek(0)
        return done.returncode, out.read().decode("utf-8", "replace").splitlines()


def stage(*args, install=r"C:\VynStageBlackbox\Vyn"):
    return run(VYNTOOL, "stage", *args, "--", "-installpath:" + install, "-silent")


def windows_path(unix_path):
    return "Z:" + unix_path.replace("/", "\\")


def tree(root):
    """{relative path: (crc32 hex, size)} of every file below root."""
    files = {}
    for folder, _, names in os.walk(root):
        for name in names:
            path = os.path.join(folder, name)
            with open(path, "rb") as f:
                data = f.read()
            files[os.path.relpath(path, root)] = ("%08x" % zlib.crc32(data), len(data))
    return files


class StageLinesTest(unittest.TestCase):
    def test_installer_file_names(self):
        cases = [
            ("VynPack_com.example.game.exe",
             ['ver_computer Install Param：-installerName:"VynPack_com.example.game.exe" '
              '-gameSource:"" -packageName:"com.example.game"',
              "named=1",
              'result=-installerName:"VynPack_com.example.game.exe" -gameSource:"" '
              '-packageName:"com.example.game"']),
            ("partner_123_abc.exe",
             ['ver_computer Install Param：-installerName:"partner_123_abc.exe" '
              '-gameSource:"partner" -packageName:""',
              "named=1",
              'result=-installerName:"partner_123_abc.exe" -gameSource:"partner" -packageName:""']),
            ("partner_12a_abc.exe", ["named=0", "result="]),
            ("VynPack.exe", ["named=0", "result="]),
        ]
        for name, expected in cases:
            with self.subTest(name=name):
                self.assertEqual(stage("name-params", name), (0, expected))

    def test_word_size_of_the_64_bit_prefix(self):
        self.assertEqual(stage("word-size"), (0, ["result=64"]))

    def test_firewall_as_wine_answers(self):
        # Wine reports its firewall switched off: 2 for both programs.
        self.assertEqual(stage("firewall"), (0, [
            r"Net Wall:C:\VynStageBlackbox\Vyn\bin\Vyn.exe",
            "add vyn=2", "add vm=2", "vyn=2", "vm=2", "result=0"]))

    def test_wrong_arguments_give_the_usage_and_2(self):
        code, lines = stage("name-params")
        self.assertEqual((code, lines), (2, ["usage: vyntool stage name-params FILENAME"]))
        code, lines = stage("no-such-stage")
        self.assertEqual(code, 2)
        self.assertEqual(lines[0], "usage: vyntool stage NAME [ARGS...] [-- VYNPACK-OPTIONS...]")


class ChainTest(unittest.TestCase):
    # An earlier installation in the registry would become the install
    # folder: none before, none left after.
    def setUp(self):
        self.clear_registration()
        self.temp = tempfile.mkdtemp(prefix="vyn_chain_")
        self.install = os.path.join(self.temp, "Vyn")

    def tearDown(self):
        self.clear_registration()
        shutil.rmtree(self.temp, ignore_errors=True)

    @staticmethod
    def clear_registration():
        for key in REGISTRY_KEYS:
            run("reg", "delete", key, "/f")

    def test_chain_installs_the_embedded_payload(self):
        code, lines = stage("chain", install=windows_path(self.install))
        self.assertEqual(code, 0, "\n".join(lines))
        self.assertEqual(lines[-1], "result=0", "\n".join(lines))
        # The stages' own lines, in their order; the built-in decoder did it.
        order = ["File Init end", "Start Extract File", "Un7z start", "defaule system type:7",
                 "Un7z end", "vbox install  return:0", "vbox install end",
                 "Net Wall:" + windows_path(self.install) + r"\bin\Vyn.exe", "add vyn=2", "add vm=2",
                 "silence install end"]
        positions = [lines.index(line) if line in lines else -1 for line in order]
        self.assertNotIn(-1, positions, "\n".join(lines))
        self.assertEqual(positions, sorted(positions), "\n".join(lines))
        self.assertFalse([l for l in lines if "once again" in l], "\n".join(lines))
        steps = [l.split("=")[0] for l in lines if l.startswith("time.")]
        self.assertEqual(steps, ["time." + s for s in (
            "prepare-files", "before-extraction", "extract-payload", "language-file",
            "extract-disk-image", "install-engine", "first-start", "finalisation")])

        # Every file of the payload landed byte-exact (crc and size as 7-Zip
        # packed them); the chain wrote language.ini and unpacked the image.
        installed = tree(self.install)
        with open(MANIFEST, encoding="utf-8") as f:
            for entry in f.read().splitlines():
                kind, crc, size, _, path = entry.split("\t")
                if kind != "F" or path == "bin/language.ini":
                    continue
                with self.subTest(path=path):
                    self.assertEqual(installed.get(path), (crc, int(size)))
        with open(os.path.join(self.install, "bin", "language.ini"), encoding="utf-8") as f:
            self.assertIn("language=vyn_cn", f.read().replace(" ", ""))
        for disk in ("base7-disk1.vmdk", "base7-disk2.vmdk"):
            self.assertIn(os.path.join("bin", "data", "base7", disk), installed)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
