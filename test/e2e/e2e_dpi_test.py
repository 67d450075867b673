#!/usr/bin/env python3
"""The real VynPack.exe in a prefix set to a higher DPI (Wine's LogPixels,
which GetDpiForWindow and LOGPIXELSX then report): the main and custom
screens come up at the design size scaled, take clicks at the scaled
places and are drawn whole; screenshots in <build>/e2e/dpi/<test>/ to look
at. (The display here is 1280 x 1024, so 200 % does not fit; the layout at
200 % is checked by blackbox.ui_layout.)

usage: e2e_dpi_test.py --build BUILD_DIR --prefix-template PREFIX [unittest args]
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402
from e2e import AT_CUSTOM, CUSTOM_SIZE, MAIN_SIZE, Session  # noqa: E402

# The install button's caption at 96 DPI ("id_install", 174 .. 478, 294 .. 334).
INSTALL_CAPTION = (200, 300, 452, 328)
# The custom screen's folder field, Browse and check boxes at 96 DPI.
CUSTOM_OPTIONS = (90, 410, 560, 480)


def scaled(value, dpi):
    """The toolkit's rule: value * dpi / 96, to the nearest pixel, halves up."""
    return (2 * value * dpi + 96) // 192


def scaled_all(values, dpi):
    return tuple(scaled(v, dpi) for v in values)


class DpiTest(e2e.E2ETestCase):
    group = "dpi"

    def setUp(self):
        if not os.environ.get("DISPLAY"):
            self.skipTest("no X display")
        super().setUp()

    def set_dpi(self, dpi):
        for key in (r"HKCU\Control Panel\Desktop",
                    r"HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts"):
            code, out, err = self.prefix.wine("reg", "add", key, "/v", "LogPixels", "/t", "REG_DWORD",
                                              "/d", str(dpi), "/f")
            self.assertEqual(code, 0, out + err)

    def run_at(self, dpi):
        self.set_dpi(dpi)
        s = Session(self)
        main = s.window(scaled_all(MAIN_SIZE, dpi))
        shot = s.main_screen(main, "%d-1-main" % dpi)
        self.assertGreaterEqual(e2e.region_brightest(shot, *scaled_all(INSTALL_CAPTION, dpi)), 230,
                                "the install button's caption is not where the scaled layout puts it")
        s.click(main, scaled_all(AT_CUSTOM, dpi))
        custom = s.window(scaled_all(CUSTOM_SIZE, dpi), hwnd=main.hwnd)
        shot = s.settled(custom, "%d-2-custom" % dpi)
        self.assertGreater(e2e.region_spread(shot, *scaled_all(CUSTOM_OPTIONS, dpi)), 60,
                           "the custom screen's options are not drawn at the scaled places")

    def test_150_percent(self):
        self.run_at(144)

    def test_125_percent(self):
        self.run_at(120)


if __name__ == "__main__":
    e2e.main(sys.argv)
