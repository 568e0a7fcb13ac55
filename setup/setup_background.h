// What the installer's window draws behind everything, once per frame before the pages.
#pragma once

namespace rvsetup {

void draw_setup_background();

}  // namespace rvsetup
