#!/usr/bin/env python3
"""Black-box checks of `vyntool prompts TYPE` under Wine: the prompt texts the
real executable loads from its own embedded resources, as start-up does.

Usage: prompts_test.py WINE_RUN VYNTOOL_EXE
"""
import os
import subprocess
import sys
import unittest

WINE_RUN, VYNTOOL = sys.argv[1:3]

KEYS = ["Installing", "ServiceError", "Repair", "DiskSpace", "Memsize", "CPUtype", "System",
        "Fat", "Filedamage", "Graphics", "Resolution", "Installed", "64error", "Fileoccupied",
        "Occupy", "Authority", "Reboot", "Character", "FREEDISK1", "FREEDISK2", "BlueScreen",
        "FAQUrl", "VBS", "VBSUrl"]


def prompts(*args):
    env = dict(os.environ, LANG="en_US.UTF-8", LC_ALL="en_US.UTF-8")
    out = subprocess.run([WINE_RUN, VYNTOOL, "prompts", *args], env=env, capture_output=True,
                         timeout=120, check=False)
    if out.returncode not in (0, 2):
        # Neither a result nor a usage error: say what the run printed, so
        # the next such failure explains itself.
        sys.stderr.write("vyntool prompts %s ended with %d\nstdout: %r\nstderr: %r\n" %
                         (" ".join(args), out.returncode, out.stdout[-2000:], out.stderr[-2000:]))
    return out.returncode, out.stdout.decode("utf-8")


def parse(text):
    lines = text.splitlines()
    return [line.split("=", 1)[0] for line in lines], dict(line.split("=", 1) for line in lines)


class PromptsTest(unittest.TestCase):
    def test_english(self):
        rc, out = prompts("1")
        self.assertEqual(rc, 0)
        keys, texts = parse(out)
        self.assertEqual(keys, KEYS)
        self.assertEqual(texts["Installing"],
                         "Installing, please wait (in case of any problem during installation, "
                         "please turn off your antivirus software and try again)")
        self.assertEqual(texts["CPUtype"],
                         "Not enough CPU Core number. VynPlayer may fail to run properly. ")
        self.assertEqual(texts["FREEDISK1"] + "D" + texts["FREEDISK2"],
                         "Not enough space in D drive to install the emulator. "
                         "Please reserve at least 700M memory space.")
        self.assertEqual(texts["VBS"], "VynPlayer was unable to start. Please restart your "
                                       "computer to fix this problem.")
        self.assertTrue(texts["VBSUrl"].startswith("https://"))
        self.assertTrue(texts["VBSUrl"].endswith("/en/often/cimi"))
        self.assertTrue(texts["FAQUrl"].endswith("/en/tsxn/"))

    def test_simplified_chinese(self):
        rc, out = prompts("0")
        self.assertEqual(rc, 0)
        keys, texts = parse(out)
        self.assertEqual(keys, KEYS)
        self.assertEqual(texts["Installing"], "安装中……请稍候（如遇问题请关闭杀毒后再试）")
        self.assertEqual(texts["Fat"], "选择的安装目录文件系统为FAT32格式,其最大单文件不能超过4G,"
                                       "长期使用可能会导致模拟器系统问题，建议切换到NTFS格式。")
        self.assertEqual(texts["FREEDISK1"] + "D" + texts["FREEDISK2"],
                         "您的D盘可用空间不足，无法安装模拟器。请至少预留700M磁盘空间。")
        self.assertEqual(texts["VBS"], "由于您电脑的一些设置会导致模拟器安装成功后无法进行启动，"
                                       "请立即重启电脑排除异常情况")
        self.assertTrue(texts["VBSUrl"].endswith("/zh-CN/often/nhgl"))

    def test_every_type_has_every_text_and_bad_types_are_refused(self):
        for language_type in range(20):
            rc, out = prompts(str(language_type))
            self.assertEqual(rc, 0, language_type)
            keys, texts = parse(out)
            self.assertEqual(keys, KEYS, language_type)
            self.assertTrue(all(texts.values()), (language_type, texts))
        for bad in ["20", "-1", "en", ""]:
            self.assertEqual(prompts(bad)[0], 2, bad)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1], verbosity=2)
