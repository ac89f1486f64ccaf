// The companion's report of one instant and place as a JSON object: the
// status bar's fields (text, alt, tooltip, class, percentage), then the
// thirteen lines, the tip, the icon, the numbers and the eleven instants.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "report/core/place.h"
#include "report/core/snapshot.h"

namespace selvara {

// The report as one object. caption is the place's caption; icon is the
// picture the tray shows at the place (mirrored south of the equator); alt
// names the phase and its half, "gibbous-moon-waxing", for a status bar to
// choose its own glyph by.
nlohmann::ordered_json ReportJson(const std::string& caption, const LocationRecord& place, const StatusSnapshot& s);

}  // namespace selvara
