// The rise, transit and set lines of the Moon and the Sun for the current
// universal-time day at the observer's place.
#pragma once

#include <cstdint>
#include <string>

#include "astro/numeric.h"

namespace selvara {

// The six events in line order: Moon rise, transit, set; Sun rise, transit, set.
struct RiseSetEvents {
  bool Found[6];      // false where the line shows no event
  DateTime Instant[6];  // universal time, where found
};

// Writes the lines StatusLine::MoonRise to SunSet for the universal-time day
// of now at the place (latitude north positive, longitude west positive). An
// arithmetic error (ArithmeticError) in the Moon's or the Sun's computation,
// or in the day number of now, turns that body's three lines into
// "Rise: ---", "Transit: ---" and "Set: ---"; any other exception
// (std::bad_alloc) propagates.
void WriteRiseSetLines(DateTime now, Extended latitude, Extended longitude, std::string* lines,
                       RiseSetEvents* events);

// Where the day search takes its events and texts from: Event(Context,
// index, day, latitude, longitude) is the event of line index (0 to 5, in
// the order of RiseSetEvents) as its entry point computes it for the whole
// day `day`, and raises as the entry point does; Text(Context, index, t) is
// FormatLocalDateTime(t) for that line.
struct EventSource {
  DateTime (*Event)(void* context, int index, std::int32_t day, Extended latitude, Extended longitude);
  std::string (*Text)(void* context, int index, DateTime t);
  void* Context;
};

// WriteRiseSetLines with the events and texts from the source: the same day search,
// failure scopes and lines.
void WriteRiseSetLinesFrom(DateTime now, Extended latitude, Extended longitude, const EventSource& source,
                           std::string* lines, RiseSetEvents* events);

}  // namespace selvara
