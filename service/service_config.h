// The signed configuration document of the service: decoding, the Ed25519 check and the
// reading of its members.
//
// A document is base64url(payload) "." base64url(signature). The payload is a JSON object
// signed with the service's Ed25519 key; only a payload whose signature verifies is read.
// The member reader is deliberately not a JSON parser: the first occurrence of a member name
// anywhere in the payload wins, whatever its nesting, and booleans are numbers (0 false, any
// other number true; JSON `true` is not a number). The signature is what makes the content
// trusted, not the parser.
//
// Everything here is portable and free of global state; the built-in public key comes from
// the build settings (service.h, service_public_key()).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ravek {

using PublicKey = std::array<uint8_t, 32>;

// The parsed document. All strings are UTF-8.
struct Config {
  std::string latest;        // newest published version, "major.minor.patch"
  std::string url;           // download address of that version's installer
  std::string notice;        // service notice shown to users
  bool macro_off = false;    // the service has switched the macro off
  std::string macro_reason;  // reason shown with the switch-off
  int64_t macro_off_at = 0;  // moment of the switch-off as the service states it
  bool update_required = false;
  std::string sha256;        // lower-case hex SHA-256 of the installer at `url`
  // The signer's sequence number, higher for every document it signs; 0 in a document made
  // before the signer wrote one.
  int64_t seq = 0;

  bool operator==(const Config&) const = default;
};

// The not-found mark of field().
inline constexpr size_t kNoField = std::string_view::npos;

// RFC 4648 section 5 alphabet, no padding. Any other character (padding included) makes the
// result empty; leftover bits at the end are dropped.
std::string b64url_decode(std::string_view text);
std::string b64url_encode(std::string_view bytes);

// Position just after `"name":` (first occurrence, nothing between the quote and the colon),
// advanced over U+0020 spaces; kNoField when the text has none.
size_t field(std::string_view text, std::string_view name);

// The member's string value with JSON escapes resolved; empty when absent or not a string.
std::string jstr(std::string_view text, std::string_view name);

// The member's number as strtod reads it; nullopt when absent or when nothing reads.
std::optional<double> jnum(std::string_view text, std::string_view name);

// Strict RFC 8032 Ed25519 verification (libsodium). Wrong sizes are simply false.
bool signature_ok(const PublicKey& key, std::string_view message, std::string_view signature);

// The payload of a document whose signature verifies with `key`, else empty.
std::string verified(std::string_view document, const PublicKey& key);
// The same with the built-in key; empty when the build has none.
std::string verified(std::string_view document);

// Reads the members of an already verified payload. False when `v` is missing or not 1;
// then `out` is left untouched, otherwise every field is overwritten.
bool parse_payload(std::string_view payload, Config& out);

// verified() then parse_payload(): on false `out` is untouched, so callers may parse straight
// into their live configuration.
bool parse_config(std::string_view document, Config& out, const PublicKey& key);
bool parse_config(std::string_view document, Config& out);

// Documents in the order they were signed. Each program keeps the highest sequence number
// it accepted (`highest`, kept with its cached document) and refuses a verified document
// numbered lower, from the network or from a file alike: an older document replayed must
// not switch the macro back on or hide an update. A document without "seq" reads as 0, so
// it is accepted only until a numbered one has been. On true `out` and `highest` follow the
// document; on false both are untouched.
bool accept_config(std::string_view document, Config& out, int64_t& highest);

// The highest accepted sequence number as a cache store keeps it (kConfigSeqKey): a
// decimal number, 0 when absent or unreadable.
int64_t read_seq(std::string_view text);
std::string format_seq(int64_t seq);

// 64 hex digits (either case) to a key; nullopt for anything else.
std::optional<PublicKey> parse_key_hex(std::string_view hex);

}  // namespace ravek
