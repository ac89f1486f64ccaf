/*
 * Keeps one shared tray record whose icon and tip are rewritten in place, then passed to the
 * shell. The picture depends on Location's latitude, so the place must be loaded before the first
 * refresh.
 */
#include "report/cycle/tray_refresh.h"

#include <algorithm>
#include <cstring>

#include "platform/runtime/numbers.h"
#include "report/core/phase_icon.h"
#include "report/cycle/location.h"

namespace selvara {

platform::NOTIFYICONDATAA TrayIcon{};

void SetTrayTip(const std::string& text) {
  const std::size_t n = std::min(text.size(), sizeof TrayIcon.szTip - 1);
  std::memcpy(TrayIcon.szTip, text.data(), n);
  TrayIcon.szTip[n] = '\0';
}

void RefreshTrayIcon(std::int32_t iconNumber, const std::string& tip) {
  const std::int32_t shown = ShownPhaseIcon(iconNumber, Location.Latitude);
  const std::string name = "PHASE" + platform::IntToStr(shown);
  TrayIcon.hIcon = platform::LoadIconA(platform::GetModuleHandleA(nullptr), name.c_str());
  SetTrayTip(tip);
  // NIM_MODIFY changes only an icon already added, found by the record's window and id.
  platform::Shell_NotifyIconA(platform::NIM_MODIFY, &TrayIcon);
}

}  // namespace selvara
