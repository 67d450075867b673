#!/usr/bin/env python3
"""The real VynPack.exe under Xvfb used without a mouse: an install driven
by real key strokes alone (SendInput inside Wine), and an install driven by
a screen reader's view alone (the helper as an MSAA client in its own
process: it reads the accessible tree of each screen and dialog and performs
default actions). Each screen is saved as a PNG in
<build>/e2e/keyboard/<test>/, the focus mark on it.

usage: e2e_keyboard_test.py --build BUILD_DIR --prefix-template PREFIX [unittest args]
"""
import os
import re
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402
from e2e import CUSTOM_SIZE, INSTALLING_SIZE, MAIN_SIZE, QUIT_SIZE, Session  # noqa: E402

DEFAULT_FOLDER = r"C:\Program Files\Vyn"
RECORD = e2e.PLAYER_RECORD


class KeyboardTest(e2e.E2ETestCase):
    group = "keyboard"

    def setUp(self):
        if not os.environ.get("DISPLAY"):
            self.skipTest("no X display")
        super().setUp()
        os.makedirs(self.prefix.unix(r"C:\e2e"), exist_ok=True)

    def keys(self, *names):
        code, _, err = self.prefix.helper("keys", *names)
        self.assertEqual(code, 0, err)

    def tree(self, window, name):
        """The window's accessible tree as the helper reads it from its own
        process (saved beside the screenshots)."""
        code, out, err = self.prefix.helper("a11y-tree", window.hwnd)
        self.assertEqual(code, 0, "no accessible tree: %s" % err)
        lines = [l[5:] for l in out.splitlines() if l.startswith("a11y=")]
        self.save(name + ".a11y.txt", "\n".join(lines) + "\n")
        return lines

    def line(self, lines, role, name):
        """The tree line of the object |role| "|name|" (the first)."""
        for l in lines:
            if l.strip().startswith('%s "%s"' % (role, name)):
                return l.strip()
        self.fail('no %s "%s" in the tree:\n%s' % (role, name, "\n".join(lines)))

    def states(self, line):
        return set(re.search(r"\[([^\]]*)\]", line).group(1).split(","))

    def wait_tree(self, window, role, name, state, timeout=20):
        """Waits until the object has |state| (the focus moves after a
        repaint); returns the last tree."""
        lines = []
        def has():
            nonlocal lines
            code, out, _ = self.prefix.helper("a11y-tree", window.hwnd)
            lines = [l[5:] for l in out.splitlines() if l.startswith("a11y=")]
            return any(l.strip().startswith('%s "%s"' % (role, name)) and state in self.states(l)
                       for l in lines)
        self.assertTrue(e2e.wait_for(has, timeout), '%s "%s" never %s:\n%s'
                        % (role, name, state, "\n".join(lines)))
        return lines

    def test_keyboard_only_install(self):
        s = Session(self, env_extra={"VYN_STANDIN_VYN_RECORD": RECORD,
                                     "VYN_STANDIN_VYNVM_RUN_MS": "6000"})
        main = s.window(MAIN_SIZE)
        s.main_screen(main, "1-main")
        # The main button has the focus from the start.
        lines = self.wait_tree(main, "push button", "立即安装", "focused")
        self.assertIn("checked", self.states(self.line(lines, "check button", "接受")))
        self.line(lines, "push button", "关闭")
        self.line(lines, "push button", "最小化")

        # Escape is the close button: the quit window; Escape there closes it
        # and the focus is back where it was.
        self.keys("escape")
        quit_window = s.window(QUIT_SIZE)
        s.settled(quit_window, "2-quit", least=1)
        self.assertIn("dialog", self.tree(quit_window, "2-quit")[0])
        self.keys("escape")
        self.assertTrue(e2e.wait_for(lambda: all((w.w, w.h) != QUIT_SIZE
                                                 for w in e2e.windows(self.prefix)), 20),
                        "Escape did not close the quit window")
        self.wait_tree(main, "push button", "立即安装", "focused")

        # Tab to the agreement box, Space (off: Install unavailable), Space (on).
        self.keys("tab", "space")
        lines = self.wait_tree(main, "push button", "立即安装", "unavailable")
        self.assertNotIn("checked", self.states(self.line(lines, "check button", "接受")))
        self.keys("space")
        lines = self.wait_tree(main, "check button", "接受", "checked")
        self.assertIn("focused", self.states(self.line(lines, "check button", "接受")))
        s.settled(main, "3-main-box-focused")  # the focus mark around the box
        # Tab, Tab to "自定义安装" and Enter: the custom screen.
        self.keys("tab", "tab")
        self.wait_tree(main, "link", "自定义安装", "focused")
        self.keys("enter")
        custom = s.window(CUSTOM_SIZE, hwnd=main.hwnd)
        lines = self.wait_tree(custom, "push button", "立即安装", "focused")
        s.settled(custom, "4-custom")
        field = self.line(lines, "text", "安装目录")
        self.assertIn('value="%s"' % DEFAULT_FOLDER.replace("\\", "\\\\"), field.replace("\\", "\\\\"))
        # Tab past the folder and Browse to the autorun box and tick it.
        self.keys("tab", "tab", "tab", "tab")
        self.wait_tree(custom, "check button", "开机自动启动", "focused")
        self.keys("space")
        self.wait_tree(custom, "check button", "开机自动启动", "checked")
        s.settled(custom, "5-custom-autorun")
        self.keys("shift+tab", "shift+tab", "shift+tab", "shift+tab")
        self.wait_tree(custom, "push button", "立即安装", "focused")
        self.keys("enter")

        installing = s.window(INSTALLING_SIZE, hwnd=main.hwnd)
        s.settled(installing, "6-installing", least=0.5, stable=False)
        lines = self.tree(installing, "6-installing")
        bar = [l for l in lines if l.strip().startswith("progress bar")]
        self.assertEqual(len(bar), 1, "\n".join(lines))
        self.assertRegex(bar[0], r'value="\d+\.\d%"')
        # Escape while installing is the refused close: no quit window, the
        # installation goes on.
        self.keys("escape")
        time.sleep(1.5)
        self.assertFalse(any((w.w, w.h) == QUIT_SIZE for w in e2e.windows(self.prefix)))
        self.assertIsNone(s.proc.poll(), "Escape ended the installation")

        complete = s.window(MAIN_SIZE, hwnd=main.hwnd, timeout=300)
        self.wait_tree(complete, "push button", "安装完成", "focused")
        s.settled(complete, "7-complete")
        self.assertEqual(e2e.tree_differences(self.build.manifest, self.prefix.unix(DEFAULT_FOLDER),
                                              skip=("bin/language.ini",)), [])
        starts_before = len(self.player_starts())
        self.keys("enter")
        self.assertEqual(s.wait_end(), 1)
        self.assertTrue(e2e.wait_for(lambda: len(self.player_starts()) > starts_before, 30),
                        "Enter on the complete screen did not start the player")

    def test_screen_reader_install_in_english(self):
        s = Session(self, "-lan:vyn_en", env_extra={"VYN_STANDIN_VYN_RECORD": RECORD,
                                                    "VYN_STANDIN_VYNVM_RUN_MS": "4000"})
        main = s.window(MAIN_SIZE)
        s.main_screen(main, "1-main")
        lines = self.wait_tree(main, "push button", "Install", "focused")
        self.assertIn("client", lines[0])
        # The agreement box shows no words: the licence link beside it names it.
        self.line(lines, "check button", "I have read and accept the Vyn License Agreement")
        for role, name in (("push button", "Close"), ("push button", "Minimise"),
                           ("push button", "More options")):
            self.line(lines, role, name)
        # Every object a user can act on has a name.
        for l in lines:
            if "focusable" in self.states(l):
                self.assertNotRegex(l.strip(), r'^[a-z ]+ ""', "an unnamed control: " + l)

        def act(window, name):
            code, _, err = self.prefix.helper("a11y-do", window.hwnd, name)
            self.assertEqual(code, 0, "%s: %s" % (name, err))

        act(main, "More options")
        custom = s.window(CUSTOM_SIZE, hwnd=main.hwnd)
        lines = self.wait_tree(custom, "push button", "Install", "focused")
        self.line(lines, "text", "Install folder")
        self.line(lines, "push button", "Fewer options")
        act(custom, "Fewer options")
        s.window(MAIN_SIZE, hwnd=main.hwnd)
        # The close button asks in the quit window; its "Install now" installs.
        act(main, "Close")
        quit_window = s.window(QUIT_SIZE)
        lines = self.tree(quit_window, "2-quit")
        self.assertTrue(lines[0].startswith('dialog "'), lines[0])
        self.assertNotEqual(lines[0].split('"')[1], "", "the quit window has no title")
        self.line(lines, "push button", "Close")
        act(quit_window, "Install now")
        installing = s.window(INSTALLING_SIZE, hwnd=main.hwnd)
        self.tree(installing, "3-installing")
        complete = s.window(MAIN_SIZE, hwnd=main.hwnd, timeout=300)
        lines = self.wait_tree(complete, "push button", "Start", "focused")
        starts_before = len(self.player_starts())
        act(complete, "Start")
        self.assertEqual(s.wait_end(), 1)
        self.assertTrue(e2e.wait_for(lambda: len(self.player_starts()) > starts_before, 30))
        self.assertEqual(e2e.tree_differences(self.build.manifest, self.prefix.unix(DEFAULT_FOLDER),
                                              skip=("bin/language.ini",)), [])


if __name__ == "__main__":
    e2e.main(sys.argv)
