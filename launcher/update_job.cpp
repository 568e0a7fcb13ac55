#include "update_job.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "deadline.h"
#include <system_error>

namespace rvlaunch {

const char* refusal_name(Refusal r) {
  switch (r) {
    case Refusal::none: return "none";
    case Refusal::address: return "address";
    case Refusal::no_answer: return "no_answer";
    case Refusal::status: return "status";
    case Refusal::too_large: return "too_large";
    case Refusal::incomplete: return "incomplete";
    case Refusal::length_mismatch: return "length_mismatch";
    case Refusal::write_failed: return "write_failed";
    case Refusal::digest: return "digest";
    case Refusal::not_newer: return "not_newer";
    case Refusal::too_slow: return "too_slow";
  }
  return "?";
}

bool download_url_allowed(std::string_view url) {
  // update_url() keeps exactly the addresses allowed here and replaces any other one.
  return !url.empty() && ravek::update_url(url, "") == url;
}

namespace {

DownloadOutcome refuse(const std::filesystem::path& target, Refusal why) {
  std::error_code ignored;
  std::filesystem::remove(target, ignored);
  return {{}, why, nullptr};
}

Refusal body_refusal(const ravek::Download& d, uint64_t content_length) {
  if (d.write_failed) return Refusal::write_failed;
  if (d.too_slow) return Refusal::too_slow;
  if (d.written > ravek::kDownloadLimit) return Refusal::too_large;
  if (!d.ended || d.written == 0) return Refusal::incomplete;
  if (!ravek::download_complete(d, content_length)) return Refusal::length_mismatch;
  return Refusal::none;
}

// SHA-256 of everything the sealed file reads; its size, or nullopt when a read failed.
std::optional<uint64_t> sealed_digest(const Sealed& sealed, ravek::Sha256Digest& digest) {
  ravek::Sha256 hash;
  std::string chunk(ravek::kDownloadChunk, '\0');
  uint64_t size = 0;
  for (;;) {
    const long long n = sealed.read(chunk.data(), chunk.size());
    if (n < 0) return std::nullopt;
    if (n == 0) break;
    const auto got = std::min(static_cast<size_t>(n), chunk.size());
    hash.update(std::string_view(chunk.data(), got));
    size += got;
    if (size > ravek::kDownloadLimit) return std::nullopt;
  }
  digest = hash.finish();
  return size;
}

}  // namespace

DownloadOutcome download_installer(std::string_view url, std::string_view sha256,
                                   const std::filesystem::path& target,
                                   const DownloadEdges& edges, std::atomic<float>& progress) {
  progress = 0;
  // Whatever lies under the name already is never kept, let alone started.
  std::error_code ignored;
  std::filesystem::remove(target, ignored);
  if (!download_url_allowed(url)) return refuse(target, Refusal::address);
  // A server that trickles its headers holds the open for ever: it gets a deadline of its
  // own (an answer that comes later is dropped by the abandoned worker).
  std::optional<std::optional<Stream>> opened = ravek::run_within<std::optional<Stream>>(
      ravek::kDownloadOpenMs, [open = edges.open, u = std::string(url)](const std::atomic<bool>&) { return open(u); });
  if (!opened) return refuse(target, Refusal::too_slow);
  std::optional<Stream>& s = *opened;
  if (!s) return refuse(target, Refusal::no_answer);
  if (s->status != 200) return refuse(target, Refusal::status);
  if (s->content_length > ravek::kDownloadLimit) return refuse(target, Refusal::too_large);

  std::FILE* out = edges.create(target);
  if (!out) return refuse(target, Refusal::write_failed);
  const ravek::NowFn now = edges.now_ms ? edges.now_ms : [] {
    return static_cast<int64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                    std::chrono::steady_clock::now().time_since_epoch())
                                    .count());
  };
  ravek::Download d = ravek::download_body(
      s->read, [out](const char* data, size_t size) { return std::fwrite(data, 1, size, out) == size; },
      s->content_length, [&progress](float done) { progress = done; }, now);
  if (std::fclose(out) != 0) d.write_failed = true;
  if (Refusal r = body_refusal(d, s->content_length); r != Refusal::none) return refuse(target, r);

  // What was written may have changed since: the checks read the sealed file, and the
  // seal goes with the outcome to the installer's start.
  std::optional<Sealed> sealed = edges.seal(target);
  if (!sealed) return refuse(target, Refusal::write_failed);
  const std::optional<uint64_t> size = sealed_digest(*sealed, d.sha256);
  if (!size) {
    sealed.reset();
    return refuse(target, Refusal::write_failed);
  }
  if (*size != d.written || !ravek::digest_matches(sha256, d.sha256)) {
    sealed.reset();
    return refuse(target, Refusal::digest);
  }
  const auto [ms, ls] = edges.file_version(target);
  if (!ravek::installer_newer(ms, ls)) {
    sealed.reset();
    return refuse(target, Refusal::not_newer);
  }
  return {target, Refusal::none, std::move(sealed->hold)};
}

}  // namespace rvlaunch
