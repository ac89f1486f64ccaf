// The run-time's last-resort handling of an error that nothing caught: a
// box with the error icon naming the error, then exit code 1.
#pragma once

namespace platform {

// Runs the program's body and returns its exit code; an escaped error is
// shown in a box titled `title` and gives 1. While that box is open no
// message reaches a window any more (timers and posted messages are dropped).
int RunWithLastResortHandler(int (*body)(), const char* title);

// Stops all dispatching to windows: timers and posted messages are dropped.
void EnterFatalErrorState();

}  // namespace platform
