// ravek-sign: makes the service's key pair and signs the configuration document the
// programs verify. Runs where the document is prepared, never in the programs.
//
//   ravek-sign keygen SECRET_FILE PUBLIC_FILE
//       New Ed25519 key pair. SECRET_FILE (mode 0600) holds the 32-byte seed in hex and must
//       stay private; PUBLIC_FILE holds the public key in hex: the value of the build setting
//       RAVEK_SERVICE_PUBKEY. Existing files are never overwritten.
//   ravek-sign sign SECRET_FILE PAYLOAD_FILE [--answer]
//       Prints the signed document base64url(payload).base64url(signature); with --answer the
//       whole service answer {"config":"..."}, ready to publish as /v1/config. The signer
//       puts the member "seq" first into the payload: a number higher than any it signed
//       before with this key (the last one is kept in SECRET_FILE.seq) and not below the
//       current Unix time, so a fresh machine with a right clock goes on counting upwards.
//       The programs refuse a document numbered lower than one they accepted.
//   ravek-sign verify PUBLIC_FILE DOCUMENT_FILE
//       Checks a document or an answer as the programs do and prints its payload.
//
// "-" reads a payload or document from standard input. Exit status: 0 done, 1 refused or
// not valid, 2 wrong usage.
#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "service_config.h"

namespace {

constexpr const char* kUsage =
    "usage: ravek-sign keygen SECRET_FILE PUBLIC_FILE\n"
    "       ravek-sign sign SECRET_FILE PAYLOAD_FILE [--answer]\n"
    "       ravek-sign verify PUBLIC_FILE DOCUMENT_FILE\n";

int fail(const std::string& message) {
  std::cerr << "ravek-sign: " << message << "\n";
  return 1;
}

bool read_file(const std::string& path, std::string& out) {
  if (path == "-") {
    out.assign(std::istreambuf_iterator<char>(std::cin), {});
    return !std::cin.bad();
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), {});
  return !in.bad();
}

std::string trimmed(std::string_view s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.remove_suffix(1);
  return std::string(s);
}

std::string to_hex(const unsigned char* bytes, size_t size) {
  std::string hex(size * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), bytes, size);
  hex.pop_back();
  return hex;
}

// Creates `path` with exactly `mode`; refuses an existing file.
bool write_new_file(const std::string& path, const std::string& text, mode_t mode) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, mode);
  if (fd < 0) return false;
  bool ok = fchmod(fd, mode) == 0 &&  // the umask may only have narrowed it; be exact
            write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  ok = close(fd) == 0 && ok;
  if (!ok) unlink(path.c_str());
  return ok;
}

int keygen(const std::string& secret_path, const std::string& public_path) {
  unsigned char pk[crypto_sign_PUBLICKEYBYTES], sk[crypto_sign_SECRETKEYBYTES];
  crypto_sign_keypair(pk, sk);
  std::string seed_hex = to_hex(sk, crypto_sign_SEEDBYTES) + "\n";
  sodium_memzero(sk, sizeof sk);
  bool ok = write_new_file(secret_path, seed_hex, 0600);
  sodium_memzero(seed_hex.data(), seed_hex.size());
  if (!ok) return fail("cannot create " + secret_path + " (it must not exist yet)");
  if (!write_new_file(public_path, to_hex(pk, sizeof pk) + "\n", 0644)) {
    unlink(secret_path.c_str());
    return fail("cannot create " + public_path + " (it must not exist yet)");
  }
  std::cerr << "ravek-sign: public key (RAVEK_SERVICE_PUBKEY): " << to_hex(pk, sizeof pk) << "\n";
  return 0;
}

// The secret key from a seed file; false when the file is unreadable or malformed.
bool load_secret(const std::string& path, unsigned char (&sk)[crypto_sign_SECRETKEYBYTES],
                 unsigned char (&pk)[crypto_sign_PUBLICKEYBYTES]) {
  struct stat st {};
  if (stat(path.c_str(), &st) == 0 && (st.st_mode & 077) != 0)
    std::cerr << "ravek-sign: warning: " << path << " is readable by others (chmod 600 it)\n";
  std::string text;
  if (!read_file(path, text)) return false;
  std::string hex = trimmed(text);
  unsigned char seed[crypto_sign_SEEDBYTES];
  size_t size = 0;
  bool ok = sodium_hex2bin(seed, sizeof seed, hex.data(), hex.size(), nullptr, &size, nullptr) == 0 &&
            size == sizeof seed && crypto_sign_seed_keypair(pk, sk, seed) == 0;
  sodium_memzero(seed, sizeof seed);
  sodium_memzero(text.data(), text.size());
  sodium_memzero(hex.data(), hex.size());
  return ok;
}

bool is_lower_hex(std::string_view s) {
  return s.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// What the programs would make of the payload; an empty text when they accept it.
std::string payload_problem(std::string_view payload) {
  ravek::Config conf;
  if (payload.empty()) return "the payload is empty";
  if (!ravek::parse_payload(payload, conf)) return "the payload has no member \"v\" equal to 1";
  if (ravek::field(payload, "sha256") != ravek::kNoField &&
      (conf.sha256.size() != 64 || !is_lower_hex(conf.sha256)))
    return "\"sha256\" must be 64 lower-case hex digits";
  // The launcher offers only the update while the service names a newer version: an
  // installer it may never start would leave the user with a button that cannot work.
  if (!conf.url.empty() && conf.sha256.empty())
    return "\"url\" needs \"sha256\", the SHA-256 of that installer (the launcher starts no other)";
  return {};
}

// The next sequence number for the key at `secret_path`, recorded in SECRET_FILE.seq
// before it is used; nullopt when the record cannot be read or written.
std::optional<int64_t> next_seq(const std::string& secret_path) {
  const std::string path = secret_path + ".seq";
  int64_t last = 0;
  std::string text;
  if (std::ifstream(path).good()) {
    if (!read_file(path, text)) return std::nullopt;
    const std::string t = trimmed(text);
    if (t.empty() || t.find_first_not_of("0123456789") != std::string::npos || t.size() > 18) return std::nullopt;
    last = std::stoll(t);
  }
  const int64_t seq = std::max<int64_t>(last + 1, static_cast<int64_t>(std::time(nullptr)));
  std::ofstream out(path, std::ios::trunc);
  out << seq << "\n";
  out.close();
  if (!out) return std::nullopt;
  return seq;
}

// The payload with "seq" as its first member: the first occurrence of a name is the one
// the programs read. Empty when the payload is not an object.
std::string numbered(std::string_view payload, int64_t seq) {
  const size_t open = payload.find_first_not_of(" \t\r\n");
  if (open == std::string_view::npos || payload[open] != '{') return {};
  const size_t next = payload.find_first_not_of(" \t\r\n", open + 1);
  const bool empty = next != std::string_view::npos && payload[next] == '}';
  return std::string(payload.substr(0, open + 1)) + "\"seq\":" + std::to_string(seq) + (empty ? "" : ",") +
         std::string(payload.substr(open + 1));
}

int sign(const std::string& secret_path, const std::string& payload_path, bool answer) {
  std::string payload;
  if (!read_file(payload_path, payload)) return fail("cannot read " + payload_path);
  if (std::string problem = payload_problem(payload); !problem.empty()) return fail(problem);
  if (ravek::field(payload, "seq") != ravek::kNoField)
    return fail("the payload has \"seq\": the signer writes it (remove it and sign again)");
  if (numbered(payload, 0).empty()) return fail("the payload is not a JSON object");
  unsigned char sk[crypto_sign_SECRETKEYBYTES], pk[crypto_sign_PUBLICKEYBYTES];
  if (!load_secret(secret_path, sk, pk)) {
    sodium_memzero(sk, sizeof sk);
    return fail(secret_path + " is not a secret key file of ravek-sign keygen");
  }
  const std::optional<int64_t> seq = next_seq(secret_path);
  if (!seq) {
    sodium_memzero(sk, sizeof sk);
    return fail("cannot read or write " + secret_path + ".seq, the record of the last sequence number");
  }
  payload = numbered(payload, *seq);
  std::string sig(crypto_sign_BYTES, '\0');
  crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                       reinterpret_cast<const unsigned char*>(payload.data()), payload.size(), sk);
  sodium_memzero(sk, sizeof sk);
  std::string doc = ravek::b64url_encode(payload) + "." + ravek::b64url_encode(sig);
  ravek::PublicKey key;
  std::copy(std::begin(pk), std::end(pk), key.begin());
  if (ravek::verified(doc, key) != payload) return fail("the signature does not verify");
  std::cout << (answer ? "{\"config\":\"" + doc + "\"}" : doc) << "\n";
  return std::cout.flush() ? 0 : fail("cannot write the document");
}

int verify(const std::string& public_path, const std::string& doc_path) {
  std::string key_text, text;
  if (!read_file(public_path, key_text)) return fail("cannot read " + public_path);
  std::optional<ravek::PublicKey> key = ravek::parse_key_hex(trimmed(key_text));
  if (!key) return fail(public_path + " is not a public key file of ravek-sign keygen");
  if (!read_file(doc_path, text)) return fail("cannot read " + doc_path);
  std::string doc = trimmed(text);
  if (!doc.empty() && doc[0] == '{') doc = ravek::jstr(doc, "config");  // a whole answer
  std::string payload = ravek::verified(doc, *key);
  if (payload.empty()) return fail("the document does not verify with this key");
  ravek::Config conf;
  if (!ravek::parse_payload(payload, conf)) return fail("the payload has no member \"v\" equal to 1");
  std::cout << payload << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (sodium_init() < 0) return fail("libsodium did not start");
  std::string cmd = argc > 1 ? argv[1] : "";
  if (cmd == "keygen" && argc == 4) return keygen(argv[2], argv[3]);
  if (cmd == "sign" && (argc == 4 || (argc == 5 && std::string_view(argv[4]) == "--answer")))
    return sign(argv[2], argv[3], argc == 5);
  if (cmd == "verify" && argc == 4) return verify(argv[2], argv[3]);
  std::cerr << kUsage;
  return 2;
}
