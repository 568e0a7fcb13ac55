// The application's frame function: everything drawn in one frame of the main window.
#pragma once

namespace rvapp {

void main_frame();

}  // namespace rvapp
