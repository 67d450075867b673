#!/usr/bin/env python3
"""Benchmarks of the real VynPack.exe (run by hand through scripts/bench-e2e;
prints figures, asserts nothing):

1. A silent install of a payload of SIZE_MB (default 200) more than the demo
   product (packed in several solid blocks, as the demo payload is), against
   `vyntool extract7z` of the same archive (goal: install <= 1.2 x
   extraction) and against 7-Zip's own `7za x` of it with its default threads
   (goal: install <= 0.8 x), in the same run and prefix. The big payload replaces
   the embedded one in a copy of VynPack.exe (e2e_helper set-payload).
2. An interactive install of the same copy, clicked through under X: the UI
   thread's longest gap between processed messages while installing, and the
   time from process start to the first painted window, as the installer
   logs them ("UI longest gap:", "Start to first paint:").

For each silent run it prints where the time went, phase by phase, from the
installer's own log lines (PHASES): the decoding itself is only one of them;
the others are the session's fixed costs (the opening animation, the delay
before the installation begins, the programs it runs).

usage: bench.py --build BUILD_DIR --prefix-template PREFIX [--size-mb N] [--runs N] [--no-ui]
"""
import argparse
import datetime
import os
import re
import shutil
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import e2e  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
FOLDER = r"C:\VynBench\Vyn"
EXTRACTED = r"C:\VynBench\extract7z"
SEVENZA_OUT = r"C:\VynBench\7za"


def big_payload(build, work, size_mb):
    out = os.path.join(work, "payload-%d" % size_mb)
    archive = os.path.join(out, "demo_payload.7z")
    if not os.path.isfile(archive):
        print("generating a demo payload with %d MB more..." % size_mb, flush=True)
        subprocess.run([sys.executable, os.path.join(e2e.REPO, "src", "resources", "demo_payload",
                                                     "make_demo_payload.py"),
                        "--bin", build.bin, "--vynpack", os.path.join(build.bin, "VynPackBare.exe"),
                        "--data", os.path.join(e2e.REPO, "src", "resources", "demo_payload", "data"),
                        "--out", out, "--bulk-mb", str(size_mb), "--no-extras"], check=True)
        shutil.rmtree(os.path.join(out, "payload"), ignore_errors=True)
    return archive, os.path.join(out, "demo_payload.manifest")


def unpacked_bytes(manifest):
    return sum(size for kind, _, size, _ in e2e.read_manifest(manifest) if kind == "F")


# The silent installation's phases: (log line that ends it, what it holds).
# The first starts at the process start; "exit" runs from the last line to
# the process's end.
PHASES = (
    ("install pack start", "Wine start, executable load, threads, log"),
    ("Check Authority!", "window, opening animation (330 ms), word size"),
    ("File Init end", "machine checks, reports, payload file written"),
    ("Start Extract File", "earlier programs closed, 570 ms delay, install-start report"),
    ("Un7z start", "install folder created"),
    ("defaule system type:", "payload decoded (built-in reader), language file"),
    ("Un7z end", "disk image unpacked (the payload's 7za.exe)"),
    ("vbox install end", "engine installer run"),
    ("Ensure File Security", "first emulator start, registration, shortcuts"),
    ("silence install end", "install-end report, firewall rules"),
)


def log_time(line):
    """The local time a log line starts with, as seconds since the epoch."""
    try:
        stamp = datetime.datetime.strptime(line[:23], "%Y.%m.%d %H:%M:%S:%f")
    except ValueError:
        return None
    return stamp.timestamp()


def phase_breakdown(log_text, started, ended):
    """[(seconds, what)] of the silent install, from its log lines and the
    process's start and end (time.time())."""
    lines = log_text.splitlines()
    rows, previous = [], started
    for mark, what in PHASES:
        found = [log_time(line) for line in lines if line[24:].startswith(mark)]
        if not found or found[0] is None:
            rows.append((None, what))
            continue
        rows.append((found[0] - previous, what))
        previous = found[0]
    rows.append((ended - previous, "reports in flight, threads stopped, process end"))
    return rows


class _Reporter(unittest.TestCase):
    def runTest(self):
        pass


def log_figure(prefix, label):
    found = re.findall(re.escape(label) + r"\s*([0-9.]+)", prefix.log_text())
    return float(found[-1]) if found else None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--prefix-template", required=True)
    parser.add_argument("--size-mb", type=int, default=200)
    parser.add_argument("--runs", type=int, default=2)
    parser.add_argument("--no-ui", action="store_true")
    args = parser.parse_args()
    build = e2e.Build(args.build)
    work = os.path.join(build.dir, "..", "bench", "e2e")
    work = os.path.abspath(work)
    os.makedirs(work, exist_ok=True)
    archive, manifest = big_payload(build, work, args.size_mb)
    blocks = re.findall(r"^Blocks = (\d+)", subprocess.run(
        ["7zz", "l", "-slt", archive], capture_output=True, text=True).stdout, re.M)
    print("payload: %.0f MB packed, %.0f MB unpacked, %s solid blocks"
          % (os.path.getsize(archive) / 1048576, unpacked_bytes(manifest) / 1048576,
             blocks[0] if blocks else "1"), flush=True)

    standin = e2e.Standin(os.path.join(work, "standin")).start()
    prefix = e2e.Prefix(args.prefix_template, os.path.join(work, "prefix"), build)
    try:
        prefix.create()
        prefix.trust_ca(standin.ca_file)
        exe = os.path.join(work, "installer", "VynPack.exe")
        os.makedirs(os.path.dirname(exe), exist_ok=True)
        shutil.copyfile(build.vynpack, exe)
        code, out, err = prefix.helper("set-payload", prefix.win(exe), prefix.win(archive), timeout=600)
        if code != 0:
            print("cannot embed the payload: " + out + err)
            return 1
        subprocess.run(["cat", archive], stdout=subprocess.DEVNULL, check=False)  # page cache

        best_install = best_extract = best_decode = best_sevenza = None
        for run in range(1, args.runs + 1):
            shutil.rmtree(prefix.unix(r"C:\VynBench"), ignore_errors=True)
            os.makedirs(prefix.unix(EXTRACTED))  # the reader wants its target folder
            t0 = time.time()
            c, o, e = prefix.wine(build.vyntool, "extract7z", prefix.win(archive), EXTRACTED, timeout=1200)
            extract = time.time() - t0
            if c != 0:
                print("extract7z failed (%d): %s" % (c, (o + e)[-400:]))
                return 1
            shutil.rmtree(prefix.unix(r"C:\VynBench"), ignore_errors=True)
            t0 = time.time()
            c, o, e = prefix.wine(os.path.join(build.bin, "7za.exe"), "x", "-y", "-o" + SEVENZA_OUT,
                                  prefix.win(archive), timeout=1200)
            sevenza = time.time() - t0
            if c != 0:
                print("7za x failed (%d): %s" % (c, (o + e)[-400:]))
                return 1
            best_sevenza = sevenza if best_sevenza is None else min(best_sevenza, sevenza)
            shutil.rmtree(prefix.unix(r"C:\VynBench"), ignore_errors=True)
            # A clean machine for the installer: no earlier installation.
            for key in (e2e.VENDOR_KEY, e2e.UNINSTALL_KEY):
                prefix.wine("reg", "delete", key, "/f")
            shutil.rmtree(prefix.log_folder, ignore_errors=True)
            started = time.time()
            outcome = e2e.run_installer(prefix, exe, ["-silent", "-installpath:" + FOLDER],
                                        timeout=1800, env_extra={"VYN_STANDIN_VYN_RUN_MS": "0"},
                                        poll=0.005)
            ended = started + outcome.seconds
            if outcome.exit_code != 0:
                print("the silent install failed (exit %s): %s" % (outcome.exit_code, outcome.stdout[-400:]))
                return 1
            problems = e2e.tree_differences(manifest, prefix.unix(FOLDER), skip=("bin/language.ini",))
            print("run %d: vyntool extract7z %.2f s, 7za x %.2f s, VynPack.exe -silent %.2f s (tree %s)"
                  % (run, extract, sevenza, outcome.seconds,
                     "byte-exact" if not problems else "DIFFERS"), flush=True)
            # Where the installer's time went, from its own log (kept for a
            # closer look: build/bench/e2e/silent-run-N.log).
            log_text = prefix.log_text()
            with open(os.path.join(work, "silent-run-%d.log" % run), "w", encoding="utf-8") as f:
                f.write(log_text)
            phases = phase_breakdown(log_text, started, ended)
            for seconds, what in phases:
                print("  %s  %s" % ("%6.2f s" % seconds if seconds is not None else "     n/a", what))
            decode = next(sec for sec, what in phases if what.startswith("payload decoded"))
            print("  load average: %s" % " ".join(open("/proc/loadavg").read().split()[:3]), flush=True)
            if best_install is None or outcome.seconds < best_install:
                best_decode = decode
            best_extract = extract if best_extract is None else min(best_extract, extract)
            best_install = outcome.seconds if best_install is None else min(best_install, outcome.seconds)
        print("vyntool extract7z  : %7.2f s (best of %d)" % (best_extract, args.runs))
        print("VynPack.exe -silent: %7.2f s (best of %d)" % (best_install, args.runs))
        print("7za x (its threads) : %7.2f s (best of %d)" % (best_sevenza, args.runs))
        print("ratio install/extraction: %.3f (goal <= 1.2)" % (best_install / best_extract))
        print("ratio install/7za x: %.3f (goal <= 0.8: the whole installation against 7-Zip's "
              "extraction alone)" % (best_install / best_sevenza))
        if best_decode is not None:
            print("in the best install: decoding %.2f s, everything else %.2f s; the goals leave "
                  "%.2f s (1.2 x extraction) and %.2f s (0.8 x 7za x) for everything else"
                  % (best_decode, best_install - best_decode, 1.2 * best_extract - best_decode,
                     0.8 * best_sevenza - best_decode))

        if not args.no_ui and os.environ.get("DISPLAY"):
            shutil.rmtree(prefix.unix(r"C:\Program Files\Vyn"), ignore_errors=True)
            for key in (e2e.VENDOR_KEY, e2e.UNINSTALL_KEY):
                prefix.wine("reg", "delete", key, "/f")
            shutil.rmtree(prefix.log_folder, ignore_errors=True)
            reporter = _Reporter()
            reporter.prefix, reporter.build = prefix, build
            reporter.artifacts = os.path.join(work, "screens")
            os.makedirs(reporter.artifacts, exist_ok=True)
            build_copy = e2e.Build(build.dir)
            build_copy.vynpack = exe
            reporter.build = build_copy
            s = e2e.Session(reporter)
            try:
                main_window = s.window(e2e.MAIN_SIZE)
                s.main_screen(main_window, "1-main", least=1)
                s.click(main_window, e2e.AT_INSTALL)
                # Waiting reads the log, not the window list: every look at
                # the windows starts a Wine program, whose server round trips
                # would land in the very gaps being measured.
                e2e.wait_for(lambda: "UI longest gap:" in prefix.log_text() or s.proc.poll() is not None,
                             1800, step=1.0)
                complete = s.window(e2e.MAIN_SIZE, hwnd=main_window.hwnd, timeout=120)
                s.click(complete, e2e.AT_CLOSE)
                s.wait_end(120)
            except AssertionError as failure:
                print("the interactive run stopped: %s" % failure)
            finally:
                s.close()
                reporter.doCleanups()
            gap = log_figure(prefix, "UI longest gap:")
            paint = log_figure(prefix, "Start to first paint:")
            print("UI thread's longest gap while installing: %s (goal < 50 ms on a quiet machine)"
                  % ("%.1f ms" % gap if gap is not None else "not logged"))
            print("start to first painted window: %s"
                  % ("%.1f ms" % paint if paint is not None else "not logged"))
        print("load average at the end: %s" % open("/proc/loadavg").read().split()[:3])
    finally:
        prefix.destroy()
        standin.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
