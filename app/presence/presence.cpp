#include "presence.h"

#include "app.h"
#include "hotkeys.h"
#include "screen_math.h"
#include "tunables.h"

namespace rvapp {

std::string presence_details() {
  if (!macro_running()) return ui::tr("Idle", "Ожидает");
  return ui::tr("Spamming · ", "Спамит · ") + kps_str(g->kps);
}

void update_presence() {
  g->discord.set(g->discord_rpc, presence_details(), ui::tr("Key spam macro", "Макрос для спама клавиш"));
}

}  // namespace rvapp
