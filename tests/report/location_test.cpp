// The observer's place from the command line, its caption, and the boxes of
// the start-up.
#include <gtest/gtest.h>

#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "platform/runtime/arguments.h"
#include "platform/runtime/numbers.h"
#include "platform/scripted/scripted_surface.h"
#include "report/core/place.h"
#include "report/cycle/location.h"
#include "tests/platform/environment.h"

namespace selvara {
namespace {

using Arguments = std::vector<std::string>;

// Numbers are read and written under the C locale in force at the call, so the caller sets a
// ScopedLocale first. A conversion error passes through to the caller.
std::string CaptionOf(const Arguments& arguments) {
  const LocationRecord place = PlaceFromArguments(arguments);
  return PlaceCaption(place.Name, place.Latitude, place.Longitude);
}

// The last two arguments are latitude and longitude; those before them are joined with blanks into
// the name. With fewer than three arguments the whole default place is used, even if two of them
// are numbers. Positive longitudes lie west: "-10.75" becomes 10.75E. A zero of either sign gets
// no letter.
TEST(PlaceFromArguments, CaptionsOfTheExamples) {
  selvara::testing::ScopedLocale locale("C.UTF-8");
  const struct {
    Arguments Args;
    const char* Caption;
  } cases[] = {
      {{}, "Harlsend 55.03N 1.25W"},
      {{"Home"}, "Harlsend 55.03N 1.25W"},
      {{"12", "34"}, "Harlsend 55.03N 1.25W"},
      {{"Home", "59.91", "-10.75"}, "Home 59.91N 10.75E"},
      {{"Old", "Harbour", "Light", "40.71", "74.01"}, "Old Harbour Light 40.71N 74.01W"},
      {{"Equator", "0", "-0"}, "Equator 0 0"},
      {{"Pole", "-0", "0"}, "Pole 0 0"},
      {{"Cape", "-33.9", "-18.4"}, "Cape 33.9S 18.4E"},
      {{"Far", "100", "400"}, "Far 100N 400W"},
      {{"Tiny", "0.00001", "1e15"}, "Tiny 1E-5N 1E15W"},
      {{"Quoted name", " 12.5 ", "+1e1"}, "Quoted name 12.5N 10W"},
  };
  for (const auto& c : cases) EXPECT_EQ(CaptionOf(c.Args), c.Caption);
}

// Out-of-range degrees are kept as given: 400 is neither refused nor wrapped to 40.
TEST(PlaceFromArguments, NoRangeCheck) {
  const LocationRecord place = PlaceFromArguments({"Far", "100", "400"});
  EXPECT_EQ(place.Latitude, 100);
  EXPECT_EQ(place.Longitude, 400);
  EXPECT_EQ(place.Name, "Far");
}

// The message quotes the whole argument, and with two bad numbers it names the latitude: 'x', not
// 'y'.
TEST(PlaceFromArguments, BadNumbersNameTheArgument) {
  selvara::testing::ScopedLocale locale("C.UTF-8");
  const struct {
    Arguments Args;
    const char* Message;
  } cases[] = {
      {{"Home", "59.91N", "10.75E"}, "'59.91N' is not a valid floating point value"},
      {{"Home", "59.91", "10.75E"}, "'10.75E' is not a valid floating point value"},
      {{"Home", "x", "y"}, "'x' is not a valid floating point value"},
      {{"Home", "59,91", "10"}, "'59,91' is not a valid floating point value"},
  };
  for (const auto& c : cases) {
    try {
      PlaceFromArguments(c.Args);
      // Reached only when nothing was thrown; the failure is not fatal, so the remaining cases
      // still run.
      ADD_FAILURE() << c.Message << ": no error";
    } catch (const platform::EConvertError& e) {
      EXPECT_STREQ(e.what(), c.Message);
    }
  }
}

TEST(PlaceFromArguments, CommaLocale) {
  selvara::testing::ScopedLocale locale("de_DE.UTF-8");
  ASSERT_TRUE(locale.available());
  EXPECT_EQ(CaptionOf({"Home", "59,91", "-10,75"}), "Home 59,91N 10,75E");
  EXPECT_EQ(CaptionOf({}), "Harlsend 55,03N 1,25W");
  // The longitude "1,25" is well formed here, so the error comes from the point in the latitude.
  EXPECT_THROW(PlaceFromArguments({"Home", "55.03", "1,25"}), platform::EConvertError);
}

// The scripted surface, which closes each box at once (nothing else is
// scripted), writing each box to standard error as well.
class BoxWriter : public platform::ScriptedSurface {
 public:
  // Standard error is what the death tests can match: Boxes filled in their child process is lost
  // when it exits.
  void OpenBox(const platform::BoxView& box) override {
    std::cerr << "[" << box.Caption << "] " << box.Text << "\n";
    Boxes.push_back(box.Caption + ": " + box.Text);
    ScriptedSurface::OpenBox(box);
  }
  std::vector<std::string> Boxes;
};

class LoadLocationTest : public ::testing::Test {
 protected:
  // Location is global and outlives a test, so it is put back to the default place before each
  // load. The first element of argv stands for the program name.
  void Start(const std::vector<const char*>& argv) {
    platform::SetProgramArguments(static_cast<int>(argv.size()), argv.data());
    auto surface = std::make_unique<BoxWriter>();
    // Taken before the move, which hands ownership to the platform; the pointer is for use only
    // until TearDown replaces the surface.
    boxes_ = surface.get();
    platform::SetSurface(std::move(surface));
    Location = LocationRecord{DefaultLatitude, DefaultLongitude, DefaultPlaceName};
  }
  void TearDown() override { platform::SetSurface(nullptr); }
  BoxWriter* boxes_ = nullptr;
  selvara::testing::ScopedLocale locale_{"C.UTF-8"};
};

TEST_F(LoadLocationTest, ShowsTheCaptionInTheLocationBox) {
  Start({"selvara", "Old", "Harbour", "Light", "40.71", "74.01"});
  LoadLocation();
  EXPECT_EQ(Location.Name, "Old Harbour Light");
  EXPECT_EQ(Location.Caption, "Old Harbour Light 40.71N 74.01W");
  // Compared exactly with long double literals: where long double is wider than double, a value
  // rounded to double on the way would differ.
  EXPECT_EQ(Location.Latitude, 40.71L);
  EXPECT_EQ(Location.Longitude, 74.01L);
  ASSERT_EQ(boxes_->Boxes.size(), 1u);
  EXPECT_EQ(boxes_->Boxes[0], "Location: Old Harbour Light 40.71N 74.01W");
}

TEST_F(LoadLocationTest, DefaultPlaceStillShowsTheBox) {
  Start({"selvara", "59.91", "10.75"});
  LoadLocation();
  EXPECT_EQ(Location.Name, "Harlsend");
  EXPECT_EQ(Location.Caption, "Harlsend 55.03N 1.25W");
  EXPECT_EQ(Location.Latitude, DefaultLatitude);
  ASSERT_EQ(boxes_->Boxes.size(), 1u);
  EXPECT_EQ(boxes_->Boxes[0], "Location: Harlsend 55.03N 1.25W");
}

// Start runs inside the statement, so only the child process gets the arguments and the surface.
// The pattern is anchored at both ends: a further box, such as the Location one, would break the
// match.
TEST_F(LoadLocationTest, BadLastNumberShowsTheErrorBoxAndEndsWithZero) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        Start({"selvara", "Home", "59.91", "east"});
        LoadLocation();
      },
      ::testing::ExitedWithCode(0), "^\\[Selvara 2004\\] 'east' is not a valid floating point value\n$");
}

TEST_F(LoadLocationTest, BadLatitudeIsReportedFirst) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        Start({"selvara", "Home", "north", "east"});
        LoadLocation();
      },
      ::testing::ExitedWithCode(0), "^\\[Selvara 2004\\] 'north' is not a valid floating point value\n$");
}

}  // namespace
}  // namespace selvara
