/*
 * Turns an argument list into a place, and a place into a caption. Coordinates stay signed in the
 * record; the caption alone turns the sign into a letter.
 */
#include "report/core/place.h"

#include <cmath>

#include "platform/runtime/numbers.h"

namespace selvara {

LocationRecord PlaceFromArguments(const std::vector<std::string>& arguments) {
  LocationRecord place{DefaultLatitude, DefaultLongitude, DefaultPlaceName};
  const std::size_t n = arguments.size();
  if (n < 3) return place;
  place.Latitude = platform::StrToFloat(arguments[n - 2]);
  place.Longitude = platform::StrToFloat(arguments[n - 1]);
  place.Name = arguments[0];
  // Stops before the two coordinates: with five arguments, only 1 and 2 are appended to argument
  // 0.
  for (std::size_t i = 1; i + 2 < n; ++i) {
    place.Name += ' ';
    place.Name += arguments[i];
  }
  return place;
}

std::string PlaceCaption(const std::string& name, Extended latitude, Extended longitude) {
  std::string caption = name;
  caption += ' ';
  // The magnitude is printed without its sign, which the letter after it carries.
  caption += platform::FloatToStr(fabsl(latitude));
  if (latitude > 0) caption += "N";
  if (latitude < 0) caption += "S";
  caption += ' ';
  caption += platform::FloatToStr(fabsl(longitude));
  if (longitude > 0) caption += "W";
  if (longitude < 0) caption += "E";
  return caption;
}

}  // namespace selvara
