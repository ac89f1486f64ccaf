// The status report of an instant and place with the results an update may
// take over from the update before it: the same record, byte for byte and
// bit for bit, as ComputeStatus gives, computed with each distinct position
// once and with what has not changed since the last tick kept.
#pragma once

#include <cstdint>
#include <string>

#include "astro/nutation_internal.h"
#include "astro/phases_internal.h"
#include "astro/rise_transit_set_internal.h"
#include "report/core/snapshot.h"
#include "report/core/status_lines.h"

namespace selvara {

// What one UT day contributes to the rise, transit and set computations:
// the places at its 0h, each computed once. All instants are whole days.
struct KeptDay {
  bool Filled = false;
  std::int32_t Day = 0;  // the day number; the instant 0h UT of it

  // Valid for ever once set: each is a pure function of Day.
  bool HasNutation = false, HasSiderealTime = false, HasSun = false, HasMoon = false;
  detail::Nutation Nutation;  // the series at 0h, shared by the Sun and the Moon
  Extended SiderealTime;      // mean sidereal time at Greenwich at 0h, degrees
  BodyPosition Sun;           // apparent geocentric places, as ComputeSunPosition
  BodyPosition Moon;          // and ComputeMoonPosition give them; the Moon's
                              // Distance is the one its parallax correction reads

  // Valid for the place KeptResults records (PlaceLatitude, PlaceLongitude),
  // and dropped with it when the place changes.
  bool HasTopocentricMoon = false;
  BodyPosition TopocentricMoon;  // Moon with TopocentricCorrection at height 0
  // The events of one RiseTransitSet call for this day, Moon [0] and Sun [1]:
  // the three kinds come from one set of working values, and when any of it
  // fails every kind fails with the same fault.
  bool HasEvents[2] = {false, false};
  bool EventsFailed[2] = {false, false};
  ArithmeticFault EventsFault[2];
  detail::DayEvents Events[2];
};

// What an update may reuse. Default-constructed it holds nothing (a cold
// update). It is owned by its caller: the tray's update cycle keeps one for
// the run; a one-shot report uses a fresh one. Every entry is a pure
// function of what it is looked up by (written beside it), so an entry
// found is valid, and a table that is full merely computes again. Not kept
// at all: the offset in force at each shown instant (asked of the zone at
// every tick, since TZ or the zone's file may change between ticks); the
// two searches from now, the last and the next new moon (the eccentricity
// factor of each probe follows the probe date, so they run at every tick,
// probe for probe as PreviousPhase and NextPhase, on the kept lunation
// terms); and the Sun and the Moon at now.
struct KeptResults {
  // Phase instants: the part of each probe that depends on the phase and the
  // lunation number alone; valid for ever.
  detail::LunationTermsTable Lunations;
  // The first quarter, full moon and last quarter searched from the last new
  // moon QuartersFrom (NextPhase of kinds 1, 2, 3 from it): each a pure
  // function of that instant, valid while the last new moon found is the
  // same to the bit.
  DateTime QuartersFrom = 0;
  bool HasQuarter[3] = {false, false, false};
  DateTime Quarter[3] = {0, 0, 0};

  // The place the place-bound entries of Days were computed for, compared bit
  // for bit; HasPlace false until the first rise, transit and set lines.
  bool HasPlace = false;
  Extended PlaceLatitude = 0, PlaceLongitude = 0;
  bool HasObserver = false;  // rho sin phi' and rho cos phi' of PlaceLatitude at height 0
  Extended RhoSinPhi = 0, RhoCosPhi = 0;

  // Days around the current UT day: a search for day D reads the events of
  // D - 1, D and D + 1, and they the places of D - 2 to D + 2; eight hold
  // those and the days the clock runs into next.
  KeptDay Days[8];
  unsigned NextDay = 0;  // the entry to fill next when a day is missing

  // The date-time texts of the last tick by status line, each with the
  // local DateTime it shows (the instant less the offset in force at it,
  // worked out afresh at every tick). The text of a local DateTime depends
  // besides only on the two patterns of the regional settings and on the C
  // library's LC_TIME locale (names of days and months, AM and PM), recorded
  // here: a tick that finds either changed drops every text.
  bool HasTextSettings = false;
  std::string ShortDateFormat, LongTimeFormat, TimeLocale;
  bool HasText[StatusLineCount] = {};
  DateTime TextLocal[StatusLineCount] = {};
  std::string Text[StatusLineCount];
};

// The same contract and the same results as ComputeStatus, including the
// lines left as they were when an error stops the report; kept is read and
// brought up to date.
void ComputeStatusFast(DateTime now, Extended latitude, Extended longitude, StatusSnapshot* snapshot,
                       KeptResults* kept);

}  // namespace selvara
