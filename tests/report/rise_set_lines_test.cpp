// The failure scope of the rise, transit and set lines: an arithmetic error
// becomes the "---" lines, any other exception leaves WriteRiseSetLines.
//
// This binary replaces the global operator new so that a test can make every
// allocation fail for the length of one call; unarmed, it is malloc.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <string>

#include "platform/runtime/datetime.h"
#include "report/core/rise_set_lines.h"
#include "report/core/status_lines.h"
#include "tests/platform/environment.h"

namespace {
std::atomic<bool> FailAllocations{false};
}  // namespace

void* operator new(std::size_t size) {
  if (FailAllocations.load(std::memory_order_relaxed)) throw std::bad_alloc();
  if (void* p = std::malloc(size != 0 ? size : 1)) return p;
  throw std::bad_alloc();
}
// Every other unaligned form is replaced as well, so that each block comes
// from malloc whichever form made it: the library's nothrow form (which
// std::stable_sort's buffer uses) or the array forms left to the sanitizer's
// allocator would be released here by free and reported as a mismatch.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (FailAllocations.load(std::memory_order_relaxed)) return nullptr;
  return std::malloc(size != 0 ? size : 1);
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return ::operator new(size, tag); }
// The replacement pair is malloc and free by design; GCC, seeing free reach
// a pointer from operator new once the two are inlined, would warn.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace selvara {
namespace {

// Each slot's line with its text without an event, written here as the
// user reads it.
const struct {
  StatusLine Line;
  EventSlot Slot;
  const char* NoEvent;
} EventLines[] = {
    {StatusLine::MoonRise, EventSlot::MoonRise, "Rise: ---"},
    {StatusLine::MoonTransit, EventSlot::MoonTransit, "Transit: ---"},
    {StatusLine::MoonSet, EventSlot::MoonSet, "Set: ---"},
    {StatusLine::SunRise, EventSlot::SunRise, "Rise: ---"},
    {StatusLine::SunTransit, EventSlot::SunTransit, "Transit: ---"},
    {StatusLine::SunSet, EventSlot::SunSet, "Set: ---"},
};

// An instant whose day number does not fit 32 bits, or is not a number, is
// an arithmetic error of both bodies' scopes: all six lines without an
// event, whatever the lines held before.
TEST(WriteRiseSetLines, DayNumberOutOfRangeGivesNoEventOnEveryLine) {
  const DateTime instants[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(), 2147483648.0, -2147483649.0};
  for (const DateTime now : instants) {
    SCOPED_TRACE(now);
    std::string lines[StatusLineCount];
    for (std::string& line : lines) line = "before";
    RiseSetEvents events{};
    for (SlotEvent& event : events.Slots) event.Found = true;
    WriteRiseSetLines(now, 55.03L, 1.25L, lines, &events);
    for (const auto& e : EventLines) {
      EXPECT_EQ(lines[LineIndex(e.Line)], e.NoEvent) << LineIndex(e.Line);
      EXPECT_FALSE(events[e.Slot].Found) << LineIndex(e.Line);
    }
    // The line before them and the room after the written lines.
    EXPECT_EQ(lines[LineIndex(StatusLine::NextNewMoon)], "before");
    EXPECT_EQ(lines[UsedStatusLineCount], "before");
  }
}

// Running out of memory while a line's text is formed is no arithmetic
// fault: it leaves the call instead of turning into "---". On 2004-12-21 at
// 55.03 N, 1.25 W all six events exist, so the first line formats a time.
TEST(WriteRiseSetLines, OutOfMemoryIsNotTakenForNoEvent) {
  selvara::testing::ScopedZone zone("UTC");
  selvara::testing::ScopedLocale locale("C.UTF-8");
  const DateTime now = platform::EncodeDate(2004, 12, 21) + 0.5;
  std::string lines[StatusLineCount];
  RiseSetEvents events{};
  WriteRiseSetLines(now, 55.03L, 1.25L, lines, &events);
  ASSERT_TRUE(events[EventSlot::MoonRise].Found) << lines[LineIndex(StatusLine::MoonRise)];

  bool raised = false;
  FailAllocations = true;
  try {
    WriteRiseSetLines(now, 55.03L, 1.25L, lines, &events);
  } catch (const std::bad_alloc&) {
    raised = true;
  }
  FailAllocations = false;
  EXPECT_TRUE(raised) << "the Moon's rise line is " << lines[LineIndex(StatusLine::MoonRise)];
}

}  // namespace
}  // namespace selvara
