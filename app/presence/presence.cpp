#include "presence.h"

#include <atomic>

#include "app.h"
#include "hotkeys.h"
#include "screen_math.h"
#include "tunables.h"

namespace rvapp {

namespace {

// ui::lang as the frames last saw it: the presence thread must not read the UI's own.
std::atomic<int> g_lang{0};

const char* pick(const char* en, const char* ru) { return g_lang.load() ? ru : en; }

}  // namespace

std::string presence_details() {
  if (!macro_running()) return pick("Idle", "Ожидает");
  return pick("Spamming · ", "Спамит · ") + kps_str(g->engine.kps.load());
}

void update_presence() {
  g_lang = ui::lang;
  g->discord.set(g->discord_rpc, presence_details(), pick("Key spam macro", "Макрос для спама клавиш"));
}

void bind_presence() { g->discord.set_details_source(presence_details); }

}  // namespace rvapp
