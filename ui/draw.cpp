// Drawing primitives of the theme (see draw.h).
#include "draw.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <numbers>
#include <vector>

#include "imgui_internal.h"
#include "mark.h"
#include "scale.h"
#include "theme.h"
#include "tunables.h"

namespace ui {
namespace {

constexpr ImU32 grey(int v, int alpha = 255) { return IM_COL32(v, v, v, alpha); }

// Multiplies the alpha of vertices from `start` on by a ramp from 1 at y0 to 0 at y1.
void fade_down(ImDrawList* list, int start, float y0, float y1) {
  for (int i = start; i < list->VtxBuffer.Size; ++i) {
    ImDrawVert& v = list->VtxBuffer[i];
    v.col = mul_alpha(v.col, 1.0f - ImSaturate((v.pos.y - y0) / (y1 - y0)));
  }
}

void shade_down(ImDrawList* list, int start, ImVec2 min, ImVec2 max, ImU32 top, ImU32 bottom) {
  ImGui::ShadeVertsLinearColorGradientKeepAlpha(list, start, list->VtxBuffer.Size, min,
                                                {min.x, max.y}, top, bottom);
}

// The mark's outlines as points, in units of the box height, built once. Each quadratic
// segment becomes 16 lines, as in app/res/make_icon.py.
constexpr int kCurveSteps = 16;

template <std::size_t N>
std::vector<ImVec2> flatten(const std::array<mark::Seg, N>& segs) {
  std::vector<ImVec2> pts;
  ImVec2 p0{segs.back().x, segs.back().y};
  for (const mark::Seg& s : segs) {
    const ImVec2 p{s.x, s.y};
    if (s.quad) {
      for (int i = 1; i <= kCurveSteps; ++i) {
        const float t = static_cast<float>(i) / kCurveSteps, u = 1 - t;
        pts.push_back({u * u * p0.x + 2 * u * t * s.cx + t * t * p.x,
                       u * u * p0.y + 2 * u * t * s.cy + t * t * p.y});
      }
    } else {
      pts.push_back(p);
    }
    p0 = p;
  }
  for (ImVec2& p : pts) p = {p.x / mark::kBoxH, p.y / mark::kBoxH};
  return pts;
}

const std::array<std::vector<ImVec2>, 2>& mark_outlines() {
  static const std::array<std::vector<ImVec2>, 2> outlines{flatten(mark::kOutlineA),
                                                           flatten(mark::kOutlineB)};
  return outlines;
}

}  // namespace

void panel(ImVec2 min, ImVec2 max, float radius) {
  ImDrawList* list = ImGui::GetWindowDrawList();
  if (volume) {
    slab(list, min, max, radius, 3 * scale());
  } else {
    list->AddRectFilled(min, max, grey(11, 228), radius);
    list->AddRect(min, max, white(22), radius, 0, 1);
  }
}

void slab(ImDrawList* list, ImVec2 min, ImVec2 max, float r, float depth) {
  const float s = scale();
  // Base: shows below the face as its edge.
  list->AddRectFilled({min.x, min.y + depth}, {max.x, max.y + depth}, grey(4, 230), r);
  list->AddRect({min.x, min.y + depth}, {max.x, max.y + depth}, white(17), r, 0, 1);
  // Face.
  int start = list->VtxBuffer.Size;
  list->AddRectFilled(min, max, grey(10, 200), r);
  shade_down(list, start, min, max, grey(24), grey(8));
  // Highlight along the top edge.
  list->AddLine({min.x + r, min.y + 1.5f * s}, {max.x - r, min.y + 1.5f * s}, white(25), s);
  // Sheen fading out downward.
  const ImVec2 a{min.x + r / 2, min.y + 2 * s};
  const ImVec2 b{max.x - r / 2, min.y + std::min((max.y - min.y) / 3, 26 * s)};
  start = list->VtxBuffer.Size;
  list->AddRectFilled(a, b, white(6), r);
  fade_down(list, start, a.y, b.y);
  list->AddRect(min, max, white(25), r, 0, 1);
}

void border_rect(ImDrawList* list, ImVec2 min, ImVec2 max, float radius, float alpha) {
  list->AddRect(min, max, white(IM_F32_TO_INT8_SAT(alpha)), radius, 0, 1);
}

void radial(ImDrawList* list, ImVec2 centre, float radius, ImU32 colour, int segments) {
  if (segments < 3) return;
  const ImU32 rim = colour & ~IM_COL32_A_MASK;
  const ImVec2 uv = list->_Data->TexUvWhitePixel;
  list->PrimReserve(segments * 3, segments + 1);
  const unsigned base = list->_VtxCurrentIdx;
  list->PrimWriteVtx(centre, uv, colour);
  for (int i = 0; i < segments; ++i) {
    const double a = 2 * std::numbers::pi * i / segments;
    list->PrimWriteVtx({centre.x + radius * static_cast<float>(std::cos(a)),
                        centre.y + radius * static_cast<float>(std::sin(a))},
                       uv, rim);
  }
  for (int i = 0; i < segments; ++i) {
    list->PrimWriteIdx(static_cast<ImDrawIdx>(base));
    list->PrimWriteIdx(static_cast<ImDrawIdx>(base + 1 + i));
    list->PrimWriteIdx(static_cast<ImDrawIdx>(base + 1 + (i + 1) % segments));
  }
}

void text(ImFont* font, float size, ImU32 colour, std::string_view s) {
  ImGui::PushFont(font, size);
  ImGui::PushStyleColor(ImGuiCol_Text, colour);
  ImGui::TextUnformatted(s.data(), s.data() + s.size());
  ImGui::PopStyleColor();
  ImGui::PopFont();
}

float spaced(ImDrawList* list, ImFont* font, float size, ImVec2 pos, ImU32 colour,
             std::string_view s) {
  if (!font) font = ImGui::GetFont();
  const float px = size * scale();
  const float gap = 0.12f * px;
  const char* p = s.data();
  const char* const end = p + s.size();
  float x = 0;
  bool any = false;
  while (p < end) {
    unsigned c = 0;
    const char* next = p + ImTextCharFromUtf8(&c, p, end);
    if (list) list->AddText(font, px, {pos.x + x, pos.y}, colour, p, next);
    x += font->CalcTextSizeA(px, FLT_MAX, 0, p, next).x + gap;
    any = true;
    p = next;
  }
  // NOTE: only gaps between characters count, so an empty text is 0 wide, not -gap.
  return any ? x - gap : 0;
}

void logo(ImDrawList* list, ImVec2 pos, float size, ImU32 colour, bool glow) {
  static std::vector<ImVec2> pts;  // scratch, reused every frame (UI thread only)
  const auto place = [&](const std::vector<ImVec2>& outline) {
    pts.clear();
    for (ImVec2 p : outline) pts.push_back({pos.x + p.x * size, pos.y + p.y * size});
  };
  if (glow) {
    radial(list, {pos.x + 278.0f / 497 * size, pos.y + 300.0f / 497 * size}, 1.1f * size,
           white(40), 48);
    for (const auto& outline : mark_outlines()) {
      place(outline);
      list->AddPolyline(pts.data(), static_cast<int>(pts.size()), white(15), ImDrawFlags_Closed,
                        0.06f * size);
      list->AddPolyline(pts.data(), static_cast<int>(pts.size()), white(30), ImDrawFlags_Closed,
                        0.025f * size);
    }
  }
  for (const auto& outline : mark_outlines()) {
    place(outline);
    list->AddConcavePolyFilled(pts.data(), static_cast<int>(pts.size()), colour);
  }
}

ImVec2 key_cap(ImDrawList* list, ImVec2 pos, std::string_view label, float size) {
  const float s = scale();
  ImFont* font = face(Face::mono);
  const float px = size * s;
  const char* b = label.data();
  const char* e = b + label.size();
  const ImVec2 ts = font->CalcTextSizeA(px, FLT_MAX, 0, b, e);
  const float w = std::max(20 * s, ts.x + 10 * s);
  const float h = ts.y + 4 * s;
  const float x = pos.x, y = pos.y;
  // Body: its lower 2 units show below the face as the key's edge.
  list->AddRectFilled({x, y + 2 * s}, {x + w, y + h}, grey(40), 5 * s);
  const int start = list->VtxBuffer.Size;
  const ImVec2 f0{x + s, y + s}, f1{x + w - s, y + h - 3 * s};
  list->AddRectFilled(f0, f1, grey(40), 4 * s);
  shade_down(list, start, f0, f1, grey(40), grey(22));
  list->AddRect(pos, {x + w, y + h - 2 * s}, white(81), 5 * s, 0, 1);
  list->AddText(font, px, {x + (w - ts.x) / 2, y + s}, kFg, b, e);
  return {w, h};
}

}  // namespace ui
