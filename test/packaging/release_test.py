#!/usr/bin/env python3
"""scripts/release without a signing certificate: refused before anything is
configured, built or written, unless a test signing is asked for by name.

The script runs for real, with a PATH whose first `cmake` only records that
it was called: a release that went on would configure (and build) through
it. Its build folder is a temporary one, and its --out folder holds an
earlier file that must stay as it was.
"""
import os
import subprocess
import sys
import tempfile

REPO = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))


def run_release(tmp, args, env_extra):
    stub_dir = os.path.join(tmp, "stub")
    os.makedirs(stub_dir, exist_ok=True)
    called = os.path.join(tmp, "cmake-called")
    with open(os.path.join(stub_dir, "cmake"), "w") as f:
        f.write('#!/bin/sh\necho "$@" >>"%s"\nexit 1\n' % called)
    os.chmod(os.path.join(stub_dir, "cmake"), 0o755)
    env = {k: v for k, v in os.environ.items() if not k.startswith("VYN_SIGN_")}
    env.update(env_extra)
    env["PATH"] = stub_dir + os.pathsep + env.get("PATH", "")
    env["VYN_BUILD_DIR"] = os.path.join(tmp, "build")
    result = subprocess.run([os.path.join(REPO, "scripts", "release")] + args, env=env,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    return result, os.path.exists(called)


def main():
    failures = []
    cases = [
        # (name, arguments, environment, what the refusal says; None: it goes on)
        ("no certificate", [], {}, "--test-signing"),
        ("test signing and a certificate", ["--test-signing"], {"VYN_SIGN_PKCS12": "/nonexistent.p12"},
         "choose one"),
        # Asked for by name: the release goes on to configure its build.
        ("test signing asked for", ["--test-signing"], {}, None),
    ]
    for name, args, env_extra, message in cases:
        with tempfile.TemporaryDirectory() as tmp:
            out = os.path.join(tmp, "dist")
            os.makedirs(out)
            earlier = os.path.join(out, "VynPack.exe")
            with open(earlier, "wb") as f:
                f.write(b"an earlier release")
            result, configured = run_release(tmp, args + ["--out", out], env_extra)
            text = result.stdout + result.stderr
            print("%s: exit %d, cmake %s" % (name, result.returncode, "run" if configured else "not run"))
            if message is None:
                if not configured:
                    failures.append("%s: the release never configured its build:\n%s" % (name, text))
                continue
            if result.returncode == 0:
                failures.append("%s: exit 0, expected a refusal" % name)
            if message not in text:
                failures.append("%s: the refusal does not say %r:\n%s" % (name, message, text))
            if configured:
                failures.append("%s: cmake was run (the release went on)" % name)
            if os.listdir(out) != ["VynPack.exe"] or open(earlier, "rb").read() != b"an earlier release":
                failures.append("%s: the --out folder was changed" % name)
            if os.path.exists(os.path.join(tmp, "build")):
                failures.append("%s: a build folder was made" % name)
    for f in failures:
        print("FAIL " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
