// Start-up, the single-instance guard and the message loop.
#include "platform/core/user32.h"
#include "platform/runtime/fpu.h"
#include "platform/runtime/timezone.h"
#include "report/cycle/location.h"
#include "report/cycle/update_status.h"
#include "tray/tray.h"

#ifndef SELVARA_VERSION
// Runs the tray program from the single-instance check to the end of its message loop.
// RunTrayProgram fills the shared place and time-zone texts before it creates the hidden window,
// because creation already sends messages to WindowProc. The loop then drives everything until a
// quit message arrives, and the shared texts are emptied last.
#define SELVARA_VERSION "0"
#endif

namespace selvara {

using namespace platform;

HWND MainWindow{};
std::string TimeZoneText;
std::string InitialTip;
namespace {
// The About notice after the program's title.
constexpr const char* AboutAfterTitle = ", version " SELVARA_VERSION
                                        "\nThe Moon's phase, age, rise and set in the notification area,"
                                        "\ncomputed from the formulas of Astronomical Algorithms."
                                        "\n(c) The Selvara developers";
}  // namespace
std::string AboutNotice = std::string(ProgramTitle) + AboutAfterTitle;

namespace {

// The whole name field up to its terminating zero, as 8-bit text.
std::string NarrowName(const WCHAR (&name)[32]) {
  std::string text;
  for (WCHAR c : name) {
    if (c == 0) break;
    text += c < 0x100 ? static_cast<char>(c) : '?';
  }
  return text;
}

void ReleaseGlobals() {
  TimeZoneText.clear();
  for (std::string& line : StatusLines) line.clear();
  InitialTip.clear();
  AboutNotice.clear();
  Location.Name.clear();
  Location.Caption.clear();
}

}  // namespace

std::string TimeZoneName() {
  TIME_ZONE_INFORMATION info{};
  switch (GetTimeZoneInformation(&info)) {
    case TIME_ZONE_ID_STANDARD: return NarrowName(info.StandardName);
    case TIME_ZONE_ID_DAYLIGHT: return NarrowName(info.DaylightName);
    default: return std::string();
  }
}

int RunTrayProgram() {
  const HINSTANCE instance = GetModuleHandleA(nullptr);

  // A running copy owns the window class: end at once, showing nothing.
  if (FindWindowA(ProgramTitle, nullptr) != HWND{}) return 0;

  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.lpszClassName = ProgramTitle;
  RegisterClassA(&windowClass);

  LastPercent = 199;
  LoadLocation();

  const std::string zone = TimeZoneName();
  // The leading newlines set the zone apart, as the About box appends this straight after the
  // place's name. An empty zone adds nothing.
  if (!zone.empty()) TimeZoneText = "\n\nTime zone: " + zone;

  // Window creation must leave the floating-point settings as they were.
  const WORD controlWord = Get8087CW();
  MainWindow = CreateWindowExA(0, ProgramTitle, ProgramTitle, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, HWND{}, HMENU{}, instance, nullptr);
  // Pending exceptions are cleared before the saved control word returns; otherwise, unmasking one
  // could raise it at the next floating-point instruction.
  ClearFpuExceptions();
  Set8087CW(controlWord);
  if (MainWindow == HWND{}) return 0;
  ShowWindow(MainWindow, SW_HIDE);

  MSG message{};
  // GetMessageA gives 0 for the quit message and -1 for an error; both end the loop.
  while (GetMessageA(&message, HWND{}, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  ReleaseGlobals();
  return 0;
}

}  // namespace selvara
