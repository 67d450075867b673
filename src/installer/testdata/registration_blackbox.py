#!/usr/bin/env python3
"""Black-box check of registration and the graphics probe, from the build
machine through Wine: vyntool register into a folder with blanks, then
`reg query` reads what Windows would see; vyntool readinstall finds it; the
probe answers with an X display and fails cleanly without one.

usage: registration_blackbox.py WINE_RUN BIN_DIR
"""
import os
import subprocess
import sys
import tempfile

WINE_RUN, BIN = sys.argv[1], sys.argv[2]
FOLDER = r"C:\Program Files\Vyn Blackbox\Vyn"
SHELL_FOLDERS = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders"
failures = []


def run(*args, env=None):
    # Files, not pipes: Wine's helper processes (the desktop, services) may
    # inherit a program's standard handles and would hold a pipe open.
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        done = subprocess.run([WINE_RUN, *args], stdout=out, stderr=err, env=env, timeout=180,
                              stdin=subprocess.DEVNULL)
        out.seek(0)
        err.seek(0)
        return (done.returncode, out.read().decode("utf-8", "replace"),
                err.read().decode("utf-8", "replace"))


def check(condition, what, detail=""):
    if not condition:
        failures.append(f"{what}\n{detail}")


def reg_query(key, value=None):
    args = ["reg", "query", key] + (["/v", value] if value else [])
    return run(*args)[1]


def reg_delete(key):
    run("reg", "delete", key, "/f")


def main():
    # The prefix's desktop is the Unix home folder: point it at the prefix.
    saved_desktop = reg_query(SHELL_FOLDERS, "Desktop")
    run("reg", "add", SHELL_FOLDERS, "/v", "Desktop", "/t", "REG_EXPAND_SZ",
        "/d", r"C:\users\Public\Desktop", "/f")
    try:
        code, out, err = run(os.path.join(BIN, "vyntool.exe"), "register", FOLDER)
        check(code == 0, "vyntool register failed", out + err)

        setup = reg_query(r"HKLM\SOFTWARE\Wow6432Node\CoBrintOnline\SetupInfo")
        for line in ("InstallPath    REG_SZ    " + FOLDER, "unInstallPath    REG_SZ    " + FOLDER,
                     "Channel    REG_SZ    cn", "InnerVersion    REG_SZ    7.0.6.2000"):
            check(line in setup, "SetupInfo lacks: " + line, setup)
        uninstall = reg_query(r"HKLM\SOFTWARE\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall\Vyn")
        for line in ('UninstallString    REG_SZ    "' + FOLDER + r'\bin\Vyn_unload.exe"',
                     "DisplayVersion    REG_SZ    7.0.6.2000", "Publisher    REG_SZ    Cobrint Technology Co. Ltd.",
                     "NoModify    REG_DWORD    0x1"):
            check(line in uninstall, "uninstall entry lacks: " + line, uninstall)
        command = reg_query(r"HKCR\Vyn\shell\open\command")
        check('"' + FOLDER + r'\bin\Vyn.exe" %1 %2 %3' in command, "protocol command", command)
        layers = reg_query(r"HKCU\Software\Microsoft\Windows NT\CurrentVersion\AppCompatFlags\Layers")
        check(FOLDER + r"\bin\Vyn.exe    REG_SZ    ~ HIGHDPIAWARE" in layers, "Layers value", layers)
        run_key = reg_query(r"HKCU\Software\Microsoft\Windows\CurrentVersion\Run")
        # A command line: the player's path quoted, so its blanks keep it whole.
        check('Vyn    REG_SZ    "' + FOLDER + r'\bin\Vyn.exe"' in run_key, "Run value", run_key)

        code, out, err = run(os.path.join(BIN, "vyntool.exe"), "readinstall")
        check(code == 0 and "earlier_folder=" + FOLDER in out and "edition_code=cn" in out
              and "installed_version=7.0.6.2000" in out, "readinstall", out + err)
    finally:
        for key in (r"HKLM\SOFTWARE\Wow6432Node\CoBrintOnline",
                    r"HKLM\SOFTWARE\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall\Vyn",
                    r"HKCR\Vyn", r"HKCR\VynMultiDeck", r"HKCR\.apk", r"HKCR\Vyn.apk", r"HKCR\.vpbk",
                    r"HKCR\Vyn.vpbk", r"HKCU\Software\Microsoft\Windows\CurrentVersion\Run"):
            reg_delete(key)
        run("reg", "delete", r"HKCU\Software\Microsoft\Windows NT\CurrentVersion\AppCompatFlags\Layers",
            "/v", FOLDER + r"\bin\Vyn.exe", "/f")
        run("reg", "delete", r"HKCU\Software\Microsoft\Windows NT\CurrentVersion\AppCompatFlags\Layers",
            "/v", FOLDER + r"\bin\MultiDeckManager.exe", "/f")
        original = r"%USERPROFILE%\Desktop"
        for line in saved_desktop.splitlines():
            if "REG_EXPAND_SZ" in line:
                original = line.split("REG_EXPAND_SZ", 1)[1].strip()
        run("reg", "add", SHELL_FOLDERS, "/v", "Desktop", "/t", "REG_EXPAND_SZ", "/d", original, "/f")

    probe = os.path.join(BIN, "CheckGLVersion64.exe")
    if os.environ.get("DISPLAY"):
        code, out, err = run(os.path.join(BIN, "vyntool.exe"), "probe")
        check(code == 0 and "verdict=pass" in out and "Mesa" in out, "probe with a display", out + err)
    no_display = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
    code, out, err = run(probe, env=no_display)
    check(code != 0 and out == "" and err.strip() != "", "probe without a display",
          f"code={code} out={out!r} err={err!r}")
    code, out, err = run(os.path.join(BIN, "vyntool.exe"), "probe", env=no_display)
    check(code == 0 and "verdict=pass" in out and "major=-1" in out,
          "a probe that fails does not refuse the machine", out + err)

    for failure in failures:
        print("FAIL:", failure)
    print(f"{len(failures)} failure(s)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
