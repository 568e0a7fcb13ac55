// ravek-core for minutes or hours, used as a player uses it, with the process's resources
// sampled all along: the program is the test-key copy (its service poll reaches the loopback
// service), started the first time with no calibrated maximum, so it calibrates first. Then,
// cycle after cycle: a profile chosen by a click on its row (three profiles: Hold and Toggle
// at different rates and deliveries), the macro run with the start key into a stand-in game
// window, the window hidden to the tray with the hide key (the window becomes the overlay
// bar with the stand-in player's card beside it), the macro run again while hidden, and the
// window shown again. Every few minutes a calibration from the Engine page.
//
// Every 10 s, whatever the cycle is doing, the program's handle count, GDI and USER
// objects, private bytes and thread count are written to samples.csv in RAVEK_SOAK_OUT; tests/soak/soak_report.py judges their trend. At the end
// no key or mouse button may be left down, the program must close cleanly, and settings.ini
// and the profiles must read back whole.
//
//   RAVEK_SOAK_MINUTES  how long to cycle (default 3)
//   RAVEK_SOAK_OUT      folder of samples.csv (default: soak/ beside this program)
#include <windows.h>
#include <psapi.h>
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app_files_win32.h"
#include "process_win32.h"
#include "profiles.h"
#include "service.h"
#include "settings.h"
#include "xdo_win32.h"

namespace ravek {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using testing::Process;
using testing::quoted;

// Places in the 1080 x 700 window at scale 1, client pixels: the side menu's Engine and
// Profiles entries, the Engine page's calibrate button, a spot on the status bar that does
// nothing when clicked, and the first profile row's middle
// (rows are 56 high, 6 apart).
constexpr POINT kNavEngine{66, 163};
constexpr POINT kNavProfiles{66, 339};
constexpr POINT kCalibrateButton{323, 208};
constexpr POINT kStatusBar{640, 688};
constexpr POINT kFirstProfileRow{430, 138};
constexpr LONG kProfileRowStep = 62;

constexpr auto kSampleEvery = 10s;
constexpr auto kCalibrateEvery = 10min;
constexpr auto kCalibrationBudget = 120s;
constexpr auto kMacroRun = 1200ms;

// The profiles the cycles go through: name, mode, rate, delivery.
struct SoakProfile {
  const char* name;
  const char* mode;
  const char* kps;
  const char* delivery;
};
constexpr SoakProfile kProfiles[] = {
    {"Hold 40", "hold", "40", "0"},
    {"Toggle 120", "toggle", "120", "1"},
    {"Hold 300", "hold", "300", "2"},
};
constexpr int kProfileCount = static_cast<int>(std::size(kProfiles));

struct Sample {
  double t_s = 0;
  int cycle = 0;
  unsigned long handles = 0, gdi = 0, user = 0, threads = 0;
  unsigned long long private_bytes = 0;
};

// NOTE: Wine answers GetProcessHandleCount with 0 (for any process); the system's handle
// table (NtQuerySystemInformation, SystemHandleInformation) lists them by owner. Wine counts
// no GDI or USER objects either: GetGuiResources gives 0 there, which the report shows as
// "not counted"; on Windows they are counted.
struct HandleEntry {
  ULONG pid;
  UCHAR type, flags;
  USHORT handle;
  void* object;
  ACCESS_MASK access;
};
using QuerySystemInformation = LONG(WINAPI*)(int, void*, ULONG, ULONG*);

unsigned long handles_from_table(DWORD pid) {
  static const auto query = reinterpret_cast<QuerySystemInformation>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
  if (!query) return 0;
  constexpr int kSystemHandleInformation = 16;
  std::vector<unsigned char> buf(1 << 20);
  for (int tries = 0; tries < 6; ++tries) {
    ULONG need = 0;
    const LONG status = query(kSystemHandleInformation, buf.data(), static_cast<ULONG>(buf.size()), &need);
    if (status == 0) {
      const ULONG count = *reinterpret_cast<const ULONG*>(buf.data());
      const auto* entries = reinterpret_cast<const HandleEntry*>(buf.data() + sizeof(void*));
      unsigned long n = 0;
      for (ULONG i = 0; i < count; ++i) n += entries[i].pid == pid;
      return n;
    }
    buf.resize(std::max<size_t>(buf.size() * 2, need + 4096));
  }
  return 0;
}

// NOTE: Wine gives PrivateUsage as 0; the committed private regions of the process's address
// space are the same figure, summed here.
unsigned long long private_commit(HANDLE process) {
  unsigned long long bytes = 0;
  MEMORY_BASIC_INFORMATION m{};
  for (const char* at = nullptr; VirtualQueryEx(process, at, &m, sizeof m) == sizeof m;
       at = static_cast<const char*>(m.BaseAddress) + m.RegionSize)
    if (m.State == MEM_COMMIT && m.Type == MEM_PRIVATE) bytes += m.RegionSize;
  return bytes;
}

unsigned long thread_count(DWORD pid) {
  const HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snap == INVALID_HANDLE_VALUE) return 0;
  THREADENTRY32 t{};
  t.dwSize = sizeof t;
  unsigned long n = 0;
  for (BOOL ok = Thread32First(snap, &t); ok; ok = Thread32Next(snap, &t)) n += t.th32OwnerProcessID == pid;
  CloseHandle(snap);
  return n;
}

Sample take_sample(HANDLE process, DWORD pid) {
  Sample s;
  DWORD handles = 0;
  if (GetProcessHandleCount(process, &handles) && handles) {
    s.handles = handles;
  } else {
    s.handles = handles_from_table(pid);
  }
  s.gdi = GetGuiResources(process, GR_GDIOBJECTS);
  s.user = GetGuiResources(process, GR_USEROBJECTS);
  PROCESS_MEMORY_COUNTERS_EX mem{};
  mem.cb = sizeof mem;
  if (GetProcessMemoryInfo(process, reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&mem), sizeof mem))
    s.private_bytes = mem.PrivateUsage;
  if (!s.private_bytes) s.private_bytes = private_commit(process);
  s.threads = thread_count(pid);
  return s;
}

// Virtual keys that read as down, by number.
std::vector<int> keys_down() {
  std::vector<int> down;
  for (int vk = 1; vk < 255; ++vk)
    if (GetAsyncKeyState(vk) & 0x8000) down.push_back(vk);
  return down;
}

template <class Pred>
bool wait_for(Pred pred, std::chrono::milliseconds timeout) {
  for (const auto end = Clock::now() + timeout; Clock::now() < end; std::this_thread::sleep_for(50ms))
    if (pred()) return true;
  return pred();
}

bool visible_layer(DWORD pid) {
  for (HWND w = nullptr; (w = FindWindowExW(nullptr, w, L"ravek_overlay", nullptr));) {
    DWORD owner = 0;
    GetWindowThreadProcessId(w, &owner);
    if (owner == pid && IsWindowVisible(w)) return true;
  }
  return false;
}

int saved_int(const char* key) { return std::atoi(ui::Settings().str(key, "0").c_str()); }

double env_number(const char* name, double def) {
  const char* v = std::getenv(name);
  return v && *v ? std::atof(v) : def;
}

class Soak : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::xdo_available()) GTEST_SKIP() << "needs the xdotool relay";
    const char* out = std::getenv("RAVEK_SOAK_OUT");
    out_ = out && *out ? fs::path(out) : testing::exe_dir() / "soak";
    fs::create_directories(out_);
    if (const char* base = std::getenv("RAVEK_TEST_SERVICE")) service_ = base;
  }

  // settings.ini with no calibrated maximum (the first start calibrates), sounds, the
  // overlay with its morph, and three profiles, the first current.
  void write_files() {
    ASSERT_TRUE(testing::write_app_settings({{"overlay", "1"},
                                             {"overlay_anim", "0"},
                                             {"sounds", "1"},
                                             {"macro_sounds", "1"},
                                             {"key_sounds", "1"},
                                             {"discord_rpc", "0"},
                                             {"profile", "p1.ini"}}));
    const fs::path dir = ui::Settings::dir() / "profiles";
    fs::create_directories(dir);
    for (int i = 0; i < kProfileCount; ++i) {
      ui::Settings p(dir / ("p" + std::to_string(i + 1) + ".ini"));
      p.set("ravek_profile", "1");
      p.set("name", kProfiles[i].name);
      p.set("mode", kProfiles[i].mode);
      p.set("kps", kProfiles[i].kps);
      p.set("delivery", kProfiles[i].delivery);
      ASSERT_TRUE(p.save());
    }
  }

  bool click(POINT client) {
    ClientToScreen(main_, &client);
    if (!testing::xdo("mousemove " + std::to_string(client.x) + " " + std::to_string(client.y))) return false;
    std::this_thread::sleep_for(150ms);
    const bool ok = testing::xdo("click 1");
    std::this_thread::sleep_for(300ms);
    return ok;
  }

  // NOTE: under Wine a window becomes the Win32 foreground only by a click in it: after a
  // click in ravek's window the X focus alone would leave the keys with ravek.
  bool focus_game() {
    if (!game_.focus()) return false;
    RECT r;
    GetWindowRect(game_.hwnd(), &r);
    return testing::xdo("mousemove " + std::to_string((r.left + r.right) / 2) + " " +
                        std::to_string((r.top + r.bottom) / 2) + " click 1");
  }

  // The start key as the profile's mode wants it, into the game window.
  void run_macro(const SoakProfile& p, std::chrono::milliseconds length) {
    if (std::string(p.mode) == "toggle") {
      EXPECT_TRUE(testing::xdo("key e"));
      std::this_thread::sleep_for(length);
      EXPECT_TRUE(testing::xdo("key e"));
    } else {
      EXPECT_TRUE(testing::xdo("keydown e"));
      std::this_thread::sleep_for(length);
      EXPECT_TRUE(testing::xdo("keyup e"));
    }
    std::this_thread::sleep_for(300ms);
  }

  // Hides or shows with the hide key (right Shift); false when the window did not follow.
  bool toggle_hidden(bool hide) {
    if (!testing::xdo("key Shift_R")) return false;
    const DWORD pid = app_->pid();
    if (hide) return wait_for([&] { return !IsWindowVisible(main_) && visible_layer(pid); }, 15s);
    return wait_for([&] { return IsWindowVisible(main_); }, 15s) && testing::wait_frames(main_, 3, 15000);
  }

  // A calibration from the Engine page, then back to the profiles.
  void calibrate() {
    ASSERT_TRUE(click(kNavEngine));
    ASSERT_TRUE(click(kCalibrateButton));
    std::this_thread::sleep_for(kCalibrationBudget / 4);  // the ladder measures for under 10 s
    ASSERT_TRUE(click(kNavProfiles));
    ++calibrations_;
  }

  void cycle(int n) {
    const SoakProfile& p = kProfiles[n % kProfileCount];
    ASSERT_TRUE(click({kFirstProfileRow.x, kFirstProfileRow.y + (n % kProfileCount) * kProfileRowStep}));
    // A switch saves settings.ini naming the profile.
    const std::string file = "p" + std::to_string(n % kProfileCount + 1) + ".ini";
    if (!wait_for([&] { return ui::Settings().str("profile", "") == file; }, 3s)) ++missed_switches_;
    step("profile");
    ASSERT_TRUE(focus_game());
    step("game in front");
    run_macro(p, kMacroRun);
    step("macro");
    ASSERT_TRUE(toggle_hidden(true)) << "cycle " << n << ": not hidden";
    step("hidden");
    std::this_thread::sleep_for(1s);  // the morph, then the bar and the card at rest
    run_macro(p, kMacroRun / 2);
    step("macro while hidden");
    ASSERT_TRUE(toggle_hidden(false)) << "cycle " << n << ": not shown again";
    std::this_thread::sleep_for(500ms);
    step("shown");
  }

  // With RAVEK_SOAK_STEPS=1, how long each step of a cycle took.
  void step(const char* what) {
    static const bool on = env_number("RAVEK_SOAK_STEPS", 0) > 0;
    static Clock::time_point last = Clock::now();
    if (on) std::printf("soak step: %-24s %6.2f s\n", what, std::chrono::duration<double>(Clock::now() - last).count());
    last = Clock::now();
  }

  void record(std::ofstream& csv, const Sample& s) {
    csv << s.t_s << ',' << s.cycle << ',' << s.handles << ',' << s.gdi << ',' << s.user << ','
        << s.private_bytes << ',' << s.threads << '\n';
    csv.flush();
    std::printf("soak: %7.0f s  cycle %4d  handles %5lu  gdi %5lu  user %5lu  private %8.2f MiB  threads %3lu\n",
                s.t_s, s.cycle, s.handles, s.gdi, s.user, static_cast<double>(s.private_bytes) / 1048576.0,
                s.threads);
    std::fflush(stdout);
  }

  // The files the program wrote, read back: settings.ini with every key a profile carries
  // and the calibrated maximum, and each profile with its marker, name and keys.
  void check_files_whole() {
    const ui::Settings settings;
    ASSERT_FALSE(settings.unreadable());
    EXPECT_GT(saved_int("max_kps"), 0) << "the calibration's maximum was not kept";
    for (std::string_view key : rvapp::kProfileKeys) {
      if (key == "ball_preset") continue;  // an older key, read but no longer written
      EXPECT_TRUE(settings.has(key)) << "settings.ini lacks " << key;
    }
    EXPECT_EQ(settings.str("overlay", ""), "1");
    const fs::path dir = ui::Settings::dir() / "profiles";
    for (int i = 0; i < kProfileCount; ++i) {
      const ui::Settings p(dir / ("p" + std::to_string(i + 1) + ".ini"));
      ASSERT_FALSE(p.unreadable());
      EXPECT_EQ(p.str("ravek_profile", ""), "1") << i;
      EXPECT_EQ(p.str("name", ""), kProfiles[i].name);
      EXPECT_EQ(p.str("mode", ""), kProfiles[i].mode);
      // The rate itself may have been bounded by a calibration that found less.
      EXPECT_GT(std::atof(p.str("kps", "0").c_str()), 0) << i;
      EXPECT_EQ(p.str("delivery", ""), kProfiles[i].delivery);
    }
  }

  fs::path out_;
  std::string service_;
  testing::FocusWindow game_;
  testing::KeyReleaser release_e_{"e"};
  Process* app_ = nullptr;
  HWND main_ = nullptr;
  int calibrations_ = 0;
  int missed_switches_ = 0;
};

TEST_F(Soak, HoursInTheTray) {
  const auto length = std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double, std::ratio<60>>(env_number("RAVEK_SOAK_MINUTES", 3)));
  write_files();
  if (!service_.empty()) request_at(service_, "GET", "/control/requests", "", kConfigLimit);  // resets its count

  Process app(quoted(testing::exe_dir() / ".." / "app" / "ravek-core-testkey.exe") + L" --fake-player --page 7");
  ASSERT_TRUE(app.ok());
  app_ = &app;
  main_ = testing::find_main_window(app.pid(), 30000);
  ASSERT_TRUE(main_) << "no window";
  const HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, app.pid());
  ASSERT_TRUE(process);

  // Every 10 s, whatever the cycle is doing, on a thread of its own.
  std::ofstream csv(out_ / "samples.csv");
  csv << "t_s,cycle,handles,gdi,user,private_bytes,threads\n";
  const auto start = Clock::now();
  std::atomic<int> cycles{0};
  std::atomic<bool> done{false};
  auto sample_now = [&] {
    Sample s = take_sample(process, app.pid());
    s.t_s = std::chrono::duration<double>(Clock::now() - start).count();
    s.cycle = cycles.load();
    record(csv, s);
  };
  std::thread sampler([&] {
    for (auto next = Clock::now(); !done; next += kSampleEvery) {
      sample_now();
      while (!done && Clock::now() < next + kSampleEvery) std::this_thread::sleep_for(50ms);
    }
    sample_now();
  });
  struct Join {
    std::atomic<bool>& done;
    std::thread& t;
    ~Join() {
      done = true;
      if (t.joinable()) t.join();
    }
  } join_sampler{done, sampler};

  // The first start's calibration needs the window in front: a click on its status bar.
  ASSERT_TRUE(testing::focus_program());
  ASSERT_TRUE(click(kStatusBar));
  const auto cal_end = Clock::now() + kCalibrationBudget;
  while (!saved_int("max_kps") && Clock::now() < cal_end) std::this_thread::sleep_for(200ms);
  ASSERT_GT(saved_int("max_kps"), 0) << "the first start's calibration saved no maximum";
  ++calibrations_;
  ASSERT_TRUE(testing::wait_frames(main_, 5, 15000));

  const int keys_before = game_.keys();
  auto last_calibration = Clock::now();
  int n = 0;
  while (Clock::now() - start < length) {
    cycle(n);
    if (HasFatalFailure()) break;
    cycles = ++n;
    if (Clock::now() - last_calibration >= kCalibrateEvery) {
      calibrate();
      last_calibration = Clock::now();
    }
  }
  done = true;
  sampler.join();
  const int keys_sent = game_.keys() - keys_before;
  std::printf("soak: %d cycles, %d calibrations, %d profile switches missed, %d keystrokes reached the game "
              "window\n", n, calibrations_, missed_switches_, keys_sent);
  EXPECT_GT(keys_sent, n * 10) << "the macro did not run in the cycles";
  // A click that lands while the window is still busy showing itself can be lost; a run in
  // which no switch takes has lost the profiles.
  EXPECT_LT(missed_switches_, std::max(1, n / 2)) << "profile switches that did not take";
  if (!service_.empty()) {
    const Http h = request_at(service_, "GET", "/control/requests", "", kConfigLimit);
    EXPECT_GE(std::atoi(h.body.c_str()), 1) << "the program never polled the service";
  }

  // Nothing held: neither by the program nor by the input the driver gave it.
  std::this_thread::sleep_for(500ms);
  const std::vector<int> down = keys_down();
  std::string names;
  for (int vk : down) names += " " + std::to_string(vk);
  EXPECT_TRUE(down.empty()) << "virtual keys left down:" << names;

  PostMessageW(main_, WM_CLOSE, 0, 0);
  EXPECT_EQ(app.wait(20000), 0) << "the program did not close cleanly";
  CloseHandle(process);
  EXPECT_TRUE(keys_down().empty()) << "a key or button was left down at exit";
  check_files_whole();
}

}  // namespace
}  // namespace ravek
