// The notification-icon record and the tray refresh of the status update:
// the phase icon and the tip.
#pragma once

#include <cstdint>
#include <string>

#include "platform/desktop/user32.h"

namespace selvara {

// The tray icon's record; filled when the hidden window is created, then
// its icon and tip are rewritten by each refresh.
extern platform::NOTIFYICONDATAA TrayIcon;

// Copies text into the tip field, cut to fit with its terminating zero.
void SetTrayTip(const std::string& text);

// The picture that shows the phase of icon n as seen from the southern
// hemisphere: the same disc mirrored left to right, which is the icon 30 - n
// (the new and the full moon are their own mirrors).
std::int32_t MirroredPhaseIcon(std::int32_t iconNumber);

// Loads the icon "PHASE" n (its mirror for an observer south of the
// equator), puts it and the tip into TrayIcon and modifies the tray icon.
void RefreshTrayIcon(std::int32_t iconNumber, const std::string& tip);

}  // namespace selvara
