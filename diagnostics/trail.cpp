// The run-time trail of the diagnostics report.
#include "trail.h"

#include <chrono>
#include <mutex>

namespace diag {

namespace {

using Clock = std::chrono::steady_clock;

// Set while the program loads, so "since start" means since the process began.
const Clock::time_point g_start = Clock::now();

std::mutex g_mutex;
std::array<PathNote, kEdges> g_paths;
std::array<ErrorNote, kErrorRing> g_ring;
size_t g_ring_next = 0;   // where the next error goes
size_t g_ring_count = 0;  // errors held, at most kErrorRing

void push_error(ErrorNote e) {
  g_ring[g_ring_next] = std::move(e);
  g_ring_next = (g_ring_next + 1) % kErrorRing;
  if (g_ring_count < kErrorRing) ++g_ring_count;
}

}  // namespace

const char* edge_name(Edge e) {
  switch (e) {
    case Edge::graphics: return "graphics";
    case Edge::media: return "media session";
    case Edge::audio: return "sound";
    case Edge::isolation: return "core pinning";
    case Edge::timer: return "engine timer";
  }
  return "?";
}

double uptime_s() { return std::chrono::duration<double>(Clock::now() - g_start).count(); }

void note_path(Edge e, std::string_view path, std::string_view fell_from, uint32_t code, std::string_view detail) {
  const int i = static_cast<int>(e);
  if (i < 0 || i >= kEdges) return;
  const double now = uptime_s();
  std::lock_guard lock(g_mutex);
  PathNote& n = g_paths[static_cast<size_t>(i)];
  if (n.seen && n.path == path && n.fell_from == fell_from && n.code == code && n.detail == detail) return;
  n = {true, std::string(path), std::string(fell_from), code, std::string(detail), now};
  if (!fell_from.empty())
    push_error({now, edge_name(e), std::string(fell_from) + " unavailable, " + std::string(path) + " used", code});
}

bool fell_back(Edge e, std::string_view path, std::string_view fell_from, uint32_t code) {
  note_path(e, path, fell_from, code);
  return false;
}

void note_error(std::string_view where, std::string_view what, uint32_t code) {
  const double now = uptime_s();
  std::lock_guard lock(g_mutex);
  push_error({now, std::string(where), std::string(what), code});
}

std::array<PathNote, kEdges> paths() {
  std::lock_guard lock(g_mutex);
  return g_paths;
}

std::vector<ErrorNote> errors() {
  std::lock_guard lock(g_mutex);
  std::vector<ErrorNote> out;
  out.reserve(g_ring_count);
  const size_t first = (g_ring_next + kErrorRing - g_ring_count) % kErrorRing;
  for (size_t k = 0; k < g_ring_count; ++k) out.push_back(g_ring[(first + k) % kErrorRing]);
  return out;
}

void reset() {
  std::lock_guard lock(g_mutex);
  g_paths = {};
  g_ring = {};
  g_ring_next = g_ring_count = 0;
}

}  // namespace diag
