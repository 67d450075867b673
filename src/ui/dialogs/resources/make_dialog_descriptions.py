#!/usr/bin/env python3
"""Writes the dialogs' window descriptions for every language that has its
own, and a resource script embedding them:

  UICANNOTDOWN  prompt dialog        all twenty languages
  UIQUITWINDOW  quit window          the languages of dialog_texts.QUIT
  UIAGREEMENT   agreement window     all twenty languages
  UICONTENT     agreement text       the languages with a licence_*.txt

Resource names are the language prefix followed by the family ("" for
Simplified Chinese). One layout per dialog; only texts and the few places
the Chinese layouts move differ per language.

Usage: make_dialog_descriptions.py OUT_DIR
"""
import os
import sys
from xml.sax.saxutils import quoteattr

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import dialog_texts as T  # noqa: E402

# Prefix per language type 0..19.
PREFIXES = ["", "ENG", "KR", "JP", "VN", "RU", "DE", "FR", "TL", "MS",
            "PT", "TH", "ES", "ID", "TW", "PL", "TR", "IT", "AR", "IN"]
LICENCES = {"ENG": "licence_ENG.txt", "": "licence_CN.txt", "JP": "licence_JP.txt",
            "TW": "licence_TW.txt"}

# WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN; shown by the modal run.
STYLE = "2248146944"

GREY = ('textcolor="212,213,215" hovercolor="255,255,255" downcolor="210,222,238" '
        'bgnormalborder="127,129,135" bgnormalbrush="42,45,55" '
        'bghoverborder="169,171,175" bghoverbrush="42,45,55" '
        'bgdownborder="30,94,171" bgdownbrush="30,94,171" hdelta="2"')
BLUE = ('textcolor="209,231,255" hovercolor="255,255,255" downcolor="210,222,238" '
        'bgnormalborder="29,135,255" bgnormalbrush="29,135,255" '
        'bghoverborder="30,114,213" bghoverbrush="30,114,213" '
        'bgdownborder="30,94,171" bgdownbrush="30,94,171" hdelta="2"')


# The prompt dialog's buttons: id, text key, left edge in the panel, colours.
PROMPT_BUTTONS = [
    ("id_btn_ok", "ok", 256, GREY),
    ("id_btn_cancal", "cancal", 369, BLUE),
    ("id_btn_backup", "backup", 256, BLUE),
    ("id_btn_goon", "goon", 369, GREY),
    ("id_btn_quit", "quit", 369, GREY),
    ("id_btn_faq", "faq", 256, BLUE),
    ("id_btn_reboot", "reboot", 369, BLUE),
    ("id_btn_single", "single", 369, BLUE),
]


def attr(text):
    """An attribute value: XML-quoted, line ends as character references so
    that the parser keeps them."""
    return quoteattr(text).replace("\r\n", "\n").replace("\n", "&#10;")


def header(comment):
    return '<?xml version="1.0" encoding="utf-8"?>\n<!-- %s -->\n' % comment


def prompt_dialog(prefix):
    t = dict(zip(T.PROMPT_KEYS, T.PROMPT[prefix]))
    # Arabic reads from the right: its messages hug the right edge.
    tip_align = "RightTop" if prefix == "AR" else "LeftTop"

    out = header("Prompt dialog: quit confirmation, blocking notice, data warning, "
                 "restart request, single action (the mode picks the visible message and buttons).")
    out += ('<window id="id_updatewindow" title="" style="%s" left="0" top="0" width="492" height="196" '
            'minWidth="492" minHeight="196" titleHeight="41" frame="POPLOG" frameCorner="10,10,10,10" '
            'center="1">\n' % STYLE)
    out += ('  <button id="id_btn_close" left="38" top="6" width="32" height="32" xAlignment="right" '
            'image="POPDLG_BTN_CLOSE"/>\n')
    out += '  <static id="id_static_logo" left="14" top="14" width="16" height="16" background="POP_LOGO"/>\n'
    out += ('  <static id="id_static_remind" title=%s left="38" top="10" width="100" height="24" '
            'color="250,250,250" textAlignment="Left"/>\n' % attr(t["remind"]))
    out += ('  <panel id="id_panel_quit" left="6" top="38" width="478" height="152" border="1" '
            'bordercolor="25,28,58" backcolor="25,28,58">\n')
    for id_, key in (("id_static_tip1", "tip1"), ("id_static_tip2", "tip2")):
        out += ('    <static id="%s" title=%s left="32" top="32" width="414" height="72" '
                'color="250,250,250" textAlignment="%s"/>\n' % (id_, attr(t[key]), tip_align))
    # Buttons share places; the mode decides which are visible.
    for id_, key, left, colours in PROMPT_BUTTONS:
        out += ('    <button id="%s" title=%s left="%d" top="105" width="96" height="32" %s/>\n'
                % (id_, attr(t[key]), left, colours))
    out += '  </panel>\n</window>\n'
    return out


def quit_window(prefix):
    t = dict(zip(T.QUIT_KEYS, T.QUIT[prefix]))
    # The Chinese scripts' question takes one line: the hint moves up under it.
    # Thai takes two taller lines (marks above and below the letters): the
    # hint moves down so that its marks keep clear of the question's.
    chinese = prefix in ("", "TW")
    base_top = 64 if chinese else 84 if prefix == "TH" else 78
    faq_left, faq_top = (287, 64) if chinese else (437, base_top + 2)  # after the hint's text
    out = header("Quit window: shown when the installer is closed before installing.")
    out += ('<window id="id_quitwindow" title="" style="%s" left="0" top="0" width="496" height="184" '
            'minWidth="496" minHeight="184" titleHeight="446" frame="QUITBG" frameCorner="10,10,10,10" '
            'center="1">\n' % STYLE)
    out += ('  <button id="id_btn_close" left="32" top="0" width="32" height="32" xAlignment="right" '
            'image="QUIT_BTN_CLOSE"/>\n')
    out += '  <GifAnim id="id_static_laoding" image="QUIT_CRY" left="16" top="16" width="152" height="152"/>\n'
    out += ('  <static id="id_static_tip_primary" title=%s left="168" top="32" width="296" height="48" '
            'color="250,250,250" textAlignment="LeftTop" bigboldfont="1"/>\n' % attr(t["primary"]))
    out += ('  <static id="id_static_tip_base" title=%s left="168" top="%d" width="280" height="61" '
            'color="163,206,255" textAlignment="LeftTop"/>\n' % (attr(t["base"]), base_top))
    out += ('  <button id="id_btn_faq" left="%d" top="%d" width="16" height="16" image="QUIT_BTN_FAQ"/>\n'
            % (faq_left, faq_top))
    out += ('  <button id="id_btn_ok" title=%s left="206" top="128" width="98" height="32" '
            'image="QUIT_BTN_BASE" textcolor="163,206,255" hovercolor="255,255,255" downcolor="255,255,255" '
            'hdelta="2"/>\n' % attr(t["ok"]))
    # Pressed, both buttons fill with blue (their artwork): white text reads
    # on it where the default black would not.
    out += ('  <button id="id_btn_cancal" title=%s left="320" top="128" width="152" height="32" '
            'image="QUIT_BTN_PRIMARY" textcolor="74,159,255" hovercolor="29,135,255" '
            'downcolor="255,255,255" hdelta="2"/>\n' % attr(t["cancal"]))
    out += '</window>\n'
    return out


def agreement_window(prefix):
    left, width = (253, 150) if prefix == "" else (183, 300)
    out = header("Agreement window: the licence title; the text scrolls in the UICONTENT window above it.")
    out += ('<window id="id_agreement" title="" style="%s" left="0" top="0" width="644" height="360" '
            'minWidth="644" minHeight="360" titleHeight="0" frame="ABOUTDIALOG" frameCorner="10,10,10,10" '
            'center="1">\n' % STYLE)
    out += ('  <static id="id_static_tip1" title=%s left="%d" top="16" width="%d" height="29" '
            'color="255,132,0" textAlignment="Center" bigfont="1"/>\n'
            % (attr(T.AGREEMENT_TITLE[prefix]), left, width))
    out += '</window>\n'
    return out


def contents_window(prefix):
    with open(os.path.join(HERE, LICENCES[prefix]), encoding="utf-8") as f:
        text = f.read().strip()
    out = header("Agreement text: placed over the agreement window, scrolled through its viewport.")
    out += ('<window id="id_contents" title="" style="%s" left="0" top="0" width="600" height="288" '
            'minWidth="600" minHeight="288" titleHeight="0">\n' % STYLE)
    out += ('  <static id="id_static_tip2" title=%s left="35" top="0" width="545" height="288" '
            'color="255,255,255" textAlignment="LeftTop" viewport="1"/>\n' % attr(text))
    out += '</window>\n'
    return out


def main():
    out_dir = sys.argv[1]
    os.makedirs(out_dir, exist_ok=True)
    files = []
    for prefix in PREFIXES:
        files.append((prefix + "UICANNOTDOWN", prompt_dialog(prefix)))
        files.append((prefix + "UIAGREEMENT", agreement_window(prefix)))
        if prefix in T.QUIT:
            files.append((prefix + "UIQUITWINDOW", quit_window(prefix)))
        if prefix in LICENCES:
            files.append((prefix + "UICONTENT", contents_window(prefix)))
    rc = ["// Generated by make_dialog_descriptions.py: the dialogs' window descriptions."]
    for name, text in files:
        path = os.path.join(out_dir, name + ".xml")
        data = text.encode("utf-8")
        # Rewrite only what changed, so the resource is not rebuilt needlessly.
        if not os.path.exists(path) or open(path, "rb").read() != data:
            with open(path, "wb") as f:
                f.write(data)
        rc.append('%s xml "%s"' % (name, path.replace("\\", "/")))
    rc_path = os.path.join(out_dir, "dialogs.rc")
    rc_text = "\n".join(rc) + "\n"
    if not os.path.exists(rc_path) or open(rc_path).read() != rc_text:
        with open(rc_path, "w") as f:
            f.write(rc_text)


if __name__ == "__main__":
    main()
