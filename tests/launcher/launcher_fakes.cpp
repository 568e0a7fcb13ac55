#include "launcher_fakes.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>
#include <thread>

#include "service_update.h"

namespace rvlaunch::testing {

namespace fs = std::filesystem;

fs::path scratch_dir(const std::string& name) {
  std::random_device rd;
  fs::path dir = fs::temp_directory_path() / ("ravek-launcher-test-" + name + "-" + std::to_string(rd()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

std::string hex_sha256(const std::string& bytes) {
  ravek::Sha256 h;
  h.update(bytes);
  const ravek::Sha256Digest d = h.finish();
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (uint8_t b : d) {
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 15]);
  }
  return out;
}

DownloadEdges FakeServer::edges() {
  DownloadEdges e;
  e.open = [this](std::string_view url) -> std::optional<Stream> {
    opened.emplace_back(url);
    if (!answers) return std::nullopt;
    Stream s;
    s.status = status;
    s.content_length = !announce ? 0 : content_length ? content_length : body.size();
    s.read = [this](char* into, size_t room) -> long long {
      clock_ms += ms_per_read;
      if (piece > 0) room = std::min(room, piece);
      if (fail_after >= 0 && served >= static_cast<uint64_t>(fail_after)) return -1;
      if (stall && served > 0) {
        stall->waiting = true;
        while (!stall->release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return -1;
      }
      if (endless) {
        std::memset(into, 0, room);
        served += room;
        return static_cast<long long>(room);
      }
      const size_t n = std::min<size_t>(room, body.size() - static_cast<size_t>(served));
      std::memcpy(into, body.data() + served, n);
      served += n;
      return static_cast<long long>(n);
    };
    return s;
  };
  e.now_ms = [this] { return clock_ms; };
  e.file_version = [this](const fs::path&) {
    ++version_asked;
    return version;
  };
  e.create = [](const fs::path& file) {
#ifdef _WIN32
    return _wfopen(file.c_str(), L"wb");
#else
    return std::fopen(file.c_str(), "wb");
#endif
  };
  e.seal = [this](const fs::path& file) -> std::optional<Sealed> {
    if (before_seal) before_seal(file);
#ifdef _WIN32
    std::FILE* f = _wfopen(file.c_str(), L"rb");
#else
    std::FILE* f = std::fopen(file.c_str(), "rb");
#endif
    if (!f) return std::nullopt;
    std::shared_ptr<std::FILE> hold(f, std::fclose);
    Sealed s;
    s.read = [hold](char* into, size_t room) -> long long {
      const size_t n = std::fread(into, 1, room, hold.get());
      return std::ferror(hold.get()) ? -1 : static_cast<long long>(n);
    };
    s.hold = hold;
    return s;
  };
  return e;
}

Env FakeSystem::env() {
  Env e;
  e.fetch = [this] {
    ++fetches;
    return reply;
  };
  e.installed_copy = [this] { return installed; };
  e.core_running = [this] { return core_running; };
  e.start_core = [this] {
    ++core_starts;
    return core_pid;
  };
  e.start_installer = [this](const fs::path& p) {
    installers.push_back(p);
    installer_present.push_back(fs::exists(p));
    return installer_pid;
  };
  e.open_page = [this](std::string_view url) { pages.emplace_back(url); };
  e.download_target = [this] { return target; };
  e.download = server.edges();
  e.default_url = "https://downloads.invalid/ravek-setup.exe";
  return e;
}

}  // namespace rvlaunch::testing
