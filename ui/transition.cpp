#include "transition.h"

#include <algorithm>
#include <cmath>

#include "easing.h"

namespace ui {

namespace {

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float lerp(float a, float b, float t) { return a + (b - a) * t; }

// `r` scaled by `k` about its centre.
FRect scaled(const FRect& r, float kx, float ky) {
  const float cx = (r.x0 + r.x1) / 2, cy = (r.y0 + r.y1) / 2;
  const float hw = r.w() * kx / 2, hh = r.h() * ky / 2;
  return {cx - hw, cy - hh, cx + hw, cy + hh};
}

float corner_radius(const FRect& r, float wanted) {
  return std::max(0.0f, std::min(wanted, std::min(std::fabs(r.w()), std::fabs(r.h())) / 2));
}

}  // namespace

float ease_out(float p) {
  const float q = 1 - clamp01(p);
  return 1 - q * q * q;
}

float anim_seconds(Anim mode, bool showing, const EmergeLook& look) {
  switch (mode) {
    case Anim::plain: return 0.26f;
    case Anim::launch: return 0.48f;
    case Anim::leave: return 0.32f;
    case Anim::emerge: break;
  }
  static constexpr float kPace[] = {1.5f, 1.0f, 0.6f};  // Very smooth, Smooth, Fast
  const float base = look.anim == 1 ? (showing ? 0.62f : 0.42f) : (showing ? 0.46f : 0.36f);
  return base * kPace[std::clamp(look.pace, 0, 2)];
}

Placed place_image(Anim mode, int hide_style, float p, float w, float h, float s, const std::optional<FRect>& from) {
  p = clamp01(p);
  const float e = ease_out(p);
  const FRect full{0, 0, w, h};
  Placed out;
  out.rect = full;
  out.alpha = e;
  if (mode == Anim::launch) {
    const FRect a = from ? *from : FRect{0.03f * w, 0.03f * h, 0.97f * w, 0.97f * h};
    out.rect = {lerp(a.x0, 0, e), lerp(a.y0, 0, e), lerp(a.x1, w, e), lerp(a.y1, h, e)};
    out.alpha = std::min(1.0f, 2.4f * p);
    out.glow = std::min(1.0f, 4 * p) * (1 - e);
  } else if (mode == Anim::leave) {
    const float k = 0.95f + 0.05f * e;
    out.rect = scaled(full, k, k);
    out.alpha = e * e;
  } else if (hide_style == kZoom) {
    const float k = 0.9f + 0.1f * e;
    out.rect = scaled(full, k, k);
  } else if (hide_style == kSlide) {
    const float dy = (1 - e) * 60 * s;
    out.rect = {0, dy, w, h + dy};
  } else if (hide_style == kOldTv) {
    // The picture collapses to a bright line, and the line to a dot.
    const float t = h > 0 ? std::min(1.0f, 4 * s / h) : 1.0f;
    float sx = 1, sy = t;
    if (p <= 0.45f) {
      sx = std::max(p / 0.45f, 0.002f);
    } else {
      const float q = 1 - (p - 0.45f) / 0.55f;
      sy = t + (1 - t) * (1 - q * q);
    }
    out.rect = scaled(full, sx, sy);
    out.alpha = std::min(1.0f, 6 * p);
    out.flash = t < 1 ? 1 - (sy - t) / (1 - t) : 0;
  }
  out.radius = corner_radius(out.rect, 8 * s);
  return out;
}

Morph morph(const EmergeLook& look, bool showing, float p, const FRect& bar, const FRect& main, float round,
            float bar_alpha, float s) {
  p = clamp01(p);
  Morph m;
  float big_e = 0;  // how far the plate's opacity has gone from the bar's to the window's
  if (look.anim != 1) {
    const float e = ease_out(p);
    m.rect = {lerp(bar.x0, main.x0, e), lerp(bar.y0, main.y0, e), lerp(bar.x1, main.x1, e), lerp(bar.y1, main.y1, e)};
    m.window_alpha = clamp01((e - 0.3f) / 0.55f);
    m.bar_factor = 1 - clamp01(e / 0.3f);
    m.radius = lerp(bar.h() * round / 2, 8 * s, e);
    big_e = e;
  } else {
    const float u = clamp01(p / 0.38f), v = clamp01((p - 0.3f) / 0.7f);
    float e1, e2;
    if (showing) {
      // A damped spring: the window overshoots its place and settles.
      e1 = ease_out(u);
      e2 = 1 - std::exp(-7.92f * v) * (std::cos(7.6337147f * v) + 1.0375028f * std::sin(7.6337147f * v));
    } else {
      e1 = smoothstep(u);
      e2 = smoothstep(v);
    }
    const float h0 = bar.h(), h1 = h0 * (1 + 0.35f * e1);
    const float cx = lerp((bar.x0 + bar.x1) / 2, (main.x0 + main.x1) / 2, e1);
    const float width = lerp(bar.w(), main.w(), e1);
    const float top = lerp(bar.y0, main.y0, e2);
    const float height = lerp(h1, main.h(), e2);
    m.rect = {cx - width / 2, top, cx + width / 2, top + height};
    m.window_alpha = clamp01((v - 0.3f) / 0.45f);
    m.bar_factor = 1 - clamp01(p / 0.2f);
    m.radius = lerp(lerp(h0 * round / 2, h1 * round / 2, e1), 8 * s, clamp01(e2));
    m.bar_top = true;
    big_e = clamp01(e2);
  }
  m.radius = corner_radius(m.rect, m.radius);
  // The plate and the bar's image over it together reach k + (1 - k)·E.
  const float k = clamp01(bar_alpha) * (236.0f / 255.0f);
  m.fill_alpha = std::max(0.0f, 1 - (1 - (k + (1 - k) * big_e)) / std::max(0.001f, 1 - m.bar_factor * k));
  m.outline_alpha = ((1 - m.window_alpha) * 28 + 18) * (1 - m.bar_factor) / 255.0f;
  return m;
}

FRect morph_bounds(const EmergeLook& look, const FRect& bar, const FRect& main, float round, float s) {
  FRect box = bar;
  const auto grow = [&box](const FRect& r) {
    box = {std::min(box.x0, r.x0), std::min(box.y0, r.y0), std::max(box.x1, r.x1), std::max(box.y1, r.y1)};
  };
  grow(main);
  // The rectangle moves smoothly with p: a fine sampling and a pixel's margin hold it all.
  constexpr int kSamples = 256;
  for (const bool showing : {true, false})
    for (int i = 0; i <= kSamples; ++i)
      grow(morph(look, showing, static_cast<float>(i) / kSamples, bar, main, round, 1, s).rect);
  return {std::floor(box.x0) - 2, std::floor(box.y0) - 2, std::ceil(box.x1) + 2, std::ceil(box.y1) + 2};
}

StartStep Transition::start(bool show, Anim mode, double now, bool window_visible, bool minimized) {
  StartStep step;
  mode_ = mode;
  if (show && !window_visible) {
    vis_ = 0;
    step.show_window = true;
  }
  // Nothing on screen to animate: a minimised or already hidden window goes at once.
  if (!show && (minimized || !window_visible)) {
    animating_ = false;
    show_ = false;
    vis_ = 0;
    (mode == Anim::leave ? step.destroy_window : step.hide_window) = true;
    return step;
  }
  show_ = show;
  animating_ = true;
  t_ = now;
  step.border_off = true;
  return step;
}

AnimEnd Transition::step(double now) {
  if (!animating_) return AnimEnd::none;
  const double dt = std::clamp(now - t_, 0.0, kMaxStep);
  t_ = now;
  const float d = static_cast<float>(dt) / std::max(0.001f, seconds());
  vis_ = clamp01(show_ ? vis_ + d : vis_ - d);
  if (show_ && vis_ >= 1) {
    animating_ = false;
    return AnimEnd::shown;
  }
  if (!show_ && vis_ <= 0) {
    animating_ = false;
    return mode_ == Anim::leave ? AnimEnd::destroy : AnimEnd::hidden;
  }
  return AnimEnd::none;
}

}  // namespace ui
