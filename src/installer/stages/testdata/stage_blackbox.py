#!/usr/bin/env python3
"""Black-box check of `vyntool stage` through Wine: the command's own errors
exit 2, a stage prints its log lines, values and result=, and a report stage
reaches the API stand-in with the pairs in order.

usage: stage_blackbox.py WINE_RUN BIN_DIR STANDIN_STATE_JSON
"""
import json
import os
import subprocess
import sys
import tempfile
import uuid

WINE_RUN, BIN, STATE = sys.argv[1], sys.argv[2], sys.argv[3]
VYNTOOL = os.path.join(BIN, "vyntool.exe")
failures = []


def run(*args, env=None):
    # Files, not pipes: Wine's helper processes may inherit a program's
    # standard handles and would hold a pipe open.
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        done = subprocess.run([WINE_RUN, VYNTOOL, "stage", *args], stdout=out, stderr=err,
                              env=env, timeout=180, stdin=subprocess.DEVNULL)
        out.seek(0)
        err.seek(0)
        return (done.returncode, out.read().decode("utf-8", "replace").replace("\r\n", "\n"),
                err.read().decode("utf-8", "replace"))


def check(condition, what, detail=""):
    if not condition:
        failures.append(f"{what}\n{detail}")


def values(out):
    pairs = {}
    for line in out.splitlines():
        key, sep, value = line.partition("=")
        if sep:
            pairs[key] = value
    return pairs


def wine_prefix():
    with open(WINE_RUN) as f:
        for line in f:
            if line.startswith("export WINEPREFIX="):
                return line.split("=", 1)[1].strip().strip('"')
    raise SystemExit("no WINEPREFIX in " + WINE_RUN)


def reg(*args):
    with tempfile.TemporaryFile() as out:
        subprocess.run([WINE_RUN, "reg", *args], stdout=out, stderr=subprocess.STDOUT,
                       stdin=subprocess.DEVNULL, timeout=120)
        out.seek(0)
        return out.read().decode("utf-8", "replace")


SHELL_FOLDERS = r"HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer\User Shell Folders"
SETUP_INFO = r"HKLM\SOFTWARE\Wow6432Node\CoBrintOnline\SetupInfo"


def drive_root_refused():
    """The registry names a drive root holding the product's player: deleting
    the old data must leave it untouched. The drive is a private folder mapped
    as a drive letter of its own, and the user's local data folder points into
    the prefix, so a failing guard could harm nothing else."""
    prefix = wine_prefix()
    dosdevices = os.path.join(prefix, "dosdevices")
    letter = next((l for l in "qrstuvw" if not os.path.lexists(os.path.join(dosdevices, l + ":"))),
                  None)
    if letter is None:
        failures.append("no free drive letter for the drive-root check")
        return
    root = tempfile.mkdtemp(prefix="vyn_stage_drive_")
    os.makedirs(os.path.join(root, "bin"))
    for name, text in (("bin/Vyn.exe", "MZ"), ("precious.txt", "user file")):
        with open(os.path.join(root, name), "w") as f:
            f.write(text)
    link = os.path.join(dosdevices, letter + ":")
    local = r"C:\users\Public\VynStageBlackbox\Local"
    os.makedirs(os.path.join(prefix, "drive_c", "users", "Public", "VynStageBlackbox", "Local"),
                exist_ok=True)
    saved_local = reg("query", SHELL_FOLDERS, "/v", "Local AppData")
    saved_desktop = reg("query", SHELL_FOLDERS, "/v", "Desktop")
    saved_path = reg("query", SETUP_INFO, "/v", "InstallPath")
    # Restored as found: a key this check made must not stay behind, empty,
    # for the tests that run in the prefix after it.
    setup_info_existed = "Unable to find" not in reg("query", SETUP_INFO)
    os.symlink(root, link)
    try:
        reg("add", SHELL_FOLDERS, "/v", "Local AppData", "/t", "REG_EXPAND_SZ", "/d", local, "/f")
        # The prefix's desktop is the Unix home folder: the step reads its links.
        reg("add", SHELL_FOLDERS, "/v", "Desktop", "/t", "REG_EXPAND_SZ",
            "/d", r"C:\users\Public\Desktop", "/f")
        reg("add", SETUP_INFO, "/v", "InstallPath", "/d", letter.upper() + ":\\", "/f")
        code, out, err = run("old-data", "delete")
        check(code == 0 and "result=delete" in out, "old-data delete failed", out + err)
        check("drive root" in out and "delete old data end" in out,
              "the refusal and the end of the step must be logged", out)
        for name in ("bin/Vyn.exe", "precious.txt"):
            check(os.path.exists(os.path.join(root, name)), "a drive root lost " + name, out)
    finally:
        os.unlink(link)
        for name, saved in (("Local AppData", saved_local), ("Desktop", saved_desktop)):
            if "REG_EXPAND_SZ" in saved:
                value = saved.split("REG_EXPAND_SZ", 1)[1].strip().splitlines()[0].strip()
                reg("add", SHELL_FOLDERS, "/v", name, "/t", "REG_EXPAND_SZ", "/d", value, "/f")
            else:
                reg("delete", SHELL_FOLDERS, "/v", name, "/f")
        if "REG_SZ" in saved_path:
            value = saved_path.split("REG_SZ", 1)[1].strip().splitlines()[0].strip()
            reg("add", SETUP_INFO, "/v", "InstallPath", "/d", value, "/f")
        elif setup_info_existed:
            reg("delete", SETUP_INFO, "/v", "InstallPath", "/f")
        else:
            reg("delete", SETUP_INFO, "/f")


def main():
    code, out, err = run()
    check(code == 2 and "checkpath PATH" in err, "no stage name must list the stages", out + err)
    code, out, err = run("no-such-stage")
    check(code == 2, "an unknown stage must exit 2", out + err)
    code, out, err = run("checkpath")
    check(code == 2, "a stage without its argument must exit 2", out + err)

    code, out, err = run("checkpath", r"C:\Games", "--", "-debug")
    v = values(out)
    check(code == 0, "checkpath failed", out + err)
    check(v.get("syntax_valid") == "1" and v.get("completed") == r"C:\Games\Vyn"
          and v.get("acceptable") == "1" and v.get("result") == "1"
          and out.rstrip().splitlines()[-1] == "result=1", "checkpath values", out)
    code, out, err = run("checkpath", r"C:\my.\Vyn")
    check(values(out).get("syntax_valid") == "0" and values(out).get("result") == "0",
          "a path with .\\ must be invalid", "exit %d\n%s%s" % (code, out, err))

    with open(STATE) as f:
        state = json.load(f)
    tag = "stage_blackbox." + uuid.uuid4().hex
    env = dict(os.environ)
    env["VYN_API_BASE_URL"] = f"http://127.0.0.1:{state['http_port']}/_sw/tag={tag}"
    code, out, err = run("report", "checks-passed", "--", "-debug", env=env)
    check(code == 0 and values(out).get("result") in ("normal", "overlay"), "report failed", out + err)
    check(any(line.startswith("UpLoadStart :Url") for line in out.splitlines()),
          "the stage's debug log line must be printed", out)
    requests = []
    with open(state["log_file"], encoding="utf-8") as f:
        for line in f:
            entry = json.loads(line)
            if entry.get("tag") == tag:
                requests.append(entry)
    check(len(requests) == 1, "exactly one report must arrive", json.dumps(requests))
    if requests:
        r = requests[0]
        check(r["path"] == "/api/token/file/v1_0/full/diagnose", "report path", r["path"])
        tail = r["params"][10:]
        check(tail[:2] == [["", ""], ["result", "0"]] and tail[2][0] == "installType",
              "pairs after the common ones", json.dumps(tail))

    drive_root_refused()

    if failures:
        print("\n\n".join(failures))
        return 1
    print("stage black-box checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
