// The fixed texts of the status lines and what each shows, written once: the
// five phase instants (which search finds each, its label, its number in
// PhaseReport) and the six rise, transit and set slots (the body, the kind of
// event, the label with and without an event). Both ways of writing the
// report (WritePhaseLines and WriteRiseSetLines, and ComputeStatusFast), the
// companion's JSON and the tests read them from here.
#pragma once

#include <cstddef>
#include <iterator>

#include "astro/phases.h"
#include "astro/rise_transit_set.h"
#include "report/core/phase_lines.h"
#include "report/core/status_lines.h"

namespace selvara {

// Where the search for a phase instant starts and which way it runs.
enum class PhaseSearch {
  BackFromNow,        // PreviousPhase from now
  OnFromLastNewMoon,  // NextPhase from the last new moon (the row before)
  OnFromNow,          // NextPhase from now
};

struct PhaseInstantLine {
  StatusLine Line;
  PhaseKind Kind;
  PhaseSearch Search;
  DateTime PhaseReport::*Instant;  // where the report keeps the instant
  const char* Label;               // carries its own blanks, so the times line up
  const char* Name;                // the instant's key in the companion's JSON
};

// The phase instants in line order, which is also the order they are
// searched and written in.
inline constexpr PhaseInstantLine PhaseInstantLines[] = {
    {StatusLine::LastNewMoon, NewMoon, PhaseSearch::BackFromNow, &PhaseReport::LastNewMoon,
     "Last new moon: ", "last_new_moon"},
    {StatusLine::ThisFirstQuarter, FirstQuarter, PhaseSearch::OnFromLastNewMoon, &PhaseReport::FirstQuarter,
     "First quarter:       ", "first_quarter"},
    {StatusLine::ThisFullMoon, FullMoon, PhaseSearch::OnFromLastNewMoon, &PhaseReport::FullMoon,
     "Full moon:          ", "full_moon"},
    {StatusLine::ThisLastQuarter, LastQuarter, PhaseSearch::OnFromLastNewMoon, &PhaseReport::LastQuarter,
     "Last quarter:       ", "last_quarter"},
    {StatusLine::NextNewMoon, NewMoon, PhaseSearch::OnFromNow, &PhaseReport::NextNewMoon,
     "New new moon: ", "next_new_moon"},
};

// The rise, transit and set slots, in line order.
enum class EventSlot { MoonRise, MoonTransit, MoonSet, SunRise, SunTransit, SunSet };

struct EventSlotEntry {
  EventSlot Slot;
  StatusLine Line;  // its status line; the body is that line's picture
  EventKind Kind;
  const char* Label;    // before the instant; carries its own blanks
  const char* NoEvent;  // the whole line when the day has no such event
  const char* Name;     // the event's key in the companion's JSON
};

inline constexpr EventSlotEntry EventSlotTable[] = {
    {EventSlot::MoonRise, StatusLine::MoonRise, EventKind::Rise, "Rise:                   ", "Rise: ---", "moon_rise"},
    {EventSlot::MoonTransit, StatusLine::MoonTransit, EventKind::Transit, "Transit:                ", "Transit: ---",
     "moon_transit"},
    {EventSlot::MoonSet, StatusLine::MoonSet, EventKind::Set, "Set:                     ", "Set: ---", "moon_set"},
    {EventSlot::SunRise, StatusLine::SunRise, EventKind::Rise, "Rise:                   ", "Rise: ---", "sun_rise"},
    {EventSlot::SunTransit, StatusLine::SunTransit, EventKind::Transit, "Transit:                ", "Transit: ---",
     "sun_transit"},
    {EventSlot::SunSet, StatusLine::SunSet, EventKind::Set, "Set:                     ", "Set: ---", "sun_set"},
};

inline constexpr int EventSlotCount = static_cast<int>(std::size(EventSlotTable));

// The row of a slot.
constexpr const EventSlotEntry& EventSlotOf(EventSlot slot) { return EventSlotTable[static_cast<int>(slot)]; }

// The body whose event a slot holds: the picture of its line.
constexpr StatusBody SlotBody(EventSlot slot) { return StatusLineOf(EventSlotOf(slot).Line).Body; }

static_assert(
    [] {
      int next = LineIndex(StatusLine::LastNewMoon);
      for (const PhaseInstantLine& p : PhaseInstantLines) {
        if (LineIndex(p.Line) != next++) return false;
      }
      // The searches from the last new moon read the row that finds it.
      return PhaseInstantLines[0].Kind == NewMoon && PhaseInstantLines[0].Search == PhaseSearch::BackFromNow;
    }(),
    "the phase instants in line order, the last new moon first");
static_assert(
    [] {
      for (int i = 0; i < EventSlotCount; ++i) {
        const EventSlotEntry& e = EventSlotTable[i];
        if (static_cast<int>(e.Slot) != i || LineIndex(e.Line) != LineIndex(StatusLine::MoonRise) + i) return false;
      }
      return true;
    }(),
    "each slot at its index and on its line");

}  // namespace selvara
