// The Input Lab page: what the engine sends against what Windows accepts, seen through raw
// input - live rates, totals since the user's Reset, the accepted share and a graph of the
// last 10 seconds. A sub-page of Macro; the frame draws its header and back button.
#include "page_lab.h"

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "draw.h"
#include "imgui_internal.h"
#include "hotkeys.h"
#include "keys.h"
#include "scale.h"
#include "screens.h"
#include "theme.h"
#include "tunables.h"
#include "widgets.h"

namespace rvapp {

namespace {

constexpr float kGap = 12, kPipeH = 166, kMidH = 178;

// Mean of the n samples written last into `ring`, whose next write position is `index`.
float ring_mean(const std::array<float, kLabSamples>& ring, int index, int n) {
  float sum = 0;
  for (int k = 1; k <= n; ++k) sum += ring[static_cast<size_t>((index - k + 2 * kLabSamples) % kLabSamples)];
  return sum / static_cast<float>(n);
}

// What the page showed in its last frame (lab_report), and when the counters were read, on
// the steady clock that a test in another process reads too.
bool g_shown_valid = false;
LabFigures g_shown;
std::chrono::steady_clock::time_point g_shown_at;

// When the rings took their last samples, newest first, as far as the page saw them taken
// (each frame samples before it draws): the stretches its rates average, for lab_report.
// The sample's own UI time is carried over to the steady clock, so that a frame held up
// between sampling and drawing does not shift it.
constexpr int kSampleTimes = 11;
std::array<std::chrono::steady_clock::time_point, kSampleTimes> g_sample_at;
int g_sample_times = 0;  // how many of them are known
int g_sample_index = -1;

void note_sample(int index, std::chrono::steady_clock::time_point now) {
  if (index == g_sample_index) return;
  // A sample taken while the page was not drawn breaks the chain of known times.
  const bool next = g_sample_index >= 0 && index == (g_sample_index + 1) % kLabSamples;
  g_sample_times = next ? std::min(g_sample_times + 1, kSampleTimes) : 0;
  for (int k = kSampleTimes - 1; k > 0; --k) g_sample_at[static_cast<size_t>(k)] = g_sample_at[static_cast<size_t>(k - 1)];
  g_sample_at[0] = now;
  g_sample_index = index;
}

}  // namespace

LabCounters lab_counters(const App& a) {
  if (a.scripted) return {static_cast<uint64_t>(a.sim_sent), static_cast<uint64_t>(a.sim_seen)};
  return {a.engine.sent.load(), a.monitor.own_seen.load()};
}

LabFigures lab_figures(const App& a) {
  LabFigures f;
  f.sent_rate = ring_mean(a.lab_sent, a.lab_index, 10);
  f.seen_rate = ring_mean(a.lab_seen, a.lab_index, 5);
  const LabCounters c = lab_counters(a);
  // A baseline above the counter (a calibration reset it, or the counters came from
  // another source) counts as nothing since.
  f.total_sent = c.sent > a.lab_base_sent ? c.sent - a.lab_base_sent : 0;
  f.total_seen = c.seen > a.lab_base_seen ? c.seen - a.lab_base_seen : 0;
  // Keystrokes sent just before a Reset during a run still arrive after it: they never
  // make more accepted than sent (nor a share above 100%).
  f.total_seen = std::min(f.total_seen, f.total_sent);
  f.lost = f.total_sent > f.total_seen ? f.total_sent - f.total_seen : 0;
  if (f.total_sent > 0)
    f.acceptance = static_cast<float>(static_cast<double>(f.total_seen) / static_cast<double>(f.total_sent));
  return f;
}

void lab_reset(App& a) {
  const LabCounters c = lab_counters(a);
  a.lab_base_sent = c.sent;
  a.lab_base_seen = c.seen;
}

float lab_graph_top(float kps, const std::array<float, kLabSamples>& sent,
                    const std::array<float, kLabSamples>& seen) {
  float top = std::max(kps, 100.0f);
  for (size_t i = 0; i < kLabSamples; ++i) top = std::max({top, sent[i], seen[i]});
  return 1.1f * top;
}

float lab_grid_step(float top) {
  const float want = std::max(top, 1.0f) / kLabGridSteps;
  float decade = std::pow(10.0f, std::floor(std::log10(want)));
  for (;;) {
    for (const float m : {1.0f, 2.0f, 2.5f, 5.0f})
      if (m * decade >= want * 0.9999f) return m * decade;
    decade *= 10;
  }
}

std::array<float, kLabSamples> lab_series(const std::array<float, kLabSamples>& ring, int index) {
  std::array<float, kLabSamples> out{};
  const int start = ((index % kLabSamples) + kLabSamples) % kLabSamples;
  for (int i = 0; i < kLabSamples; ++i) out[static_cast<size_t>(i)] = ring[static_cast<size_t>((start + i) % kLabSamples)];
  return out;
}

std::array<float, kLabSamples> lab_efficiency(const std::array<float, kLabSamples>& sent,
                                              const std::array<float, kLabSamples>& seen) {
  std::array<float, kLabSamples> out{};
  for (size_t i = 0; i < kLabSamples; ++i)
    out[i] = sent[i] > 1 ? std::clamp(seen[i] / sent[i], 0.0f, 1.0f) : -1.0f;
  return out;
}

std::string lab_report() {
  if (!g_shown_valid) return {};
  auto us = [](std::chrono::steady_clock::time_point t) {
    return static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count());
  };
  char text[320];
  std::snprintf(text, sizeof text,
                "lab_sent_rate %.1f\nlab_seen_rate %.1f\nlab_total_sent %llu\nlab_total_seen %llu\nlab_lost %llu\n"
                "lab_at_us %lld\n",
                static_cast<double>(g_shown.sent_rate), static_cast<double>(g_shown.seen_rate),
                static_cast<unsigned long long>(g_shown.total_sent), static_cast<unsigned long long>(g_shown.total_seen),
                static_cast<unsigned long long>(g_shown.lost), us(g_shown_at));
  std::string out = text;
  for (int k = 0; k < g_sample_times; ++k)
    out += "lab_sample_" + std::to_string(k) + "_us " + std::to_string(us(g_sample_at[static_cast<size_t>(k)])) + "\n";
  return out;
}

void append_lab_report(const std::string& path) {
  const std::string text = lab_report();
  if (text.empty()) return;
  std::ofstream out(std::filesystem::u8path(path), std::ios::app | std::ios::binary);
  out << text;
}

namespace {

// [pipe] The selected speed against what Windows accepts, and the Reset of the totals.
void pipeline_card(ImVec2 size, const LabFigures& f) {
  const bool running = g->engine.running;
  const bool open = ui::begin_section(
      "pipe", ui::tr("LIVE INPUT PIPELINE", "ПОТОК ВВОДА"), size,
      running ? ui::tr("MEASURING", "ЗАМЕР") : ui::tr("IDLE", "ОЖИДАНИЕ"), running,
      ui::tr("Input Lab compares what ravek sends with what Windows receives, from raw input.",
             "Input Lab сравнивает, что отправляет ravek и что получает Windows (по Raw Input)."));
  if (open) {
    const float s = ui::scale();
    ui::kv(ui::tr("Your selected speed", "Выбранная скорость"), kps_str(g->kps).c_str());
    ui::kv(ui::tr("Windows accepted", "Принято Windows"), kps_str(f.seen_rate).c_str());
    const ImVec2 p = ImGui::GetCursorScreenPos();
    const float w = ImGui::GetContentRegionAvail().x;
    const float y = p.y + 8 * s, bh = 30 * s;
    if (running) {
      label_at({p.x + 2 * s, y + (bh - 12.5f * s) / 2}, ui::tr("Measuring live.", "Идёт замер."), ui::kFg, 12.5f,
               ui::face(ui::Face::body));
    } else {
      const bool toggle = g->toggle_mode;
      const std::string key = ravek::key_name(g->start_key);
      key_sentence({p.x + 2 * s, y}, {p.x + 2 * s, y + bh},
                   toggle ? ui::tr("Press", "Нажмите") : ui::tr("Hold", "Удерживайте"), key.c_str(),
                   ui::tr("to see live results.", "для живого замера."), ui::kMute, 12.5f, false);
    }
    at(p.x + w - 110 * s, y);
    if (ui::button(ui::tr("Reset", "Сброс"), {110 * s, bh})) lab_reset(*g);
  }
  ui::end_section();
}

// [act] Sent and accepted since the baseline.
void activity_card(ImVec2 size, const LabFigures& f) {
  if (ui::begin_section("act", ui::tr("INPUT ACTIVITY", "АКТИВНОСТЬ"), size)) {
    ui::kv(ui::tr("Sent this second", "Отправлено за секунду"), kps_str(f.sent_rate).c_str());
    ui::kv(ui::tr("Total sent", "Всего отправлено"), ui::fmt_int(static_cast<int64_t>(f.total_sent)).c_str());
    ui::kv(ui::tr("Total accepted", "Всего принято"), ui::fmt_int(static_cast<int64_t>(f.total_seen)).c_str());
  }
  ui::end_section();
}

// [res] The share Windows accepted and what it lost.
void results_card(ImVec2 size, const LabFigures& f) {
  if (ui::begin_section("res", ui::tr("WINDOWS RESULTS", "РЕЗУЛЬТАТ WINDOWS"), size)) {
    const std::string share = f.acceptance >= 0 ? pct(f.acceptance) : "—";
    ui::kv(ui::tr("Acceptance rate", "Доля принятых"), share.c_str());
    ui::kv(ui::tr("Lost keystrokes", "Потеряно нажатий"), ui::fmt_int(static_cast<int64_t>(f.lost)).c_str(),
           f.lost > 0 ? ui::kFg : ui::kMute);
    ImGui::Dummy({0, 2 * ui::scale()});
    para(ui::tr("Higher acceptance is better. Losses appear above your PC's stable maximum.",
                "Чем больше принято, тем лучше. Потери появляются выше стабильного максимума\u00a0ПК."),
         ui::kDim, 12.5f);
  }
  ui::end_section();
}

struct PlotBox {
  float left, top, right, bottom;
  float x(int i) const { return left + (right - left) * static_cast<float>(i) / (kLabSamples - 1); }
  float y(float share) const { return bottom - (bottom - top) * std::clamp(share, 0.0f, 1.0f); }
};

// One series as a polyline; points with a negative share are gaps.
void stroke_series(ImDrawList* list, const PlotBox& b, const std::array<float, kLabSamples>& share, ImU32 colour,
                   float width) {
  for (int i = 0; i < kLabSamples; ++i) {
    const float v = share[static_cast<size_t>(i)];
    if (v < 0) {
      list->PathStroke(colour, 0, width);
      continue;
    }
    list->PathLineTo({b.x(i), b.y(v)});
  }
  list->PathStroke(colour, 0, width);
}

// The sent rate a dim solid grey, the share a brighter dashed one: told apart by pattern
// and tone, and each drawn as its legend shows it.
constexpr ImU32 kSentColour = ui::white(0x66), kShareColour = 0xffb4b4b4;

// A series as dashes of 6 px with gaps of 4 px along its path (the legend shows the same).
void dash_series(ImDrawList* list, const PlotBox& b, const std::array<float, kLabSamples>& share, ImU32 colour,
                 float width) {
  const float s = ui::scale(), dash = 6 * s, period = 10 * s;
  float along = 0;
  for (int i = 0; i + 1 < kLabSamples; ++i) {
    const float v0 = share[static_cast<size_t>(i)], v1 = share[static_cast<size_t>(i + 1)];
    const ImVec2 a{b.x(i), b.y(v0)}, c{b.x(i + 1), b.y(v1)};
    const float len = std::hypot(c.x - a.x, c.y - a.y);
    if (v0 < 0 || v1 < 0 || len <= 0) {
      along += len;
      continue;
    }
    for (float t = 0; t < len;) {
      const float phase = std::fmod(along + t, period);
      const float run = phase < dash ? std::min(dash - phase, len - t) : std::min(period - phase, len - t);
      if (phase < dash) {
        const float t0 = t / len, t1 = (t + run) / len;
        list->AddLine({a.x + (c.x - a.x) * t0, a.y + (c.y - a.y) * t0},
                      {a.x + (c.x - a.x) * t1, a.y + (c.y - a.y) * t1}, colour, width);
      }
      t += run;
    }
    along += len;
  }
}

// The accepted rate's area, a soft wash under its line.
void fill_under(ImDrawList* list, const PlotBox& b, const std::array<float, kLabSamples>& share) {
  for (int i = 0; i + 1 < kLabSamples; ++i) {
    const ImVec2 a{b.x(i), b.y(share[static_cast<size_t>(i)])}, c{b.x(i + 1), b.y(share[static_cast<size_t>(i + 1)])};
    const ImU32 top = ui::white(16), bottom = ui::white(0);
    list->PrimReserve(6, 4);
    list->PrimWriteVtx(a, list->_Data->TexUvWhitePixel, top);
    list->PrimWriteVtx(c, list->_Data->TexUvWhitePixel, top);
    list->PrimWriteVtx({c.x, b.bottom}, list->_Data->TexUvWhitePixel, bottom);
    list->PrimWriteVtx({a.x, b.bottom}, list->_Data->TexUvWhitePixel, bottom);
    const auto base = static_cast<ImDrawIdx>(list->_VtxCurrentIdx - 4);
    list->PrimWriteIdx(base);
    list->PrimWriteIdx(static_cast<ImDrawIdx>(base + 1));
    list->PrimWriteIdx(static_cast<ImDrawIdx>(base + 2));
    list->PrimWriteIdx(base);
    list->PrimWriteIdx(static_cast<ImDrawIdx>(base + 2));
    list->PrimWriteIdx(static_cast<ImDrawIdx>(base + 3));
  }
}

// A short line and a name, right to left from `x`; returns where the next one ends.
float legend_entry(ImDrawList* list, float x, float y, const char* name, ImU32 colour, float width, bool dashed) {
  const float s = ui::scale();
  ImFont* mono = ui::face(ui::Face::mono);
  const float tw = mono->CalcTextSizeA(10.5f * s, FLT_MAX, 0, name).x;
  list->AddText(mono, 10.5f * s, {x - tw, y - 10.5f * s / 2 - s}, ui::kDim, name);
  const float lx = x - tw - 8 * s;
  if (dashed) {
    for (float d = 0; d < 16; d += 10) list->AddLine({lx - 16 * s + d * s, y}, {lx - 16 * s + std::min(d + 6, 16.0f) * s, y}, colour, width);
  } else {
    list->AddLine({lx - 16 * s, y}, {lx, y}, colour, width);
  }
  return lx - 16 * s - 16 * s;
}

// [graph] The last 100 samples: sent, accepted, and the accepted share on its own scale.
void graph_card(ImVec2 size) {
  const ImVec2 p = ImGui::GetCursorScreenPos();
  if (ui::begin_section("graph", ui::tr("LAST 10 SECONDS", "ПОСЛЕДНИЕ 10 СЕКУНД"), size)) {
    const float s = ui::scale();
    ImDrawList* list = ImGui::GetWindowDrawList();
    const PlotBox b{p.x + 54 * s, p.y + (50 + 8) * s, p.x + size.x - 52 * s, p.y + size.y - 14 * s};
    if (b.bottom - b.top > 8 * s) {
      const float step = lab_grid_step(lab_graph_top(g->kps, g->lab_sent, g->lab_seen));
      const float top = kLabGridSteps * step;
      ImFont* mono = ui::face(ui::Face::mono);
      // Rates on the left, the accepted share on its own scale on the right.
      for (int j = 0; j <= kLabGridSteps; ++j) {
        const float y = b.top + (b.bottom - b.top) * static_cast<float>(j) / kLabGridSteps;
        list->AddLine({b.left, y}, {b.right, y}, ui::white(0x0c));
        const std::string label = ui::fmt_int(std::lround(static_cast<float>(kLabGridSteps - j) * step));
        list->AddText(mono, 10.5f * s, {p.x + 18 * s, y - 10.5f * s / 2 - s}, ui::kDim, label.c_str());
        const std::string share = std::to_string((kLabGridSteps - j) * 100 / kLabGridSteps) + "%";
        list->AddText(mono, 10.5f * s, {b.right + 8 * s, y - 10.5f * s / 2 - s}, kShareColour, share.c_str());
      }
      std::array<float, kLabSamples> sent = lab_series(g->lab_sent, g->lab_index);
      std::array<float, kLabSamples> seen = lab_series(g->lab_seen, g->lab_index);
      const std::array<float, kLabSamples> eff = lab_efficiency(sent, seen);
      for (float& v : sent) v /= top;
      for (float& v : seen) v /= top;
      list->PushClipRect({b.left, b.top - 2 * s}, {b.right, b.bottom + 2 * s}, true);
      fill_under(list, b, seen);
      dash_series(list, b, eff, kShareColour, 1.5f * s);
      stroke_series(list, b, sent, kSentColour, 1.5f * s);
      stroke_series(list, b, seen, ui::white(255), 2 * s);
      list->PopClipRect();
      float lx = p.x + size.x - 18 * s;
      const float ly = p.y + 16 * s + 10.5f * s / 2;
      lx = legend_entry(list, lx, ly, ui::tr("accepted", "принято"), ui::white(255), 2 * s, false);
      lx = legend_entry(list, lx, ly, ui::tr("sent", "отправлено"), kSentColour, 1.5f * s, false);
      legend_entry(list, lx, ly, ui::tr("share % (right)", "доля % (справа)"), kShareColour, 1.5f * s, true);
    }
  }
  ui::end_section();
}

}  // namespace

void page_lab() {
  const float s = ui::scale();
  const float gap = kGap * s;
  const float w = C1.x - C0.x, h = C1.y - C0.y;
  const LabFigures f = lab_figures(*g);
  g_shown = f;
  g_shown_at = std::chrono::steady_clock::now();
  g_shown_valid = true;
  const auto ui_now = std::chrono::duration<double>(ui_time());
  const auto since_sample = ui_now - std::chrono::duration<double>(g->event_memory.lab_time);
  note_sample(g->lab_index,
              g_shown_at - std::chrono::duration_cast<std::chrono::steady_clock::duration>(since_sample));

  at(C0.x, C0.y);
  pipeline_card({w, kPipeH * s}, f);
  const float half = std::floor((w - gap) / 2);
  const float mid_y = C0.y + (kPipeH + kGap) * s;
  at(C0.x, mid_y);
  activity_card({half, kMidH * s}, f);
  at(C0.x + w - half, mid_y);
  results_card({half, kMidH * s}, f);
  const float low_y = mid_y + (kMidH + kGap) * s;
  at(C0.x, low_y);
  graph_card({w, std::max(C0.y + h - low_y, 60 * s)});
}

}  // namespace rvapp
