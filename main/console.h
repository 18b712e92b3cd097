// The console of the shipped player. On Windows it is a program of the
// window subsystem: Windows opens no console window for it, so a player
// started by a double-click or from the Steam client shows none through
// loading. Started from a command prompt, it writes to the prompt's console
// all the same: each standard stream the parent did not hand over (a
// prompt hands none to a window program unless it redirects) goes to the
// parent's console when there is one. Streams handed over (a pipe, a file)
// stay as they are. Nothing on Linux.
#pragma once

namespace player {

// First thing at process start, before anything is written.
void AttachParentConsole();

}  // namespace player
