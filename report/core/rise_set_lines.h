// The rise, transit and set lines of the Moon and the Sun for the current
// universal-time day at the observer's place.
#pragma once

#include <cstdint>
#include <string>

#include "astro/numeric.h"
#include "report/core/line_texts.h"

namespace selvara {

// What one slot shows.
struct SlotEvent {
  bool Found = false;    // false where the line shows no event
  DateTime Instant = 0;  // universal time, where found
};

// The six events, by slot (EventSlotTable).
struct RiseSetEvents {
  SlotEvent Slots[EventSlotCount];

  SlotEvent& operator[](EventSlot slot) { return Slots[static_cast<int>(slot)]; }
  const SlotEvent& operator[](EventSlot slot) const { return Slots[static_cast<int>(slot)]; }
};

// Writes the lines StatusLine::MoonRise to SunSet for the universal-time day
// of now at the place (latitude north positive, longitude west positive). An
// arithmetic error (ArithmeticError) in the Moon's or the Sun's computation,
// or in the day number of now, turns that body's three lines into
// "Rise: ---", "Transit: ---" and "Set: ---"; any other exception
// (std::bad_alloc) propagates.
void WriteRiseSetLines(DateTime now, Extended latitude, Extended longitude, std::string* lines, RiseSetEvents* events);

// Where the day search takes its events and texts from.
class EventSource {
 public:
  virtual ~EventSource() = default;
  // The event of the slot as its entry point (MoonRise to SunSet) computes
  // it for the whole day `day`; raises as the entry point does.
  virtual DateTime Event(EventSlot slot, std::int32_t day, Extended latitude, Extended longitude) = 0;
  // FormatLocalDateTime(t) for the slot's line.
  virtual std::string Text(EventSlot slot, DateTime t) = 0;
};

// WriteRiseSetLines with the events and texts from the source: the same day
// search, failure scopes and lines.
void WriteRiseSetLinesFrom(DateTime now, Extended latitude, Extended longitude, EventSource& source, std::string* lines,
                           RiseSetEvents* events);

}  // namespace selvara
