// Scripted motion for recordings of the interface. In shot mode ("--motion") a script file
// of timed pointer moves, clicks, key presses, typing and macro starts and stops plays
// against the application's own window at 60 frames per second of scripted time, and a
// trace of the pointer is written per frame. Meanwhile the Input Lab shows simulated
// figures, so a recording looks like a run without depending on the machine.
//
// The script, one command per line ("#" starts a comment line):
//
//   <seconds> move <x> <y> <duration>   glide the pointer (unscaled units)
//   <seconds> down | up | click         left button; a click releases 0.085 s later
//   <seconds> key enter|backspace|ctrla|a
//   <seconds> type <text>               the rest of the line, typed byte by byte
//   <seconds> start | stop              the macro
//
// Commands run in file order, each once its time has come. A line that cannot be read is
// skipped and reported with its line number; the rest of the script still plays.
//
// Parsing and playing are portable and need no window: the player says what happens in
// each frame (MotionFrame) and the caller hands that to the interface and the engine.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace rvapp {

struct App;
struct CommandLine;

// One script line.
struct MotionCmd {
  double time = 0;   // seconds of scripted time at which it runs
  std::string verb;
  std::string arg;   // the rest of the line, leading white space skipped
};

// A line that was not taken as written.
struct MotionError {
  int line = 0;  // 1-based
  std::string what;
};

struct MotionScript {
  std::vector<MotionCmd> cmds;      // in file order
  std::vector<MotionError> errors;  // in line order
};

// Reads a script. Never fails: unreadable lines, unknown verbs and bad arguments are left
// out and listed in `errors`; a time earlier than the line before is listed but kept (the
// command then runs right after the one before it).
MotionScript parse_motion_script(std::string_view text);
// "Motion script, line 4: unknown verb "jmp"."
std::string motion_error_text(const MotionError& e);

inline constexpr double kMotionFps = 60;
inline constexpr float kMotionStartX = 1200, kMotionStartY = 420;
inline constexpr double kMotionMaxCoord = 1e6;  // a "move" beyond this either way is an error

// What the interface gets in one scripted frame, in the order the commands ran.
struct MotionEvent {
  enum Kind { button_down, button_up, key_enter, key_backspace, key_select_all, key_a, type_text, start, stop };
  Kind kind;
  std::string text;  // for `type_text`
};
struct MotionFrame {
  std::vector<MotionEvent> events;
  float x = 0, y = 0;  // the pointer, unscaled units
  bool down = false;   // the left button after this frame's events
};

// Plays a script frame by frame.
class MotionPlayer {
 public:
  explicit MotionPlayer(std::vector<MotionCmd> cmds = {});

  // Runs every command due by frame `n` (n / 60 s) and moves the pointer along its glide.
  // Frames are expected in increasing order; a frame seen twice runs nothing new.
  MotionFrame frame(int n);
  // Advances the simulated run by one frame while the engine runs at `kps`: the sent
  // rate rises toward kps within about half a second, and Windows "accepts" 99.2-99.8 %
  // of it. `sent` and `seen` are the simulated counters.
  void simulate(bool running, float kps, double& sent, double& seen);

  bool done() const { return next_ >= cmds_.size(); }

 private:
  void run(const MotionCmd& c, MotionFrame& out);

  std::vector<MotionCmd> cmds_;
  size_t next_ = 0;
  float pos_[2] = {kMotionStartX, kMotionStartY};
  float from_[2] = {kMotionStartX, kMotionStartY};
  float to_[2] = {kMotionStartX, kMotionStartY};
  double t0_ = 0, len_ = 0;  // the glide; none while len_ is 0
  bool down_ = false;
  double run_s_ = 0;  // seconds since the last "start"
};

// One trace line: "frame x y button".
std::string motion_trace_line(int frame, const MotionFrame& f);

// [Start-up] The script of this run, its player and its trace file.
struct MotionRun {
  MotionPlayer player;
  std::FILE* trace = nullptr;
  ~MotionRun();
};
// The one run of the program, when a script plays; null otherwise.
extern MotionRun* g_motion;

// In shot mode, after the window exists: loads "--motion-script" (the spam key becomes
// F24, errors are shown as a notice), opens the trace beside the script and sets
// `scripted`; then "--run" starts the engine on F24. Outside shot mode nothing happens.
void prepare_motion(const CommandLine& cl, App& app);
// Ends the run: closes the trace.
void finish_motion();
// The first thing of every frame while a script plays (motion_script_frame.cpp): runs the
// commands due, moves the pointer, keeps the engine at 20 KPS, advances the simulated
// counters and writes the trace line. Does nothing without a script or outside "--motion".
void motion_step();

}  // namespace rvapp
