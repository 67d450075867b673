#!/usr/bin/env python3
"""A local RFC 3161 time-stamping responder for tests and test releases:
"openssl ts -reply" behind a tiny HTTP server on 127.0.0.1, so the signing
step's timestamp path runs without the network.

Usage: tsa_server.py SIGNING_DIR [--port-file FILE]
SIGNING_DIR holds tsa.pem, tsa.key and tsa.cnf (scripts/make-test-signing).
Listens on a free port, prints "http://127.0.0.1:PORT/" (and writes it to
FILE) once it accepts requests, and serves until it is killed.
"""
import argparse
import http.server
import os
import subprocess
import sys
import tempfile
import threading


class Handler(http.server.BaseHTTPRequestHandler):
    signing_dir = ""
    lock = threading.Lock()  # "openssl ts" bumps one serial file

    def do_POST(self):
        length = int(self.headers.get("Content-Length", "0"))
        query = self.rfile.read(length)
        d = self.signing_dir
        with tempfile.TemporaryDirectory() as tmp, self.lock:
            qpath, rpath = os.path.join(tmp, "q.tsq"), os.path.join(tmp, "r.tsr")
            with open(qpath, "wb") as f:
                f.write(query)
            done = subprocess.run(
                ["openssl", "ts", "-reply", "-config", os.path.join(d, "tsa.cnf"),
                 "-queryfile", qpath, "-inkey", os.path.join(d, "tsa.key"),
                 "-signer", os.path.join(d, "tsa.pem"), "-chain", os.path.join(d, "ca.pem"),
                 "-out", rpath], capture_output=True)
            reply = b""
            if done.returncode == 0:
                with open(rpath, "rb") as f:
                    reply = f.read()
        if not reply:
            sys.stderr.write("tsa_server: openssl ts failed: %s\n" % done.stderr.decode(errors="replace"))
            self.send_error(500)
            return
        self.send_response(200)
        self.send_header("Content-Type", "application/timestamp-reply")
        self.send_header("Content-Length", str(len(reply)))
        self.end_headers()
        self.wfile.write(reply)

    def log_message(self, *args):
        pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("signing_dir")
    parser.add_argument("--port-file")
    args = parser.parse_args()
    Handler.signing_dir = os.path.abspath(args.signing_dir)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    url = "http://127.0.0.1:%d/" % server.server_address[1]
    if args.port_file:
        with open(args.port_file + ".tmp", "w") as f:
            f.write(url + "\n")
        os.replace(args.port_file + ".tmp", args.port_file)
    print(url, flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
