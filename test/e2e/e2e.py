"""The end-to-end harness: the real VynPack.exe under Wine, in a private copy of
the test prefix, against the vendor API stand-in.

What a run leaves is collected from the outside, the way a user or a support
engineer would see it: the exit code, standard output, the install-info
(status) file, the installed tree against the demo payload's manifest, the
registry (`wine reg query`), the shortcuts (resolved by e2e_helper.exe through
IShellLinkW), the requests the stand-in received, in order, and the log
files. Windows of an interactive session are found, clicked (SendInput from
inside Wine) and photographed (ImageMagick's `import` on the X display).

Used by the e2e_*_test.py groups (ctest) and by scripts/run (the demo).
"""
import fcntl
import json
import errno
import os
import re
import shutil
import subprocess
import tempfile
import time
import unittest
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
API_STANDIN = os.path.join(REPO, "standins", "api_server", "api_server.py")

# The demo build's API host is https://localhost:18443 and its pixel host
# http://localhost:18080 (config/credentials.demo.cmake): the installer under
# test talks to whatever listens there. One stand-in per machine at a time.
DEMO_HTTP_PORT, DEMO_HTTPS_PORT = 18080, 18443
PORTS_LOCK = "/tmp/vynpack-demo-api-ports.lock"

# Names of the demo build (standard profile, Chinese by default).
VENDOR_KEY = r"HKLM\SOFTWARE\Wow6432Node\CoBrintOnline\SetupInfo"
UNINSTALL_KEY = r"HKLM\SOFTWARE\Wow6432Node\Microsoft\Windows\CurrentVersion\Uninstall\Vyn"
PROTOCOL_KEYS = (r"HKCR\Vyn", r"HKCR\VynMultiDeck")
PRODUCT_SHORTCUT = "Vyn模拟器.lnk"
MANAGER_SHORTCUT = "模拟器助手.lnk"
START_MENU_FOLDER = "Vyn模拟器"
REPORT_PREFIX = "/api/token/file/v1_0/full/"

WINDOW_W, WINDOW_H = 652, 412


# --------------------------------------------------------------------------
# The build under test


class Build:
    def __init__(self, build_dir):
        self.dir = os.path.abspath(build_dir)
        self.bin = os.path.join(self.dir, "bin")
        self.vynpack = os.path.join(self.bin, "VynPack.exe")
        self.helper = os.path.join(self.bin, "e2e_helper.exe")
        self.vyntool = os.path.join(self.bin, "vyntool.exe")
        self.payload_dir = os.path.join(self.dir, "demo_payload")
        self.payload = os.path.join(self.payload_dir, "demo_payload.7z")
        self.manifest = os.path.join(self.payload_dir, "demo_payload.manifest")
        self.credentials = self._cache_value("VYN_CREDENTIALS_FILE") or os.path.join(
            REPO, "config", "credentials.demo.cmake")

    def _cache_value(self, name):
        try:
            with open(os.path.join(self.dir, "CMakeCache.txt"), encoding="utf-8") as f:
                for line in f:
                    if line.startswith(name + ":"):
                        return line.split("=", 1)[1].strip()
        except OSError:
            pass
        return ""

    def secrets(self):
        """Every credential value of the build settings (tokens and secrets)."""
        with open(self.credentials, encoding="utf-8") as f:
            text = f.read()
        return sorted(set(v for v in re.findall(r'set\(\s*VYN_CRED_\w+\s+"([^"]+)"\s*\)', text)))


def read_manifest(path):
    """[(kind, crc, size, path)] of a tree manifest ("F\tcrc\tsize\tR|-\tpath")."""
    entries = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            parts = line.rstrip("\n").split("\t")
            if len(parts) == 5:
                entries.append((parts[0], parts[1], int(parts[2]), parts[4]))
    return entries


def tree_differences(manifest_path, folder, skip=()):
    """What differs between the installed |folder| and the payload manifest:
    missing entries, other sizes or CRCs. Entries in |skip| (paths as in the
    manifest) are left out: files the installer rewrites on purpose."""
    problems = []
    for kind, crc, size, rel in read_manifest(manifest_path):
        if rel in skip:
            continue
        path = os.path.join(folder, rel)
        if kind == "D":
            if not os.path.isdir(path):
                problems.append("missing folder " + rel)
            continue
        if not os.path.isfile(path):
            problems.append("missing file " + rel)
            continue
        with open(path, "rb") as f:
            data = f.read()
        if len(data) != size:
            problems.append("%s: %d bytes, payload has %d" % (rel, len(data), size))
        elif "%08x" % zlib.crc32(data) != crc:
            problems.append("%s: other bytes than the payload's" % rel)
    return problems


# --------------------------------------------------------------------------
# Wine prefix


def _clone_tree(src, dst, shared):
    """Copies |src| to |dst|; folders whose path relative to |src| is in
    |shared| are hard-linked (Wine's own DLLs: never written)."""
    os.makedirs(dst)
    for entry in os.scandir(src):
        rel_target = os.path.join(dst, entry.name)
        rel = os.path.relpath(entry.path, shared["root"])
        if rel in shared["linked"]:
            subprocess.run(["cp", "-al", entry.path, rel_target], check=True)
        elif entry.is_dir(follow_symlinks=False) and any(
                l.startswith(rel + os.sep) for l in shared["linked"]):
            _clone_tree(entry.path, rel_target, shared)
        else:
            subprocess.run(["cp", "-a", entry.path, rel_target], check=True)


class Prefix:
    """A private copy of the prepared test prefix with its own wineserver."""

    LINKED = (os.path.join("drive_c", "windows", "system32"),
              os.path.join("drive_c", "windows", "syswow64"),
              os.path.join("drive_c", "windows", "winsxs"))

    def __init__(self, template, path, build):
        # The copy is made from the untouched snapshot scripts/wine-prefix
        # keeps beside the test prefix, not from the prefix itself: the other
        # tests run in that one meanwhile, leave keys behind (the vendor key,
        # which a clean machine does not have) and change shell folders for a
        # while.
        self.template = template.rstrip("/") + ".pristine"
        self.path = os.path.abspath(path)
        self.build = build
        self.env = dict(os.environ)
        self.env.update(WINEPREFIX=self.path, WINEARCH="win64", WINEDEBUG="-all",
                        WINEDLLOVERRIDES="mscoree,mshtml=", LANG="en_US.UTF-8",
                        LC_ALL="en_US.UTF-8")
        self.user = None

    # -- life cycle
    def create(self):
        self.destroy()
        if not os.path.isfile(os.path.join(self.template, ".vynpack-ready")):
            raise RuntimeError("the test prefix %s is not prepared (scripts/wine-prefix)" % self.template)
        os.makedirs(os.path.dirname(self.path), exist_ok=True)
        _clone_tree(self.template, self.path, {"root": self.template, "linked": self.LINKED})
        users = [u for u in os.listdir(os.path.join(self.path, "drive_c", "users"))
                 if u not in ("Public",) and not u.startswith(".")]
        self.user = users[0]
        self.start_server()
        return self

    def start_server(self):
        """The one start sequence of a program run in the prefix (the build's
        wine-run wrapper does the same): when no server runs, start one that
        stays up 60 s after its last client and run the session's first
        program to its end, which also brings up Wine's desktop process. A
        cold session's first window otherwise waits for Wine to start that
        process (at most 10 s, then the window cannot be created): measured
        here, an installer started straight after stop_server() started the
        desktop itself and took 2.5-3 s to its first window on a quiet
        machine, 0.5 s after this sequence. Every program run goes through
        this: after create(), after stop_server() (a test's reboot or power
        cut) and after an idle minute in which the server ended."""
        quiet = dict(env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                     stderr=subprocess.DEVNULL, check=False)
        # 0: this call started the server; 2: one runs (up already).
        if subprocess.run(["wineserver", "-p60"], timeout=60, **quiet).returncode == 2:
            return
        subprocess.run(["wine", "cmd", "/c", "exit"], timeout=120, **quiet)

    def stop_server(self):
        """Ends the server and every program of the prefix, and returns once
        the server is gone (wineserver -k only asks it to end): a program
        started meanwhile would join the dying server."""
        if os.path.isdir(self.path):
            quiet = dict(env=self.env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL, timeout=60, check=False)
            subprocess.run(["wineserver", "-k"], **quiet)
            subprocess.run(["wineserver", "-w"], **quiet)

    def destroy(self):
        self.stop_server()
        shutil.rmtree(self.path, ignore_errors=True)

    # -- paths
    def unix(self, win_path):
        """The Unix path of a C: path inside the prefix."""
        if re.match(r"^[cC]:\\", win_path):
            return os.path.join(self.path, "drive_c", *win_path[3:].split("\\"))
        if re.match(r"^[zZ]:\\", win_path):
            return "/" + "/".join(win_path[3:].split("\\"))
        raise ValueError("not a C: or Z: path: " + win_path)

    @staticmethod
    def win(unix_path):
        return "Z:" + os.path.abspath(unix_path).replace("/", "\\")

    @property
    def local_app_data(self):
        return r"C:\users\%s\AppData\Local" % self.user

    @property
    def desktop(self):
        return self.unix(r"C:\users\%s\Desktop" % self.user)

    @property
    def start_menu(self):
        return self.unix(r"C:\users\%s\AppData\Roaming\Microsoft\Windows\Start Menu" % self.user)

    @property
    def log_folder(self):
        return self.unix(self.local_app_data + r"\Vyn\BigVynInstallPack")

    @property
    def work_folder(self):
        return self.unix(self.local_app_data + r"\VynInsPackFileder")

    # -- programs
    def wine(self, *args, timeout=120, env_extra=None):
        """Runs a Windows program to its end: (exit code, stdout, stderr).
        Output goes through files: Wine's helper processes may inherit a
        program's standard handles and would hold a pipe open."""
        self.start_server()
        env = dict(self.env, **(env_extra or {}))
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            done = subprocess.run(["wine", *args], env=env, stdout=out, stderr=err,
                                  stdin=subprocess.DEVNULL, timeout=timeout, check=False)
            out.seek(0)
            err.seek(0)
            return (done.returncode, out.read().decode("utf-8", "replace").replace("\r\n", "\n"),
                    err.read().decode("utf-8", "replace"))

    def helper(self, *args, timeout=120):
        return self.wine(self.build.helper, *args, timeout=timeout)

    def trust_ca(self, pem_file):
        code, out, err = self.helper("trust-ca", self.win(pem_file))
        if code != 0:
            raise RuntimeError("cannot trust the stand-in CA: " + out + err)

    # -- registry
    def reg_query(self, key):
        """{value name: (type, data)} of |key|; None when the key is missing."""
        code, out, _ = self.wine("reg", "query", key)
        if code != 0:
            return None
        values = {}
        for line in out.splitlines():
            m = re.match(r"^    (.*?)    (REG_\w+)    ?(.*)$", line)
            if m:
                values[m.group(1)] = (m.group(2), m.group(3))
        return values

    def reg_text(self, key, name):
        values = self.reg_query(key) or {}
        return values.get(name, (None, None))[1]

    def shortcut(self, link_path):
        """What a .lnk file (Unix path) says, or None."""
        code, out, _ = self.helper("shortcut", self.win(link_path))
        if code != 0:
            return None
        return dict(line.split("=", 1) for line in out.splitlines() if "=" in line)

    # -- log
    def log_text(self):
        """Both rotating log files, the older first."""
        folder = self.log_folder
        if not os.path.isdir(folder):
            return ""
        files = sorted((os.path.join(folder, n) for n in os.listdir(folder) if n.endswith(".log")),
                       key=os.path.getmtime)
        text = ""
        for name in files:
            with open(name, "rb") as f:
                text += f.read().decode("utf-8", "replace")
        return text.replace("\r\n", "\n")


# --------------------------------------------------------------------------
# The API stand-in


class Standin:
    """The vendor API stand-in on the demo build's ports. The ports are held
    through a machine-wide lock for as long as it runs, so end-to-end groups
    and demos of other build trees wait instead of colliding."""

    def __init__(self, state_dir):
        self.state_dir = os.path.abspath(state_dir)
        self.state = None
        self._lock = None

    def start(self, lock_timeout=900):
        self._lock = open(PORTS_LOCK, "a+")
        deadline = time.time() + lock_timeout
        while True:
            try:
                fcntl.flock(self._lock, fcntl.LOCK_EX | fcntl.LOCK_NB)
                break
            except BlockingIOError:
                if time.time() > deadline:
                    raise RuntimeError("the demo API ports stay taken (%s)" % PORTS_LOCK)
                time.sleep(1)
        subprocess.run(["python3", API_STANDIN, "stop", "--state-dir", self.state_dir],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60, check=False)
        out = subprocess.run(["python3", API_STANDIN, "start", "--state-dir", self.state_dir,
                              "--http-port", str(DEMO_HTTP_PORT), "--https-port", str(DEMO_HTTPS_PORT)],
                             capture_output=True, timeout=120, check=True).stdout
        self.state = json.loads(out)
        self.mark()
        return self

    def stop(self):
        subprocess.run(["python3", API_STANDIN, "stop", "--state-dir", self.state_dir],
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60, check=False)
        if self._lock:
            self._lock.close()
            self._lock = None

    @property
    def ca_file(self):
        return self.state["ca_file"]

    def _all(self):
        try:
            with open(self.state["log_file"], encoding="utf-8") as f:
                return [json.loads(line) for line in f if line.strip()]
        except OSError:
            return []

    def mark(self):
        """Later calls of requests() see only what arrives after this."""
        self._seen = len(self._all())

    def requests(self):
        return self._all()[self._seen:]

    def reports(self):
        """(name, {pair: value}, entry) of each report since mark(), in order of arrival."""
        found = []
        for r in self.requests():
            path = r.get("path", "")
            if path.startswith(REPORT_PREFIX):
                pairs = {k: v for k, v in r.get("params", [])}
                found.append((path[len(REPORT_PREFIX):], pairs, r))
        return found


# --------------------------------------------------------------------------
# Running the installer


class Outcome:
    def __init__(self):
        self.exit_code = None
        self.timed_out = False
        self.killed = False
        self.stdout = ""
        self.stderr = ""
        self.seconds = 0.0


def run_installer(prefix, exe, args, timeout=300, env_extra=None, watch=None, poll=0.1):
    """Runs |exe| with |args| in |prefix| and waits for its end, never longer
    than |timeout| seconds (then it is killed and timed_out is set). |watch|,
    when given, is called about every |poll| seconds while it runs with the
    elapsed seconds; returning True kills the installer there (killed)."""
    prefix.start_server()
    env = dict(prefix.env, **(env_extra or {}))
    outcome = Outcome()
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        start = time.time()
        proc = subprocess.Popen(["wine", exe, *args], env=env, stdout=out, stderr=err,
                                stdin=subprocess.DEVNULL)
        while proc.poll() is None:
            elapsed = time.time() - start
            if elapsed > timeout:
                proc.kill()
                outcome.timed_out = True
                break
            if watch and watch(elapsed):
                proc.kill()
                outcome.killed = True
                break
            time.sleep(poll)
        outcome.exit_code = proc.wait()
        outcome.seconds = time.time() - start
        out.seek(0)
        err.seek(0)
        outcome.stdout = out.read().decode("utf-8", "replace").replace("\r\n", "\n")
        outcome.stderr = err.read().decode("utf-8", "replace")
    return outcome


def start_installer(prefix, exe, args, env_extra=None):
    """Starts |exe| without waiting: (process, stdout file, stderr file)."""
    prefix.start_server()
    env = dict(prefix.env, **(env_extra or {}))
    out = tempfile.TemporaryFile()
    err = tempfile.TemporaryFile()
    proc = subprocess.Popen(["wine", exe, *args], env=env, stdout=out, stderr=err,
                            stdin=subprocess.DEVNULL)
    return proc, out, err


def read_back(stream):
    stream.seek(0)
    return stream.read().decode("utf-8", "replace").replace("\r\n", "\n")


def progress_values(text):
    """The numbers of the "progress=" lines of |text|, in order."""
    return [float(v) for v in re.findall(r"progress=([0-9.]+)", text)]


# --------------------------------------------------------------------------
# Windows of an interactive session


class Window:
    def __init__(self, fields):
        (self.hwnd, self.cls, self.title, x, y, w, h, iconic, enabled, topmost) = fields
        self.x, self.y, self.w, self.h = int(x), int(y), int(w), int(h)
        self.iconic, self.enabled, self.topmost = iconic == "1", enabled == "1", topmost == "1"

    def __repr__(self):
        return "Window(%s %s %r %d,%d %dx%d%s)" % (self.hwnd, self.cls, self.title, self.x, self.y,
                                                  self.w, self.h, " iconic" if self.iconic else "")


def windows(prefix):
    """The visible top-level windows of VynPack.exe, in Z order."""
    code, out, _ = prefix.helper("windows")
    found = []
    for line in out.splitlines():
        if line.startswith("window="):
            fields = line[len("window="):].split("\t")
            if len(fields) == 10:
                found.append(Window(fields))
    return found


class WindowWatcher:
    """Every window kind VynPack.exe shows while it runs, seen from inside
    Wine every 5 ms (e2e_helper watchwindows): a screen shown for a moment
    between two looks of a slower poll is still seen. Start it before the
    installer; stop() returns the sizes seen, in the order they first
    showed, as (w, h)."""

    def __init__(self, prefix, limit_ms=600000):
        self.prefix = prefix
        self._dir = tempfile.mkdtemp(prefix="vyn-watch-", dir=prefix.path)
        self._stop = os.path.join(self._dir, "stop")
        self._out = open(os.path.join(self._dir, "out.txt"), "w+b")
        prefix.start_server()
        self.proc = subprocess.Popen(["wine", prefix.build.helper, "watchwindows",
                                      prefix.win(self._stop), str(limit_ms)],
                                     env=prefix.env, stdout=self._out, stderr=subprocess.DEVNULL,
                                     stdin=subprocess.DEVNULL)
        if not wait_for(lambda: "watching" in self._text() or self.proc.poll() is not None, 60, 0.05) \
                or self.proc.poll() is not None:
            raise RuntimeError("the window watcher did not start: " + self._text())

    def _text(self):
        self._out.flush()
        with open(self._out.name, "rb") as f:
            return f.read().decode("utf-8", "replace").replace("\r\n", "\n")

    def stop(self):
        open(self._stop, "w").close()
        try:
            self.proc.wait(timeout=60)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        text = self._text()
        self._out.close()
        shutil.rmtree(self._dir, ignore_errors=True)
        if "end" not in text.splitlines():
            raise RuntimeError("the window watcher did not finish: " + text)
        sizes = []
        for line in text.splitlines():
            m = re.match(r"^seen=\d+ (\d+)x(\d+)$", line)
            if m and (int(m.group(1)), int(m.group(2))) not in sizes:
                sizes.append((int(m.group(1)), int(m.group(2))))
        return sizes


def wait_for(predicate, timeout, step=0.3):
    """Polls |predicate| until it returns something true or |timeout| passes."""
    deadline = time.time() + timeout
    while True:
        value = predicate()
        if value or time.time() > deadline:
            return value
        time.sleep(step)


def wait_for_window(prefix, width=None, height=None, timeout=60, exclude=()):
    """The first VynPack.exe window of that size (any when None)."""
    def find():
        for w in windows(prefix):
            if w.hwnd in exclude:
                continue
            if (width is None or w.w == width) and (height is None or w.h == height):
                return w
        return None
    return wait_for(find, timeout)


def click(prefix, window, x, y):
    """A real click at (x, y) inside |window| (window coordinates)."""
    prefix.helper("click", str(window.x + x), str(window.y + y))


def screenshot(window, path):
    """The screen's pixels under |window| as a PNG (ImageMagick on the X
    display the Wine programs use). Returns the path, or None."""
    display = os.environ.get("DISPLAY")
    if not display or not shutil.which("import"):
        return None
    os.makedirs(os.path.dirname(path), exist_ok=True)
    done = subprocess.run(["import", "-display", display, "-window", "root", "-crop",
                           "%dx%d+%d+%d" % (window.w, window.h, window.x, window.y), "+repage",
                           "PNG32:" + path],
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60, check=False)
    return path if done.returncode == 0 and os.path.isfile(path) else None


# --------------------------------------------------------------------------
# Test groups


PENDING_ENV = "VYN_E2E_PENDING"

# Where the tests have the player stand-in record its starts.
PLAYER_RECORD = r"C:\e2e\player.txt"


def pending(reason):
    """Marks a test whose behaviour has not landed yet: skipped with |reason|
    unless VYN_E2E_PENDING=1 (to try it)."""
    def wrap(fn):
        if os.environ.get(PENDING_ENV) == "1":
            return fn
        return unittest.skip("pending: " + reason)(fn)
    return wrap


class GroupArgs:
    build = None
    prefix_template = None


def parse_group_args(argv):
    import argparse
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--prefix-template", required=True)
    args, rest = parser.parse_known_args(argv[1:])
    GroupArgs.build = Build(args.build)
    GroupArgs.prefix_template = args.prefix_template
    return [argv[0]] + rest


class E2ETestCase(unittest.TestCase):
    """A test group: one stand-in for the group, a fresh prefix per test, and
    the artifacts (logs, status files, screenshots) of each test kept in
    <build>/e2e/<group>/<test>/."""

    group = "e2e"

    @classmethod
    def setUpClass(cls):
        cls.build = GroupArgs.build
        cls.root = os.path.join(cls.build.dir, "e2e", cls.group)
        os.makedirs(cls.root, exist_ok=True)
        cls.standin = Standin(os.path.join(cls.root, "standin")).start()

    @classmethod
    def tearDownClass(cls):
        cls.standin.stop()

    def setUp(self):
        self.artifacts = os.path.join(self.root, self._testMethodName)
        shutil.rmtree(self.artifacts, ignore_errors=True)
        os.makedirs(self.artifacts)
        self.prefix = Prefix(GroupArgs.prefix_template, os.path.join(self.root, "prefix"), self.build)
        self.prefix.create()
        self.prefix.trust_ca(self.standin.ca_file)
        self.standin.mark()

    def tearDown(self):
        # What the test leaves for a reader: the log and the requests.
        with open(os.path.join(self.artifacts, "installer.log"), "w", encoding="utf-8") as f:
            f.write(self.prefix.log_text())
        with open(os.path.join(self.artifacts, "requests.json"), "w", encoding="utf-8") as f:
            json.dump(self.standin.requests(), f, indent=1, ensure_ascii=False)
        self.prefix.destroy()

    # -- shared checks
    def assertNoSecrets(self, what, text):
        for secret in self.build.secrets():
            self.assertNotIn(secret, text, "a credential of the build settings is in " + what)

    def player_starts(self):
        """The player stand-in's record of its starts (VYN_STANDIN_VYN_RECORD
        set to PLAYER_RECORD), one command line each, oldest first."""
        path = self.prefix.unix(PLAYER_RECORD)
        if not os.path.isfile(path):
            return []
        with open(path, "rb") as f:
            return [l for l in f.read().decode("utf-8", "replace").splitlines() if l.strip()]

    def assertReports(self, expected):
        """The reports since the test began are exactly |expected| (names, in
        the order the installer made them) and each is signed right. The order
        checked is the stand-in's order of arrival (its request log is written
        as each request comes in, numbered): each report of a session is made
        only after the step before it has ended, so it arrives after the one
        before it. (Their signed timestamps have whole seconds: reports of
        the same second would pass in any order.) Returns them as (name,
        pairs, request)."""
        reports = self.standin.reports()
        arrived = [name for name, _, _ in sorted(reports, key=lambda r: r[2].get("seq", 0))]
        self.assertEqual(arrived, list(expected), "reports (in the order they arrived): %r"
                         % [(n, r.get("seq")) for n, _, r in reports])
        for name, _, request in reports:
            self.assertTrue(request.get("sign_ok"), "report %s is not signed right" % name)
        return sorted(reports, key=lambda r: r[2].get("seq", 0))

    def assertInstalledTree(self, install_folder_unix):
        problems = tree_differences(self.build.manifest, install_folder_unix, skip=("bin/language.ini",))
        self.assertEqual(problems, [], "installed tree vs demo payload")

    def save(self, name, text):
        with open(os.path.join(self.artifacts, name), "w", encoding="utf-8") as f:
            f.write(text)


def main(argv):
    import sys
    rest = parse_group_args(argv)
    program = unittest.main(argv=rest, verbosity=2, exit=False)
    result = program.result
    if not result.wasSuccessful():
        sys.exit(1)
    if result.testsRun and len(result.skipped) == result.testsRun:
        sys.exit(77)  # every test skipped: ctest shows the group as skipped
    sys.exit(0)


# --------------------------------------------------------------------------
# Interactive sessions: sizes of the screens and places to click (window
# coordinates, from the main window's description in Simplified Chinese, the
# demo build's default language)

MAIN_SIZE = (652, 412)        # main and complete screens
CUSTOM_SIZE = (652, 548)
INSTALLING_SIZE = (652, 492)
QUIT_SIZE = (496, 184)        # the quit window
PROMPT_SIZE = (492, 196)      # the prompt dialog

AT_INSTALL = (326, 314)           # "id_install" / "id_install_custom", centred in the panel
AT_CUSTOM = (563, 378)            # "id_userinstall" (right 153, 104, 120 x 24)
AT_SAVEDATA = (534, 378)          # the box of "id_checkbox_savedata" (right 120, 104, 100 x 24)
AT_CLOSE = (630, 22)              # "id_close" (right 38, 6, 32 x 32)
AT_START = (332, 314)             # "id_btn_usenow" (174, 32, 304 x 40 in the complete panel)
AT_QUIT_SIGN_OUT = (255, 144)     # quit window "id_btn_ok"
AT_PROMPT_CONTINUE = (423, 159)   # prompt dialog "id_btn_goon" (369, 105 in the panel at 6, 38)


def read_rgba(path):
    import sys
    import warnings
    warnings.simplefilter("ignore", ResourceWarning)  # pngio reads without closing
    sys.path.insert(0, os.path.join(REPO, "src", "ui", "testdata"))
    from pngio import read_png
    return read_png(path)


def region_spread(path, x0, y0, x1, y1):
    """How much the pixels of a screenshot's region vary (0: one colour)."""
    width, height, data = read_rgba(path)
    values = []
    for y in range(max(0, y0), min(height, y1)):
        for x in range(max(0, x0), min(width, x1)):
            i = (y * width + x) * 4
            values.append(data[i] + data[i + 1] + data[i + 2])
    return (max(values) - min(values)) if values else 0


def region_brightest(path, x0, y0, x1, y1):
    """The brightest channel value of a screenshot's region."""
    width, height, data = read_rgba(path)
    best = 0
    for y in range(max(0, y0), min(height, y1)):
        for x in range(max(0, x0), min(width, x1)):
            i = (y * width + x) * 4
            best = max(best, data[i], data[i + 1], data[i + 2])
    return best


def region_has_blue(path, x0, y0, x1, y1):
    """Whether the region holds a clearly blue pixel (a ticked check box)."""
    width, height, data = read_rgba(path)
    for y in range(max(0, y0), min(height, y1)):
        for x in range(max(0, x0), min(width, x1)):
            i = (y * width + x) * 4
            if data[i + 2] > 180 and data[i] < 100:
                return True
    return False


def region_bytes(path, x0, y0, x1, y1):
    width, height, data = read_rgba(path)
    return b"".join(bytes(data[(y * width + x0) * 4:(y * width + x1) * 4]) for y in range(y0, y1))


# Logged by the session after it has posted its main screen (the payload's
# work file is written right after).
MAIN_SCREEN_MARK = "File Init end"


class Session:
    """One interactive VynPack.exe: started, its windows found, clicked and
    photographed; never left running."""

    def __init__(self, test, *args, env_extra=None, exe=None):
        self.test = test
        self.prefix = test.prefix
        self._inits_before = self.prefix.log_text().count(MAIN_SCREEN_MARK)
        self.proc, self._out, self._err = start_installer(self.prefix, exe or test.build.vynpack,
                                                          list(args), env_extra=env_extra)
        test.addCleanup(self.close)
        self.shots = []

    def close(self):
        if self.proc.poll() is None:
            self.proc.kill()
            self.proc.wait()
        self._out.close()
        self._err.close()

    def window(self, size, timeout=90, hwnd=None):
        """The installer's window once it has |size| (and is |hwnd| when given)."""
        def find():
            if self.proc.poll() is not None:
                return "ended"
            for w in windows(self.prefix):
                if (w.w, w.h) == size and (hwnd is None or w.hwnd == hwnd):
                    return w
            return None
        found = wait_for(find, timeout)
        if found == "ended":
            self.test.fail("the installer ended (exit %s) while waiting for a %dx%d window"
                           % (self.proc.returncode, size[0], size[1]))
        if not found:
            self.test.fail("no %dx%d window in %d s; windows: %r" % (size[0], size[1], timeout,
                                                                     windows(self.prefix)))
        return found

    def main_screen(self, window, name, **settled_args):
        """settled() once this session has posted its main screen. The window
        shows before the machine checks end; under load its picture can stay
        the same, without the main screen's controls, for longer than
        settled() waits, and a click there finds no button."""
        wait_for(lambda: self.prefix.log_text().count(MAIN_SCREEN_MARK) > self._inits_before
                 or self.proc.poll() is not None, 120)
        return self.settled(window, name, **settled_args)

    def settled(self, window, name, least=2.5, timeout=60, stable=True):
        """Waits until the window's picture stops changing (at least |least|
        seconds), saves it as <artifacts>/<name>.png and returns the path.
        With |stable| false (a screen that moves by itself: the installing
        screen's progress) the picture is taken once, |least| seconds on."""
        path = os.path.join(self.test.artifacts, name + ".png")
        start = time.time()
        previous = None
        if not stable:
            time.sleep(least)
            screenshot(window, path)
            timeout = 0
        while time.time() - start < timeout:
            time.sleep(0.7)
            data = None
            if screenshot(window, path):
                with open(path, "rb") as f:
                    data = f.read()
            if data is not None and data == previous and time.time() - start >= least:
                break
            previous = data
        self.shots.append(path)
        print("screenshot:", path, flush=True)
        return path

    def click(self, window, at):
        click(self.prefix, window, *at)

    def wait_end(self, timeout=120):
        try:
            return self.proc.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.test.fail("the installer did not end in %d s" % timeout)

    def stdout(self):
        return read_back(self._out)


# --------------------------------------------------------------------------
# Bigger payloads


def grown_payload(build, size_mb, work=None):
    """The demo product grown by |size_mb| MiB of mixed files (generated once
    into <build>/e2e/payload-<N>): (archive, manifest)."""
    out = os.path.join(work or os.path.join(build.dir, "e2e"), "payload-%d" % size_mb)
    archive = os.path.join(out, "demo_payload.7z")
    manifest = os.path.join(out, "demo_payload.manifest")
    if not (os.path.isfile(archive) and os.path.isfile(manifest)):
        data = os.path.join(REPO, "src", "resources", "demo_payload")
        subprocess.run(["python3", os.path.join(data, "make_demo_payload.py"), "--bin", build.bin,
                        "--vynpack", os.path.join(build.bin, "VynPackBare.exe"),
                        "--data", os.path.join(data, "data"), "--out", out,
                        "--bulk-mb", str(size_mb), "--no-extras"],
                       check=True, stdout=subprocess.DEVNULL, timeout=900)
        shutil.rmtree(os.path.join(out, "payload"), ignore_errors=True)
    return archive, manifest


def installer_with_payload(prefix, build, archive, exe):
    """A copy of VynPack.exe at |exe| carrying |archive| as its payload."""
    os.makedirs(os.path.dirname(exe), exist_ok=True)
    shutil.copyfile(build.vynpack, exe)
    code, out, err = prefix.helper("set-payload", prefix.win(exe), prefix.win(archive), timeout=600)
    if code != 0:
        raise RuntimeError("cannot embed the payload: " + out + err)
    return exe


# --------------------------------------------------------------------------
# Faults from outside: a network that does not answer, a small drive


class StallServer:
    """A loopback server that accepts every connection and then either says
    nothing at all ("silent": a broken proxy, a firewall appliance holding
    the connection, TLS included) or reads the request and answers one byte
    a second ("drip"). Point the installer at it with env(): the test build
    takes its API and pixel hosts from the environment."""

    REPLY = (b"HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 50\r\n\r\n"
             b'{"errNo":"0","retMsg":"success","retData":{"x":1}}')

    def __init__(self, mode):
        import socket
        import threading
        self.mode = mode
        self.accepted = 0
        self._stop = threading.Event()
        self._held = []
        self._sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self._sock.bind(("127.0.0.1", 0))
        self._sock.listen(64)
        self._sock.settimeout(0.2)
        self.port = self._sock.getsockname()[1]
        self._thread = threading.Thread(target=self._accept, daemon=True)
        self._thread.start()

    def _accept(self):
        import threading
        while not self._stop.is_set():
            try:
                conn, _ = self._sock.accept()
            except OSError:
                continue
            self.accepted += 1
            self._held.append(conn)
            if self.mode == "drip":
                threading.Thread(target=self._drip, args=(conn,), daemon=True).start()

    def _drip(self, conn):
        try:
            conn.settimeout(30)
            head = b""
            while b"\r\n\r\n" not in head:
                data = conn.recv(4096)
                if not data:
                    return
                head += data
            for i in range(len(self.REPLY)):
                if self._stop.wait(1.0):
                    return
                conn.sendall(self.REPLY[i:i + 1])
        except OSError:
            pass

    def env(self):
        """The environment that sends every request of the installer here."""
        scheme = "https" if self.mode == "silent" else "http"
        return {"VYN_API_BASE_URL": "%s://localhost:%d" % (scheme, self.port),
                "VYN_PIXEL_BASE_URL": "http://localhost:%d" % self.port}

    def close(self):
        self._stop.set()
        self._thread.join(5)
        for conn in self._held:
            try:
                conn.close()
            except OSError:
                pass
        self._sock.close()


class SmallDrive:
    """A size-limited file system (tmpfs, needs root) mounted under |root|
    and mapped as drive |letter| of |prefix|, so the installer meets a real
    "disk full" (or, with read_only, a drive that refuses every write)."""

    def __init__(self, prefix, root, letter="t", size_mb=2100):
        self.prefix = prefix
        self.letter = letter.lower()
        self.mount = os.path.join(os.path.abspath(root), "drive-" + self.letter)
        self.size_mb = size_mb
        self.link = os.path.join(prefix.path, "dosdevices", self.letter + ":")

    @staticmethod
    def possible():
        return os.geteuid() == 0 and shutil.which("mount") is not None

    def create(self):
        self.destroy()
        os.makedirs(self.mount, exist_ok=True)
        subprocess.run(["mount", "-t", "tmpfs", "-o", "size=%dm,mode=0777" % self.size_mb, "tmpfs",
                        self.mount], check=True, timeout=60)
        if os.path.lexists(self.link):
            os.remove(self.link)
        os.symlink(self.mount, self.link)
        return self

    def remount_read_only(self):
        subprocess.run(["mount", "-o", "remount,ro", self.mount], check=True, timeout=60)

    @property
    def root(self):
        return self.letter.upper() + ":"

    def free_bytes(self):
        st = os.statvfs(self.mount)
        return st.f_bavail * st.f_frsize

    def fill(self, leave_bytes):
        """Takes all the space but |leave_bytes| (another program's big file).
        The installer may be writing to the drive meanwhile, so the space is
        taken in steps, each measured anew, until at most |leave_bytes| is
        left (or nothing more can be had)."""
        fd = os.open(os.path.join(self.mount, "other-program.bin"), os.O_CREAT | os.O_WRONLY, 0o644)
        try:
            taken = os.fstat(fd).st_size
            cap = 16 << 20
            while True:
                want = self.free_bytes() - leave_bytes
                if want <= 0:
                    break
                step = min(want, cap)
                try:
                    os.posix_fallocate(fd, taken, step)
                except OSError as e:
                    if e.errno != errno.ENOSPC:
                        raise
                    # The installer took some meanwhile (or the file system
                    # needs room of its own): measure again, take less.
                    if step <= 4096:
                        break
                    cap = step // 2
                    continue
                taken += step
        finally:
            os.close(fd)

    def destroy(self):
        if os.path.lexists(self.link):
            os.remove(self.link)
        if os.path.ismount(self.mount):
            subprocess.run(["umount", "-l", self.mount], check=False, timeout=60)
