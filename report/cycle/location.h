// The observer's place for the whole run, read from the program's arguments
// at start-up and shown in the "Location" box.
#pragma once

#include "report/core/place.h"

namespace selvara {

// The observer's place for the whole run; written only by LoadLocation, which
// also sets its Caption.
extern LocationRecord Location;

// Reads the program's arguments, fills Location with the place and its
// caption and shows the caption in the "Location" box; returns when the user has
// closed it. On a bad number it shows the conversion's message in a box
// titled with the program's title and ends the program with exit code 0.
void LoadLocation();

}  // namespace selvara
