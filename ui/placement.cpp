#include "placement.h"

#include <algorithm>
#include <cstdio>

namespace ui {

std::optional<IRect> parse_start_rect(const char* text) {
  if (!text) return std::nullopt;
  IRect r;
  if (std::sscanf(text, "%ld,%ld,%ld,%ld", &r.left, &r.top, &r.right, &r.bottom) != 4) return std::nullopt;
  if (!(r.left < r.right)) return std::nullopt;
  return r;
}

Placement place_window(long w, long h, const IRect& work, const std::optional<IRect>& from) {
  Placement p;
  if (!from) {
    p.x = work.left + (work.width() - w) / 2;
    p.y = work.top + (work.height() - h) / 2;
    return p;
  }
  const IRect& f = *from;
  p.x = std::clamp((f.left + f.right - w) / 2, work.left, std::max(work.left, work.right - w));
  p.y = std::clamp((f.top + f.bottom - h) / 2, work.top, std::max(work.top, work.bottom - h));
  p.has_from = true;
  p.from_a[0] = static_cast<float>(f.left - p.x);
  p.from_a[1] = static_cast<float>(f.top - p.y);
  p.from_b[0] = static_cast<float>(f.right - p.x);
  p.from_b[1] = static_cast<float>(f.bottom - p.y);
  return p;
}

HeightChange change_height(long top, long h, const IRect& work) {
  HeightChange c;
  c.height = std::min(h, work.height());
  c.top = std::clamp(top, work.top, std::max(work.top, work.bottom - c.height));
  return c;
}

int frame_rate(const PaceInputs& in) {
  if (in.motion) return 0;
  if (in.shot) return 60;
  if (in.morphing) return in.display_hz >= 24 && in.display_hz <= 500 ? in.display_hz : 60;
  if (in.animating) return 0;
  if (!in.focused) return 30;
  return in.fps_cap < 1 ? 0 : in.fps_cap;
}

SimMouse simulated_mouse(const HostOptions& opt, int frame, float scale) {
  SimMouse m;
  if (opt.mouse_x >= 0) {
    m.move = true;
    m.x = opt.mouse_x * scale;
    m.y = opt.mouse_y * scale;
  }
  if (opt.click_frame >= 0 && (frame == opt.click_frame || frame == opt.click_frame + 1)) {
    m.button = frame == opt.click_frame ? 1 : 0;
  } else if (opt.drag_frame >= 0 && frame >= opt.drag_frame && frame <= opt.drag_frame + 12) {
    // The pointer rests on the start point for the press, glides over ten frames, and is
    // released one frame after it arrived.
    const float t = std::clamp(static_cast<float>(frame - opt.drag_frame - 1) / 10.0f, 0.0f, 1.0f);
    m.move = true;
    m.x = (opt.drag[0] + (opt.drag[2] - opt.drag[0]) * t) * scale;
    m.y = (opt.drag[1] + (opt.drag[3] - opt.drag[1]) * t) * scale;
    if (frame == opt.drag_frame) m.button = 1;
    if (frame == opt.drag_frame + 12) m.button = 0;
  }
  return m;
}

FrameTimes summarize_frames(std::vector<double> times) {
  if (times.empty()) return {};
  std::sort(times.begin(), times.end());
  const auto at = [&](double q) {
    const size_t i = static_cast<size_t>(q * static_cast<double>(times.size() - 1) + 0.5);
    return times[std::min(i, times.size() - 1)];
  };
  return {at(0.5), at(0.9), times.back()};
}

HandOver hand_over_step(bool other_window_shown, bool other_running, double waited_seconds) {
  if (other_window_shown) return HandOver::leave;
  // NOTE: leaving after the other program ended would leave the user with no window at all.
  if (!other_running) return HandOver::stay;
  return waited_seconds >= kHandOverSeconds ? HandOver::leave : HandOver::wait;
}

}  // namespace ui
