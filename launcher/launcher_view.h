// The launcher's window, drawn each frame from the Model: the title bar, the brand panel,
// the right column (update note, switch-off card, action button, message line, notice)
// and the bottom bar (version line, server badge, language switch). Portable Dear ImGui
// code; what a click asks for is returned, and the program carries it out.
//
// The service's strings (notice, reason, latest) are drawn as plain text, never formatted.
#pragma once

#include <string>

#include "launcher_model.h"

namespace rvlaunch {

inline constexpr int kWindowW = 780, kWindowH = 590;
inline constexpr float kTitleH = 44, kBrandW = 310, kBottomH = 46;

struct ViewInput {
  bool check_running = false;
  bool download_running = false;
  float progress = 0;   // of the running download, 0..1
  int max_kps = 0;      // the calibrated limit from settings.ini; < 1: none
};

struct ViewResult {
  bool start_app = false;      // the start button
  bool update = false;         // the Update button
  bool open_page = false;      // the "update available" link
  bool lang_changed = false;   // ui::lang was switched
  int height = kWindowH;       // unscaled window height the content needs (>= kWindowH)
};

ViewResult draw_launcher(const Model& m, const ViewInput& in);

// ceil((bottom + (8 + kBottomH) · scale) / scale), at least kWindowH.
int needed_height(float content_bottom, float scale);

}  // namespace rvlaunch
