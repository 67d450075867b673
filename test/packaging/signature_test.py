#!/usr/bin/env python3
"""Packaging checks of the signed executables, run on the build machine
(both builds): Authenticode signatures verified by osslsigncode against the
build's CA, a changed byte failing verification, the RFC 3161 timestamp
through a local responder, the version block and the manifest's DPI
awareness.

Usage:
  signature_test.py verify OSSLSIGNCODE CA SIGNED_EXE... [--unsigned EXE...]
  signature_test.py tamper OSSLSIGNCODE CA EXE
  signature_test.py timestamp OSSLSIGNCODE SIGNING_DIR SIGN_SCRIPT EXE
  signature_test.py version EXE NAME DESCRIPTION VERSION   (and the manifest's DPI awareness)
  signature_test.py dpi EXE
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pe  # noqa: E402

failures = []


def check(ok, what):
    print(("ok: " if ok else "FAIL: ") + what)
    if not ok:
        failures.append(what)


def verify(osslsigncode, ca, exe, tsa_ca=None):
    args = [osslsigncode, "verify", "-CAfile", ca]
    if tsa_ca:
        args += ["-TSA-CAfile", tsa_ca]
    done = subprocess.run(args + ["-in", exe], capture_output=True, text=True, errors="replace")
    return done.returncode, done.stdout + done.stderr


def cmd_verify(osslsigncode, ca, *files):
    signed, unsigned = list(files), []
    if "--unsigned" in signed:
        i = signed.index("--unsigned")
        signed, unsigned = signed[:i], signed[i + 1:]
    for exe in signed:
        rc, out = verify(osslsigncode, ca, exe)
        name = os.path.basename(exe)
        check(rc == 0 and "Signature verification: ok" in out, f"{name} verifies against the build's CA")
        check("Message digest algorithm  : SHA256" in out, f"{name} is signed with SHA-256")
        table = pe.PeFile(open(exe, "rb").read()).certificate_table()
        check(table is not None and table[0] + table[1] == os.path.getsize(exe),
              f"{name}'s signature is the last thing in the file")
        if rc:
            print(out)
    # A carried third-party program stays as its maker ships it.
    for exe in unsigned:
        table = pe.PeFile(open(exe, "rb").read()).certificate_table()
        check(table is None, f"{os.path.basename(exe)} carries no signature of ours")


def cmd_tamper(osslsigncode, ca, exe):
    data = open(exe, "rb").read()
    image = pe.PeFile(data)
    cert = image.certificate_table()
    rc, out = verify(osslsigncode, ca, exe)
    check(rc == 0, "the untouched file verifies")
    text = image.section(".text")
    places = [("the PE header's time stamp", image.timestamp_offset),
              ("the code", text[3] + text[4] // 2),
              ("the last byte before the signature", cert[0] - 1)]
    for rtype, name, what in [("APP", "BIGVYNLITE", "the payload resource"),
                              ("APP", "BIGVYNRCLITE", "the game pack resource"),
                              (pe.RT_VERSION, 1, "the version block")]:
        found = image.resource(rtype, name)
        check(found is not None, f"{what} is there")
        if found:
            places.append((what, found[0] + found[1] // 2))
    with tempfile.TemporaryDirectory() as tmp:
        for what, at in places:
            changed = bytearray(data)
            changed[at] ^= 0x01
            path = os.path.join(tmp, "changed.exe")
            with open(path, "wb") as f:
                f.write(changed)
            rc, out = verify(osslsigncode, ca, path)
            check(rc != 0 and "Signature verification: ok" not in out,
                  f"one bit changed in {what} (offset {at:#x}) fails verification")


def cmd_timestamp(osslsigncode, signing_dir, sign_script, exe):
    ca = os.path.join(signing_dir, "ca.pem")
    with tempfile.TemporaryDirectory() as tmp:
        port_file = os.path.join(tmp, "tsa.url")
        server = subprocess.Popen([sys.executable, os.path.join(os.path.dirname(__file__), "tsa_server.py"),
                                   signing_dir, "--port-file", port_file], stdout=subprocess.DEVNULL)
        try:
            for _ in range(100):
                if os.path.exists(port_file) or server.poll() is not None:
                    break
                time.sleep(0.1)
            url = open(port_file).read().strip()
            # The build's own signing step, given a time-stamping address.
            copy = os.path.join(tmp, os.path.basename(exe))
            shutil.copyfile(exe, copy)
            done = subprocess.run([osslsigncode, "remove-signature", "-in", exe, "-out", copy + ".u"],
                                  capture_output=True, text=True)
            check(done.returncode == 0, "the signature comes off for re-signing")
            os.replace(copy + ".u", copy)
            before = int(time.time())
            done = subprocess.run([sign_script, copy], env=dict(os.environ, VYN_TIMESTAMP_URL=url),
                                  capture_output=True, text=True)
            check(done.returncode == 0, "the signing step ran with the local responder: " + done.stderr.strip())
        finally:
            server.kill()
            server.wait()
        rc, out = verify(osslsigncode, ca, copy, tsa_ca=ca)
        check(rc == 0 and "Timestamp Server Signature verification: ok" in out,
              "the RFC 3161 timestamp verifies against the test CA")
        check("Subject: /O=VynPack test/CN=VynPack Test Timestamping" in out,
              "the timestamp is the local responder's")
        stamped = [line.split(":", 1)[1].strip() for line in out.splitlines()
                   if line.strip().startswith("Timestamp time:")]
        ok = False
        if stamped:
            t = time.mktime(time.strptime(stamped[0], "%b %d %H:%M:%S %Y GMT")) - time.timezone
            ok = before - 2 <= t <= time.time() + 2
        check(ok, f"the timestamp's time is the signing run's ({stamped})")
        # Against another CA the timestamp must not verify.
        other = os.path.join(tmp, "other")
        subprocess.run([os.path.join(os.path.dirname(__file__), "..", "..", "scripts", "make-test-signing"),
                        other], check=True)
        rc, out = verify(osslsigncode, ca, copy, tsa_ca=os.path.join(other, "ca.pem"))
        check("Timestamp Server Signature verification: ok" not in out,
              "the timestamp does not verify against another CA")


def cmd_version(exe, name, description, version):
    info = pe.version_info(pe.PeFile(open(exe, "rb").read()))
    check(info is not None, f"{os.path.basename(exe)} carries a version block")
    if not info:
        return
    want = tuple(int(x) for x in version.split("."))
    check(info["FileVersion"] == want, f"file version {info['FileVersion']} == {want}")
    check(info["ProductVersion"] == want, f"product version {info['ProductVersion']} == {want}")
    strings = info["strings"]
    for key, value in [("CompanyName", "Cobrint Technology Co. Ltd."), ("FileDescription", description),
                       ("OriginalFilename", name + ".exe"), ("FileVersion", version),
                       ("ProductVersion", version), ("ProductName", "Vyn")]:
        check(strings.get(key) == value, f"{key} is {strings.get(key)!r}, want {value!r}")
    check_dpi_awareness(exe)


def check_dpi_awareness(exe):
    """The embedded manifest (type 24, id 1) asks for per-monitor v2 DPI
    awareness with the older per-monitor and system-aware fallbacks: without
    it Windows stretches the windows' pixels on a scaled display."""
    import xml.etree.ElementTree as ET
    found = pe.PeFile(open(exe, "rb").read()).resource(24, 1)
    check(found is not None, f"{os.path.basename(exe)} carries a manifest")
    if not found:
        return
    at, size = found
    root = ET.fromstring(open(exe, "rb").read()[at:at + size])
    asm3 = "{urn:schemas-microsoft-com:asm.v3}"
    settings = root.find(f"{asm3}application/{asm3}windowsSettings")
    check(settings is not None, "the manifest has windowsSettings")
    if settings is None:
        return
    aware = settings.find("{http://schemas.microsoft.com/SMI/2005/WindowsSettings}dpiAware")
    awareness = settings.find("{http://schemas.microsoft.com/SMI/2016/WindowsSettings}dpiAwareness")
    check(aware is not None and aware.text.strip().lower() == "true/pm",
          f"dpiAware is {None if aware is None else aware.text!r}, want 'true/pm'")
    levels = [] if awareness is None else [x.strip() for x in awareness.text.split(",")]
    check(levels == ["PerMonitorV2", "PerMonitor"],
          f"dpiAwareness is {levels}, want PerMonitorV2 then PerMonitor")


def main():
    commands = {"verify": cmd_verify, "tamper": cmd_tamper, "timestamp": cmd_timestamp,
                "version": cmd_version, "dpi": check_dpi_awareness}
    if len(sys.argv) < 2 or sys.argv[1] not in commands:
        print(__doc__, file=sys.stderr)
        return 2
    commands[sys.argv[1]](*sys.argv[2:])
    if failures:
        print(f"{len(failures)} check(s) failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
