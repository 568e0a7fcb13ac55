// The overlay's music card: cover art, title and artist, the five playback buttons and the
// seek row. In the card layer the mouse comes from the layer's input record; in the
// Overlay page's preview from the GUI mouse, mapped back through the preview's shrink.
//
// [SECTION] mouse
// [SECTION] icons
// [SECTION] card parts
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <string>
#include <unordered_map>

#include "app.h"
#include "draw.h"
#include "layer.h"
#include "motion.h"
#include "overlay.h"
#include "scale.h"
#include "theme.h"
#include "tunables.h"

namespace rvapp {

namespace {

constexpr float kCardW = 232, kCardH = 112, kArt = 46;
constexpr float kPi = 3.14159265f;
constexpr ImU32 kInk = IM_COL32(10, 10, 12, 255);  // glyphs on white
// In the layer every changed picture is drawn and uploaded again: the equaliser steps this
// many times a second there (smooth enough at its size), and the seek bar moves by whole
// pixels, so the card changes only as often as the eye can tell.
constexpr double kEqStepsLayer = 8;

// [SECTION] mouse

// Where the card reads the mouse, in the same space as its drawing.
struct CardMouse {
  ImVec2 pos{-FLT_MAX, -FLT_MAX};
  bool hovered = false;
  bool down = false;
  std::vector<ImVec2> clicks;

  bool hover(ImVec2 a, ImVec2 b) const {
    return hovered && pos.x >= a.x && pos.x < b.x && pos.y >= a.y && pos.y < b.y;
  }
  const ImVec2* click_in(ImVec2 a, ImVec2 b) const {
    for (const ImVec2& c : clicks)
      if (c.x >= a.x && c.x < b.x && c.y >= a.y && c.y < b.y) return &c;
    return nullptr;
  }
};

CardMouse card_mouse(ImVec2 o, bool preview) {
  CardMouse m;
  if (!preview) {
    const ui::CardInput& in = ui::card_input();
    m.pos = {o.x + in.pos.x, o.y + in.pos.y};
    m.hovered = in.hover;
    m.down = in.held;
    for (const ImVec2& c : in.clicks) m.clicks.push_back({o.x + c.x, o.y + c.y});
    return m;
  }
  const ImVec2 mp = ImGui::GetIO().MousePos;
  const float k = g_prev_k > 0 ? g_prev_k : 1;
  m.pos = {g_prev_c.x + (mp.x - g_prev_c.x) / k, g_prev_c.y + (mp.y - g_prev_c.y) / k};
  m.hovered = ImGui::IsWindowHovered();
  m.down = ImGui::IsMouseDown(ImGuiMouseButton_Left);
  if (m.hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Left)) m.clicks.push_back(m.pos);
  return m;
}

std::unordered_map<ImGuiID, float> g_punch;  // per control: a bounce decaying to 0
// A seek being dragged on one card: the fraction, and the track it was started on.
struct SeekDrag {
  float frac = -1;  // -1: none
  std::string track;
};
std::unordered_map<ImGuiID, SeekDrag> g_drag;  // per card

// [SECTION] icons

ImVec2 at(ImVec2 c, float x, float y) { return {c.x + x, c.y + y}; }

void chevron(ImDrawList* l, ImVec2 tip, float a, float dir, ImU32 col) {
  const float th = std::max(1.0f, 0.42f * a);
  l->AddLine({tip.x - dir * a, tip.y - 0.8f * a}, tip, col, th);
  l->AddLine({tip.x - dir * a, tip.y + 0.8f * a}, tip, col, th);
}

void shuffle_icon(ImDrawList* l, ImVec2 c, float u, ImU32 col) {
  const float th = std::max(1.0f, 0.22f * u);
  l->AddBezierCubic(at(c, -u, 0.6f * u), at(c, -0.15f * u, 0.6f * u), at(c, 0.1f * u, -0.6f * u),
                    at(c, 0.95f * u, -0.6f * u), col, th);
  l->AddBezierCubic(at(c, -u, -0.6f * u), at(c, -0.15f * u, -0.6f * u), at(c, 0.1f * u, 0.6f * u),
                    at(c, 0.95f * u, 0.6f * u), col, th);
  chevron(l, at(c, 1.05f * u, -0.6f * u), 0.42f * u, 1, col);
  chevron(l, at(c, 1.05f * u, 0.6f * u), 0.42f * u, 1, col);
}

// Next, or previous with `dir` -1 (its mirror image).
void skip_icon(ImDrawList* l, ImVec2 c, float u, float dir, ImU32 col) {
  const ImVec2 p1 = at(c, -0.7f * u * dir, -0.68f * u), p2 = at(c, 0.42f * u * dir, 0), p3 = at(c, -0.7f * u * dir, 0.68f * u);
  l->AddTriangleFilled(p1, p2, p3, col);
  l->AddTriangle(p1, p2, p3, col, 0.22f * u);
  const float x0 = 0.49f * u * dir, x1 = 0.75f * u * dir;
  l->AddRectFilled(at(c, std::min(x0, x1), -0.72f * u), at(c, std::max(x0, x1), 0.72f * u), col, 0.13f * u);
}

void repeat_icon(ImDrawList* l, ImVec2 c, float u, bool one, ImU32 col) {
  const float a = 0.95f * u, r = 0.45f * u, th = std::max(1.0f, 0.22f * u);
  l->PathLineTo(at(c, -a, 0.1f * u));
  l->PathArcTo(at(c, -a + r, -0.58f * u + r), r, kPi, 1.5f * kPi);
  l->PathLineTo(at(c, 0.55f * a, -0.58f * u));
  l->PathStroke(col, 0, th);
  l->PathLineTo(at(c, a, -0.1f * u));
  l->PathArcTo(at(c, a - r, 0.58f * u - r), r, 0, 0.5f * kPi);
  l->PathLineTo(at(c, -0.55f * a, 0.58f * u));
  l->PathStroke(col, 0, th);
  chevron(l, at(c, 0.75f * a, -0.58f * u), 0.4f * u, 1, col);
  chevron(l, at(c, -0.75f * a, 0.58f * u), 0.4f * u, -1, col);
  if (!one) return;
  const ImVec2 b = at(c, 0.95f * a, -0.05f * u);
  const float br = 0.72f * u;
  l->AddCircleFilled(b, th + br, kInk);
  l->AddCircleFilled(b, br, col);
  ImFont* f = ui::face(ui::Face::bold);
  const float fs = 1.7f * br;
  const ImVec2 ts = f->CalcTextSizeA(fs, FLT_MAX, 0, "1");
  l->AddText(f, fs, {b.x - ts.x / 2, b.y - ts.y / 2}, kInk, "1");
}

void play_icon(ImDrawList* l, ImVec2 c, float p, float q_scale, bool known) {
  const float s = ui::scale();
  (void)known;
  if (p > 0.01f) {
    const float w = (0.6f + 0.4f * p) * 5.2f * s * q_scale;
    const ImU32 col = IM_COL32(10, 10, 12, static_cast<int>(255 * p));
    l->AddRectFilled(at(c, -0.62f * w, -0.75f * w), at(c, -0.16f * w, 0.75f * w), col, 0.2f * w);
    l->AddRectFilled(at(c, 0.16f * w, -0.75f * w), at(c, 0.62f * w, 0.75f * w), col, 0.2f * w);
  }
  if (p < 0.99f) {
    const float v = (0.6f + 0.4f * (1 - p)) * 5.6f * s * q_scale;
    const ImU32 col = IM_COL32(10, 10, 12, static_cast<int>(255 * (1 - p)));
    const ImVec2 m = at(c, s, 0);
    const ImVec2 p1 = at(m, -0.55f * v, -0.8f * v), p2 = at(m, 0.8f * v, 0), p3 = at(m, -0.55f * v, 0.8f * v);
    l->AddTriangleFilled(p1, p2, p3, col);
    l->AddTriangle(p1, p2, p3, col, 0.25f * v);
  }
}

void note_glyph(ImDrawList* l, ImVec2 c, float s) {
  l->AddCircleFilled(at(c, -3 * s, 5 * s), 3 * s, ui::kDim);
  l->AddLine(at(c, -0.5f * s, 5 * s), at(c, -0.5f * s, -7 * s), ui::kDim, 1.5f * s);
  l->AddLine(at(c, -0.5f * s, -7 * s), at(c, 5 * s, -4 * s), ui::kDim, 1.5f * s);
}

// [SECTION] card parts

bool known() { return !g_track.title.empty(); }
std::string track_key() { return g_track.title + "\n" + g_track.artist + "\n" + g_track.app; }

void send(Cmd cmd, double value = 0) {
  g->now_playing.command(cmd, value);
  apply_local(g_track, cmd, value, g->now_playing.now());
}

void art(ImDrawList* l, ImVec2 o, float p) {
  const float s = ui::scale();
  const ImVec2 a{o.x + 12 * s, o.y + 12 * s}, b{a.x + kArt * s, a.y + kArt * s};
  const float r = std::max(8 * s * g->overlay_round, 2 * s);
  if (g_art) {
    const float in = (1 - p) * 1.5f * s;
    l->AddImageRounded(ImTextureRef(reinterpret_cast<ImTextureID>(g_art)), {a.x + in, a.y + in}, {b.x - in, b.y - in},
                       {0, 0}, {1, 1}, ui::white_f(0.75f + 0.25f * p), r);
  } else {
    l->AddRectFilled(a, b, IM_COL32(28, 28, 28, 255), r);
    note_glyph(l, {(a.x + b.x) / 2, (a.y + b.y) / 2}, s);
  }
}

void texts(ImDrawList* l, ImVec2 o, float p, bool preview) {
  const float s = ui::scale();
  const float x = o.x + (12 + kArt + 10) * s, max_w = o.x + (kCardW - 12) * s - x;
  const float top = o.y + (12 + kArt / 2) * s - (13.5f + 4 + 11.5f) * s / 2;
  ImFont* bold = ui::face(ui::Face::bold);
  ImFont* body = ui::face(ui::Face::body);
  const bool k = known();
  const std::string title = k ? g_track.title : ui::tr("Nothing playing", "Ничего не играет");
  const std::string artist = k ? g_track.artist : ui::tr("Spotify or any player", "Spotify или любой плеер");
  l->AddText(bold, 13.5f * s, {x, top}, k ? ui::kFg : ui::kMute, fit(bold, 13.5f * s, title, max_w).c_str());
  const std::string shown = fit(body, 11.5f * s, artist, max_w - 16 * s);
  const float ay = top + (13.5f + 4) * s;
  l->AddText(body, 11.5f * s, {x, ay}, ui::kMute, shown.c_str());
  if (p <= 0.01f) return;
  const float ex = x + body->CalcTextSizeA(11.5f * s, FLT_MAX, 0, shown.c_str()).x + 6 * s;
  const double now = ImGui::GetTime();
  const float base = ay + 10 * s, t = static_cast<float>(preview ? now : std::floor(now * kEqStepsLayer) / kEqStepsLayer);
  const float f[3] = {5.1f * t, 7 * t + 2.1f, 8.9f * t + 4.2f};
  for (int i = 0; i < 3; ++i) {
    const float h = 8 * s * (0.3f + 0.7f * std::fabs(std::sin(f[i]))) * p;
    const float bx = ex + 3.2f * s * static_cast<float>(i);
    l->AddRectFilled({bx, base - h}, {bx + 2 * s, base}, ui::white_f(0.75f * p), s);
  }
}

void controls(ImDrawList* l, ImVec2 o, ImGuiID c, const CardMouse& m, float p) {
  const float s = ui::scale(), dt = ImGui::GetIO().DeltaTime;
  const float cy = o.y + (12 + kArt + 19) * s, cx = o.x + kCardW / 2 * s;
  const Cmd cmds[5] = {Cmd::shuffle, Cmd::previous, Cmd::toggle_play, Cmd::next, Cmd::repeat};
  const bool k = known();
  for (int i = 0; i < 5; ++i) {
    const ImVec2 ctr{cx + static_cast<float>(i - 2) * 32 * s, cy};
    const float half = (i == 2 ? 14 : 11) * s;
    const ImVec2 a{ctr.x - half, ctr.y - half}, b{ctr.x + half, ctr.y + half};
    const bool hovered = k && m.hover(a, b);
    const ImGuiID id = c + 10 + static_cast<ImGuiID>(i);
    const float h = ui::anim(id, hovered ? 1.0f : 0.0f, 16);
    const float q = ui::anim(c + 110 + static_cast<ImGuiID>(i), hovered && m.down ? 1.0f : 0.0f, 30);
    float& punch = g_punch[id];
    if (k && m.click_in(a, b)) {
      punch = 1;
      send(cmds[i]);
    }
    const float Q = 1 - 0.14f * q + 0.18f * punch * std::sin(2 * kPi * punch);
    punch = std::max(0.0f, punch - 3.5f * dt);
    if (i == 2) {
      if (h > 0.01f) ui::radial(l, ctr, 22 * s * h, ui::white_f(0.18f * h), 32);
      l->AddCircleFilled(ctr, (12.5f + 1.2f * h) * s * Q, k ? ui::kFg : ui::kDim);
      play_icon(l, ctr, p, Q, k);
      continue;
    }
    if (h > 0.01f) l->AddCircleFilled(ctr, (0.7f + 0.3f * h) * 11 * s, ui::white_f(0.09f * h));
    const bool lit = (i == 0 && g_track.shuffle == 1) || (i == 4 && g_track.repeat > 0);
    const ImU32 col = !k ? ui::white(114) : lit ? ui::white(255) : ui::white_f(0.62f + 0.38f * h);
    const float u = (i == 0 ? 5 : 5.5f) * s * Q;
    if (i == 0) shuffle_icon(l, ctr, u, col);
    if (i == 1) skip_icon(l, {ctr.x - 1.5f * s * h, ctr.y}, u, -1, col);
    if (i == 3) skip_icon(l, {ctr.x + 1.5f * s * h, ctr.y}, u, 1, col);
    if (i == 4) repeat_icon(l, ctr, u, g_track.repeat == 1, col);
    if (i == 0 || i == 4) {
      const float d = ui::anim(c + 10 + static_cast<ImGuiID>(i) + 200, lit ? 1.0f : 0.0f, 12);
      if (d > 0.01f) {
        const ImVec2 dc{ctr.x, ctr.y + 9.5f * s};
        ui::radial(l, dc, 4 * s * d, ui::white_f(0.35f * d), 16);
        l->AddCircleFilled(dc, 1.4f * s * d, ui::kFg);
      }
    }
  }
}

std::string clock_text(double seconds) {
  const int t = seconds > 0 ? static_cast<int>(seconds) : 0;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d:%02d", t / 60, t % 60);
  return buf;
}

void seek_row(ImDrawList* l, ImVec2 o, ImGuiID c, const CardMouse& m) {
  const float s = ui::scale();
  const float cy = o.y + (kCardH - 14) * s;
  ImFont* mono = ui::face(ui::Face::mono);
  const float fs = 9.5f * s, label_y = cy - (0.5f * 9.5f + 1) * s;
  const double duration = g_track.duration;
  const std::string dur = clock_text(duration);
  const float slot = mono->CalcTextSizeA(fs, FLT_MAX, 0, dur.c_str()).x;
  const float xl = o.x + 12 * s + slot + 8 * s, xr = o.x + kCardW * s - (12 * s + slot + 8 * s);

  SeekDrag& sd = g_drag[c];
  float& drag = sd.frac;
  // A drag belongs to its track: one that went away (or was replaced) takes the drag with it.
  if (drag >= 0 && (duration <= 0 || !known() || sd.track != track_key())) drag = -1;
  const ImVec2 ha{xl - 4 * s, cy - 8 * s}, hb{xr + 4 * s, cy + 8 * s};
  const auto frac_at = [&](float x) { return std::clamp((x - xl) / std::max(xr - xl, 1.0f), 0.0f, 1.0f); };
  if (duration > 0 && known() && drag < 0)
    if (const ImVec2* click = m.click_in(ha, hb)) {
      drag = frac_at(click->x);
      sd.track = track_key();
    }
  if (drag >= 0) {
    if (m.down) {
      drag = frac_at(m.pos.x);
    } else {
      send(Cmd::seek, duration * drag);
      drag = -1;
    }
  }
  const bool dragging = drag >= 0;
  const double pos = dragging ? duration * drag : g_track.now_pos(g->now_playing.now());
  const std::string el = clock_text(pos);
  const float ew = mono->CalcTextSizeA(fs, FLT_MAX, 0, el.c_str()).x;
  l->AddText(mono, fs, {xl - 8 * s - ew, label_y}, dragging ? ui::kFg : ui::kDim, el.c_str());
  l->AddText(mono, fs, {o.x + (kCardW - 12) * s - slot, label_y}, ui::kDim, dur.c_str());

  const float e = ui::anim(c + 30, m.hover(ha, hb) || dragging ? 1.0f : 0.0f, 16);
  const float th = (1.5f + e) * s;
  l->AddRectFilled({xl, cy - th}, {xr, cy + th}, ui::white(35), th);
  const float f = duration > 0 ? std::clamp(static_cast<float>(pos / duration), 0.0f, 1.0f) : 0.0f;
  const float xe = std::round(xl + (xr - xl) * f);
  if (f > 0) l->AddRectFilled({xl, cy - th}, {xe, cy + th}, ui::white_f(0.8f + 0.2f * e), th);
  if (e > 0.01f) {
    ui::radial(l, {xe, cy}, 9 * s * e, ui::white_f(0.25f * e), 24);
    l->AddCircleFilled({xe, cy}, e * (dragging ? 5.5f : 4.5f) * s, ui::kFg);
  }
}

}  // namespace

ImVec2 music_card(ImDrawList* l, ImVec2 o, bool preview) {
  if (!preview && !known()) {
    g_drag.erase(ImGui::GetID("##mc"));  // the track went: so does a drag on it
    return {0, 0};
  }
  const float s = ui::scale();
  const ImVec2 size{kCardW * s, kCardH * s};
  const ImGuiID c = ImGui::GetID(preview ? "##mc_prev" : "##mc");
  const CardMouse m = card_mouse(o, preview);
  l->AddRectFilled(o, {o.x + size.x, o.y + size.y}, IM_COL32(10, 10, 12, 240), std::max(16 * s * g->overlay_round, 2 * s));
  l->AddRect({o.x + 0.5f, o.y + 0.5f}, {o.x + size.x - 0.5f, o.y + size.y - 0.5f}, ui::white(28),
             std::max(16 * s * g->overlay_round, 2 * s));
  const float p = ui::anim(c + 1, g_track.playing && known() ? 1.0f : 0.0f, 8);
  art(l, o, p);
  texts(l, o, p, preview);
  controls(l, o, c, m, p);
  seek_row(l, o, c, m);
  return size;
}

}  // namespace rvapp
