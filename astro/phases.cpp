// The instants of the principal phases of the Moon and the searches for the
// phase before and after a date (Astronomical Algorithms, ch. 49).
#include "astro/phases.h"

#include <cstdint>
#include <iterator>

#include "astro/angles.h"
#include "astro/calendar.h"
#include "astro/constants.h"
#include "astro/phases_steps.h"
#include "platform/runtime/datetime.h"

namespace selvara {

namespace {

// One periodic term: the argument as multiples of M, M', F and Omega, and the
// power of E (0, 1 or 2) that multiplies the coefficient.
struct PhaseArgument {
  std::int8_t M;
  std::int8_t MPrime;
  std::int8_t F;
  std::int8_t Omega;
  std::int8_t EPower;
};

struct NewFullTerm {
  PhaseArgument Argument;
  Extended NewMoon;
  Extended FullMoon;
};

struct QuarterTerm {
  PhaseArgument Argument;
  Extended Coefficient;
};

struct PlanetaryTerm {
  Extended A;  // degrees
  Extended B;  // degrees per lunation
  Extended C;  // days
};

// Periodic terms of new moon and full moon, sine of the argument (ch. 49).
// Coefficients in days.
// clang-format off
constexpr NewFullTerm NewFullTerms[] = {
    {{0, 1, 0, 0, 0}, -0.40720L, -0.40614L},   // M'
    {{1, 0, 0, 0, 1}, 0.17241L, 0.17302L},     // M
    {{0, 2, 0, 0, 0}, 0.01608L, 0.01614L},     // 2M'
    {{0, 0, 2, 0, 0}, 0.01039L, 0.01043L},     // 2F
    {{-1, 1, 0, 0, 1}, 0.00739L, 0.00734L},    // M' - M
    {{1, 1, 0, 0, 1}, -0.00514L, -0.00515L},   // M' + M
    {{2, 0, 0, 0, 2}, 0.00208L, 0.00209L},     // 2M
    {{0, 1, -2, 0, 0}, -0.00111L, -0.00111L},  // M' - 2F
    {{0, 1, 2, 0, 0}, -0.00057L, -0.00057L},   // M' + 2F
    {{1, 2, 0, 0, 1}, 0.00056L, 0.00056L},     // 2M' + M
    {{0, 3, 0, 0, 0}, -0.00042L, -0.00042L},   // 3M'
    {{1, 0, 2, 0, 1}, 0.00042L, 0.00042L},     // M + 2F
    {{1, 0, -2, 0, 1}, 0.00038L, 0.00038L},    // M - 2F
    {{-1, 2, 0, 0, 1}, -0.00024L, -0.00024L},  // 2M' - M
    {{0, 0, 0, 1, 0}, -0.00017L, -0.00017L},   // Omega
    {{2, 1, 0, 0, 0}, -0.00007L, -0.00007L},   // M' + 2M
    {{0, 2, -2, 0, 0}, 0.00004L, 0.00004L},    // 2M' - 2F
    {{3, 0, 0, 0, 0}, 0.00004L, 0.00004L},     // 3M
    {{1, 1, -2, 0, 0}, 0.00003L, 0.00003L},    // M' + M - 2F
    {{0, 2, 2, 0, 0}, 0.00003L, 0.00003L},     // 2M' + 2F
    {{1, 1, 2, 0, 0}, -0.00003L, -0.00003L},   // M' + M + 2F
    {{-1, 1, 2, 0, 0}, 0.00003L, 0.00003L},    // M' - M + 2F
    {{-1, 1, -2, 0, 0}, -0.00002L, -0.00002L}, // M' - M - 2F
    {{1, 3, 0, 0, 0}, -0.00002L, -0.00002L},   // 3M' + M
    {{0, 4, 0, 0, 0}, 0.00002L, 0.00002L},     // 4M'
};
// clang-format on
static_assert(std::size(NewFullTerms) == 25);

// Periodic terms of the first and last quarter, sine of the argument (ch. 49).
// Coefficients in days.
// clang-format off
constexpr QuarterTerm QuarterTerms[] = {
    {{0, 1, 0, 0, 0}, -0.62801L},   // M'
    {{1, 0, 0, 0, 1}, 0.17172L},    // M
    {{1, 1, 0, 0, 1}, -0.01183L},   // M' + M
    {{0, 2, 0, 0, 0}, 0.00862L},    // 2M'
    {{0, 0, 2, 0, 0}, 0.00804L},    // 2F
    {{-1, 1, 0, 0, 1}, 0.00454L},   // M' - M
    {{2, 0, 0, 0, 2}, 0.00204L},    // 2M
    {{0, 1, -2, 0, 0}, -0.00180L},  // M' - 2F
    {{0, 1, 2, 0, 0}, -0.00070L},   // M' + 2F
    {{0, 3, 0, 0, 0}, -0.00040L},   // 3M'
    {{-1, 2, 0, 0, 1}, -0.00034L},  // 2M' - M
    {{1, 0, 2, 0, 1}, 0.00032L},    // M + 2F
    {{1, 0, -2, 0, 1}, 0.00032L},   // M - 2F
    {{2, 1, 0, 0, 2}, -0.00028L},   // M' + 2M
    {{1, 2, 0, 0, 1}, 0.00027L},    // 2M' + M
    {{0, 0, 0, 1, 0}, -0.00017L},   // Omega
    {{-1, 1, -2, 0, 0}, -0.00005L}, // M' - M - 2F
    {{0, 2, 2, 0, 0}, 0.00004L},    // 2M' + 2F
    {{1, 1, 2, 0, 0}, -0.00004L},   // M' + M + 2F
    {{-2, 1, 0, 0, 0}, 0.00004L},   // M' - 2M
    {{1, 1, -2, 0, 0}, 0.00003L},   // M' + M - 2F
    {{3, 0, 0, 0, 0}, 0.00003L},    // 3M
    {{0, 2, -2, 0, 0}, 0.00002L},   // 2M' - 2F
    {{-1, 1, 2, 0, 0}, 0.00002L},   // M' - M + 2F
    {{1, 3, 0, 0, 0}, -0.00002L},   // 3M' + M
};
// clang-format on
static_assert(std::size(QuarterTerms) == 25);

// The quarter correction W: the first row is the constant term, the others
// multiply the cosine of their argument (ch. 49). Coefficients in days.
constexpr QuarterTerm QuarterCorrectionTerms[] = {
    {{0, 0, 0, 0, 0}, 0.00306L},    // constant
    {{1, 0, 0, 0, 1}, -0.00038L},   // E cos M
    {{0, 1, 0, 0, 0}, 0.00026L},    // cos M'
    {{-1, 1, 0, 0, 0}, -0.00002L},  // cos(M' - M)
    {{1, 1, 0, 0, 0}, 0.00002L},    // cos(M' + M)
    {{0, 0, 2, 0, 0}, 0.00002L},    // cos 2F
};
static_assert(std::size(QuarterCorrectionTerms) == 6);

// Planetary arguments A = a + b k (the first also - 0.009173 T^2) and their
// sine coefficients (ch. 49). a in degrees, b in degrees per lunation, c in days.
// clang-format off
constexpr PlanetaryTerm PlanetaryTerms[] = {
    {299.77L, 0.107408L, 0.000325L},  {251.88L, 0.016321L, 0.000165L},
    {251.83L, 26.651886L, 0.000164L}, {349.42L, 36.412478L, 0.000126L},
    {84.66L, 18.206239L, 0.000110L},  {141.74L, 53.303771L, 0.000062L},
    {207.14L, 2.453732L, 0.000060L},  {154.84L, 7.306860L, 0.000056L},
    {34.52L, 27.261239L, 0.000047L},  {207.19L, 0.121824L, 0.000042L},
    {291.34L, 1.844379L, 0.000040L},  {161.72L, 24.198154L, 0.000037L},
    {239.56L, 25.513099L, 0.000035L}, {331.55L, 3.592518L, 0.000023L},
};
// clang-format on
static_assert(std::size(PlanetaryTerms) == 14);

static_assert(std::size(NewFullTerms) == steps::PhaseSineCount && std::size(QuarterTerms) == steps::PhaseSineCount &&
              std::size(QuarterCorrectionTerms) == steps::QuarterCosineCount + 1);

// The fundamental angles of a lunation, in degrees and not reduced.
struct LunationAngles {
  Extended M;
  Extended MPrime;
  Extended F;
  Extended Omega;
};

Extended ArgumentOf(const PhaseArgument& a, const LunationAngles& angles) {
  return a.M * angles.M + a.MPrime * angles.MPrime + a.F * angles.F + a.Omega * angles.Omega;
}

// The power of the eccentricity factor e that multiplies a term.
Extended FactorOf(const PhaseArgument& a, Extended e) {
  if (a.EPower == 2) return e * e;
  if (a.EPower == 1) return e;
  return 1;
}

// How far the searches may probe from their start. A phase instant lies at
// most 961 days from the probe date that computes it: the selectors -128 and
// 127 move k by 32 lunations, and from 1582-10-15 to 9999-12-31 the instants
// of every selector lie between 960.6 days before and 958.3 days after their
// probe. Any search from a date in that range therefore ends at a probe
// within that distance plus one step of 28 days.
constexpr Extended SearchReach = 1100;

// A probe before this date gives an instant before 1582-10-15, that is 0,
// whatever the selector.
Extended EarliestUsefulProbe() { return platform::EncodeDate(1582, 10, 15) - SearchReach; }

}  // namespace

std::int32_t steps::LunationNumber(DateTime x) {
  // Lunation number: 0 is the new moon of 2000-01-06. (49.2), with the years
  // since 2000 counted as days / 365.25.
  const Extended sinceD2000 = static_cast<Extended>(x) - Date2000();
  return Round32(sinceD2000 / DaysPerJulianCentury * 1236.85L);
}

steps::LunationTerms steps::ComputeLunationTerms(PhaseKind kind, std::int32_t k0) {
  LunationTerms terms{};
  terms.Kind = kind;
  terms.K0 = k0;

  // A quarter is kind / 4 lunations on.
  const Extended k = k0 + static_cast<Extended>(kind) / 4;
  const Extended T = k / 1236.85L;  // (49.3)

  // Mean phase (49.1).
  terms.Jde = 2451550.09765L + 29.530588853L * k + T * T * (0.0001337L + T * (-0.000000150L + T * 0.00000000073L));

  LunationAngles angles;
  angles.M = 2.5534L + 29.10535669L * k + T * T * (-0.0000218L - T * 0.00000011L);  // (49.4)
  angles.MPrime = 201.5643L + 385.81693528L * k +                                   // (49.5)
                  T * T * (0.0107438L + T * (0.00001239L - T * 0.000000058L));
  angles.F = 160.7108L + 390.67050274L * k +  // (49.6)
             T * T * (-0.0016341L + T * (-0.00000227L + T * 0.000000011L));
  angles.Omega = 124.7746L - 1.5637558L * k + T * T * (0.0020691L + T * 0.00000215L);  // (49.7)

  if (kind == NewMoon || kind == FullMoon) {
    for (std::size_t i = 0; i < std::size(NewFullTerms); ++i)
      terms.Sines[i] = SinDeg(ArgumentOf(NewFullTerms[i].Argument, angles));
  } else if (kind == FirstQuarter || kind == LastQuarter) {
    for (std::size_t i = 0; i < std::size(QuarterTerms); ++i)
      terms.Sines[i] = SinDeg(ArgumentOf(QuarterTerms[i].Argument, angles));
    for (std::size_t i = 1; i < std::size(QuarterCorrectionTerms); ++i)
      terms.Cosines[i - 1] = CosDeg(ArgumentOf(QuarterCorrectionTerms[i].Argument, angles));
  }

  // Planetary corrections; they apply to every selector.
  Extended p = 0;
  for (std::size_t i = 0; i < std::size(PlanetaryTerms); ++i) {
    const PlanetaryTerm& row = PlanetaryTerms[i];
    Extended a = row.A + row.B * k;
    if (i == 0) a = a - 0.009173L * T * T;
    p += row.C * SinDeg(a);
  }
  terms.Planetary = p;
  return terms;
}

DateTime steps::PhaseInstantOf(const LunationTerms& terms, DateTime x) {
  const PhaseKind kind = terms.Kind;

  // The eccentricity factor (47.6), its T taken from the date, not from the
  // lunation.
  const Extended sinceD2000 = static_cast<Extended>(x) - Date2000();
  const Extended td = sinceD2000 / DaysPerJulianCentury;
  const Extended e = 1 + td * (-0.002516L - td * 0.0000074L);

  Extended c = 0;
  if (kind == NewMoon || kind == FullMoon) {
    for (std::size_t i = 0; i < std::size(NewFullTerms); ++i) {
      const NewFullTerm& row = NewFullTerms[i];
      const Extended coefficient = kind == NewMoon ? row.NewMoon : row.FullMoon;
      c += coefficient * FactorOf(row.Argument, e) * terms.Sines[i];
    }
  } else if (kind == FirstQuarter || kind == LastQuarter) {
    for (std::size_t i = 0; i < std::size(QuarterTerms); ++i) {
      const QuarterTerm& row = QuarterTerms[i];
      c += row.Coefficient * FactorOf(row.Argument, e) * terms.Sines[i];
    }
    Extended w = QuarterCorrectionTerms[0].Coefficient;
    for (std::size_t i = 1; i < std::size(QuarterCorrectionTerms); ++i) {
      const QuarterTerm& row = QuarterCorrectionTerms[i];
      w += row.Coefficient * FactorOf(row.Argument, e) * terms.Cosines[i - 1];
    }
    c = kind == FirstQuarter ? c + w : c - w;
  }
  c = c + terms.Planetary;

  return JulianToDateTime(terms.Jde + c);
}

DateTime PhaseInstant(PhaseKind kind, DateTime x) {
  return steps::PhaseInstantOf(steps::ComputeLunationTerms(kind, steps::LunationNumber(x)), x);
}

namespace {

// The two searches, each written once, with the phase instant of a probe
// from instantOf(kind, probe).
template <typename InstantOf>
DateTime SearchPrevious(PhaseKind kind, DateTime x, InstantOf&& instantOf) {
  // A step of 28 days moves the lunation estimate by 0.948, less than one
  // lunation, so successive probes select the same or the previous lunation.
  DateTime t = ToDateTime(static_cast<Extended>(x) + 28);
  DateTime r = t;
  while (r > x) {
    // Either the probes have passed 1582-10-15, beyond which every probe
    // gives 0, which is after any x before 1899-12-30; or they have gone
    // farther back than a search from 1582..9999 ever goes, which happens
    // only far after 9999, where the terms in T^2 to T^4 carry every instant
    // far past its probe. Either way there is no instant to find, and without
    // this the loop would run on for up to billions of probes.
    if (t < EarliestUsefulProbe() || t < static_cast<Extended>(x) - SearchReach) return 0;
    r = instantOf(kind, t);
    t = ToDateTime(static_cast<Extended>(t) - 28);
  }
  return r;
}

template <typename InstantOf>
DateTime SearchNext(PhaseKind kind, DateTime x, InstantOf&& instantOf) {
  // This search ends by itself: no instant lies more than SearchReach before
  // its probe (the terms in T^2 to T^4 of the mean phase only add, and far
  // from 2000 they outgrow every correction), and an instant before
  // 1582-10-15 is 0, which is not below any x before 1899-12-30.
  DateTime t = ToDateTime(static_cast<Extended>(x) - 28);
  DateTime r = t;
  while (r < x) {
    // This probe would give 0 and end the search with it. It is not made:
    // more than 3.7 million years back the polynomials in T bring instants
    // back after 1899, and farther still the lunation number leaves 32 bits.
    if (t < EarliestUsefulProbe()) return 0;
    r = instantOf(kind, t);
    t = ToDateTime(static_cast<Extended>(t) + 28);
  }
  return r;
}

// The phase instant of a probe with the terms of its lunation from the
// table, computed into it when missing.
struct KeptInstant {
  steps::LunationTermsTable* Table;
  DateTime operator()(PhaseKind kind, DateTime t) const {
    const std::int32_t k0 = steps::LunationNumber(t);
    return steps::PhaseInstantOf(steps::LunationTermsOf(*Table, kind, k0), t);
  }
};

}  // namespace

const steps::LunationTerms& steps::LunationTermsOf(LunationTermsTable& table, PhaseKind kind, std::int32_t k0) {
  for (const LunationTerms& entry : table.Entries) {
    if (entry.Filled && entry.Kind == kind && entry.K0 == k0) return entry;
  }
  // Missing: computed into the entry filled longest ago. Should the
  // computation raise, the entry is left empty.
  LunationTerms& slot = table.Entries[table.Next];
  slot.Filled = false;
  slot = ComputeLunationTerms(kind, k0);
  slot.Filled = true;
  table.Next = (table.Next + 1) % std::size(table.Entries);
  return slot;
}

DateTime PreviousPhase(PhaseKind kind, DateTime x) { return SearchPrevious(kind, x, PhaseInstant); }

DateTime NextPhase(PhaseKind kind, DateTime x) { return SearchNext(kind, x, PhaseInstant); }

DateTime steps::PreviousPhaseWith(PhaseKind kind, DateTime x, LunationTermsTable& table) {
  return SearchPrevious(kind, x, KeptInstant{&table});
}

DateTime steps::NextPhaseWith(PhaseKind kind, DateTime x, LunationTermsTable& table) {
  return SearchNext(kind, x, KeptInstant{&table});
}

}  // namespace selvara
