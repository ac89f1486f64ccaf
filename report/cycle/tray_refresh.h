// The notification-icon record and the tray refresh of the status update:
// the phase icon and the tip.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/user32.h"

namespace selvara {

// The tray icon's record; filled when the hidden window is created, then
// its icon and tip are rewritten by each refresh.
extern platform::NOTIFYICONDATAA TrayIcon;

// Copies text into the tip field, cut to fit with its terminating zero.
void SetTrayTip(const std::string& text);

// Loads the icon "PHASE" n (its mirror for an observer south of the
// equator), puts it and the tip into TrayIcon and modifies the tray icon.
void RefreshTrayIcon(std::int32_t iconNumber, const std::string& tip);

}  // namespace selvara
