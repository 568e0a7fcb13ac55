// What the program met at run time, kept in memory from start for the diagnostics report:
// which path each Windows edge took (and what it fell back from, with the failing call's
// code), and a small ring of the last errors. Nothing is written anywhere; the report
// reads a copy.
//
// Any thread may write. An edge notes its path where it decides it; a note that repeats
// the edge's last one changes nothing, so a path retried every second (the media session)
// fills neither the ring nor the lock. Codes are HRESULTs; a Win32 error is passed as
// HRESULT_FROM_WIN32 of it.
//
// The library has no dependencies: the engine's, the window host's and the application's
// edges all link it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace diag {

// The platform paths that differ between systems.
enum class Edge : int { graphics, media, audio, isolation, timer };
inline constexpr int kEdges = 5;
// The report's name for each edge.
const char* edge_name(Edge e);

struct PathNote {
  bool seen = false;      // the edge decided once at least
  std::string path;       // what it took
  std::string fell_from;  // what it gave up for it; empty: nothing
  uint32_t code = 0;      // the failing call's code; 0: none
  std::string detail;     // what else a reader wants (a device, a format)
  double at_s = 0;        // seconds since start
};

struct ErrorNote {
  double at_s = 0;
  std::string where;
  std::string what;
  uint32_t code = 0;
};

inline constexpr size_t kErrorRing = 12;

// The edge took `path`; `fell_from` names the path it could not take, `code` why. A fall
// back also enters the error ring (once per change).
void note_path(Edge e, std::string_view path, std::string_view fell_from = {}, uint32_t code = 0,
               std::string_view detail = {});
// Returns false, for an edge that gives up at once: `return diag::fell_back(...)`.
bool fell_back(Edge e, std::string_view path, std::string_view fell_from, uint32_t code);
// One error into the ring; the oldest goes when it is full.
void note_error(std::string_view where, std::string_view what, uint32_t code = 0);

std::array<PathNote, kEdges> paths();
// Oldest first.
std::vector<ErrorNote> errors();
// Seconds since the program started (since this library was loaded).
double uptime_s();

// Tests: forget everything.
void reset();

}  // namespace diag
