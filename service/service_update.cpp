#include "service_update.h"

#include <sodium.h>

#include <algorithm>
#include <climits>

namespace ravek {

namespace {

bool is_blank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// One "%d" at `at`: blanks, a sign, at least one digit. Advances `at`; false when nothing
// reads. Clamped to the int range, where scanf would be undefined.
bool read_int(std::string_view s, size_t& at, int64_t& out) {
  size_t i = at;
  while (i < s.size() && is_blank(s[i])) ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
  size_t first = i;
  int64_t v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i)
    v = std::min<int64_t>(v * 10 + (s[i] - '0'), int64_t{INT_MAX} + 1);
  if (i == first) return false;
  out = std::clamp<int64_t>(negative ? -v : v, INT_MIN, INT_MAX);
  at = i;
  return true;
}

// The authority of an http:// address ends at one of these (RFC 3986).
bool ends_authority(std::string_view rest) {
  return rest.empty() || rest[0] == ':' || rest[0] == '/' || rest[0] == '?' || rest[0] == '#';
}

// After the host: an optional ":port" of digits, then the end of the authority. A colon
// followed by anything else would be user information before a different host.
bool ends_host(std::string_view rest) {
  if (!rest.empty() && rest[0] == ':') {
    size_t i = 1;
    while (i < rest.size() && rest[i] >= '0' && rest[i] <= '9') ++i;
    rest.remove_prefix(i);
    return rest.empty() || rest[0] == '/' || rest[0] == '?' || rest[0] == '#';
  }
  return ends_authority(rest);
}

bool local_http(std::string_view url) {
  for (std::string_view host : {"http://127.0.0.1", "http://localhost"})
    if (url.substr(0, host.size()) == host && ends_host(url.substr(host.size()))) return true;
  return false;
}

}  // namespace

int64_t version_value(int64_t major, int64_t minor, int64_t patch) {
  return major * 10000 + minor * 100 + patch;
}

int64_t version_value(std::string_view text) {
  int64_t part[3] = {0, 0, 0};
  size_t at = 0;
  for (int i = 0; i < 3; ++i) {
    if (i > 0 && (at >= text.size() || text[at++] != '.')) break;
    if (!read_int(text, at, part[i])) break;
  }
  return version_value(part[0], part[1], part[2]);
}

bool newer(std::string_view latest, std::string_view build) {
  return version_value(build) < version_value(latest);
}

std::string update_url(std::string_view conf_url, std::string_view default_url) {
  if (conf_url.substr(0, 8) == "https://" || local_http(conf_url)) return std::string(conf_url);
  return std::string(default_url);
}

bool download_allowed(bool https, std::string_view host) {
  return https || host == "127.0.0.1" || host == "localhost";
}

static_assert(sizeof(crypto_hash_sha256_state) <= 256);

Sha256::Sha256() {
  crypto_hash_sha256_init(reinterpret_cast<crypto_hash_sha256_state*>(state_));
}

void Sha256::update(std::string_view bytes) {
  crypto_hash_sha256_update(reinterpret_cast<crypto_hash_sha256_state*>(state_),
                            reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
}

Sha256Digest Sha256::finish() {
  Sha256Digest d{};
  crypto_hash_sha256_final(reinterpret_cast<crypto_hash_sha256_state*>(state_), d.data());
  return d;
}

Download download_body(const ReadFn& read, const WriteFn& write, uint64_t content_length,
                       const ProgressFn& progress, const NowFn& now) {
  Download d;
  Sha256 hash;
  std::string chunk(kDownloadChunk, '\0');
  const int64_t start = now ? now() : 0;
  int64_t window_start = start;
  uint64_t window_bytes = 0;
  while (d.written <= kDownloadLimit) {
    if (now) {
      const int64_t t = now();
      if (window_bytes >= kDownloadStallBytes) {
        window_start = t;
        window_bytes = 0;
      }
      if (t - start > kDownloadDeadlineMs || t - window_start > kDownloadStallMs) {
        d.too_slow = true;
        break;
      }
    }
    long long n = read(chunk.data(), chunk.size());
    if (n <= 0) {
      d.ended = n == 0;
      break;
    }
    auto size = std::min(static_cast<size_t>(n), chunk.size());
    if (!write(chunk.data(), size)) {
      d.write_failed = true;
      break;
    }
    hash.update(std::string_view(chunk.data(), size));
    d.written += size;
    window_bytes += size;
    if (content_length > 0 && progress)
      progress(std::min(static_cast<float>(static_cast<double>(d.written) /
                                           static_cast<double>(content_length)),
                        1.0f));
  }
  d.sha256 = hash.finish();
  return d;
}

bool download_complete(const Download& d, uint64_t content_length) {
  return d.ended && !d.write_failed && d.written > 0 &&
         (content_length == 0 || content_length == d.written);
}

bool digest_matches(std::string_view expected, const Sha256Digest& digest) {
  if (expected.size() != 64) return false;
  static constexpr char kHex[] = "0123456789abcdef";
  for (size_t i = 0; i < digest.size(); ++i) {
    for (int half = 0; half < 2; ++half) {
      char c = expected[2 * i + half];
      if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
      if (c != kHex[half == 0 ? digest[i] >> 4 : digest[i] & 0xF]) return false;
    }
  }
  return true;
}

bool installer_newer(uint32_t version_ms, uint32_t version_ls, std::string_view build) {
  return version_value(build) < version_value(version_ms >> 16, version_ms & 0xFFFF,
                                              version_ls >> 16);
}

namespace {

// One argument quoted for CommandLineToArgvW: backslashes before a quote are doubled.
void append_quoted(std::wstring& out, std::wstring_view arg) {
  out.push_back(L'"');
  size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
    } else {
      if (c == L'"') out.append(backslashes + 1, L'\\');
      backslashes = 0;
    }
    out.push_back(c);
  }
  out.append(backslashes, L'\\');
  out.push_back(L'"');
}

}  // namespace

std::wstring installer_command_line(std::wstring_view setup_path, std::wstring_view dir) {
  std::wstring line;
  append_quoted(line, setup_path);
  line += L" --update --dir ";
  append_quoted(line, dir);
  return line;
}

std::wstring installer_file_name(uint64_t token) {
  static constexpr wchar_t kHex[] = L"0123456789abcdef";
  std::wstring hex(16, L'0');
  for (int i = 15; i >= 0; --i, token >>= 4) hex[static_cast<size_t>(i)] = kHex[token & 15];
  return L"ravek-setup-" + hex + L".exe";
}

}  // namespace ravek
