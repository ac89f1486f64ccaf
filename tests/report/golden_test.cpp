// Whole reports for fixed instants, places, zones and locales, compared
// with the values of the independent reference model in tests/reference:
// golden/status_cases.json (hand-picked cases, see tests/reference/README.md)
// and the published vectors, docs/vectors.json (drawn cases over 1600-2400
// and every latitude band, see docs/vectors.md).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/iso8601.h"
#include "platform/runtime/numbers.h"
#include "report/core/line_texts.h"
#include "report/core/place.h"
#include "report/core/snapshot.h"
#include "report/core/status_lines.h"
#include "tests/platform/environment.h"

namespace selvara {
namespace {

nlohmann::json Load(const std::string& path) {
  std::ifstream in(path);
  EXPECT_TRUE(in.good()) << path;
  return nlohmann::json::parse(in);
}

DateTime Instant(const std::string& iso) {
  DateTime t = 0;
  std::string why;
  EXPECT_TRUE(ParseIsoInstant(iso, &t, &why)) << iso << ": " << why;
  return t;
}

// One case: the caption or the error text of the place, the thirteen lines
// as exact texts, the values behind the first line, and the eleven instants
// to the millisecond (the reference rounds them so; a tie a microsecond
// away may round either way, hence "within").
void CheckCase(const nlohmann::json& c) {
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
    return;
  }
  ASSERT_FALSE(c.contains("error")) << "no error for " << c["error"];
  EXPECT_EQ(PlaceCaption(place.Name, place.Latitude, place.Longitude), c["caption"].get<std::string>());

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

  const auto& events = c["events"];
  constexpr double Millisecond = 1.0 / 86400000;
  // The keys are the reference model's: a name missing from its output
  // fails the lookup.
  for (const PhaseInstantLine& p : PhaseInstantLines) {
    ASSERT_TRUE(events.contains(p.Name)) << p.Name;
    EXPECT_NEAR(s.Phase.*p.Instant, Instant(events[p.Name]), Millisecond) << p.Name;
  }
  for (const EventSlotEntry& slot : EventSlotTable) {
    ASSERT_TRUE(events.contains(slot.Name)) << slot.Name;
    const auto& want = events[slot.Name];
    const SlotEvent& got = s.Events[slot.Slot];
    EXPECT_EQ(got.Found, !want.is_null()) << slot.Name;
    if (got.Found && !want.is_null()) {
      EXPECT_NEAR(got.Instant, Instant(want), Millisecond) << slot.Name;
    }
  }
}

TEST(GoldenReports, MatchTheReferenceModel) {
  const nlohmann::json cases = Load(std::string(SELVARA_GOLDEN_DIR) + "/status_cases.json");
  ASSERT_FALSE(cases.empty());
  for (const auto& c : cases) CheckCase(c);
}

TEST(PublishedVectors, MatchTheProgram) {
  const nlohmann::json vectors = Load(SELVARA_VECTORS_FILE);
  EXPECT_EQ(vectors["format"], "selvara-status-vectors");
  EXPECT_EQ(vectors["version"], 1);
  ASSERT_FALSE(vectors["cases"].empty());
  for (const auto& c : vectors["cases"]) CheckCase(c);
}

// What docs/vectors.md says the file covers is in it: a regenerated file
// that lost a band, a hemisphere, a kind of "---" line or a locale fails.
TEST(PublishedVectors, CoverWhatTheirDocumentPromises) {
  const nlohmann::json vectors = Load(SELVARA_VECTORS_FILE);
  std::set<std::string> seen;
  int errors = 0;
  for (const auto& c : vectors["cases"]) {
    if (c.contains("error")) {
      ++errors;
      continue;
    }
    for (const auto& tag : c["tags"]) seen.insert(tag.get<std::string>());
    seen.insert(c["locale"].get<std::string>());
    seen.insert("year-" + c["at"].get<std::string>().substr(0, 2) + "00s");
  }
  EXPECT_GT(errors, 0) << "no case of a number that is not a number";
  for (const char* want : {"mid",
                           "subpolar",
                           "polar",
                           "beyond-90",
                           "north",
                           "south",
                           "equator",
                           "dst-zone",
                           "no-dst-zone",
                           "dst-in-force",
                           "offset-changes-on-the-day",
                           "polar-day",
                           "polar-night",
                           "moon-no-events",
                           "no-moonrise",
                           "no-moontransit",
                           "no-moonset",
                           "C.UTF-8",
                           "en_US.UTF-8",
                           "de_DE.UTF-8",
                           "year-1600s",
                           "year-1700s",
                           "year-1800s",
                           "year-1900s",
                           "year-2000s",
                           "year-2100s",
                           "year-2200s",
                           "year-2300s",
                           "year-2400s"})
    EXPECT_TRUE(seen.count(want)) << "no case tagged " << want;
}

}  // namespace
}  // namespace selvara
