// ravek-core's overlay under Wine: while the main window is hidden the bar and the card are
// layer windows with the right styles (the bar click-through, the card clickable, both on
// top and never activated); the bar sits at the top centre and takes no focus from the
// window in front and lets clicks through; there is no media session here, so the card
// stays hidden; showing the window hides the layers. With the stand-in player the card
// shows its track, a real click on it reaches the player, and keys typed in the window in
// front still arrive. The bar's picture in both shapes, as shot mode renders it, the
// card's uploaded picture and the Overlay page (kept in shots/ beside the test).
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app_files_win32.h"
#include "png_win32.h"
#include "process_win32.h"
#include "xdo_win32.h"

namespace ravek {
namespace {

namespace fs = std::filesystem;
using testing::core_program;
using testing::Process;
using testing::quoted;

constexpr UINT kToggleHidden = WM_APP + 1;  // what the hide key posts
// The music card at scale 1, and the centre of its play/pause button on it.
constexpr LONG kCardW = 232, kCardH = 112;
constexpr POINT kPlayButton{116, 77};
constexpr DWORD kLayerBase = WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_LAYERED;

struct Layers {
  HWND bar = nullptr, card = nullptr;
};

// The process's layer windows, told apart by click-through; the morph's effect window,
// click-through too, has a title of its own.
Layers layers_of(DWORD pid) {
  Layers l;
  HWND w = nullptr;
  while ((w = FindWindowExW(nullptr, w, L"ravek_overlay", nullptr))) {
    DWORD owner = 0;
    GetWindowThreadProcessId(w, &owner);
    wchar_t title[32] = L"";
    GetWindowTextW(w, title, 32);
    if (owner != pid || std::wstring(title) == L"ravek effect") continue;
    const auto ex = static_cast<DWORD>(GetWindowLongPtrW(w, GWL_EXSTYLE));
    (ex & WS_EX_TRANSPARENT ? l.bar : l.card) = w;
  }
  return l;
}

template <class Pred>
bool wait_for(Pred pred, int timeout_ms) {
  for (int waited = 0; waited < timeout_ms; waited += 50) {
    if (pred()) return true;
    Sleep(50);
  }
  return pred();
}

std::string read_text(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The layer loop's counters ("--overlay-stats", rewritten each second while hidden), read
// whole: a file caught while it is rewritten is read again.
std::map<std::string, double> overlay_stats(const fs::path& path) {
  for (int tries = 0; tries < 20; ++tries) {
    std::map<std::string, double> out;
    std::istringstream lines(read_text(path));
    std::string name;
    double value = 0;
    while (lines >> name >> value) out[name] = value;
    if (out.count("seconds") && out.count("morph_seconds")) return out;
    Sleep(20);
  }
  return {};
}

// The counters' rates between two readings, per second.
double per_second(const std::map<std::string, double>& a, const std::map<std::string, double>& b, const char* name) {
  const double s = b.at("seconds") - a.at("seconds");
  return s > 0 ? (b.at(name) - a.at(name)) / s : -1;
}

bool under_wine() { return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr; }

DWORD ex_style(HWND w) { return static_cast<DWORD>(GetWindowLongPtrW(w, GWL_EXSTYLE)) & (kLayerBase | WS_EX_TRANSPARENT); }

TEST(Overlay, LayersShowWhileHiddenAndGoWhenShown) {
  ASSERT_TRUE(testing::write_app_settings({{"max_kps", "150"}, {"overlay", "1"}}));
  Process app(quoted(core_program()));
  ASSERT_TRUE(app.ok());
  const HWND main = testing::find_main_window(app.pid(), 30000);
  ASSERT_TRUE(main);
  testing::FocusWindow front;
  const bool focused = testing::xdo_available() && front.focus();

  PostMessageW(main, kToggleHidden, 0, 0);
  ASSERT_TRUE(wait_for([&] { return layers_of(app.pid()).bar && IsWindowVisible(layers_of(app.pid()).bar); }, 10000))
      << "no bar while hidden";
  const Layers l = layers_of(app.pid());
  EXPECT_FALSE(IsWindowVisible(main));
  EXPECT_EQ(ex_style(l.bar), kLayerBase | WS_EX_TRANSPARENT);
  // Several ticks: no media session here, so the card has nothing to show. It is not drawn
  // then (its window may not even be made yet), and it never shows.
  Sleep(300);
  if (const HWND card = layers_of(app.pid()).card) {
    EXPECT_EQ(ex_style(card), kLayerBase);
    EXPECT_FALSE(IsWindowVisible(card));
  }

  RECT r;
  GetWindowRect(l.bar, &r);
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  GetMonitorInfoW(MonitorFromWindow(main, MONITOR_DEFAULTTOPRIMARY), &mi);
  EXPECT_EQ(r.top, mi.rcMonitor.top + 10);
  EXPECT_EQ(r.bottom - r.top, 36);
  EXPECT_LE(std::abs((r.left + r.right) - (mi.rcMonitor.left + mi.rcMonitor.right)), 1) << "centred";
  if (focused) {
    EXPECT_EQ(GetForegroundWindow(), front.hwnd()) << "the bar took the foreground";
  }
  // Clicks go through the bar to whatever is below it.
  EXPECT_NE(WindowFromPoint({(r.left + r.right) / 2, (r.top + r.bottom) / 2}), l.bar);

  PostMessageW(main, kToggleHidden, 0, 0);
  EXPECT_TRUE(wait_for([&] { return !IsWindowVisible(l.bar) && IsWindowVisible(main); }, 10000))
      << "the bar stays while the window shows";
  PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(app.wait(20000), 0);
}

// Whatever wakes the hidden program (the pointer moving over the card sends its messages
// at the mouse's report rate), the layers tick at their own pace, about 20 a second.
TEST(Overlay, HiddenLoopTicksAtItsOwnPaceWhateverWakesIt) {
  ASSERT_TRUE(testing::write_app_settings({{"max_kps", "150"}, {"overlay", "1"}}));
  const fs::path stats = testing::test_data_dir() / "overlay-stats.txt";
  fs::remove(stats);
  Process app(quoted(core_program()) + L" --overlay-stats " + quoted(stats));
  ASSERT_TRUE(app.ok());
  const HWND main = testing::find_main_window(app.pid(), 30000);
  ASSERT_TRUE(main);
  PostMessageW(main, kToggleHidden, 0, 0);
  ASSERT_TRUE(wait_for([&] { return layers_of(app.pid()).bar && IsWindowVisible(layers_of(app.pid()).bar); }, 20000));
  const HWND bar = layers_of(app.pid()).bar;
  ASSERT_TRUE(wait_for([&] { return overlay_stats(stats).count("ticks") != 0; }, 5000));
  Sleep(1100);
  // The morph that turned the window into the bar, held to the display's rate.
  const auto morph = overlay_stats(stats);
  ASSERT_FALSE(morph.empty());
  DEVMODEW dm{};
  dm.dmSize = sizeof dm;
  const int hz = EnumDisplaySettingsW(nullptr, ENUM_CURRENT_SETTINGS, &dm) && dm.dmDisplayFrequency > 1
                     ? static_cast<int>(dm.dmDisplayFrequency)
                     : 60;
  const double morph_fps = morph.at("morph_seconds") > 0 ? (morph.at("morph_frames") - 1) / morph.at("morph_seconds") : 0;
  std::printf("[ morph ] %.0f pictures in %.3f s: %.1f per second (display %d Hz)\n", morph.at("morph_frames"),
              morph.at("morph_seconds"), morph_fps, hz);
  EXPECT_GE(morph.at("morph_frames"), 3);
  EXPECT_LE(morph_fps, hz * 1.2 + 2) << "the morph ran faster than the display shows";
  const auto quiet = overlay_stats(stats);
  Sleep(2100);
  const auto rested = overlay_stats(stats);
  ASSERT_FALSE(quiet.empty());
  ASSERT_FALSE(rested.empty());
  const double pace = per_second(quiet, rested, "ticks");
  // Messages as a moving pointer sends them, far faster than the pace.
  const ULONGLONG until = GetTickCount64() + 2100;
  int posted = 0;
  while (GetTickCount64() < until) {
    PostMessageW(bar, WM_MOUSEMOVE, 0, MAKELPARAM(posted % 50, 5));
    if (++posted % 4 == 0) Sleep(1);
  }
  Sleep(1100);
  const auto flooded = overlay_stats(stats);
  ASSERT_FALSE(flooded.empty());
  const double busy = per_second(rested, flooded, "ticks");
  std::printf("[ hidden loop ] %.1f ticks/s at rest, %.1f ticks/s under %d messages\n", pace, busy, posted);
  EXPECT_LT(pace, 26);
  EXPECT_LT(busy, 26) << "the messages drove the layers' ticks";
  PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(app.wait(20000), 0);
}

// Hiding to the tray and coming back many times leaves the program's GDI and USER objects
// and handles where they were (the tray icon is not made again at each hide).
TEST(Overlay, HideAndShowLeakNothing) {
  ASSERT_TRUE(testing::write_app_settings({{"max_kps", "150"}, {"overlay", "0"}}));
  Process app(quoted(core_program()));
  ASSERT_TRUE(app.ok());
  const HWND main = testing::find_main_window(app.pid(), 30000);
  ASSERT_TRUE(main);
  HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION, FALSE, app.pid());
  ASSERT_TRUE(process);
  struct Counts {
    DWORD gdi = 0, user = 0, handles = 0;
  };
  const auto counts = [&] {
    Counts c;
    c.gdi = GetGuiResources(process, GR_GDIOBJECTS);
    c.user = GetGuiResources(process, GR_USEROBJECTS);
    GetProcessHandleCount(process, &c.handles);
    return c;
  };
  const auto cycle = [&] {
    DWORD_PTR r = 0;
    SendMessageTimeoutW(main, kToggleHidden, 0, 0, SMTO_NORMAL, 5000, &r);
    SendMessageTimeoutW(main, kToggleHidden, 0, 0, SMTO_NORMAL, 5000, &r);
  };
  for (int i = 0; i < 10; ++i) cycle();  // what a first hide makes once
  ASSERT_TRUE(wait_for([&] { return IsWindowVisible(main) != FALSE; }, 10000));
  Sleep(500);
  const Counts before = counts();
  // NOTE: Wine reports no GUI object or handle counts (all 0), so there a few cycles show
  //       only that the program goes through them; the 200 that measure are for Windows.
  const int cycles = under_wine() ? 20 : 200;
  for (int i = 0; i < cycles; ++i) cycle();
  ASSERT_TRUE(wait_for([&] { return IsWindowVisible(main) != FALSE; }, 10000));
  Sleep(500);
  const Counts after = counts();
  std::printf("[ hide/show x%d ] GDI %lu -> %lu, USER %lu -> %lu, handles %lu -> %lu\n", cycles, before.gdi,
              after.gdi, before.user, after.user, before.handles, after.handles);
  EXPECT_LE(after.gdi, before.gdi + 10);
  EXPECT_LE(after.user, before.user + 10);
  EXPECT_LE(after.handles, before.handles + 20);
  CloseHandle(process);
  PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(app.wait(20000), 0);
}

// The stand-in player's track on the card, under the bar: the picture uploaded to the
// card's window (kept in shots/), a real click on its play button sent to the player, and
// the keyboard left with the window in front before and after the click.
TEST(Overlay, CardShowsATrackAndTakesClicksNotFocus) {
  ASSERT_TRUE(testing::write_app_settings({{"max_kps", "150"}, {"overlay", "1"}}));
  const fs::path dump = testing::test_data_dir() / "layers", card_png = dump / "card.png";
  fs::create_directories(dump);
  Process app(quoted(core_program()) + L" --fake-player --layer-dump " + quoted(dump));
  ASSERT_TRUE(app.ok());
  const HWND main = testing::find_main_window(app.pid(), 30000);
  ASSERT_TRUE(main);
  testing::FocusWindow front;
  const bool xdo = testing::xdo_available() && front.focus();

  PostMessageW(main, kToggleHidden, 0, 0);
  ASSERT_TRUE(wait_for(
      [&] {
        const Layers l = layers_of(app.pid());
        return l.card && IsWindowVisible(l.card) && fs::exists(card_png);
      },
      20000))
      << "no card with a track";
  const Layers l = layers_of(app.pid());
  RECT card, bar;
  GetWindowRect(l.card, &card);
  GetWindowRect(l.bar, &bar);
  EXPECT_EQ(card.right - card.left, kCardW);
  EXPECT_EQ(card.bottom - card.top, kCardH);
  EXPECT_EQ(card.top, bar.bottom + 6) << "under the bar";
  EXPECT_LE(std::abs((card.left + card.right) - (bar.left + bar.right)), 1) << "centred under the bar";

  const auto pic = testing::read_png(card_png);
  ASSERT_TRUE(pic);
  EXPECT_EQ(pic->w, static_cast<UINT>(kCardW));
  EXPECT_EQ(pic->h, static_cast<UINT>(kCardH));
  EXPECT_EQ(pic->px[pic->w + 1] >> 24, 0u) << "rounded corner";
  // The cover's warm middle, not the grey placeholder: red well above green.
  const uint32_t art = pic->px[35 * pic->w + 35];
  EXPECT_GT(static_cast<int>(art >> 16 & 0xff), static_cast<int>(art >> 8 & 0xff) + 40) << std::hex << art;
  const fs::path shots = testing::exe_dir() / "shots";
  fs::create_directories(shots);
  fs::copy_file(card_png, shots / "overlay-card-track.png", fs::copy_options::overwrite_existing);

  if (xdo) {
    const int before = front.keys();
    ASSERT_TRUE(testing::xdo("key a"));
    EXPECT_TRUE(wait_for([&] { return front.keys() > before; }, 5000)) << "keys typed in front lost while the card shows";
    ASSERT_TRUE(testing::xdo("mousemove " + std::to_string(card.left + kPlayButton.x) + " " +
                             std::to_string(card.top + kPlayButton.y) + " click 1"));
    const fs::path log = testing::test_data_dir() / "fake-player.log";
    EXPECT_TRUE(wait_for([&] { return read_text(log).find("toggle_play") != std::string::npos; }, 10000))
        << "the click on play did not reach the player: " << read_text(log);
    const int after = front.keys();
    ASSERT_TRUE(testing::xdo("key b"));
    EXPECT_TRUE(wait_for([&] { return front.keys() > after; }, 5000)) << "the click on the card took the keyboard";
    EXPECT_NE(GetForegroundWindow(), l.card);
  }

  PostMessageW(main, kToggleHidden, 0, 0);
  EXPECT_TRUE(wait_for([&] { return !IsWindowVisible(l.card) && IsWindowVisible(main); }, 10000))
      << "the card stays while the window shows";
  PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_EQ(app.wait(20000), 0);
}

// The morph's pictures: "fx-NNNN.png" in the dump folder with their places in "fx.txt".
struct EffectFrame {
  std::string name, way;  // "show" or "hide"
  unsigned long long ms = 0;
  RECT area{};  // on the screen
  RECT solid{}; // the picture's mostly opaque part, on the screen; empty when none
};

std::vector<EffectFrame> effect_frames(const fs::path& dump, const std::string& way) {
  std::vector<EffectFrame> out;
  std::istringstream lines(read_text(dump / "fx.txt"));
  EffectFrame f;
  LONG w = 0, h = 0;
  while (lines >> f.name >> f.area.left >> f.area.top >> w >> h >> f.way >> f.ms) {
    if (f.way != way) continue;
    f.area.right = f.area.left + w;
    f.area.bottom = f.area.top + h;
    f.solid = {};
    if (const auto pic = testing::read_png(dump / (f.name + ".png"))) {
      LONG x0 = LONG_MAX, y0 = LONG_MAX, x1 = -1, y1 = -1;
      for (UINT y = 0; y < pic->h; ++y)
        for (UINT x = 0; x < pic->w; ++x)
          if ((pic->px[y * pic->w + x] >> 24) > 128) {
            x0 = std::min<LONG>(x0, x), y0 = std::min<LONG>(y0, y);
            x1 = std::max<LONG>(x1, x + 1), y1 = std::max<LONG>(y1, y + 1);
          }
      if (x1 > 0) f.solid = {f.area.left + x0, f.area.top + y0, f.area.left + x1, f.area.top + y1};
    }
    out.push_back(f);
  }
  return out;
}

LONG height(const RECT& r) { return r.bottom - r.top; }

// With the bar on, hiding turns the window into the bar and showing grows it back out of
// the bar, in a click-through effect window that stands in for both meanwhile. Both styles:
// Island by the hide key, Morph by the Overlay page's preview (hide, then back by itself).
// The effect's pictures shrink from the window's rectangle to the bar's and grow back, stay
// inside the two, and the effect is gone once the window or the bar is back.
TEST(Overlay, WindowTurnsIntoTheBarAndBack) {
  const fs::path shots = testing::exe_dir() / "shots";
  fs::create_directories(shots);
  for (const char* anim : {"1", "0"}) {
    SCOPED_TRACE(std::string("overlay_anim ") + anim);
    ASSERT_TRUE(testing::write_app_settings({{"max_kps", "150"}, {"overlay", "1"}, {"overlay_anim", anim}}));
    const fs::path dump = testing::test_data_dir() / (std::string("morph-") + anim);
    fs::remove_all(dump);
    fs::create_directories(dump);
    Process app(quoted(core_program()) + L" --layer-dump " + quoted(dump));
    ASSERT_TRUE(app.ok());
    const HWND main = testing::find_main_window(app.pid(), 30000);
    ASSERT_TRUE(main);
    RECT m;
    GetWindowRect(main, &m);
    const bool island = anim[0] == '1';
    const auto effect = [&] { return FindWindowW(L"ravek_overlay", L"ravek effect"); };

    if (island) {
      PostMessageW(main, kToggleHidden, 0, 0);
    } else {
      // The preview plays only once the window's own opening animation is over.
      bool previewing = false;
      for (int tries = 0; tries < 10 && !previewing; ++tries) {
        PostMessageW(main, WM_APP + 2, 0, 0);
        previewing = wait_for([&] { return !IsWindowVisible(main); }, 2000);
      }
      ASSERT_TRUE(previewing);
    }
    ASSERT_TRUE(wait_for([&] { return layers_of(app.pid()).bar && IsWindowVisible(layers_of(app.pid()).bar); }, 20000))
        << "the window did not turn into the bar; the effect's pictures:\n" << read_text(dump / "fx.txt");
    EXPECT_FALSE(IsWindowVisible(main));
    ASSERT_TRUE(effect());
    EXPECT_FALSE(IsWindowVisible(effect())) << "the effect stays after the morph";
    EXPECT_EQ(ex_style(effect()), kLayerBase | WS_EX_TRANSPARENT) << "click-through, never activated";
    RECT bar;
    GetWindowRect(layers_of(app.pid()).bar, &bar);
    const std::vector<EffectFrame> hide = effect_frames(dump, "hide");
    ASSERT_GE(hide.size(), 3u);

    if (island) PostMessageW(main, kToggleHidden, 0, 0);  // the preview comes back by itself
    ASSERT_TRUE(wait_for([&] { return IsWindowVisible(main) && !IsWindowVisible(layers_of(app.pid()).bar); }, 20000))
        << "the window did not come back out of the bar";
    EXPECT_TRUE(wait_for([&] { return !IsWindowVisible(effect()); }, 5000));
    const std::vector<EffectFrame> show = effect_frames(dump, "show");
    ASSERT_GE(show.size(), 3u);

    for (const auto* frames : {&hide, &show})
      std::printf("[ morph %s ] %s: %zu pictures in %llu ms\n", anim, frames->front().way.c_str(), frames->size(),
                  frames->back().ms - frames->front().ms);
    // Every picture inside the window and the bar together (and the spring's overshoot).
    RECT both;
    UnionRect(&both, &m, &bar);
    const LONG spare = height(both) / 10 + 3;
    for (const auto* frames : {&hide, &show})
      for (const EffectFrame& f : *frames) {
        SCOPED_TRACE(f.name);
        ASSERT_GT(height(f.solid), 0);
        EXPECT_GE(f.solid.left, both.left - 3);
        EXPECT_LE(f.solid.right, both.right + 3);
        EXPECT_GE(f.solid.top, both.top - 3);
        EXPECT_LE(f.solid.bottom, both.bottom + spare);
      }
    // Hiding: from about the window to about the bar, never growing on the way.
    EXPECT_GT(height(hide.front().solid), height(m) / 2);
    EXPECT_LT(height(hide.back().solid), height(hide.front().solid) / 2);  // frames may be 50 ms apart
    for (size_t i = 1; i < hide.size(); ++i) EXPECT_LE(height(hide[i].solid), height(hide[i - 1].solid) + 2) << i;
    // Showing: out of about the bar, and the last picture is the window's place.
    EXPECT_LT(height(show.front().solid), height(m) / 2);
    EXPECT_NEAR(show.back().solid.left, m.left, 4);
    EXPECT_NEAR(show.back().solid.right, m.right, 4);
    EXPECT_NEAR(show.back().solid.top, m.top, island ? height(m) / 10 : 4);

    for (const auto& [frame, name] : {std::pair{hide[hide.size() / 2], "hide"}, std::pair{hide.back(), "hide-end"},
                                      std::pair{show[show.size() / 2], "show"}})
      fs::copy_file(dump / (frame.name + ".png"), shots / (std::string("morph-") + anim + "-" + name + ".png"),
                    fs::copy_options::overwrite_existing);
    PostMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(app.wait(20000), 0);
  }
}

// The bar alone at its own size with its transparency: a pill has clear corners (the pixel
// at (1, 1)), a sharp bar none; at scale 2 it is twice as tall.
TEST(Overlay, BarPictureInBothShapes) {
  const fs::path dir = testing::exe_dir() / "shots";
  fs::create_directories(dir);
  const struct {
    const char* round;
    const char* scale;
    const char* lang;
    bool clear_corner;
  } cases[] = {{"1", "1", "en", true}, {"0", "2", "ru", false}};
  for (const auto& c : cases) {
    ASSERT_TRUE(testing::write_app_settings(
        {{"max_kps", "150"}, {"overlay_round", c.round}, {"overlay_items", "509"}, {"ball_on", "1"}}));
    const std::string name = std::string("overlay-bar-round") + c.round + "-" + c.lang + "-" + c.scale + "x";
    const fs::path png = dir / (name + ".png");
    fs::remove(png);
    Process app(quoted(core_program()) + L" --shot " + quoted(png) + L" --overlay-shot --frames 3 --lang " +
                std::wstring(c.lang, c.lang + 2) + L" --motion-scale " + std::wstring(c.scale, c.scale + 1));
    ASSERT_TRUE(app.ok());
    EXPECT_EQ(app.wait(60000), 0) << name;
    const auto pic = testing::read_png(png);
    ASSERT_TRUE(pic) << name;
    const UINT scale = static_cast<UINT>(c.scale[0] - '0');
    EXPECT_EQ(pic->h, 36 * scale) << name;
    EXPECT_GT(pic->w, 300 * scale) << name;
    const unsigned corner = pic->px[pic->w + 1] >> 24, middle = pic->px[pic->w * (pic->h / 2) + 4 * scale] >> 24;
    EXPECT_EQ(corner == 0, c.clear_corner) << name << " corner alpha " << corner;
    EXPECT_GT(middle, 200u) << name;
  }
}

// The Overlay page with its live preview, in both languages and at two scales.
TEST(Overlay, PageShots) {
  ASSERT_TRUE(testing::write_app_settings({{"max_kps", "150"}}));
  const fs::path dir = testing::exe_dir() / "shots";
  fs::create_directories(dir);
  for (const auto& [lang, scale] : {std::pair{"en", "1"}, std::pair{"ru", "2"}}) {
    const std::string name = std::string("page6-overlay-") + lang + "-" + scale + "x";
    const fs::path png = dir / (name + ".png");
    fs::remove(png);
    Process app(quoted(core_program()) + L" --shot " + quoted(png) + L" --frames 20 --page 6 --lang " +
                std::wstring(lang, lang + 2) + L" --motion-scale " + std::wstring(scale, scale + 1));
    ASSERT_TRUE(app.ok());
    EXPECT_EQ(app.wait(60000), 0) << name;
    const auto pic = testing::read_png(png);
    ASSERT_TRUE(pic) << name;
    const UINT k = static_cast<UINT>(scale[0] - '0');
    EXPECT_EQ(pic->w, 1080 * k) << name;
    EXPECT_EQ(pic->h, 700 * k) << name;
    EXPECT_TRUE(pic->varied()) << name;
  }
}

}  // namespace
}  // namespace ravek
