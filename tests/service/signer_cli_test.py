#!/usr/bin/python3
"""Drives the ravek-sign tool as its users do: key pair, signing, verifying, refusals.
Also checks the loopback test service's own Ed25519 signer against it (libsodium), since
the Windows tests trust what that signer makes.

  signer_cli_test.py PATH_TO_RAVEK_SIGN PATH_TO_tests/service_server
"""
import json
import os
import stat
import subprocess
import sys
import tempfile
import time
import unittest

SIGN = sys.argv[1] if len(sys.argv) > 2 else "ravek-sign"
sys.dont_write_bytecode = True
sys.path.insert(0, sys.argv[2] if len(sys.argv) > 2 else ".")
import ed25519  # noqa: E402
from service import b64url  # noqa: E402

PAYLOAD = '{"v":1,"latest":"0.3.0","url":"https://example.invalid/s.exe","sha256":"%s"}' % ("0f" * 32)


def run(*args, stdin=None):
    return subprocess.run([SIGN, *args], input=stdin, capture_output=True, text=True)


class Signer(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.secret = self.path("service.key")
        self.public = self.path("service.pub")
        self.assertEqual(run("keygen", self.secret, self.public).returncode, 0)

    def tearDown(self):
        self.dir.cleanup()

    def path(self, name):
        return os.path.join(self.dir.name, name)

    def write(self, name, text):
        with open(self.path(name), "w") as f:
            f.write(text)
        return self.path(name)

    def sign(self, payload, *extra):
        return run("sign", self.secret, self.write("payload.json", payload), *extra)

    def test_keygen_files(self):
        self.assertEqual(stat.S_IMODE(os.stat(self.secret).st_mode), 0o600)
        with open(self.public) as f:
            pub = f.read().strip()
        self.assertRegex(pub, "^[0-9a-f]{64}$")
        # Never overwrites a key pair.
        with open(self.secret) as f:
            before = f.read()
        self.assertEqual(run("keygen", self.secret, self.path("other.pub")).returncode, 1)
        self.assertEqual(run("keygen", self.path("other.key"), self.public).returncode, 1)
        with open(self.secret) as f:
            self.assertEqual(f.read(), before)
        self.assertFalse(os.path.exists(self.path("other.key")))

    def test_sign_then_verify(self):
        signed = self.sign(PAYLOAD)
        self.assertEqual(signed.returncode, 0, signed.stderr)
        doc = signed.stdout.strip()
        self.assertRegex(doc, r"^[A-Za-z0-9_-]+\.[A-Za-z0-9_-]{86}$")
        checked = run("verify", self.public, self.write("doc", doc))
        self.assertEqual(checked.returncode, 0)
        self.assertRegex(checked.stdout, r'^\{"seq":[0-9]+,' + PAYLOAD[1:].replace("{", r"\{") + "\n$")
        # From standard input too.
        self.assertEqual(run("verify", self.public, "-", stdin=doc + "\n").returncode, 0)

    def test_answer_form(self):
        signed = self.sign(PAYLOAD, "--answer")
        self.assertEqual(signed.returncode, 0, signed.stderr)
        answer = json.loads(signed.stdout)
        self.assertEqual(list(answer), ["config"])
        self.assertEqual(run("verify", self.public, self.write("answer.json", signed.stdout)).returncode, 0)

    def test_verify_refuses(self):
        doc = self.sign(PAYLOAD).stdout.strip()
        other_pub = self.path("o.pub")
        run("keygen", self.path("o.key"), other_pub)
        payload, sig = doc.split(".")
        cases = {
            "another key": (other_pub, doc),
            "payload changed": (self.public, b64url(PAYLOAD.replace("0.3.0", "9.9.9").encode()) + "." + sig),
            "signature cut": (self.public, doc[:-2]),
            "no signature": (self.public, payload),
        }
        for why, (pub, text) in cases.items():
            with self.subTest(why):
                self.assertEqual(run("verify", pub, self.write("bad", text)).returncode, 1)

    def test_sign_refuses_payloads_the_programs_reject(self):
        cases = {
            "v 2": '{"v":2}',
            "no v": '{"latest":"0.3.0"}',
            "empty": "",
            "sha256 upper case": '{"v":1,"sha256":"%s"}' % ("0F" * 32),
            "sha256 short": '{"v":1,"sha256":"abc"}',
        }
        for why, payload in cases.items():
            with self.subTest(why):
                signed = self.sign(payload)
                self.assertEqual((signed.returncode, signed.stdout), (1, ""))

    def test_every_document_is_numbered_higher_than_the_last(self):
        def seq_of(result):
            self.assertEqual(result.returncode, 0, result.stderr)
            payload = json.loads(run("verify", self.public, "-", stdin=result.stdout).stdout)
            return payload["seq"]
        first = seq_of(self.sign(PAYLOAD))
        self.assertGreaterEqual(first, int(time.time()) - 5)
        second = seq_of(self.sign(PAYLOAD, "--answer"))
        self.assertGreater(second, first)
        with open(self.secret + ".seq") as f:
            self.assertEqual(int(f.read()), second)
        # A record far ahead of the clock is still counted up from.
        with open(self.secret + ".seq", "w") as f:
            f.write("%d\n" % (second + 1000))
        self.assertEqual(seq_of(self.sign(PAYLOAD)), second + 1001)
        # The number is the signer's: a payload with its own is refused, and so is a record
        # that cannot be read.
        refused = self.sign('{"v":1,"seq":99999999999}')
        self.assertEqual((refused.returncode, refused.stdout), (1, ""))
        with open(self.secret + ".seq", "w") as f:
            f.write("not a number\n")
        refused = self.sign(PAYLOAD)
        self.assertEqual((refused.returncode, refused.stdout), (1, ""))

    def test_url_without_digest_is_refused(self):
        # The launcher would offer an update it can never start.
        signed = self.sign('{"v":1,"url":"https://example.invalid/s.exe"}')
        self.assertEqual((signed.returncode, signed.stdout), (1, ""))
        self.assertIn("sha256", signed.stderr)
        # A document without an installer needs none.
        self.assertEqual(self.sign('{"v":1,"notice":"hello"}').returncode, 0)

    def test_usage(self):
        for args in [(), ("sign",), ("keygen", "a"), ("sign", "a", "b", "--other"), ("nope", "a", "b")]:
            with self.subTest(args):
                self.assertEqual(run(*args).returncode, 2)

    def test_test_service_signer_matches_libsodium(self):
        with open(self.secret) as f:
            seed = bytes.fromhex(f.read().strip())
        with open(self.public) as f:
            self.assertEqual(ed25519.public_key(seed).hex(), f.read().strip())
        doc = self.sign(PAYLOAD).stdout.strip()
        signed = json.loads(run("verify", self.public, "-", stdin=doc).stdout)
        payload = run("verify", self.public, "-", stdin=doc).stdout.rstrip("\n").encode()
        self.assertIn("seq", signed)
        # Ed25519 is deterministic: the same seed and payload give the same signature.
        self.assertEqual(doc.split(".")[1], b64url(ed25519.sign(seed, payload)))


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]], verbosity=1)
