// The help files: where the program finds them.
#pragma once

#include <string>

#include "platform/core/surface.h"

namespace platform {

// The help file of that name (a name alone, no path): beside the program,
// in the share folder of its installation, or in the system's. A name with
// a slash, "." or ".." is not looked for and is not found.
HelpView FindHelp(const std::string& name);

// The text a help viewer shows: the file's, or the line saying it was not
// found.
std::string HelpShownText(const HelpView& help);

}  // namespace platform
