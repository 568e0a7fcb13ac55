#!/usr/bin/python3
"""The loopback test service: serves signed configuration documents in the scenarios the
client must tell apart, on 127.0.0.1 only, for the life of one test command.

  service.py keygen DIR
      Writes a TEST-ONLY key pair (DIR/test_only_service.seed, mode 0600, and
      DIR/test_only_service.pub, both hex) unless it is there already. Test builds compile
      the public key in; nothing shipped ever carries it.
  service.py run --key DIR [--limit SECONDS] [--port PORT] [--files DIR] -- COMMAND...
      Serves the scenarios below, runs COMMAND with RAVEK_TEST_SERVICE=http://127.0.0.1:PORT
      and RAVEK_TEST_CLOSED (an address where nothing listens), and exits with its code.
      COMMAND is killed after SECONDS (default 100), and the service ends with it. PORT is
      chosen freely unless given (a program built with the address needs a fixed one).
      --files names the folder of the installers the download scenarios serve
      (fake-setup-new.exe, a newer version, and fake-setup-old.exe, this build's).

The first segment of the request path picks the scenario, so a client whose base address is
http://127.0.0.1:PORT/good fetches /good/v1/config?v=...; see SCENARIOS.

The scenario "app" is steered by the test while a program polls it: GET /control/off-held
makes it answer with the good document (a switch-off) but hold every answer back until
GET /control/release; GET /control/down makes it answer 500 at once.

The launcher's scenarios: GET /dl/<kind> serves an installer download (see DOWNLOADS), and
the scenario "launcher" answers with a document chosen by GET /control/launcher/<state>
(see launcher_payload), whose url points at /dl/<kind> on this service; the states
"offline" (500), "silent" (no answer) and "trickle" (an answer whose headers never end)
stand for a service that is down or slow. Downloads over 64 MiB are generated while they
are sent, never held in memory.
"""
import http.server
import json
import os
import socket
import hashlib
import socketserver
import subprocess
import sys
import threading
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ed25519  # noqa: E402

SEED_FILE = "test_only_service.seed"
PUB_FILE = "test_only_service.pub"
LIMIT = 1048576

# The payload of a good document: every member, a \u escape and an escaped carriage return.
GOOD_PAYLOAD = (
    r'{"v":1,"latest":"0.3.0","url":"https://example.invalid/ravek-setup.exe",'
    r'"notice":"Caf\u00e9\r open","macro_off":1,"macro_reason":"maintenance",'
    r'"macro_off_at":1700000000.9,"update_required":0,'
    r'"sha256":"' + "ab" * 32 + '"}')
V2_PAYLOAD = GOOD_PAYLOAD.replace('"v":1', '"v":2')


def b64url(data):
    import base64
    return base64.urlsafe_b64encode(data).rstrip(b"=").decode()


def document(seed, payload):
    data = payload.encode()
    return b64url(data) + "." + b64url(ed25519.sign(seed, data))


def tampered(seed, payload):
    doc = document(seed, payload)
    # Flip one character of the payload part; the signature no longer covers it.
    return ("B" if doc[0] != "B" else "C") + doc[1:]


def answer(config, pad_to=0):
    body = '{"config":"%s"' % config
    if pad_to:
        body += ',"pad":"' + "x" * (pad_to - len(body) - len('"}') - len(',"pad":"')) + '"'
    return (body + "}").encode()


class Handler(http.server.BaseHTTPRequestHandler):
    server_version = "ravek-test"

    def log_message(self, *args):  # quiet: the test's own output is what matters
        pass

    def do_GET(self):
        scenario = self.path.lstrip("/").split("/", 1)[0].split("?", 1)[0]
        action = SCENARIOS.get(scenario)
        if action is None:
            return self.reply(404, b'{"error":"no_scenario"}')
        action(self)

    def reply(self, status, body):
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def echo(self):
        seen = {"config": self.command + " " + self.path,
                "agent": self.headers.get("User-Agent", ""),
                "type": self.headers.get("Content-Type", "")}
        self.reply(200, json.dumps(seen).encode())

    def app(self):
        server = self.server
        with server.count_lock:
            server.app_requests += 1
        server.released.wait(60)
        if server.app_state == "off":
            return self.reply(200, answer(document(server.seed, GOOD_PAYLOAD)))
        self.reply(500, b'{"error":"down"}')

    def control(self):
        parts = self.path.strip("/").split("?", 1)[0].split("/")
        command = parts[-1]
        if len(parts) == 3 and parts[1] == "launcher":
            self.server.launcher_state = command
        elif command == "off-held":
            self.server.app_state = "off"
            self.server.released.clear()
        elif command == "release":
            self.server.released.set()
        elif command == "down":
            self.server.app_state = "down"
            self.server.released.set()
        elif command == "requests":  # how many documents the program asked for since the last count
            with self.server.count_lock:
                seen, self.server.app_requests = self.server.app_requests, 0
            return self.reply(200, str(seen).encode())
        else:
            return self.reply(404, b'{"error":"no_command"}')
        self.reply(200, b'{"config":"done"}')

    def launcher(self):
        server = self.server
        state = server.launcher_state
        if state == "offline":
            return self.reply(500, b'{"error":"down"}')
        if state == "silent":
            return server.closing.wait(60)
        if state == "trickle":
            return self.trickle()
        payload = launcher_payload(server, state)
        self.reply(200, answer(document(server.seed, payload)))

    def download(self):
        kind = self.path.strip("/").split("/")[-1].split("?", 1)[0]
        DOWNLOADS.get(kind, lambda h: h.reply(404, b"{}"))(self)

    def send_file(self, data, length=None, cut=None, pieces=1, pause=0.0):
        """Sends `data` with `length` announced (the real one when None, none when -1),
        stopping after `cut` bytes, in `pieces` parts `pause` seconds apart."""
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        if length != -1:
            self.send_header("Content-Length", str(len(data) if length is None else length))
        self.send_header("Connection", "close")
        self.end_headers()
        body = data if cut is None else data[:cut]
        step = max(1, len(body) // pieces)
        for at in range(0, len(body), step):
            self.wfile.write(body[at:at + step])
            self.wfile.flush()
            if pause:
                time.sleep(pause)
        self.close_connection = True

    def stream_zeros(self, total, announce):
        """More than 64 MiB of zeros, generated while sent; ends when the client lets go."""
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        if announce:
            self.send_header("Content-Length", str(total))
        self.send_header("Connection", "close")
        self.end_headers()
        chunk = bytes(1 << 20)
        sent = 0
        try:
            while sent < total:
                self.wfile.write(chunk[:min(len(chunk), total - sent)])
                sent += len(chunk)
        except OSError:
            pass
        self.close_connection = True

    def trickle(self):
        """An answer that never ends: a header line each second until the service ends, so
        that a client waits for it however long its receive time-out (each read gets data)."""
        try:
            self.wfile.write(b"HTTP/1.1 200 OK\r\n")
            while not self.server.closing.wait(1):
                self.wfile.write(b"X-Wait: 1\r\n")
                self.wfile.flush()
        except OSError:
            pass
        self.close_connection = True

    def silent(self):
        # Accepts and reads the request, then never answers until the service ends.
        self.server.closing.wait(60)


SCENARIOS = {
    "good": lambda h: h.reply(200, answer(document(h.server.seed, GOOD_PAYLOAD))),
    "tampered": lambda h: h.reply(200, answer(tampered(h.server.seed, GOOD_PAYLOAD))),
    "v2": lambda h: h.reply(200, answer(document(h.server.seed, V2_PAYLOAD))),
    "noconfig": lambda h: h.reply(200, b'{"status":"fine"}'),
    "refused": lambda h: h.reply(403, b'{"error":"version_blocked"}'),
    "refused-bare": lambda h: h.reply(404, b'{"message":"not here"}'),
    "error500": lambda h: h.reply(500, b'{"error":"internal"}'),
    # A whole, valid document followed by padding: exactly at the limit, and one byte over.
    "exact": lambda h: h.reply(200, answer(document(h.server.seed, GOOD_PAYLOAD), LIMIT)),
    "huge": lambda h: h.reply(200, answer(document(h.server.seed, GOOD_PAYLOAD), LIMIT + 1)),
    "echo": Handler.echo,
    "silent": Handler.silent,
    "trickle": Handler.trickle,
    "app": Handler.app,
    "control": Handler.control,
    "launcher": Handler.launcher,
    "dl": Handler.download,
}


OVER_LIMIT = 65 * 1048576  # bytes of the over-64-MiB downloads


def installer(server, which):
    with open(os.path.join(server.files, "fake-setup-%s.exe" % which), "rb") as f:
        return f.read()


DOWNLOADS = {
    "good": lambda h: h.send_file(installer(h.server, "new")),
    "old": lambda h: h.send_file(installer(h.server, "old")),
    "no-length": lambda h: h.send_file(installer(h.server, "new"), length=-1),
    # More announced than sent, then a clean close.
    "length-mismatch": lambda h: h.send_file(installer(h.server, "new"),
                                             length=len(installer(h.server, "new")) + 1000),
    # The whole length announced, half of it sent, then the connection closes.
    "cut-off": lambda h: h.send_file(installer(h.server, "new"),
                                     cut=len(installer(h.server, "new")) // 2),
    "huge": lambda h: h.stream_zeros(OVER_LIMIT, True),
    "huge-unannounced": lambda h: h.stream_zeros(OVER_LIMIT, False),
    "slow": lambda h: h.send_file(installer(h.server, "new"), pieces=8, pause=0.2),
    # Half of it with the whole length announced, then nothing until the service ends: a
    # download that stays at 50 % while a test looks at it.
    "stall": lambda h: (h.send_file(installer(h.server, "new"), cut=len(installer(h.server, "new")) // 2),
                        h.server.closing.wait(120)),
    "missing": lambda h: h.reply(404, b"{}"),
}


def sha256_of(server, which):
    return hashlib.sha256(installer(server, which)).hexdigest()


def launcher_payload(server, state):
    """The document of /control/launcher/<state>: an update to 0.3.0 served as the state
    names it, or (current, off) no update."""
    base = "http://127.0.0.1:%d" % server.server_address[1]
    members = {"v": 1, "latest": "0.3.0", "url": base + "/dl/good", "sha256": sha256_of(server, "new"),
               "notice": "", "macro_off": 0, "macro_reason": "", "macro_off_at": 0,
               "update_required": 0}
    if state == "current":
        members.update(latest="0.2.4", notice="Servers move on Sunday: the macro may pause for a minute.")
    elif state == "off":
        members.update(latest="0.2.4", macro_off=1, macro_off_at=1700000000,
                       macro_reason="A Roblox update changed the input checks; back within the hour.",
                       notice="Follow the news in the Discord channel.")
    elif state == "required":
        members.update(update_required=1, macro_off=1, macro_reason="Update required.")
    elif state == "not-newer":
        members.update(url=base + "/dl/old", sha256=sha256_of(server, "old"))
    elif state == "wrong-hash":
        members.update(sha256="00" * 32)
    elif state == "down":
        members.update(url=server.closed_url + "/dl/good")
    elif state == "plain-http":
        members.update(url="http://example.invalid/dl/good")
    elif state in DOWNLOADS and state != "good":
        members.update(url=base + "/dl/" + state)
    return json.dumps(members, separators=(",", ":"))


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def keygen(directory):
    os.makedirs(directory, exist_ok=True)
    seed_path, pub_path = os.path.join(directory, SEED_FILE), os.path.join(directory, PUB_FILE)
    if os.path.exists(seed_path) and os.path.exists(pub_path):
        return 0
    seed = os.urandom(32)
    fd = os.open(seed_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
    with os.fdopen(fd, "w") as f:
        f.write(seed.hex() + "\n")
    with open(pub_path, "w") as f:
        f.write(ed25519.public_key(seed).hex() + "\n")
    return 0


def closed_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def run(key_dir, limit, port, command, files=""):
    with open(os.path.join(key_dir, SEED_FILE)) as f:
        seed = bytes.fromhex(f.read().strip())
    server = Server(("127.0.0.1", port), Handler)
    server.seed = seed
    server.closing = threading.Event()
    server.app_state = "down"
    server.app_requests = 0
    server.count_lock = threading.Lock()
    server.released = threading.Event()
    server.released.set()
    server.files = files
    server.launcher_state = "current"
    server.closed_url = "http://127.0.0.1:%d" % closed_port()
    threading.Thread(target=server.serve_forever, daemon=True).start()
    env = dict(os.environ,
               RAVEK_TEST_SERVICE="http://127.0.0.1:%d" % server.server_address[1],
               RAVEK_TEST_CLOSED=server.closed_url)
    child = subprocess.Popen(command, env=env)
    try:
        code = child.wait(timeout=limit)
    except subprocess.TimeoutExpired:
        print("service.py: the test ran over %d s and was stopped" % limit, file=sys.stderr)
        child.kill()
        child.wait()
        code = 124
    server.closing.set()
    server.released.set()
    server.shutdown()
    server.server_close()
    return code


def main(argv):
    if len(argv) == 2 and argv[0] == "keygen":
        return keygen(argv[1])
    if len(argv) >= 4 and argv[0] == "run" and argv[1] == "--key" and "--" in argv:
        split = argv.index("--")
        options, command = argv[2:split], argv[split + 1:]
        values = {"--limit": 100, "--port": 0, "--files": ""}
        rest = options[1:]
        valid = bool(options) and len(rest) % 2 == 0
        for name, value in zip(rest[::2], rest[1::2]):
            valid = valid and name in values and (name == "--files" or value.isdigit())
            if valid:
                values[name] = value if name == "--files" else int(value)
        if valid and command:
            return run(options[0], values["--limit"], values["--port"], command, values["--files"])
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
