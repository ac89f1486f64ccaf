/*
 * Turns a computed snapshot into one JSON object whose keys keep the order they are added in. The
 * lines and the events are gathered first by walking the shared tables, so their order and names
 * come from there. The phase line and the phase name then give the short text and the style class.
 */
#include "cli/report_json.h"

#include <cstdint>

#include "cli/iso8601.h"
#include "report/core/line_texts.h"
#include "report/core/phase_icon.h"
#include "report/core/phase_lines.h"
#include "report/core/status_lines.h"

namespace selvara {
namespace {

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

}  // namespace

nlohmann::ordered_json ReportJson(const std::string& caption, const LocationRecord& place, const StatusSnapshot& s) {
  nlohmann::ordered_json lines = nlohmann::ordered_json::array();
  std::string tooltip;
  for (const StatusLineEntry& line : StatusLineTable) {
    lines.push_back(s.Lines[line.Index]);
    // The break goes before each line except index 0, so the tooltip does not end in one.
    tooltip += (line.Index > 0 ? "\n" : "") + s.Lines[line.Index];
  }
  const PhaseReport& p = s.Phase;
  nlohmann::ordered_json events = nlohmann::ordered_json::object();
  for (const PhaseInstantLine& line : PhaseInstantLines) events[line.Name] = FormatIsoInstant(p.*line.Instant);
  for (const EventSlotEntry& slot : EventSlotTable) {
    const SlotEvent& e = s.Events[slot.Slot];
    // An event that was not found keeps its key with null, so readers can rely on the key.
    events[slot.Name] = InstantOrNull(e.Found, e.Instant);
  }
  const std::string& tip = s.Lines[LineIndex(StatusLine::Phase)];
  // The text loses its trailing spaces here; "tip" keeps the line unchanged.
  std::string text = tip;
  while (!text.empty() && text.back() == ' ') text.pop_back();
  const std::string phase = PhaseClass(p.Percent, p.Waxing);
  const char* half = p.Waxing ? "waxing" : "waning";
  return nlohmann::ordered_json{
      {"text", text},
      {"alt", phase + "-" + half},
      {"tooltip", tooltip},
      {"class", nlohmann::ordered_json::array({phase, half})},
      {"percentage", p.Percent},
      {"location", caption},
      {"at", FormatIsoInstant(p.Now)},
      {"lines", lines},
      {"tip", tip},
      {"icon", ShownPhaseIcon(s.Icon, place.Latitude)},
      {"percent", p.Percent},
      {"waxing", p.Waxing},
      {"age_days", static_cast<double>(p.Age)},
      {"phase_angle", static_cast<double>(p.PhaseAngle)},
      {"illuminated_fraction", static_cast<double>(p.Fraction)},
      {"events", events},
  };
}

}  // namespace selvara
