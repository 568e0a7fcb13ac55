// The self-update's download: the installer is fetched into a file of an unpredictable name
// in a folder of the launcher's own and is handed back for starting only when every check
// passed - an allowed address (HTTPS, or
// plain HTTP on 127.0.0.1 or localhost), answer 200, at most kDownloadLimit bytes, the
// body whole and as long as announced, its SHA-256 equal to the signed `sha256` member and
// its version resource newer than this build. The digest and the version are taken from the
// file once it is sealed (Sealed): nobody can change or swap it between the check and the
// start. Every refusal deletes the file, so nothing half-downloaded or unchecked is left.
//
// The transport and the version resource are edges (WinHTTP and the version API in the
// program, fakes and POSIX sockets in the tests); the order of the checks and the file are
// decided here.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "service.h"
#include "service_update.h"

namespace rvlaunch {

// Why a download was refused; `none` for a verified installer.
enum class Refusal : int {
  none = 0,
  address,          // not HTTPS and not a loopback HTTP address
  no_answer,        // no connection, no response
  status,           // an answer other than 200
  too_large,        // announced or found over kDownloadLimit
  incomplete,       // the body was cut off or a read failed
  length_mismatch,  // the body's length differs from the announced one
  write_failed,     // the file could not be written
  digest,           // SHA-256 differs from the signed one (or none was signed)
  not_newer,        // the installer's version is not newer than this build
  too_slow,         // the answer or the body overran its deadline, or the body stalled
};
const char* refusal_name(Refusal r);

// One answer being read: status, the announced length (0: none) and its body.
struct Stream {
  int status = 0;
  uint64_t content_length = 0;
  ravek::ReadFn read;
};

// A finished download opened again so that nobody may write, rename or delete it while
// `hold` (or `read`) lives: the bytes hashed, checked and started are the same.
struct Sealed {
  ravek::ReadFn read;
  std::shared_ptr<void> hold;
};

struct DownloadEdges {
  // Opens the address; nullopt when nothing answered.
  std::function<std::optional<Stream>(std::string_view url)> open;
  // The fixed file-info version double words of a file; {0, 0} without a version resource.
  std::function<std::pair<uint32_t, uint32_t>(const std::filesystem::path&)> file_version;
  // Creates (or truncates) the file for writing in binary; null on failure. The file must
  // stay deletable while it is open: a launcher that closes mid-download deletes it.
  std::function<std::FILE*(const std::filesystem::path&)> create;
  // Opens the written file for reading, denying writes, renames and deletes to everyone
  // while the result lives; nullopt when that fails (security software took the file, or
  // someone holds it open for writing).
  std::function<std::optional<Sealed>(const std::filesystem::path&)> seal;
  // A steady clock in milliseconds for the deadlines; null: the standard library's.
  ravek::NowFn now_ms;
};

struct DownloadOutcome {
  std::filesystem::path setup_path;  // the verified installer; empty on refusal
  Refusal refusal = Refusal::none;
  // Keeps setup_path as it was verified; let go once the installer has been started.
  std::shared_ptr<void> hold;
};

// https:// on any host, or http:// on exactly 127.0.0.1 or localhost.
bool download_url_allowed(std::string_view url);

// Downloads `url` to `target` and checks it; `progress` follows the body (0..1).
DownloadOutcome download_installer(std::string_view url, std::string_view sha256,
                                   const std::filesystem::path& target,
                                   const DownloadEdges& edges, std::atomic<float>& progress);

}  // namespace rvlaunch
