// The tray refresh of the status update: the phase icon and the tip.
#pragma once

#include <cstdint>
#include <string>

namespace selvara {

// Loads the icon "PHASE" iconNumber, copies tip (cut to the tip field) into
// the notification-icon record and modifies the tray icon with it.
void RefreshTrayIcon(std::int32_t iconNumber, const std::string& tip);

}  // namespace selvara
