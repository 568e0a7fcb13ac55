// What the program holds down must not outlive it. A crash while the mouse lock holds the
// right button would leave it down and the cursor clipped; one in the middle of a batch
// may leave the spam key (or the ball's hit key) pressed. An unhandled-exception filter,
// and the end of the Windows session, release them: the lock's right button and clip, and
// a release of every key a run or a shot may be holding.
#pragma once

namespace rvapp {

// Installs the filter; once, at start-up, after the state record exists.
void install_crash_release();
// Releases what is held, without locks (the crashed thread may hold any). Also for the
// session's end.
void release_held_input();

}  // namespace rvapp
