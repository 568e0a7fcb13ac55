#include "service_config.h"

#include <sodium.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "service_build.h"

namespace ravek {

namespace {

int b64url_value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '-') return 62;
  if (c == '_') return 63;
  return -1;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Four hex digits at `at`, or -1.
long hex4(std::string_view s, size_t at) {
  if (s.size() - at < 4) return -1;
  long v = 0;
  for (size_t i = at; i < at + 4; ++i) {
    int d = hex_value(s[i]);
    if (d < 0) return -1;
    v = v * 16 + d;
  }
  return v;
}

void append_utf8(std::string& out, unsigned long cp) {
  auto put = [&out](unsigned long b) { out.push_back(static_cast<char>(b)); };
  if (cp < 0x80) {
    put(cp);
  } else if (cp < 0x800) {
    put(0xC0 | (cp >> 6));
    put(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    put(0xE0 | (cp >> 12));
    put(0x80 | ((cp >> 6) & 0x3F));
    put(0x80 | (cp & 0x3F));
  } else {
    put(0xF0 | (cp >> 18));
    put(0x80 | ((cp >> 12) & 0x3F));
    put(0x80 | ((cp >> 6) & 0x3F));
    put(0x80 | (cp & 0x3F));
  }
}

// Resolves the "\u" escape whose hex digits start at `at`; returns how many characters
// after the "\u" were used (0 when there are no four hex digits).
// A surrogate pair becomes one 4-byte character; a lone half cannot be UTF-8 and becomes
// U+FFFD, so every string we hand out is valid UTF-8 as far as the escapes go.
size_t unicode_escape(std::string_view s, size_t at, std::string& out) {
  long cp = hex4(s, at);
  if (cp < 0) return 0;
  if (cp >= 0xD800 && cp <= 0xDBFF && s.substr(at + 4, 2) == "\\u") {
    long low = hex4(s, at + 6);
    if (low >= 0xDC00 && low <= 0xDFFF) {
      append_utf8(out, 0x10000 + ((static_cast<unsigned long>(cp) - 0xD800) << 10) +
                           (static_cast<unsigned long>(low) - 0xDC00));
      return 10;
    }
  }
  append_utf8(out, (cp >= 0xD800 && cp <= 0xDFFF) ? 0xFFFD : static_cast<unsigned long>(cp));
  return 4;
}

// Characters strtod may consume (blanks, sign, digits, point, exponent, hex, inf, nan(...)).
bool numeric_char(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         c == '.' || c == '+' || c == '-' || c == '(' || c == ')' || c == '_' || c == ' ' ||
         (c >= '\t' && c <= '\r');
}

// Truncation toward zero without the undefined cast of an out-of-range double.
int64_t to_int64(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 9223372036854775808.0) return std::numeric_limits<int64_t>::max();
  if (v <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(v);
}

bool sodium_ready() {
  // NOTE: sodium_init is thread-safe and idempotent; it must run before the first call.
  static const bool ok = sodium_init() >= 0;
  return ok;
}

}  // namespace

std::string b64url_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 3 / 4);
  uint32_t bits = 0;
  int count = 0;
  for (char c : text) {
    int v = b64url_value(c);
    if (v < 0) return {};
    bits = (bits << 6) | static_cast<uint32_t>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out.push_back(static_cast<char>((bits >> count) & 0xFF));
    }
  }
  return out;
}

std::string b64url_encode(std::string_view bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  out.reserve((bytes.size() * 4 + 2) / 3);
  uint32_t bits = 0;
  int count = 0;
  for (char c : bytes) {
    bits = (bits << 8) | static_cast<uint8_t>(c);
    count += 8;
    while (count >= 6) {
      count -= 6;
      out.push_back(kAlphabet[(bits >> count) & 0x3F]);
    }
  }
  if (count > 0) out.push_back(kAlphabet[(bits << (6 - count)) & 0x3F]);
  return out;
}

size_t field(std::string_view text, std::string_view name) {
  std::string pattern;
  pattern.reserve(name.size() + 3);
  pattern.append("\"").append(name).append("\":");
  size_t at = text.find(pattern);
  if (at == std::string_view::npos) return kNoField;
  at += pattern.size();
  while (at < text.size() && text[at] == ' ') ++at;
  return at;
}

std::string jstr(std::string_view text, std::string_view name) {
  size_t at = field(text, name);
  if (at == kNoField || at >= text.size() || text[at] != '"') return {};
  std::string out;
  for (size_t i = at + 1; i < text.size(); ++i) {
    char c = text[i];
    if (c == '"') break;
    if (c != '\\') {
      out.push_back(c);
      continue;
    }
    if (i + 1 == text.size()) {
      out.push_back('\\');  // a backslash at the very end stays
      break;
    }
    char e = text[++i];
    switch (e) {
      case 'n': out.push_back('\n'); break;
      case 't': out.push_back('\t'); break;
      case 'b': case 'f': case 'r': break;
      case 'u': {
        size_t used = unicode_escape(text, i + 1, out);
        if (used == 0) out.push_back('u');
        i += used;
        break;
      }
      default: out.push_back(e); break;
    }
  }
  return out;
}

std::optional<double> jnum(std::string_view text, std::string_view name) {
  size_t at = field(text, name);
  if (at == kNoField) return std::nullopt;
  // strtod needs a terminated string; copying only what it could read keeps this linear.
  size_t end = at;
  while (end < text.size() && numeric_char(text[end])) ++end;
  std::string number(text.substr(at, end - at));
  // NOTE: strtod follows LC_NUMERIC; the programs never change it from "C", so "." is the
  // decimal point.
  char* stop = nullptr;
  double v = std::strtod(number.c_str(), &stop);
  if (stop == number.c_str()) return std::nullopt;
  return v;
}

bool signature_ok(const PublicKey& key, std::string_view message, std::string_view signature) {
  if (signature.size() != crypto_sign_BYTES || !sodium_ready()) return false;
  return crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.data()),
                                     reinterpret_cast<const unsigned char*>(message.data()),
                                     message.size(), key.data()) == 0;
}

std::string verified(std::string_view document, const PublicKey& key) {
  size_t dot = document.find('.');
  if (dot == std::string_view::npos) return {};
  std::string payload = b64url_decode(document.substr(0, dot));
  std::string signature = b64url_decode(document.substr(dot + 1));
  if (payload.empty() || signature.size() != 64) return {};
  if (!signature_ok(key, payload, signature)) return {};
  return payload;
}

std::string verified(std::string_view document) {
  std::optional<PublicKey> key = service_public_key();
  return key ? verified(document, *key) : std::string();
}

bool parse_payload(std::string_view payload, Config& out) {
  std::optional<double> v = jnum(payload, "v");
  if (!v || *v != 1.0) return false;
  auto flag = [&payload](std::string_view name) {
    std::optional<double> n = jnum(payload, name);
    return n && *n != 0.0;
  };
  Config c;
  c.latest = jstr(payload, "latest");
  c.url = jstr(payload, "url");
  c.notice = jstr(payload, "notice");
  c.macro_off = flag("macro_off");
  c.macro_reason = jstr(payload, "macro_reason");
  std::optional<double> at = jnum(payload, "macro_off_at");
  c.macro_off_at = at ? to_int64(*at) : 0;
  c.update_required = flag("update_required");
  c.sha256 = jstr(payload, "sha256");
  std::optional<double> seq = jnum(payload, "seq");
  c.seq = seq ? to_int64(*seq) : 0;
  out = std::move(c);
  return true;
}

bool parse_config(std::string_view document, Config& out, const PublicKey& key) {
  std::string payload = verified(document, key);
  return !payload.empty() && parse_payload(payload, out);
}

bool parse_config(std::string_view document, Config& out) {
  std::string payload = verified(document);
  return !payload.empty() && parse_payload(payload, out);
}

bool accept_config(std::string_view document, Config& out, int64_t& highest) {
  Config c;
  if (!parse_config(document, c) || c.seq < highest) return false;
  highest = c.seq;
  out = std::move(c);
  return true;
}

int64_t read_seq(std::string_view text) {
  int64_t v = 0;
  if (text.empty()) return 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9' || v > (std::numeric_limits<int64_t>::max() - 9) / 10) return 0;
    v = v * 10 + (ch - '0');
  }
  return v;
}

std::string format_seq(int64_t seq) { return std::to_string(seq); }

std::optional<PublicKey> parse_key_hex(std::string_view hex) {
  if (hex.size() != 64) return std::nullopt;
  PublicKey key{};
  for (size_t i = 0; i < key.size(); ++i) {
    int hi = hex_value(hex[2 * i]), lo = hex_value(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    key[i] = static_cast<uint8_t>(hi * 16 + lo);
  }
  return key;
}

}  // namespace ravek
