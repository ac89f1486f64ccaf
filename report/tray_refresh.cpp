#include "report/tray_refresh.h"

namespace selvara {

// The notification icon comes with the tray shell; until then the refresh
// has nothing to show its choice on.
void RefreshTrayIcon(std::int32_t, const std::string&) {}

}  // namespace selvara
