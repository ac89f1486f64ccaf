/*
 * Starts from the default place, lets three or more program arguments replace it, then captions,
 * stores and shows the result.
 */
#include "report/cycle/location.h"

#include "platform/core/user32.h"
#include "platform/runtime/arguments.h"
#include "platform/runtime/numbers.h"
#include "report/cycle/program_title.h"

namespace selvara {

LocationRecord Location{DefaultLatitude, DefaultLongitude, DefaultPlaceName};

void LoadLocation() {
  std::vector<std::string> arguments;
  for (int i = 1; i <= platform::ParamCount(); ++i) arguments.push_back(platform::ParamStr(i));
  // Work goes on in a copy, so Location changes only once the place and its caption are complete;
  // fewer than three arguments keep the defaults.
  LocationRecord place = Location;
  try {
    if (arguments.size() >= 3) place = PlaceFromArguments(arguments);
  } catch (const platform::EConvertError& e) {
    platform::MessageBoxA(platform::HWND{}, e.what(), ProgramTitle, platform::MB_OK);
    platform::ExitProcess(0);
  }
  place.Caption = PlaceCaption(place.Name, place.Latitude, place.Longitude);
  Location = place;
  platform::MessageBoxA(platform::HWND{}, Location.Caption.c_str(), "Location", platform::MB_OK);
}

}  // namespace selvara
