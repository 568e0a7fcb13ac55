// What the Discord presence shows of the application (discord_rpc.h is the client).
#pragma once

#include <string>

namespace rvapp {

// The presence's details line: "Spamming · 100 KPS" while the macro runs, else "Idle".
// From shared state only (the engine's running flag and rate): the presence thread reads
// it itself at every pass, also while no frame is drawn.
std::string presence_details();
// Hands the client the switch, the language and the state line; UI thread, every frame.
void update_presence();
// Makes the presence thread read presence_details itself. Before the client starts.
void bind_presence();

}  // namespace rvapp
