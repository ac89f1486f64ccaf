#include "cli/calendar.h"

#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "astro/calendar.h"
#include "cli/escaped_text.h"
#include "platform/runtime/datetime.h"
#include "report/core/phase_lines.h"

namespace selvara {
namespace {

constexpr const char* Replacement = "\xEF\xBF\xBD";  // U+FFFD

// The length of the well-formed UTF-8 sequence at text[i] (RFC 3629: no
// overlong form, no surrogate, nothing beyond U+10FFFF), or 0.
std::size_t Utf8SequenceAt(const std::string& text, std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char b = byte(i);
  if (b < 0x80) return 1;
  std::size_t n = 0;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (b >= 0xC2 && b <= 0xDF) {
    n = 2;
  } else if (b >= 0xE0 && b <= 0xEF) {
    n = 3;
    if (b == 0xE0) low = 0xA0;
    if (b == 0xED) high = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    n = 4;
    if (b == 0xF0) low = 0x90;
    if (b == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (i + n > text.size()) return 0;
  if (byte(i + 1) < low || byte(i + 1) > high) return 0;
  for (std::size_t k = 2; k < n; ++k)
    if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) return 0;
  return n;
}

// text with every byte of an ill-formed sequence replaced.
std::string ValidUtf8(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t n = Utf8SequenceAt(text, i);
    if (n == 0) {
      out += Replacement;
      ++i;
    } else {
      out.append(text, i, n);
      i += n;
    }
  }
  return out;
}

// Mean phase (49.1) solved for k: the lunation number of a phase instant.
// The true instant lies within a day of the mean one, far less than the
// half lunation that rounding allows.
std::int32_t LunationNumberOf(PhaseKind kind, DateTime instant) {
  const Extended k = (DateTimeToJulian(instant) - 2451550.09765L) / 29.530588853L - static_cast<Extended>(kind) / 4;
  return Round32(k);
}

// The instant the phase lines show for a phase one second after it, from
// the instant found of it. The searches take the eccentricity factor from
// the date they start at, so the lines' instant of a new moon drifts by some
// milliseconds over the weeks it is shown (tens over a lunation) and may
// cross a whole second: the instant of the moment the phase happens is the
// one the calendar gives, the same as the lines show just after it.
DateTime ShownInstant(PhaseKind kind, DateTime found) {
  const DateTime now = found + 1.0 / 86400;
  const DateTime newMoon = LunationNewMoon(now);
  return kind == NewMoon ? newMoon : LunationPhase(kind, newMoon);
}

// The label the UID carries for each phase, in PhaseKind order.
constexpr const char* PhaseLabels[] = {"new-moon", "first-quarter", "full-moon", "last-quarter"};
static_assert(std::size(PhaseLabels) == 4);

void AddLine(std::string* out, const std::string& line) { *out += FoldCalendarLine(line); }

}  // namespace

bool ParseCalendarMonths(const std::string& text, int* months, std::string* why) {
  const std::string range = "MONTHS must be a whole number from 1 to " + std::to_string(MaxCalendarMonths);
  if (text.empty()) {
    *why = range;
    return false;
  }
  long value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') {
      *why = range;
      return false;
    }
    // Saturates: a longer number is still out of range, never wrapped.
    if (value <= MaxCalendarMonths) value = value * 10 + (c - '0');
  }
  if (value < 1 || value > MaxCalendarMonths) {
    *why = range;
    return false;
  }
  *months = static_cast<int>(value);
  return true;
}

bool CalendarEnd(DateTime at, int months, DateTime* end) {
  platform::SYSTEMTIME st{};
  if (!platform::DateTimeToSystemTime(at, &st)) return false;
  const int monthIndex = st.wYear * 12 + (st.wMonth - 1) + months;
  const int year = monthIndex / 12, month = monthIndex % 12 + 1;
  if (year > 9999) return false;
  const int nextYear = month == 12 ? year + 1 : year, nextMonth = month == 12 ? 1 : month + 1;
  const int monthLength =
      static_cast<int>(platform::EncodeDate(nextYear, nextMonth, 1) - platform::EncodeDate(year, month, 1));
  const int day = st.wDay < monthLength ? st.wDay : monthLength;
  const DateTime date = platform::EncodeDate(year, month, day);
  *end = date + (platform::SystemTimeToDateTime(st) - platform::EncodeDate(st.wYear, st.wMonth, st.wDay));
  return true;
}

std::vector<CalendarPhase> CalendarPhases(DateTime at, DateTime end) {
  std::vector<CalendarPhase> phases;
  const auto add = [&](PhaseKind kind, DateTime found) {
    const DateTime instant = ShownInstant(kind, found);
    if (instant < end) phases.push_back({kind, LunationNumberOf(kind, instant), instant});
  };
  DateTime newMoon = LunationNewMoon(at);
  while (newMoon < end) {
    add(NewMoon, newMoon);
    DateTime last = newMoon;
    for (const PhaseKind kind : {FirstQuarter, FullMoon, LastQuarter}) {
      last = LunationPhase(kind, newMoon);
      add(kind, last);
    }
    // The next new moon as the phase lines show it from the last quarter
    // on; the lunation it begins is then searched from it, as the lines do.
    const DateTime next = FollowingNewMoon(last);
    if (!(next > newMoon)) break;  // no progress: the search left its range
    newMoon = next;
  }
  return phases;
}

std::string CalendarUtc(DateTime t) {
  platform::SYSTEMTIME st{};
  if (!platform::DateTimeToSystemTime(t, &st)) return std::string();
  char text[48];  // room for any WORD values the format might see
  std::snprintf(text, sizeof text, "%04u%02u%02uT%02u%02u%02uZ", unsigned{st.wYear}, unsigned{st.wMonth},
                unsigned{st.wDay}, unsigned{st.wHour}, unsigned{st.wMinute}, unsigned{st.wSecond});
  return text;
}

std::string CalendarUid(const CalendarPhase& phase) {
  return "lunation-k" + std::to_string(phase.Lunation) + "-" + PhaseLabels[phase.Kind] + "@selvara";
}

std::string CalendarPhaseName(PhaseKind kind) {
  // The phase line's names at the percentages and halves of each phase.
  struct Shown {
    std::int32_t Percent;
    bool Waxing;
  };
  constexpr Shown AtPhase[] = {{0, true}, {50, true}, {100, false}, {50, false}};
  static_assert(std::size(AtPhase) == 4);
  std::string name = PhaseName(AtPhase[kind].Percent, AtPhase[kind].Waxing);
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

std::string EscapeCalendarText(const std::string& utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    const std::size_t n = Utf8SequenceAt(utf8, i);
    if (n == 0) {
      out += Replacement;
      ++i;
      continue;
    }
    const char c = utf8[i];
    if (n > 1) {
      out.append(utf8, i, n);
    } else if (c == '\\' || c == ';' || c == ',') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7F) {
      out += Replacement;
    } else {
      out += c;
    }
    i += n;
  }
  return out;
}

std::string FoldCalendarLine(const std::string& line) {
  constexpr std::size_t MaxOctets = 75;
  std::string out;
  std::size_t width = 0;  // octets on the current line
  for (std::size_t i = 0; i < line.size();) {
    std::size_t n = Utf8SequenceAt(line, i);
    if (n == 0) n = 1;
    if (width + n > MaxOctets) {
      out += "\r\n ";
      width = 1;
    }
    out.append(line, i, n);
    width += n;
    i += n;
  }
  out += "\r\n";
  return out;
}

std::string LocaleTextToUtf8(const std::string& text) {
  if (LocaleIsUtf8()) return ValidUtf8(text);
  bool ascii = true;
  for (const char c : text) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) return text;
  iconv_t cd = iconv_open("UTF-8", nl_langinfo(CODESET));
  if (cd == reinterpret_cast<iconv_t>(-1)) return ValidUtf8(text);
  std::string out;
  std::string in = text;
  char* from = in.data();
  std::size_t left = in.size();
  char buffer[256];
  while (left > 0) {
    char* to = buffer;
    std::size_t room = sizeof buffer;
    const std::size_t r = iconv(cd, &from, &left, &to, &room);
    out.append(buffer, static_cast<std::size_t>(to - buffer));
    if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
      // A byte the character set has no character for, or a sequence cut
      // short: one replacement for it, and on.
      out += Replacement;
      ++from;
      --left;
    }
  }
  iconv_close(cd);
  return out;
}

std::string CalendarText(const std::vector<CalendarPhase>& phases, DateTime stamp, const std::string& caption,
                         const std::string& version) {
  std::string out;
  AddLine(&out, "BEGIN:VCALENDAR");
  AddLine(&out, "VERSION:2.0");
  AddLine(&out, "PRODID:-//Selvara//selvara-status " + version + "//EN");
  AddLine(&out, "CALSCALE:GREGORIAN");
  AddLine(&out, "X-WR-CALNAME:Moon phases");
  AddLine(&out, "X-WR-CALDESC:" +
                    EscapeCalendarText("Phases of the Moon, made by selvara-status for " + LocaleTextToUtf8(caption) +
                                       ". The instants are the same at every place."));
  const std::string dtstamp = CalendarUtc(stamp);
  for (const CalendarPhase& p : phases) {
    AddLine(&out, "BEGIN:VEVENT");
    AddLine(&out, "UID:" + CalendarUid(p));
    AddLine(&out, "DTSTAMP:" + dtstamp);
    AddLine(&out, "DTSTART:" + CalendarUtc(p.Instant));
    // A phase is an instant. Without an end, RFC 5545 makes the event end
    // where it starts, but calendar programs fill in an hour; an end equal
    // to the start is not allowed (DTEND must be later). A duration of
    // zero says it plainly.
    AddLine(&out, "DURATION:PT0S");
    AddLine(&out, "SUMMARY:" + EscapeCalendarText(CalendarPhaseName(p.Kind)));
    AddLine(&out, "TRANSP:TRANSPARENT");
    AddLine(&out, "END:VEVENT");
  }
  AddLine(&out, "END:VCALENDAR");
  return out;
}

}  // namespace selvara
