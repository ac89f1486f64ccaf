// The status lines of the report: the texts the popup menu shows above its
// commands, line 0 also being the tray's tip.
#pragma once

namespace selvara {

// Room for fifteen lines; the report writes the first thirteen, and menu
// entry id = line index + 1.
inline constexpr int StatusLineCount = 15;

}  // namespace selvara
