// Command-line options that the window host reads in every program: rendering the
// interface to PNG files without showing the window ("--shot", "--motion"), and the
// simulated mouse that drives it meanwhile. The host copies the result into its state.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace ui {

struct HostOptions {
  std::string shot;          // "--shot" path, or the "--motion" folder: render without showing
  std::string motion;        // "--motion" folder: save every frame
  int shot_frames = 30;      // "--frames": frames rendered (shot) or saved (motion)
  bool shot_overlay = false; // "--overlay-shot": the shot shows the overlay bar instead
  int motion_ovl = -1;       // "--motion-ovl": from this frame on, also save the overlay bar
  float motion_scale = 0;    // "--motion-scale": forced interface scale when > 0
  float mouse_x = -1;        // "--mouse x,y" (also set by "--click"); unscaled units
  float mouse_y = -1;
  int click_frame = -1;      // "--click x,y,frame": left button down there, up one frame later
  std::array<float, 4> drag{};  // "--drag x0,y0,x1,y1,frame"
  int drag_frame = -1;
  // "--transition name[,frame[,style]]": shot mode plays the window's "launch", "show",
  // "hide" or "leave" animation from that frame on, one 60th of a second per frame; `style`
  // (0..3) replaces the hide animation's style when given.
  std::string transition;
  int transition_frame = 0;
  int transition_style = -1;
  std::string frame_stats;   // "--frame-stats": after the shot, write frame times and memory there
  std::string overlay_stats; // "--overlay-stats": while hidden, the layer loop's counters, each second
  std::string layer_dump;    // "--layer-dump": folder where each layer upload is also saved as a PNG
};

// `args` is the whole command line in UTF-8, the program at index 0. Each option takes
// the argument after it as its value, and that value is looked at as an option too (which
// is harmless: values rarely look like options); an option in last place has no value
// and is ignored. Numbers are read as scanf's "%f" and "%d" read them, and a list such
// as "x,y,frame" sets as many of its fields, from the left, as parse.
HostOptions parse_host_options(const std::vector<std::string>& args);

}  // namespace ui
