// The identity of a window class across the processes of one user: a lock
// on a file in a folder that only this user can change, held by every
// process of the user while it has a window of the class. Every such
// process holds a shared lock, so however many copies run (two may, when
// both looked before either had its window), the identity is held while any
// of them has its window, and a copy that dies releases its part.
//
// The folder is the first of these that is this user's own:
//   $XDG_RUNTIME_DIR/selvara       (XDG_RUNTIME_DIR this user's, closed to others)
//   $HOME/.cache/selvara           (the home folder this user's, closed to others;
//                                   the lock named after the host as well)
//   /tmp/selvara-<uid>             (only where the home folder cannot be used)
// each folder made with mode 0700 and, when it exists already, trusted only
// when it is a real folder of this user's that nobody else can enter. Every
// name under the first folder is opened relative to it without following
// links, so no other user can switch the guard off, hold it, or make the
// program write anywhere but in its own folder. Another user can only take
// the /tmp name first, which matters only without a usable home folder:
// then this copy says so on standard error and runs without the guard.
#pragma once

#include <string>

namespace platform {

// Takes this process's part of the identity of the class: the descriptor
// that holds it (kept open while the window lives), or -1 when no private
// folder can be had (said once on standard error) or the lock failed.
int ClaimClassIdentity(const std::string& className);

// Keeps the part taken: the same descriptor while its lock file still
// stands, a new one when the file was removed (a cleaner of old files) or
// nothing was held before, or -1 when it cannot be had now. Called on timer
// ticks; never waits.
int KeepClassIdentity(const std::string& className, int descriptor);

// Gives this process's part back. The lock file stays: another copy may hold
// it still.
void ReleaseClassIdentity(const std::string& className, int descriptor);

// True when some process of this user holds the identity (this one included).
bool ClassIdentityHeld(const std::string& className);

}  // namespace platform
