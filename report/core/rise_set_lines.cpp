// The rise, transit and set lines, with the search for an event on the
// current universal-time day.
#include "report/core/rise_set_lines.h"

#include <cmath>

#include "astro/local_time.h"
#include "astro/rise_transit_set.h"
#include "report/core/status_lines.h"

namespace selvara {

namespace {

// The universal-time day an instant falls on: its day number rounded down,
// so that an instant before 1899-12-30 (a negative DateTime) counts to the
// day it lies in, as every later one does. Raises as Trunc does for a value
// out of range or not a number.
std::int64_t DayOf(Extended t) { return Trunc(floorl(t)); }

// The event on day D: tried for D, then, when the result lies before D, for
// D + 1, then, when the result held lies after D, for D - 1. Each call
// computes for a whole day.
void WriteEventLine(std::int32_t day, Extended latitude, Extended longitude, const EventSlotEntry& e,
                    EventSource& source, std::string* lines, RiseSetEvents* events) {
  DateTime t = source.Event(e.Slot, day, latitude, longitude);
  if (DayOf(t) < day) t = source.Event(e.Slot, day + 1, latitude, longitude);
  if (DayOf(t) > day) t = source.Event(e.Slot, day - 1, latitude, longitude);
  SlotEvent& event = (*events)[e.Slot];
  event.Found = DayOf(t) == day;
  event.Instant = t;
  lines[LineIndex(e.Line)] = event.Found ? e.Label + source.Text(e.Slot, t) : e.NoEvent;
}

// One body's three lines as one failure scope: an arithmetic error in it
// (the body stays above or below its standard altitude all day, a day number
// out of range, or any other arithmetic fault of the ephemeris) stops the
// block and shows all three lines without an event. This is the only place
// where an arithmetic fault becomes "no event". It catches ArithmeticError
// alone: any other exception, running out of memory included, propagates.
void WriteBodyLines(StatusBody body, DateTime now, Extended latitude, Extended longitude, EventSource& source,
                    std::string* lines, RiseSetEvents* events) {
  try {
    const std::int32_t day = Trunc32(floorl(now));
    for (const EventSlotEntry& e : EventSlotTable) {
      if (SlotBody(e.Slot) == body) WriteEventLine(day, latitude, longitude, e, source, lines, events);
    }
  } catch (const ArithmeticError&) {
    for (const EventSlotEntry& e : EventSlotTable) {
      if (SlotBody(e.Slot) != body) continue;
      lines[LineIndex(e.Line)] = e.NoEvent;
      (*events)[e.Slot].Found = false;
    }
  }
}

// Each event computed afresh by its entry point, and its text.
class EntryPointSource final : public EventSource {
 public:
  DateTime Event(EventSlot slot, std::int32_t day, Extended latitude, Extended longitude) override {
    return RiseTransitSet(SlotBody(slot) == StatusBody::Sun, EventSlotOf(slot).Kind, day, latitude, longitude);
  }
  std::string Text(EventSlot, DateTime t) override { return FormatLocalDateTime(t); }
};

}  // namespace

void WriteRiseSetLinesFrom(DateTime now, Extended latitude, Extended longitude, EventSource& source, std::string* lines,
                           RiseSetEvents* events) {
  *events = RiseSetEvents{};
  WriteBodyLines(StatusBody::Moon, now, latitude, longitude, source, lines, events);
  WriteBodyLines(StatusBody::Sun, now, latitude, longitude, source, lines, events);
}

void WriteRiseSetLines(DateTime now, Extended latitude, Extended longitude, std::string* lines, RiseSetEvents* events) {
  EntryPointSource source;
  WriteRiseSetLinesFrom(now, latitude, longitude, source, lines, events);
}

}  // namespace selvara
