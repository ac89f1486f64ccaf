// Sets the time zone (TZ), the locale or the run-time's clock for the length
// of a scope and puts the previous ones back afterwards, so each case runs
// through the real time-zone database and the C library's locale data.
#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "platform/runtime/datetime.h"

namespace selvara::testing {

class ScopedZone {
 public:
  explicit ScopedZone(const char* zone) {
    if (const char* old = std::getenv("TZ")) previous_ = old;
    if (zone != nullptr)
      setenv("TZ", zone, 1);
    else
      unsetenv("TZ");
    tzset();
  }
  ~ScopedZone() {
    if (previous_)
      setenv("TZ", previous_->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }
  ScopedZone(const ScopedZone&) = delete;
  ScopedZone& operator=(const ScopedZone&) = delete;

 private:
  std::optional<std::string> previous_;
};

// Switches LC_ALL to the named locale and reloads the program's regional
// settings from it. available() is false when the locale is not installed.
class ScopedLocale {
 public:
  explicit ScopedLocale(const char* name) : previous_(std::setlocale(LC_ALL, nullptr)) {
    available_ = std::setlocale(LC_ALL, name) != nullptr;
    platform::LoadRegionalSettings();
  }
  ~ScopedLocale() {
    std::setlocale(LC_ALL, previous_.c_str());
    platform::LoadRegionalSettings();
  }
  ScopedLocale(const ScopedLocale&) = delete;
  ScopedLocale& operator=(const ScopedLocale&) = delete;
  bool available() const { return available_; }

 private:
  std::string previous_;
  bool available_ = false;
};

// Replaces the run-time's clock by a fixed local time for the length of a
// scope.
class ScopedClock {
 public:
  explicit ScopedClock(platform::DateTime local) {
    Value = local;
    platform::SetClock([] { return Value; });
  }
  ~ScopedClock() { platform::SetClock(nullptr); }
  ScopedClock(const ScopedClock&) = delete;
  ScopedClock& operator=(const ScopedClock&) = delete;

 private:
  static inline platform::DateTime Value = 0;
};

}  // namespace selvara::testing
