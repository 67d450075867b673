#!/usr/bin/env python3
"""The demo behind scripts/run: the real VynPack.exe with its embedded demo
payload, under Wine in a fresh private prefix, against the vendor API
stand-in, through the end-to-end harness (e2e.py).

With --ui (a display, or Xvfb) the interactive installer is clicked through:
main screen -> custom screen -> install -> complete screen -> "Start", and
each screen is saved as a PNG whose path is printed. Without it a silent
install shows its progress lines. Both end with a summary of what was
installed: tree, registry keys, shortcuts, status file, exit code, the
reports the stand-in received and the log's last lines.

usage: demo.py --build BUILD_DIR --prefix-template PREFIX [--ui] [VYNPACK-OPTIONS...]
"""
import argparse
import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402

SILENT_FOLDER = r"C:\VynDemo\Vyn"
INTERACTIVE_FOLDER = r"C:\Program Files\Vyn"
STATUS = r"C:\VynDemo\install_info.txt"


def heading(text):
    print("\n== " + text, flush=True)


class _Reporter(unittest.TestCase):
    """Lets the harness's Session report a stuck screen as a plain failure."""

    def runTest(self):
        pass


class DemoFailed(Exception):
    pass


def run_silent(prefix, build, extra):
    heading("silent install: VynPack.exe -silent -installpath:%s -outputpath:%s %s"
            % (SILENT_FOLDER, STATUS, " ".join(extra)))
    os.makedirs(prefix.unix(r"C:\VynDemo"), exist_ok=True)
    outcome = e2e.run_installer(prefix, build.vynpack,
                                ["-silent", "-installpath:" + SILENT_FOLDER, "-outputpath:" + STATUS,
                                 *extra], timeout=600)
    for line in outcome.stdout.splitlines():
        print("  " + line)
    if outcome.timed_out:
        print("  (did not end in 600 s: killed)")
    return outcome.exit_code, SILENT_FOLDER


def run_interactive(prefix, build, artifacts, extra):
    heading("interactive install under X (display %s), clicked through" % os.environ.get("DISPLAY"))
    reporter = _Reporter()
    reporter.artifacts = artifacts
    reporter.prefix = prefix
    reporter.build = build
    os.makedirs(artifacts, exist_ok=True)
    s = e2e.Session(reporter, *extra)
    try:
        main = s.window(e2e.MAIN_SIZE)
        s.main_screen(main, "1-main")
        s.click(main, e2e.AT_CUSTOM)
        custom = s.window(e2e.CUSTOM_SIZE, hwnd=main.hwnd)
        s.settled(custom, "2-custom")
        s.click(custom, e2e.AT_INSTALL)
        installing = s.window(e2e.INSTALLING_SIZE, hwnd=main.hwnd)
        s.settled(installing, "3-installing", least=0.5, stable=False)
        complete = s.window(e2e.MAIN_SIZE, hwnd=main.hwnd, timeout=300)
        s.settled(complete, "4-complete")
        s.click(complete, e2e.AT_START)
        code = s.wait_end(120)
    except AssertionError as e:
        print("  the click-through stopped: %s" % e)
        code = s.proc.poll()
    finally:
        s.close()
        reporter.doCleanups()
    return code, INTERACTIVE_FOLDER


def summary(prefix, build, standin, folder, code):
    heading("exit code: %s" % code)
    install = prefix.unix(folder)
    heading("installed tree %s (two levels)" % folder)
    if os.path.isdir(install):
        for base, dirs, files in os.walk(install):
            depth = os.path.relpath(base, install).count(os.sep) + (base != install)
            if depth >= 2:
                dirs[:] = []
                continue
            dirs.sort()
            for name in sorted(files) + [d + "\\" for d in dirs]:
                rel = os.path.relpath(os.path.join(base, name), install)
                print("  " + rel.replace("/", "\\"))
        problems = e2e.tree_differences(build.manifest, install, skip=("bin/language.ini",))
        print("  payload files byte-exact: %s" % ("yes" if not problems else "NO: " + "; ".join(problems[:5])))
    else:
        print("  (not there)")
    heading("registry")
    for key in (e2e.VENDOR_KEY, e2e.UNINSTALL_KEY) + e2e.PROTOCOL_KEYS:
        values = prefix.reg_query(key)
        print("  [%s]%s" % (key, "" if values is not None else " (missing)"))
        for name, (kind, data) in sorted((values or {}).items()):
            print("    %s = %s" % (name, data))
    heading("shortcuts")
    links = []
    for folder_path in (prefix.desktop, os.path.join(prefix.start_menu, e2e.START_MENU_FOLDER)):
        if os.path.isdir(folder_path):
            links += [os.path.join(folder_path, n) for n in sorted(os.listdir(folder_path)) if n.endswith(".lnk")]
    for link in links:
        resolved = prefix.shortcut(link) or {}
        print("  %s -> %s %s" % (os.path.relpath(link, prefix.path), resolved.get("path"),
                                 resolved.get("arguments", "")))
    if not links:
        print("  (none)")
    heading("status file %s" % STATUS)
    status = prefix.unix(STATUS)
    if os.path.isfile(status):
        with open(status, "rb") as f:
            text = f.read().decode("utf-8", "replace")
        lines = text.split("\n")
        shown = lines if len(lines) <= 8 else lines[:3] + ["..."] + lines[-4:]
        for line in shown:
            print("  " + line)
    else:
        print("  (none: written by silent installs only)")
    heading("reports the API stand-in received")
    for request in standin.requests():
        pairs = dict((k, v) for k, v in request.get("params", []))
        extra = {k: pairs[k] for k in ("installType", "result", "executeResult", "failMsg", "type")
                 if k in pairs}
        print("  %s %s %s signed=%s" % (request.get("method"), request.get("path"), extra,
                                       request.get("sign_ok")))
    heading("last log lines")
    for line in prefix.log_text().splitlines()[-15:]:
        print("  " + line)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--prefix-template", required=True)
    parser.add_argument("--ui", action="store_true")
    args, extra = parser.parse_known_args()
    build = e2e.Build(args.build)
    root = os.path.join(build.dir, "demo")
    os.makedirs(root, exist_ok=True)
    standin = e2e.Standin(os.path.join(root, "standin"))
    prefix = e2e.Prefix(args.prefix_template, os.path.join(root, "prefix"), build)
    heading("API stand-in on https://localhost:%d and a fresh Wine prefix" % e2e.DEMO_HTTPS_PORT)
    standin.start()
    try:
        prefix.create()
        prefix.trust_ca(standin.ca_file)
        standin.mark()
        print("  prefix %s, stand-in requests in %s" % (prefix.path, standin.state["log_file"]))
        if args.ui:
            code, folder = run_interactive(prefix, build, os.path.join(root, "screens"), extra)
        else:
            code, folder = run_silent(prefix, build, extra)
        time.sleep(1)  # the last report's request is on its way
        summary(prefix, build, standin, folder, code)
    finally:
        prefix.stop_server()
        standin.stop()
    return 0 if code in (0, 1) else 1


if __name__ == "__main__":
    sys.exit(main())
