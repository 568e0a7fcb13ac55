#include "setup_state.h"

#include <cstring>

namespace rvsetup {

bool g_uninstall = false;
bool g_update = false;
char g_dir[1024] = {};
std::string g_old_dir;
std::string g_old_ver;
bool g_old_made = false;
std::string g_done_dir;
bool g_desktop = true;
bool g_launch = true;
bool g_wipe = false;
bool g_lang_set = false;
int g_stage = kChoosing;
std::atomic<int> g_job{0};
std::atomic<float> g_progress{0};
JobError g_error;
std::thread g_worker;
std::atomic<int> g_dlg_state{0};
std::string g_dlg_path;
std::thread g_dlg;

void set_dir(const std::string& text) {
  size_t n = text.size() < sizeof g_dir - 1 ? text.size() : sizeof g_dir - 1;
  // Never cut a UTF-8 sequence in half: back up over continuation bytes.
  if (n < text.size())
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
  std::memcpy(g_dir, text.data(), n);
  g_dir[n] = 0;
}

}  // namespace rvsetup
