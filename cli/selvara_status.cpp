// selvara-status: the tray's thirteen status lines, or the whole report as
// JSON, for now or a given instant, at the default place or a given one.
#include <clocale>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/iso8601.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/numbers.h"
#include "report/location.h"
#include "report/snapshot.h"

#ifndef SELVARA_VERSION
#define SELVARA_VERSION "0"
#endif

namespace selvara {
namespace {

constexpr const char* Program = "selvara-status";
constexpr int UsageError = 2;

void PrintHelp() {
  std::cout <<
      "Usage: selvara-status [--at INSTANT] [--json] [--] [NAME... LATITUDE LONGITUDE]\n"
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
      "  --json        print one JSON object (also usable as a status-bar module)\n"
      "  --help        print this help and exit\n"
      "  --version     print the version and exit\n"
      "  --            end of options: what follows is the place\n"
      "\n"
      "Examples:\n"
      "  selvara-status\n"
      "  selvara-status Home 59.91 -10.75\n"
      "  selvara-status --at 2004-12-21T00:00Z --json Old Harbour Light 40.71 74.01\n"
      "\n"
      "Exit status: 0 on success, 2 for bad input.\n";
}

int Fail(const std::string& message) {
  std::cerr << Program << ": " << message << "\n"
            << "Try '" << Program << " --help' for more information.\n";
  return UsageError;
}

nlohmann::json InstantOrNull(bool found, DateTime instant) {
  if (!found) return nullptr;
  return FormatIsoInstant(instant);
}

// The phase name as a class for style sheets: "gibbous-moon".
std::string PhaseClass(std::int32_t percent, bool waxing) {
  std::string out;
  for (const char* c = PhaseName(percent, waxing); *c != '\0'; ++c)
    out += *c == ' ' ? '-' : static_cast<char>(*c >= 'A' && *c <= 'Z' ? *c - 'A' + 'a' : *c);
  while (!out.empty() && out.back() == '-') out.pop_back();
  return out;
}

nlohmann::ordered_json ReportJson(const std::string& caption, const StatusSnapshot& s) {
  nlohmann::ordered_json lines = nlohmann::ordered_json::array();
  std::string tooltip;
  for (int i = 0; i < 13; ++i) {
    lines.push_back(s.Lines[i]);
    tooltip += (i > 0 ? "\n" : "") + s.Lines[i];
  }
  const PhaseReport& p = s.Phase;
  const RiseSetEvents& e = s.Events;
  nlohmann::ordered_json events = {
      {"last_new_moon", FormatIsoInstant(p.LastNewMoon)},
      {"first_quarter", FormatIsoInstant(p.FirstQuarter)},
      {"full_moon", FormatIsoInstant(p.FullMoon)},
      {"last_quarter", FormatIsoInstant(p.LastQuarter)},
      {"next_new_moon", FormatIsoInstant(p.NextNewMoon)},
      {"moon_rise", InstantOrNull(e.Found[0], e.Instant[0])},
      {"moon_transit", InstantOrNull(e.Found[1], e.Instant[1])},
      {"moon_set", InstantOrNull(e.Found[2], e.Instant[2])},
      {"sun_rise", InstantOrNull(e.Found[3], e.Instant[3])},
      {"sun_transit", InstantOrNull(e.Found[4], e.Instant[4])},
      {"sun_set", InstantOrNull(e.Found[5], e.Instant[5])},
  };
  std::string text = s.Lines[0];
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return nlohmann::ordered_json{
      {"text", text},
      {"tooltip", tooltip},
      {"class", nlohmann::ordered_json::array({PhaseClass(p.Percent, p.Waxing), p.Waxing ? "waxing" : "waning"})},
      {"percentage", p.Percent},
      {"location", caption},
      {"at", FormatIsoInstant(p.Now)},
      {"lines", lines},
      {"tip", s.Lines[0]},
      {"icon", s.Icon},
      {"percent", p.Percent},
      {"waxing", p.Waxing},
      {"age_days", static_cast<double>(p.Age)},
      {"phase_angle", static_cast<double>(p.PhaseAngle)},
      {"illuminated_fraction", static_cast<double>(p.Fraction)},
      {"events", events},
  };
}

int Run(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  platform::LoadRegionalSettings();

  bool json = false, haveAt = false;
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
    } else if (options && a.size() > 1 && a[0] == '-' && !(a[1] >= '0' && a[1] <= '9') && a[1] != '.' &&
               a[1] != ',') {
      return Fail("unknown option '" + a + "'");
    } else {
      place.push_back(a);
    }
  }

  LocationRecord location{};
  try {
    location = PlaceFromArguments(place);
  } catch (const platform::EConvertError& e) {
    return Fail(e.what());
  }
  const std::string caption = PlaceCaption(location.Name, location.Latitude, location.Longitude);
  if (!haveAt) at = CurrentUniversalTime();

  StatusSnapshot snapshot{};
  ComputeStatus(at, location.Latitude, location.Longitude, &snapshot);

  if (json) {
    std::cout << ReportJson(caption, snapshot).dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
  } else {
    for (int i = 0; i < 13; ++i) std::cout << snapshot.Lines[i] << "\n";
  }
  std::cout.flush();
  return std::cout.good() ? 0 : 1;
}

}  // namespace
}  // namespace selvara

int main(int argc, char** argv) {
  try {
    return selvara::Run(argc, argv);
  } catch (const std::exception& e) {
    std::cerr << "selvara-status: " << e.what() << "\n";
    return 1;
  }
}
