// The proof the configure step asks for before it builds the quarter-turn
// reduction in (cmake/RadianTrig.cmake), and the suite runs again in every
// build: ReducedSin, ReducedCos and ReducedSinCos against the C library's
// sinl and cosl, bit for bit, at every decision edge of the reduction and
// over a random sample. Prints the C library's release on the first line
// and the counts on the second; exits 0 when no value differs, 1 otherwise.
//
//   radian_trig_check [random-arguments]
#include <gnu/libc-version.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "astro/radian_trig_reduction.h"
#include "tests/astro/trig_identity.h"

int main(int argc, char** argv) {
  using namespace selvara;
  const std::uint64_t count = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1'000'000;
  constexpr trig_identity::Trig Reduction{ReducedSin, ReducedCos, ReducedSinCos};
  std::uint64_t edges = 0;
  std::uint64_t differences = 0;
  for (Extended x : trig_identity::EdgeArguments()) {
    ++edges;
    differences += static_cast<std::uint64_t>(trig_identity::Differences(Reduction, x));
  }
  differences += trig_identity::RandomDifferences(Reduction, 20270102, count);
  std::printf("%s\n", gnu_get_libc_version());
  std::printf("%llu edge and %llu random arguments, %llu differences\n", static_cast<unsigned long long>(edges),
              static_cast<unsigned long long>(count), static_cast<unsigned long long>(differences));
  return differences == 0 ? 0 : 1;
}
