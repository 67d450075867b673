#!/usr/bin/env python3
"""Stand-in for the vendor API, for tests and the demo.

Listens on 127.0.0.1 only: plain HTTP, HTTPS with a certificate for
"localhost", and a second HTTPS port whose certificate names another host.
The certificates come from a private test CA made with openssl on first
start; nothing of it is committed.

It answers every endpoint the installer calls (reports, configuration, offer
query, image list, conversion pixel) with realistic JSON, checks the signature
of every request to an "/api/" endpoint against the demo credentials (an
unsigned or wrongly signed one gets errNo "10001"; the conversion pixel and
the served files are not signed), serves files for download tests, and
appends one JSON line per request it receives to the request log, in arrival
order, so tests can assert what was sent.

Behaviour switches ride in the request path, so that any address the product
builds can carry them through its base URL:

    /_sw/<switch>[,<switch>...]/<real path>

    tag=TEXT       copied into the log entry (lets parallel tests find theirs)
    slow=MS        wait MS milliseconds before answering
    rate=BPS       send the body at about BPS bytes per second
    close          close the connection without answering
    status=N       answer with status N (the body stays as it would be)
    garbage        replace an API body with bytes that are not JSON
    empty          answer 200 with an empty body
    ignore_range   answer ranged file requests with 200 and the whole file
    extra=N        send N bytes more than asked (Content-Length covers them)
    cut=N          close the connection after N bytes of the body
    no_length      no Content-Length; the body ends when the connection closes
    offer=BOOL     "state" of the offer reply (default from --offer-state)
    errno=TEXT     "errNo" of API replies
    errno_number   send "errNo" as the number 0 instead of the text "0"
    lan=TEXT       "lan" of the configuration reply
    tool=NAME      offer reply names files/fusion/NAME instead of tool.zip
    tool_md5=HEX   offer reply carries this "md5" instead of the file's
    tool_http      offer reply's tool address uses "http:" (refused by the installer)

A test can also give switches to a program whose addresses it cannot change
(the real installer's base URL is built in): each line "PATH-PREFIX SWITCHES"
of the file STATE/switches applies SWITCHES to every request whose path
starts with PATH-PREFIX (read at each request; switches in the path win).

Usage:
    api_server.py start --state-dir DIR [serve options]   # detached; prints state
    api_server.py stop --state-dir DIR
    api_server.py serve --state-dir DIR [--http-port N] [--https-port N]
                        [--wrong-name-port N] [--files DIR] [--log FILE]

The state file DIR/state.json names the ports, the CA file, the request log
and the files folder.
"""

import argparse
import hashlib
import io
import http.server
import json
import os
import re
import signal
import socket
import socketserver
import ssl
import subprocess
import sys
import threading
import time
from urllib.parse import unquote

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
DEFAULT_CREDENTIALS = os.path.join(REPO, "config", "credentials.demo.cmake")

API_OK_PATHS = {
    "/api/token/file/v1_0/infor",
    "/api/token/file/v1_0/full/installstart",
    "/api/token/file/v1_0/full/installed",
    "/api/token/file/v1_0/full/diagnose",
    "/api/token/file/v1_0/full/adshowed",
    "/api/token/file/v1_0/full/adaccept",
    "/api/token/file/v1_0/full/adreject",
}
CONFIG_PATH = "/api/token/file/v1_0/config"
OFFER_PATH = "/api/token/rise/install/query"
IMAGE_LIST_PATH = "/api/token/simulator/v8_0/romsurl"
COMMON_KEYS = ["accessToken", "macAddress", "playerVersion", "platform", "timestamp",
               "reservedField", "sign", "lan", "innerVersion", "version"]


# --------------------------------------------------------------------------
# Credentials and signatures


def load_credentials(path):
    """token -> secret, pairing VYN_CRED_<SET>_TOKEN_<R> with ..._SECRET_<R>."""
    values = {}
    with open(path, encoding="utf-8") as f:
        for m in re.finditer(r'set\(\s*(VYN_CRED_\w+)\s+"([^"]*)"\s*\)', f.read()):
            values[m.group(1)] = m.group(2)
    pairs = {}
    for name, token in values.items():
        if "_TOKEN_" in name:
            secret = values.get(name.replace("_TOKEN_", "_SECRET_"))
            if secret is not None:
                pairs[token] = secret
    return pairs


def split_pairs(text):
    """Pairs in order, split on "&" and the first "=", nothing unescaped."""
    pairs = []
    for piece in text.split("&") if text else []:
        key, _, value = piece.partition("=")
        pairs.append([key, value])
    return pairs


def check_signature(pairs, credentials):
    """The verdict on a request to a signed endpoint. One without a token and a
    signature is refused like a badly signed one, as the real API does: a
    client that forgot to sign must fail its tests."""
    values = {}
    for key, value in pairs:
        values.setdefault(key, value)
    if "accessToken" not in values and "sign" not in values:
        return {"ok": False, "why": "unsigned request"}
    keys = [k for k, _ in pairs[:len(COMMON_KEYS)]]
    if keys != COMMON_KEYS:
        return {"ok": False, "why": "common parameters out of order: %s" % ",".join(keys)}
    token = values["accessToken"]
    secret = credentials.get(token)
    if secret is None:
        return {"ok": False, "why": "unknown access token"}
    if any(value == secret for _, value in pairs):
        return {"ok": False, "why": "access secret sent"}
    text = "accessToken=%s_accessSecret=%s_macAddress=%s_timestamp=%s" % (
        token, secret, values["macAddress"], values["timestamp"])
    expected = hashlib.md5(text.encode("latin-1", "replace")[:259]).hexdigest()
    if values["sign"] != expected:
        return {"ok": False, "why": "bad signature"}
    return {"ok": True}


# --------------------------------------------------------------------------
# Request handling


def parse_switches(path):
    """Splits "/_sw/a=1,b/rest" into ({"a": "1", "b": ""}, "/rest")."""
    switches = {}
    if path.startswith("/_sw/"):
        rest = path[len("/_sw/"):]
        spec, _, tail = rest.partition("/")
        for item in spec.split(","):
            if item:
                key, _, value = item.partition("=")
                switches[key] = unquote(value)
        path = "/" + tail
    return switches, path


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "VynApiStandin/1.0"
    timeout = 60  # idle keep-alive connections do not hold a thread forever

    def log_message(self, fmt, *args):  # the request log replaces stderr chatter
        pass

    def do_GET(self):
        self.handle_request(b"")

    def do_POST(self):
        length = int(self.headers.get("Content-Length") or 0)
        self.handle_request(self.rfile.read(length) if length > 0 else b"")

    # ------------------------------------------------------------------

    def handle_request(self, body):
        app = self.server.app
        raw_path = self.path
        path_part, _, query = raw_path.partition("?")
        switches, path = parse_switches(path_part)
        switches = dict(app.file_switches(path), **switches)
        body_text = body.decode("latin-1")
        params = split_pairs(query)
        signed = split_pairs(body_text) if path == IMAGE_LIST_PATH else params
        verdict = check_signature(signed, app.credentials) if path.startswith("/api/") else None
        entry = {
            "scheme": self.server.scheme,
            "method": self.command,
            "version": self.request_version,
            "path": path,
            "query": query,
            "params": params,
            "body": body_text,
            "headers": {k.lower(): v for k, v in self.headers.items()},
            "switches": switches,
            "tag": switches.get("tag", ""),
            "sign_ok": None if verdict is None else verdict["ok"],
        }
        if verdict is not None and not verdict["ok"]:
            entry["sign_error"] = verdict["why"]
        app.log_request(entry)

        if "slow" in switches:
            time.sleep(int(switches["slow"] or 0) / 1000.0)
        if "close" in switches:
            self.close_connection = True
            return

        if path.startswith("/files/"):
            self.serve_file(path[len("/files/"):], switches)
            return
        status, payload, content_type = self.api_reply(path, switches, verdict)
        self.send_body(int(switches.get("status", status)), payload, content_type, switches)

    def api_reply(self, path, switches, verdict):
        app = self.server.app
        if path == "/" or path == "":
            return 200, b"ok", "text/plain"  # the conversion pixel
        endpoint = path.rstrip("?")
        known = endpoint in API_OK_PATHS or endpoint in (CONFIG_PATH, OFFER_PATH, IMAGE_LIST_PATH)
        if not known:
            return 404, b'{"errNo":"404","retMsg":"no such endpoint","retData":{}}', "application/json"
        if verdict is not None and not verdict["ok"]:
            reply = {"errNo": "10001", "retMsg": verdict["why"], "retData": {}}
        else:
            reply = {"errNo": "0", "retMsg": "success", "retData": {}}
            if endpoint == CONFIG_PATH:
                reply["retData"] = {"configInfo": {"lan": switches.get("lan", app.config_lan)}}
            elif endpoint == OFFER_PATH:
                reply["retData"] = app.offer_data(self.server.base_url, switches)
            elif endpoint == IMAGE_LIST_PATH:
                reply["retData"] = app.image_list(self.server.base_url)
        if "errno" in switches:
            reply["errNo"] = switches["errno"]
        if "errno_number" in switches:
            reply["errNo"] = 0
        if "garbage" in switches:
            return 200, b"<html>\x00\x01\x02 this is {not json", "text/html"
        return 200, json.dumps(reply).encode("utf-8"), "application/json"

    def serve_file(self, name, switches):
        app = self.server.app
        full = os.path.realpath(os.path.join(app.files_dir, unquote(name)))
        if not full.startswith(os.path.realpath(app.files_dir) + os.sep) or not os.path.isfile(full):
            self.send_body(404, b"Not Found", "text/plain", switches)
            return
        if "empty" in switches:
            self.send_body(int(switches.get("status", 200)), b"", "text/plain", switches)
            return
        size = os.path.getsize(full)
        start, end = 0, size  # [start, end)
        status = int(switches.get("status", 200))
        rng = self.headers.get("Range")
        m = re.match(r"\s*bytes\s*=\s*(\d+)-(\d*)\s*$", rng or "")
        if m and "ignore_range" not in switches:
            start = int(m.group(1))
            if m.group(2):
                end = min(size, int(m.group(2)) + 1)
            if start >= size:
                self.send_body(416, b"", "text/plain", switches,
                               extra_headers={"Content-Range": "bytes */%d" % size})
                return
            status = int(switches.get("status", 206))
        extra = int(switches.get("extra", 0) or 0)
        headers = {}
        if status == 206:
            headers["Content-Range"] = "bytes %d-%d/%d" % (start, end - 1, size)
        with open(full, "rb") as f:
            f.seek(start)
            self.send_stream(status, f, end - start, extra, "application/octet-stream",
                             switches, headers)

    # ------------------------------------------------------------------

    def send_body(self, status, payload, content_type, switches, extra_headers=None):
        if "empty" in switches:
            payload = b""
        self.send_stream(status, io.BytesIO(payload), len(payload), 0, content_type, switches,
                         extra_headers or {})

    def send_stream(self, status, stream, length, extra, content_type, switches, headers):
        no_length = "no_length" in switches
        self.send_response(status)
        self.send_header("Content-Type", content_type)
        if no_length:
            self.send_header("Connection", "close")
            self.close_connection = True
        else:
            self.send_header("Content-Length", str(length + extra))
        for k, v in headers.items():
            self.send_header(k, v)
        self.end_headers()
        rate = int(switches.get("rate", 0) or 0)
        chunk = max(1, min(65536, rate // 20)) if rate else 1 << 20
        remaining = length
        if "cut" in switches:
            remaining = min(length, int(switches["cut"] or 0))
            extra = 0
            self.close_connection = True
        try:
            while remaining > 0:
                data = stream.read(min(chunk, remaining))
                if not data:
                    break
                self.wfile.write(data)
                remaining -= len(data)
                if rate:
                    time.sleep(len(data) / rate)
            if extra:
                self.wfile.write(b"\xee" * extra)
            self.wfile.flush()
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError, OSError):
            self.close_connection = True


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, port, app, scheme, tls_context=None, host_name="localhost"):
        self.app = app
        self.scheme = scheme
        self.tls_context = tls_context
        super().__init__(("127.0.0.1", port), Handler)
        self.base_url = "%s://%s:%d" % (scheme, host_name, self.server_address[1])

    def finish_request(self, request, client_address):
        # The TLS handshake runs here, on the connection's own thread, so a
        # client that stalls in it holds up nobody else.
        if self.tls_context is None:
            super().finish_request(request, client_address)
            return
        try:
            tls = self.tls_context.wrap_socket(request, server_side=True)
        except (ssl.SSLError, OSError):
            return
        try:
            super().finish_request(tls, client_address)
        finally:
            tls.close()


class App:
    def __init__(self, args):
        self.credentials = load_credentials(args.credentials)
        for pair in args.credential or []:
            token, _, secret = pair.partition(":")
            self.credentials[token] = secret
        self.files_dir = args.files
        self.log_path = args.log
        self.config_lan = args.config_lan
        self.switch_file = os.path.join(os.path.abspath(args.state_dir), "switches")
        self.offer_state = args.offer_state
        self.lock = threading.Lock()
        self.seq = 0

    def file_switches(self, path):
        try:
            with open(self.switch_file, encoding="utf-8") as f:
                lines = f.read().splitlines()
        except OSError:
            return {}
        found = {}
        for line in lines:
            prefix, _, spec = line.strip().partition(" ")
            if prefix and path.startswith(prefix):
                found.update(parse_switches("/_sw/" + spec.strip() + "/")[0])
        return found

    def log_request(self, entry):
        with self.lock:
            self.seq += 1
            entry = dict(seq=self.seq, time=time.time(), **entry)
            with open(self.log_path, "a", encoding="utf-8") as f:
                f.write(json.dumps(entry, ensure_ascii=False) + "\n")

    def offer_data(self, base_url, switches):
        data = {"state": switches.get("offer", self.offer_state)}
        tool = os.path.join(self.files_dir, "fusion", "tool.zip")
        md5 = file_md5(tool) if os.path.isfile(tool) else ""
        data["SDK"] = {"url": base_url + "/files/fusion/tool.zip", "md5": md5}
        if "tool" in switches:
            tool = os.path.join(self.files_dir, "fusion", switches["tool"])
            data["SDK"] = {"url": base_url + "/files/fusion/" + switches["tool"],
                           "md5": file_md5(tool) if os.path.isfile(tool) else ""}
        if "tool_md5" in switches:
            data["SDK"]["md5"] = switches["tool_md5"]
        if "tool_http" in switches:
            data["SDK"]["url"] = "http:" + data["SDK"]["url"].split(":", 1)[1]
        return data

    def image_list(self, base_url):
        custom = os.path.join(self.files_dir, "romsurl.json")
        if os.path.isfile(custom):
            with open(custom, encoding="utf-8") as f:
                return json.load(f)
        entries = []
        for version, name in (("5.1.1", "base5-disk"), ("7.1.2", "base7-disk")):
            path = os.path.join(self.files_dir, "roms", name)
            if os.path.isfile(path):
                size, md5 = os.path.getsize(path), file_md5(path)
            else:
                size, md5 = 0, ""
            entries.append({"version": version, "size": size, "md5": md5,
                            "url": base_url + "/files/roms/" + name})
        return entries


def file_md5(path):
    h = hashlib.md5()
    with open(path, "rb") as f:
        for block in iter(lambda: f.read(1 << 20), b""):
            h.update(block)
    return h.hexdigest()


# --------------------------------------------------------------------------
# Test CA


def openssl(*args):
    subprocess.run(["openssl", *args], check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)


def make_certificates(tls_dir):
    """A private CA, two server certificates (localhost and another name) and
    an unrelated CA that signed neither."""
    ca_cert = os.path.join(tls_dir, "ca.pem")
    if os.path.isfile(os.path.join(tls_dir, "wrong.pem")):
        return
    os.makedirs(tls_dir, exist_ok=True)
    ca_key = os.path.join(tls_dir, "ca.key")
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes",
            "-keyout", os.path.join(tls_dir, "other-ca.key"),
            "-out", os.path.join(tls_dir, "other-ca.pem"), "-days", "3650",
            "-subj", "/CN=Unrelated Test CA", "-addext", "basicConstraints=critical,CA:TRUE")
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", ca_key, "-out", ca_cert,
            "-days", "3650", "-subj", "/CN=VynPack Test CA",
            "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    for name, san in (("localhost", "DNS:localhost"), ("wrong", "DNS:wrong-name.invalid")):
        key = os.path.join(tls_dir, name + ".key")
        csr = os.path.join(tls_dir, name + ".csr")
        ext = os.path.join(tls_dir, name + ".ext")
        with open(ext, "w") as f:
            f.write("basicConstraints=CA:FALSE\nkeyUsage=digitalSignature,keyEncipherment\n"
                    "extendedKeyUsage=serverAuth\nsubjectAltName=%s\n" % san)
        cn = san.split(":", 1)[1]
        openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", csr,
                "-subj", "/CN=" + cn)
        openssl("x509", "-req", "-in", csr, "-CA", ca_cert, "-CAkey", ca_key, "-CAcreateserial",
                "-out", os.path.join(tls_dir, name + ".pem"), "-days", "825", "-extfile", ext)


def tls_context(tls_dir, name):
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(os.path.join(tls_dir, name + ".pem"), os.path.join(tls_dir, name + ".key"))
    return ctx


# --------------------------------------------------------------------------
# Commands


def serve(args):
    os.makedirs(args.state_dir, exist_ok=True)
    tls_dir = os.path.join(args.state_dir, "tls")
    make_certificates(tls_dir)
    args.files = os.path.abspath(args.files or os.path.join(args.state_dir, "files"))
    args.log = os.path.abspath(args.log or os.path.join(args.state_dir, "requests.jsonl"))
    os.makedirs(args.files, exist_ok=True)
    open(args.log, "w").close()  # each run starts a fresh request log
    app = App(args)
    servers = [
        Server(args.http_port, app, "http"),
        Server(args.https_port, app, "https", tls_context(tls_dir, "localhost")),
        Server(args.wrong_name_port, app, "https", tls_context(tls_dir, "wrong")),
    ]
    for s in servers:
        threading.Thread(target=s.serve_forever, daemon=True).start()
    state = {
        "pid": os.getpid(),
        "http_port": servers[0].server_address[1],
        "https_port": servers[1].server_address[1],
        "wrong_name_port": servers[2].server_address[1],
        "ca_file": os.path.join(tls_dir, "ca.pem"),
        "other_ca_file": os.path.join(tls_dir, "other-ca.pem"),
        "log_file": args.log,
        "files_dir": args.files,
    }
    state_file = os.path.join(args.state_dir, "state.json")
    with open(state_file + ".tmp", "w") as f:
        json.dump(state, f, indent=1)
    os.replace(state_file + ".tmp", state_file)

    stop = threading.Event()
    signal.signal(signal.SIGTERM, lambda *_: stop.set())
    signal.signal(signal.SIGINT, lambda *_: stop.set())
    stop.wait()
    for s in servers:
        s.shutdown()
    try:
        os.remove(state_file)
    except OSError:
        pass


def stop_server(args):
    state_file = os.path.join(args.state_dir, "state.json")
    try:
        with open(state_file) as f:
            pid = json.load(f)["pid"]
    except (OSError, ValueError, KeyError):
        return 0
    try:
        os.kill(pid, signal.SIGTERM)
    except ProcessLookupError:
        os.remove(state_file)
        return 0
    for _ in range(100):
        if not os.path.exists(state_file):
            return 0
        time.sleep(0.05)
    return 0


def start(args, argv):
    stop_server(args)
    os.makedirs(args.state_dir, exist_ok=True)
    state_file = os.path.join(args.state_dir, "state.json")
    serve_argv = [sys.executable, os.path.abspath(__file__), "serve"] + argv
    with open(os.path.join(args.state_dir, "server.err"), "ab") as err:
        proc = subprocess.Popen(serve_argv, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                stderr=err, start_new_session=True)
    for _ in range(600):
        if os.path.exists(state_file):
            with open(state_file) as f:
                print(f.read())
            return 0
        if proc.poll() is not None:
            break
        time.sleep(0.05)
    sys.stderr.write("api stand-in did not start; see %s\n" %
                     os.path.join(args.state_dir, "server.err"))
    return 1


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("command", choices=["serve", "start", "stop"])
    parser.add_argument("--state-dir", required=True)
    parser.add_argument("--http-port", type=int, default=0)
    parser.add_argument("--https-port", type=int, default=0)
    parser.add_argument("--wrong-name-port", type=int, default=0)
    parser.add_argument("--files", help="folder served under /files/ (default STATE/files)")
    parser.add_argument("--log", help="request log, JSON lines (default STATE/requests.jsonl)")
    parser.add_argument("--credentials", default=DEFAULT_CREDENTIALS)
    parser.add_argument("--credential", action="append", metavar="TOKEN:SECRET",
                        help="accept one more credential pair")
    parser.add_argument("--offer-state", default="true")
    parser.add_argument("--config-lan", default="vyn_cn")
    args = parser.parse_args()
    if args.command == "serve":
        serve(args)
        return 0
    if args.command == "stop":
        return stop_server(args)
    return start(args, sys.argv[2:])


if __name__ == "__main__":
    sys.exit(main())
