// The overlay layers' state and their decisions (layer.h).
#include "layer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ui {

namespace {

OverlayState g_state;
CardInput g_card_in;

constexpr uint64_t kPrime = 0x100000001B3ULL;

// FNV-1a over 8-byte words with a shift mixing each step, the tail byte by byte.
struct Digest {
  uint64_t h = 0;
  void add(const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (; n >= 8; p += 8, n -= 8) {
      uint64_t w;
      std::memcpy(&w, p, 8);
      h ^= w;
      h *= kPrime;
      h ^= h >> 29;
    }
    for (; n > 0; ++p, --n) {
      h ^= *p;
      h *= kPrime;
    }
  }
  template <class T>
  void add(const T& v) {
    add(&v, sizeof v);
  }
};

}  // namespace

void set_overlay(LayerDraw draw) { g_state.bar = std::move(draw); }
void set_overlay_card(LayerDraw draw) { g_state.card = std::move(draw); }
void set_overlay_card_ready(std::function<bool()> ready) { g_state.card_ready = std::move(ready); }

void overlay_options(bool panel, bool hide, float round, float alpha, int anim, int pace) {
  const bool hide_changed = hide != g_state.hide;
  g_state.panel = panel;
  g_state.hide = hide;
  g_state.round = std::clamp(round, 0.0f, 1.0f);
  g_state.alpha = std::clamp(alpha, 0.0f, 1.0f);
  g_state.anim = anim;
  g_state.pace = pace;
  if (hide_changed && g_state.hide_changed) g_state.hide_changed();
}

CardInput& card_input() { return g_card_in; }
OverlayState& overlay_state() { return g_state; }

uint64_t draw_digest(const ImDrawData& data) {
  Digest d;
  uint64_t size;
  static_assert(sizeof data.DisplaySize == 8);
  std::memcpy(&size, &data.DisplaySize, 8);
  d.h = (size ^ 0x14650FB0739D0383ULL) * kPrime;
  d.h ^= d.h >> 29;
  for (const ImDrawList* list : data.CmdLists) {
    d.add(list->VtxBuffer.Data, static_cast<size_t>(list->VtxBuffer.Size) * sizeof(ImDrawVert));
    d.add(list->IdxBuffer.Data, static_cast<size_t>(list->IdxBuffer.Size) * sizeof(ImDrawIdx));
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
      d.add(cmd.ClipRect);
      d.add(static_cast<uint64_t>(cmd.GetTexID()));
      d.add(cmd.VtxOffset);
      d.add(cmd.IdxOffset);
      d.add(cmd.ElemCount);
    }
  }
  return d.h;
}

float layer_delta(double now, double& last) {
  const double dt = last < 0 ? 0.05 : std::clamp(now - last, 0.0001, 0.25);
  last = now;
  return static_cast<float>(dt);
}

LayerTime layer_time(double now, double& layer_last, double gui_time, double& gui_last) {
  LayerTime t;
  t.delta = layer_delta(now, layer_last);
  const double since = gui_last < 0 ? 0.05 : std::clamp(now - gui_last, 0.0, 0.25);
  gui_last = now;
  t.gui_time = gui_time + since;
  return t;
}

int texture_side(float content) { return std::max(1, static_cast<int>(std::ceil(content))); }

LayerSpot bar_spot(const IRect& monitor, long w, float scale) {
  return {monitor.left + (monitor.width() - w) / 2, monitor.top + std::lround(10 * scale)};
}

LayerSpot card_spot(const IRect& monitor, long w, long bar_y, long bar_h, float scale) {
  return {monitor.left + (monitor.width() - w) / 2, bar_y + bar_h + std::lround(6 * scale)};
}

uint8_t alpha_byte(float alpha) { return static_cast<uint8_t>(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255)); }

bool needs_upload(const Upload& last, const Upload& next) {
  return next.digest == 0 || next.digest != last.digest || next.x != last.x || next.y != last.y ||
         next.alpha != last.alpha;
}

int overlay_wait_ms(bool card_fast) { return card_fast ? 16 : 50; }

int overlay_wait_left_ms(bool card_fast, double elapsed_s) {
  const double left = overlay_wait_ms(card_fast) - std::max(elapsed_s, 0.0) * 1000;
  return left > 0 ? static_cast<int>(std::ceil(left)) : 0;
}

bool reraise_due(double now, double last_raise) { return now - last_raise > 1.0; }

}  // namespace ui
