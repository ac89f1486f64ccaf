// The identity of a window class across the processes of one user: a lock
// file in a folder only that user can enter ($XDG_RUNTIME_DIR/selvara, or
// /tmp/selvara-<uid>, mode 0700), held locked while the window exists. Other
// users can neither create nor remove it; a copy that dies releases it.
#pragma once

#include <string>

namespace platform {

// Takes the identity of the class for this process: the descriptor that
// holds it (kept open while the window lives), or -1 when another running
// copy holds it already or no private folder can be had.
int ClaimClassIdentity(const std::string& className);

// Gives the identity back (unlocks and removes the lock file).
void ReleaseClassIdentity(const std::string& className, int descriptor);

// True when some running process of this user holds the identity.
bool ClassIdentityHeld(const std::string& className);

}  // namespace platform
