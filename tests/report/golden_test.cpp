// Whole reports for fixed instants, places, zones and locales, compared
// with the values of the independent reference model in tests/reference
// (golden/status_cases.json; see tests/reference/README.md).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/iso8601.h"
#include "platform/runtime/numbers.h"
#include "report/core/place.h"
#include "report/core/snapshot.h"
#include "report/core/status_lines.h"
#include "tests/platform/environment.h"

namespace selvara {
namespace {

nlohmann::json LoadCases() {
  std::ifstream in(std::string(SELVARA_GOLDEN_DIR) + "/status_cases.json");
  return nlohmann::json::parse(in);
}

DateTime Instant(const std::string& iso) {
  DateTime t = 0;
  std::string why;
  EXPECT_TRUE(ParseIsoInstant(iso, &t, &why)) << iso << ": " << why;
  return t;
}

constexpr const char* EventKeys[] = {"moon_rise", "moon_transit", "moon_set", "sun_rise", "sun_transit", "sun_set"};

TEST(GoldenReports, MatchTheReferenceModel) {
  const nlohmann::json cases = LoadCases();
  ASSERT_FALSE(cases.empty());
  for (const auto& c : cases) {
    const std::string name = c["name"];
    SCOPED_TRACE(name);
    selvara::testing::ScopedZone zone(c["zone"].get<std::string>().c_str());
    selvara::testing::ScopedLocale locale(c["locale"].get<std::string>().c_str());
    ASSERT_TRUE(locale.available()) << c["locale"];

    const std::vector<std::string> arguments = c["arguments"];
    LocationRecord place{};
    try {
      place = PlaceFromArguments(arguments);
    } catch (const platform::EConvertError& e) {
      EXPECT_TRUE(c.contains("error")) << e.what();
      if (c.contains("error")) {
        EXPECT_EQ(e.what(), c["error"].get<std::string>());
      }
      continue;
    }
    ASSERT_FALSE(c.contains("error")) << "no error for " << c["error"];
    EXPECT_EQ(PlaceCaption(place.Name, place.Latitude, place.Longitude), c["caption"]);

    StatusSnapshot s{};
    ComputeStatus(Instant(c["at"]), place.Latitude, place.Longitude, &s);
    // The reference model writes as many lines as the table names.
    ASSERT_EQ(c["lines"].size(), static_cast<std::size_t>(UsedStatusLineCount));
    for (const StatusLineEntry& line : StatusLineTable)
      EXPECT_EQ(s.Lines[line.Index], c["lines"][line.Index].get<std::string>()) << "line " << line.Index;
    EXPECT_EQ(s.Phase.Percent, c["percent"]);
    EXPECT_EQ(s.Phase.Waxing, c["waxing"]);
    EXPECT_EQ(s.Icon, c["icon"]);
    EXPECT_NEAR(static_cast<double>(s.Phase.Age), c["age_days"].get<double>(), 1e-9);
    EXPECT_NEAR(static_cast<double>(s.Phase.PhaseAngle), c["phase_angle"].get<double>(), 1e-9);
    EXPECT_NEAR(static_cast<double>(s.Phase.Fraction), c["illuminated_fraction"].get<double>(), 1e-12);

    // Event instants to the millisecond (the reference rounds them so).
    const auto& events = c["events"];
    const DateTime phases[] = {s.Phase.LastNewMoon, s.Phase.FirstQuarter, s.Phase.FullMoon, s.Phase.LastQuarter,
                               s.Phase.NextNewMoon};
    const char* phaseKeys[] = {"last_new_moon", "first_quarter", "full_moon", "last_quarter", "next_new_moon"};
    constexpr double Millisecond = 1.0 / 86400000;
    for (int i = 0; i < 5; ++i)
      EXPECT_NEAR(phases[i], Instant(events[phaseKeys[i]]), Millisecond) << phaseKeys[i];
    for (int i = 0; i < 6; ++i) {
      const auto& want = events[EventKeys[i]];
      EXPECT_EQ(s.Events.Found[i], !want.is_null()) << EventKeys[i];
      if (s.Events.Found[i] && !want.is_null()) {
        EXPECT_NEAR(s.Events.Instant[i], Instant(want), Millisecond) << EventKeys[i];
      }
    }
  }
}

}  // namespace
}  // namespace selvara
