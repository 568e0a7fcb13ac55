// The decisions of the launcher's self-update, kept apart from WinHTTP, files and processes:
// versions and their order, which download address is used, the download loop and when a
// downloaded installer may be started.
//
// An installer is started only when the signed configuration names its SHA-256 (`sha256`)
// and the downloaded bytes match it, and when its version resource is newer than this
// build. Without a published digest the automatic update is refused and the user is sent
// to the download address instead.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "ravek_version.h"
#include "service.h"

namespace ravek {

// kBuildVersion, the build's own version, the same in the three programs, comes from the
// project's version (ravek_version.h).

// major × 10000 + minor × 100 + patch, the text read like "%d.%d.%d" (parts that do not
// read are 0; numbers beyond the int range are clamped). A component of 100 or more spills
// into the next one.
int64_t version_value(std::string_view text);
int64_t version_value(int64_t major, int64_t minor, int64_t patch);

// True when `latest` is a higher version than `build`; an empty `latest` never is.
bool newer(std::string_view latest, std::string_view build = kBuildVersion);

// The configured download address when it is https://, or plain http:// on exactly the host
// 127.0.0.1 or localhost (a local test service); otherwise `default_url`.
std::string update_url(std::string_view conf_url, std::string_view default_url);

// After the address is split: HTTPS, or any scheme on the hosts 127.0.0.1 and localhost.
bool download_allowed(bool https, std::string_view host);

inline constexpr HttpTimeouts kDownloadTimeouts{5000, 5000, 10000, 15000};
// However the server paces its bytes: the answer's headers must arrive within
// kDownloadOpenMs, the whole body within kDownloadDeadlineMs, and every kDownloadStallMs
// must bring at least kDownloadStallBytes (a trickle is a stall, not a slow line).
inline constexpr int kDownloadOpenMs = 30000;
inline constexpr int64_t kDownloadDeadlineMs = 15 * 60 * 1000;
inline constexpr int64_t kDownloadStallMs = 30000;
inline constexpr uint64_t kDownloadStallBytes = 16384;
inline constexpr uint64_t kDownloadLimit = 67108863;  // 64 MiB - 1
inline constexpr size_t kDownloadChunk = 65536;

using Sha256Digest = std::array<uint8_t, 32>;

// SHA-256 over a stream of chunks (libsodium).
class Sha256 {
 public:
  Sha256();
  void update(std::string_view bytes);
  Sha256Digest finish();

 private:
  alignas(64) unsigned char state_[256];
};

struct Download {
  uint64_t written = 0;
  bool ended = false;  // the last read returned 0 bytes: the stream ended cleanly
  bool write_failed = false;
  bool too_slow = false;  // the deadline passed or the body stalled
  Sha256Digest sha256{};
};

using WriteFn = std::function<bool(const char* data, size_t size)>;
using ProgressFn = std::function<void(float done)>;
using NowFn = std::function<int64_t()>;  // a steady clock in milliseconds

// Copies the body from `read` to `write` in chunks of kDownloadChunk, hashing it, until a
// read fails or returns 0, a write fails, or more than kDownloadLimit bytes were written.
// With a known `content_length` (0: unknown) `progress` gets min(written / length, 1).
// With a clock, the body also stops as too slow past kDownloadDeadlineMs in all, or when a
// kDownloadStallMs window brought less than kDownloadStallBytes.
Download download_body(const ReadFn& read, const WriteFn& write, uint64_t content_length,
                       const ProgressFn& progress, const NowFn& now = nullptr);

// The download arrived whole: it ended cleanly, wrote at least one byte without error, and
// matches the content length when the server gave one.
bool download_complete(const Download& d, uint64_t content_length);

// `expected` is the configuration's `sha256` (hex, either case); an empty or malformed one
// never matches.
bool digest_matches(std::string_view expected, const Sha256Digest& digest);

// The installer's version from its fixed file-info words (file version MS and LS double
// words; 0, 0 when it has none) must be newer than `build`.
bool installer_newer(uint32_t version_ms, uint32_t version_ls,
                     std::string_view build = kBuildVersion);

// `"setup" --update --dir "dir"`, each path quoted so CommandLineToArgvW gives it back.
std::wstring installer_command_line(std::wstring_view setup_path, std::wstring_view dir);

// File name of a download: ravek-setup-<token as 16 hex digits>.exe. The token is random,
// so that nobody can prepare the file before the launcher creates it.
std::wstring installer_file_name(uint64_t token);

}  // namespace ravek
