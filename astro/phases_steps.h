// The steps of the phase instants (Astronomical Algorithms, ch. 49): what
// depends on the lunation alone apart from what depends on the date, so that
// the searches can take the first from a table kept by their caller
// (ComputeStatusFast keeps one across ticks); the tests read them too. The
// searches with a table give PreviousPhase and NextPhase, bit for bit.
#pragma once

#include <cstdint>

#include "astro/phases.h"

namespace selvara::steps {

inline constexpr int PhaseSineCount = 25;     // periodic terms of each phase
inline constexpr int QuarterCosineCount = 5;  // cosine terms of the quarter correction W

// The lunation number k0 that the date x selects ((49.2), rounded).
std::int32_t LunationNumber(DateTime x);

// What PhaseInstant computes from the phase and the lunation number alone:
// the mean phase, the sines of the periodic terms (and the cosines of W for
// a quarter) and the planetary correction. A pure function of Kind and K0.
struct LunationTerms {
  bool Filled = false;
  PhaseKind Kind;
  std::int32_t K0;
  Extended Jde;                          // mean phase (49.1), Julian Ephemeris Day
  Extended Sines[PhaseSineCount];        // in table order; unused for a kind outside 0..3
  Extended Cosines[QuarterCosineCount];  // quarters only
  Extended Planetary;                    // sum of the 14 planetary terms, days
};

LunationTerms ComputeLunationTerms(PhaseKind kind, std::int32_t k0);

// The phase instant from the terms of the lunation that x selects, with the
// eccentricity factor of the date x: PhaseInstant(kind, x) equals
// PhaseInstantOf(ComputeLunationTerms(kind, LunationNumber(x)), x) bit for
// bit.
DateTime PhaseInstantOf(const LunationTerms& terms, DateTime x);

// Lunation terms kept by a caller across calls. Every entry, once filled,
// stays valid for ever: it depends on nothing but its Kind and K0. A search
// touches a handful of lunations (two to four probes each), so sixteen
// entries hold every lunation of one update and of the ticks after it.
struct LunationTermsTable {
  LunationTerms Entries[16];
  unsigned Next = 0;  // the entry to fill next when one is missing
};

// The entry of the table for the phase and lunation, filled when missing.
const LunationTerms& LunationTermsOf(LunationTermsTable& table, PhaseKind kind, std::int32_t k0);

// PreviousPhase and NextPhase with the lunation terms from the table: the
// same searches, probe for probe, and the same results bit for bit.
DateTime PreviousPhaseWith(PhaseKind kind, DateTime x, LunationTermsTable& table);
DateTime NextPhaseWith(PhaseKind kind, DateTime x, LunationTermsTable& table);

}  // namespace selvara::steps
