// What the Discord presence shows of the application (discord_rpc.h is the client).
#pragma once

#include <string>

namespace rvapp {

// The presence's details line: "Spamming · 100 KPS" while the macro runs, else "Idle".
std::string presence_details();
// Hands the client the wanted presence; UI thread, every frame.
void update_presence();

}  // namespace rvapp
