// The rise, transit and set lines, with the search for an event on the
// current universal-time day.
#include "report/core/rise_set_lines.h"

#include <cmath>

#include "astro/local_time.h"
#include "astro/rise_transit_set.h"
#include "report/core/status_lines.h"

namespace selvara {

namespace {

using EventFunction = DateTime (*)(DateTime, Extended, Extended);

struct EventLine {
  EventFunction Event;
  StatusLine Line;
  const char* Label;
  const char* NoEvent;
};

// Moon rise, transit, set; Sun rise, transit, set. The labels carry their
// own blanks so that the times line up in the menu.
constexpr EventLine EventLines[6] = {
    {MoonRise, StatusLine::MoonRise, "Rise:                   ", "Rise: ---"},
    {MoonTransit, StatusLine::MoonTransit, "Transit:                ", "Transit: ---"},
    {MoonSet, StatusLine::MoonSet, "Set:                     ", "Set: ---"},
    {SunRise, StatusLine::SunRise, "Rise:                   ", "Rise: ---"},
    {SunTransit, StatusLine::SunTransit, "Transit:                ", "Transit: ---"},
    {SunSet, StatusLine::SunSet, "Set:                     ", "Set: ---"},
};

// The universal-time day an instant falls on: its day number rounded down,
// so that an instant before 1899-12-30 (a negative DateTime) counts to the
// day it lies in, as every later one does. Raises as Trunc does for a value
// out of range or not a number.
std::int64_t DayOf(Extended t) { return Trunc(floorl(t)); }

// The event on day D: tried for D, then, when the result lies before D, for
// D + 1, then, when the result held lies after D, for D - 1. Each call
// computes for a whole day.
void WriteEventLine(std::int32_t day, Extended latitude, Extended longitude, int index, const EventSource& source,
                    std::string* lines, RiseSetEvents* events) {
  const EventLine& e = EventLines[index];
  DateTime t = source.Event(source.Context, index, day, latitude, longitude);
  if (DayOf(t) < day) t = source.Event(source.Context, index, day + 1, latitude, longitude);
  if (DayOf(t) > day) t = source.Event(source.Context, index, day - 1, latitude, longitude);
  events->Found[index] = DayOf(t) == day;
  events->Instant[index] = t;
  lines[LineIndex(e.Line)] = events->Found[index] ? e.Label + source.Text(source.Context, index, t) : e.NoEvent;
}

// One body's three lines as one failure scope: an arithmetic error in it
// (the body stays above or below its standard altitude all day, a day number
// out of range, or any other arithmetic fault of the ephemeris) stops the
// block and shows all three lines without an event. This is the only place
// where an arithmetic fault becomes "no event". It catches ArithmeticError
// alone: any other exception, running out of memory included, propagates.
void WriteBodyLines(int first, DateTime now, Extended latitude, Extended longitude, const EventSource& source,
                    std::string* lines, RiseSetEvents* events) {
  try {
    const std::int32_t day = Trunc32(floorl(now));
    for (int i = first; i < first + 3; ++i) WriteEventLine(day, latitude, longitude, i, source, lines, events);
  } catch (const ArithmeticError&) {
    for (int i = first; i < first + 3; ++i) {
      lines[LineIndex(EventLines[i].Line)] = EventLines[i].NoEvent;
      events->Found[i] = false;
    }
  }
}

// Each event computed afresh by its entry point, and its text.
DateTime EntryPointEvent(void*, int index, std::int32_t day, Extended latitude, Extended longitude) {
  return EventLines[index].Event(day, latitude, longitude);
}

std::string LocalText(void*, int, DateTime t) { return FormatLocalDateTime(t); }

}  // namespace

void WriteRiseSetLinesFrom(DateTime now, Extended latitude, Extended longitude, const EventSource& source,
                           std::string* lines, RiseSetEvents* events) {
  *events = RiseSetEvents{};
  WriteBodyLines(0, now, latitude, longitude, source, lines, events);
  WriteBodyLines(3, now, latitude, longitude, source, lines, events);
}

void WriteRiseSetLines(DateTime now, Extended latitude, Extended longitude, std::string* lines,
                       RiseSetEvents* events) {
  WriteRiseSetLinesFrom(now, latitude, longitude, EventSource{EntryPointEvent, LocalText, nullptr}, lines, events);
}

}  // namespace selvara
