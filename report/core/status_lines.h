// The status lines of the report: what each line tells, where it stands
// among the texts, which popup-menu entry shows it, between which separators
// and beside which picture. The report writes the lines by these names, and
// the menu, the command-line companion and the tests read them from here.
#pragma once

#include <cstddef>
#include <iterator>

namespace selvara {

// What a status line tells, in the order of the lines and of the menu.
enum class StatusLine {
  Phase,             // phase name and illuminated percentage; also the tray's tip
  Age,               // the Moon's age
  LastNewMoon,       // the last new moon,
  ThisFirstQuarter,  // the first quarter, full moon and last quarter of the
  ThisFullMoon,      // lunation begun then,
  ThisLastQuarter,
  NextNewMoon,  // and the next new moon after now
  MoonRise,     // the Moon's and the Sun's events of the universal-time day
  MoonTransit,
  MoonSet,
  SunRise,
  SunTransit,
  SunSet,
};

// The menu's groups of status entries, a separator after each.
enum class StatusGroup { PhaseAndAge, PhaseInstants, MoonEvents, SunEvents };

// The body whose picture stands beside the entry: "MOON" or "SUN".
enum class StatusBody { Moon, Sun };

struct StatusLineEntry {
  StatusLine Line;
  int Index;        // into the status texts
  unsigned MenuId;  // the command id of the menu entry: Index + 1
  StatusGroup Group;
  StatusBody Body;
};

// Every status line the report writes, in order.
inline constexpr StatusLineEntry StatusLineTable[] = {
    {StatusLine::Phase, 0, 1, StatusGroup::PhaseAndAge, StatusBody::Moon},
    {StatusLine::Age, 1, 2, StatusGroup::PhaseAndAge, StatusBody::Moon},
    {StatusLine::LastNewMoon, 2, 3, StatusGroup::PhaseInstants, StatusBody::Moon},
    {StatusLine::ThisFirstQuarter, 3, 4, StatusGroup::PhaseInstants, StatusBody::Moon},
    {StatusLine::ThisFullMoon, 4, 5, StatusGroup::PhaseInstants, StatusBody::Moon},
    {StatusLine::ThisLastQuarter, 5, 6, StatusGroup::PhaseInstants, StatusBody::Moon},
    {StatusLine::NextNewMoon, 6, 7, StatusGroup::PhaseInstants, StatusBody::Moon},
    {StatusLine::MoonRise, 7, 8, StatusGroup::MoonEvents, StatusBody::Moon},
    {StatusLine::MoonTransit, 8, 9, StatusGroup::MoonEvents, StatusBody::Moon},
    {StatusLine::MoonSet, 9, 10, StatusGroup::MoonEvents, StatusBody::Moon},
    {StatusLine::SunRise, 10, 11, StatusGroup::SunEvents, StatusBody::Sun},
    {StatusLine::SunTransit, 11, 12, StatusGroup::SunEvents, StatusBody::Sun},
    {StatusLine::SunSet, 12, 13, StatusGroup::SunEvents, StatusBody::Sun},
};

// The number of lines the report writes: 13.
inline constexpr int UsedStatusLineCount = static_cast<int>(std::size(StatusLineTable));

// Room for the status texts: two more than are written, which stay empty.
inline constexpr int StatusLineCount = 15;

// The row of a line.
constexpr const StatusLineEntry& StatusLineOf(StatusLine line) { return StatusLineTable[static_cast<int>(line)]; }

// The index of a line among the status texts.
constexpr int LineIndex(StatusLine line) { return StatusLineOf(line).Index; }

// The command id of the menu entry that shows a line.
constexpr unsigned LineMenuId(StatusLine line) { return StatusLineOf(line).MenuId; }

static_assert(UsedStatusLineCount == 13, "the menu shows thirteen status lines");
static_assert(UsedStatusLineCount <= StatusLineCount);
static_assert(
    [] {
      for (int i = 0; i < UsedStatusLineCount; ++i) {
        const StatusLineEntry& e = StatusLineTable[i];
        if (static_cast<int>(e.Line) != i || e.Index != i || e.MenuId != static_cast<unsigned>(i) + 1) return false;
        if (i > 0 && e.Group < StatusLineTable[i - 1].Group) return false;
      }
      return true;
    }(),
    "each row at the index of its line, menu id = index + 1, the groups in menu order");

}  // namespace selvara
