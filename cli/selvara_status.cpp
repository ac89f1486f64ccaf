// selvara-status: the tray's thirteen status lines, or the whole report as
// JSON, for now or a given instant, at the default place or a given one; or
// the phases of the months ahead as an iCalendar file.
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/calendar.h"
#include "cli/escaped_text.h"
#include "cli/iso8601.h"
#include "cli/report_json.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/numbers.h"
#include "report/core/kept_results.h"
#include "report/core/phase_icon.h"
#include "report/core/phase_lines.h"
#include "report/core/place.h"
#include "report/core/snapshot.h"
#include "report/core/status_lines.h"
#include "report/core/universal_time.h"

#ifndef SELVARA_VERSION
#define SELVARA_VERSION "0"
#endif

namespace selvara {
namespace {

constexpr const char* Program = "selvara-status";
constexpr int OutputError = 1;
constexpr int UsageError = 2;

void PrintHelp() {
  // clang-format off
  std::cout <<
      "Usage: selvara-status [--at INSTANT] [--json] [--pretty] [--] [NAME... LATITUDE LONGITUDE]\n"
      "       selvara-status --calendar [MONTHS] [--at INSTANT] [--] [NAME... LATITUDE LONGITUDE]\n"
      "\n"
      "Prints the Moon's status lines as the Selvara tray menu shows them: the phase\n"
      "with its illuminated percentage, the Moon's age, this lunation's phases, and\n"
      "the rise, transit and set of the Moon and the Sun on the current day in\n"
      "universal time, in your time zone (TZ) and regional formats (LC_ALL, LC_TIME,\n"
      "LC_NUMERIC).\n"
      "\n"
      "The place is a name of one or more words followed by the latitude (north\n"
      "positive) and the longitude (WEST positive, east negative), in degrees, with\n"
      "your locale's decimal separator. With fewer than three words the default place,\n"
      "Harlsend 55.03N 1.25W, is used.\n"
      "\n"
      "Options:\n"
      "  --at INSTANT  report for INSTANT instead of now: ISO 8601 with Z or an offset,\n"
      "                seconds and fractions optional (2004-12-21T00:00Z,\n"
      "                2024-03-15T19:30:00+01:00)\n"
      "  --json        print the report as one JSON object on one line (also usable\n"
      "                as a status bar's custom module)\n"
      "  --pretty      print the same JSON object indented over several lines, for\n"
      "                people (implies --json)\n"
      "  --calendar [MONTHS]\n"
      "                print the phases as an iCalendar file (RFC 5545) for a\n"
      "                calendar program to import: every new moon, first quarter,\n"
      "                full moon and last quarter from the start of the lunation\n"
      "                in progress at INSTANT (or now) to MONTHS months after\n"
      "                INSTANT (default 12, at most 1200), each at the instant the\n"
      "                lines show for it, in universal time (not with --json)\n"
      "  --help        print this help and exit\n"
      "  --version     print the version and exit\n"
      "  --            end of options: what follows is the place\n"
      "\n"
      "Examples:\n"
      "  selvara-status\n"
      "  selvara-status Home 59.91 -10.75\n"
      "  selvara-status --at 2004-12-21T00:00Z --json Old Harbour Light 40.71 74.01\n"
      "  selvara-status --calendar 24 > moon-phases.ics\n"
      "\n"
      "Exit status: 0 on success, 1 when standard output cannot be written, 2 for\n"
      "bad input.\n";
  // clang-format on
}

// A message about bad input. It may quote the user's text, so control
// characters and escape sequences in it are shown escaped, never sent to
// the terminal.
int Fail(const std::string& message) {
  std::cerr << Program << ": " << EscapeControls(message, LocaleIsUtf8()) << "\n"
            << "Try '" << Program << " --help' for more information.\n";
  return UsageError;
}

// Writes text to standard output directly, past the streams' buffers, which
// hold nothing yet: a calendar is larger than they are, and a write that
// fails inside a buffer's flush loses its reason. False, with the reason in
// *why, when a write fails.
bool WriteWhole(const std::string& text, std::string* why) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(STDOUT_FILENO, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      *why = n < 0 ? std::strerror(errno) : "nothing written";
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// What a number that does not read is told after its message: the decimal
// separator of this locale, which coordinates copied from a map (written
// with a point) may not have, and the same number with it where that reads.
std::string SeparatorHint(const std::vector<std::string>& place) {
  const char separator = platform::CurrentRegionalSettings().DecimalSeparator;
  const char* locale = std::setlocale(LC_NUMERIC, nullptr);
  std::string hint = std::string("; this locale (") + (locale != nullptr ? locale : "C") +
                     ") has the decimal separator '" + separator + "'";
  const char other = separator == '.' ? ',' : '.';
  for (std::size_t i = place.size() >= 2 ? place.size() - 2 : place.size(); i < place.size(); ++i) {
    long double value = 0;
    if (platform::TryStrToFloat(place[i], &value)) continue;
    std::string swapped = place[i];
    for (char& c : swapped)
      if (c == other) c = separator;
    if (swapped != place[i] && platform::TryStrToFloat(swapped, &value)) hint += ", as in " + swapped;
    break;
  }
  return hint;
}

int Run(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  platform::LoadRegionalSettings();

  bool json = false, pretty = false, haveAt = false, calendar = false;
  int months = DefaultCalendarMonths;
  DateTime at = 0;
  std::vector<std::string> place;
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (options && a == "--") {
      options = false;
    } else if (options && (a == "--help" || a == "-h")) {
      PrintHelp();
      return 0;
    } else if (options && a == "--version") {
      std::cout << Program << " " << SELVARA_VERSION << "\n";
      return 0;
    } else if (options && a == "--json") {
      json = true;
    } else if (options && a == "--pretty") {
      json = pretty = true;
    } else if (options && (a == "--at" || a.rfind("--at=", 0) == 0)) {
      std::string value;
      if (a == "--at") {
        if (i + 1 >= argc) return Fail("option '--at' needs an instant");
        value = argv[++i];
      } else {
        value = a.substr(5);
      }
      std::string why;
      if (!ParseIsoInstant(value, &at, &why)) return Fail("--at: '" + value + "' is not a valid instant: " + why);
      haveAt = true;
    } else if (options && (a == "--calendar" || a.rfind("--calendar=", 0) == 0)) {
      // MONTHS is optional: the next word is taken for it when it looks like
      // a number, so that a place may follow the option directly.
      calendar = true;
      const auto number = [](const char* w) {
        return (w[0] >= '0' && w[0] <= '9') || ((w[0] == '-' || w[0] == '+') && w[1] >= '0' && w[1] <= '9');
      };
      std::string value;
      const bool given = a != "--calendar" || (i + 1 < argc && number(argv[i + 1]));
      if (given) value = a == "--calendar" ? argv[++i] : a.substr(11);
      std::string why;
      if (given && !ParseCalendarMonths(value, &months, &why)) return Fail("--calendar: '" + value + "': " + why);
    } else if (options && a.size() > 1 && a[0] == '-' && !(a[1] >= '0' && a[1] <= '9') && a[1] != '.' && a[1] != ',') {
      return Fail("unknown option '" + a + "'");
    } else {
      place.push_back(a);
    }
  }

  if (calendar && json)
    return Fail(std::string("--calendar cannot be used with ") + (pretty ? "--pretty" : "--json") +
                ": the calendar is iCalendar text, not JSON");

  LocationRecord location{};
  try {
    location = PlaceFromArguments(place);
  } catch (const platform::EConvertError& e) {
    return Fail(e.what() + SeparatorHint(place));
  }
  const std::string caption = PlaceCaption(location.Name, location.Latitude, location.Longitude);
  if (!haveAt) at = CurrentUniversalTime();

  if (calendar) {
    // DTSTAMP is the instant of the report: the moment the file is made, or
    // the --at instant, so that a calendar for a given instant is the same
    // bytes in every run.
    DateTime end = 0;
    if (!CalendarEnd(at, months, &end))
      return Fail("--calendar: " + std::to_string(months) + " months from " + FormatIsoInstant(at) +
                  " would end after the year 9999");
    std::string why;
    if (!WriteWhole(CalendarText(CalendarPhases(at, end), at, caption, SELVARA_VERSION), &why)) {
      std::cerr << Program << ": error writing to standard output: " << why << "\n";
      return OutputError;
    }
    return 0;
  }

  StatusSnapshot snapshot{};
  KeptResults kept;  // one report: nothing to take over
  ComputeStatusFast(at, location.Latitude, location.Longitude, &snapshot, &kept);

  if (json) {
    // One line unless pretty: a status bar reads one object per line.
    std::cout << ReportJson(caption, location, snapshot)
                     .dump(pretty ? 2 : -1, ' ', false, nlohmann::json::error_handler_t::replace)
              << "\n";
  } else {
    for (const StatusLineEntry& line : StatusLineTable) std::cout << snapshot.Lines[line.Index] << "\n";
  }
  return 0;
}

// Flushes and closes standard output. Every write goes through the C
// library's buffer, which keeps the error of a failed write, so a full disc
// or a closed pipe is seen here even when the write that failed came
// earlier. False, with the reason in *why where one is known, when any
// write or the close failed; a standard output that was never open and
// never written is no error.
bool CloseStandardOutput(std::string* why) {
  errno = 0;
  if (!std::cout.flush().good() || std::fflush(stdout) != 0 || std::ferror(stdout)) {
    if (errno != 0) *why = std::strerror(errno);
    return false;
  }
  // Closing the descriptor rather than the stream: the stream stays valid
  // for the library's own flush at exit, which then has nothing to write.
  if (close(STDOUT_FILENO) != 0 && errno != EBADF) {
    *why = std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace
}  // namespace selvara

int main(int argc, char** argv) {
  int status = 0;
  try {
    status = selvara::Run(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << selvara::Program << ": " << selvara::EscapeControls(e.what(), selvara::LocaleIsUtf8()) << "\n";
    status = 1;
  }
  std::string why;
  if (!selvara::CloseStandardOutput(&why)) {
    std::cerr << selvara::Program << ": error writing to standard output" << (why.empty() ? "" : ": ") << why << "\n";
    if (status == 0) status = selvara::OutputError;
  }
  return status;
}
