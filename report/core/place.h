// The observer's place: the built-in default or a name, latitude and
// longitude read from a list of arguments, and its one-line caption.
//
// Latitude is north positive, longitude WEST positive (east negative), in
// degrees; no range is checked.
#pragma once

#include <string>
#include <vector>

#include "astro/numeric.h"

namespace selvara {

struct LocationRecord {
  Extended Latitude;
  Extended Longitude;
  std::string Name;          // the place's name alone
  std::string Caption = {};  // its one-line caption (PlaceCaption), where a caller keeps that
};

inline constexpr Extended DefaultLatitude = 55.03L;
inline constexpr Extended DefaultLongitude = 1.25L;
inline constexpr const char* DefaultPlaceName = "Harlsend";

// The place that a list of arguments (the program's name left out) gives:
// with fewer than three, the defaults; otherwise the next-to-last argument is
// the latitude, the last the longitude, and the ones before them, joined by
// single blanks, the name. A number that does not read raises
// platform::EConvertError ("'<text>' is not a valid floating point value");
// the latitude is read first. Name holds the bare name, not the caption.
LocationRecord PlaceFromArguments(const std::vector<std::string>& arguments);

// name, blank, |latitude| with N or S, blank, |longitude| with W or E (no
// letter for exactly 0): "Harlsend 55.03N 1.25W".
std::string PlaceCaption(const std::string& name, Extended latitude, Extended longitude);

}  // namespace selvara
