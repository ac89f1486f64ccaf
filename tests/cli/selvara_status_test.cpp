// selvara-status run as a user runs it: its output, its JSON and its errors.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "report/core/status_lines.h"

extern char** environ;

namespace {

using selvara::LineIndex;
using selvara::StatusLine;
using selvara::UsedStatusLineCount;

// What one run of the program left behind. Out and Err hold the complete text of the two streams,
// read only after the child has ended.
struct Result {
  // The exit code from 0 to 255, or 128 plus the signal number if a signal ended the child, so
  // signal 11 gives 139. It stays -1 if the child could not be started, a value no exit gives, so
  // a check for 0, 1 or 2 then fails.
  int Status = -1;
  std::string Out, Err;
};

// Copies the whole file through its stream buffer, line ends included. A file that cannot be
// opened gives an empty string and no error.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Where the child's standard output goes: a file read back afterwards, a
// device opened for writing (such as /dev/full), or nowhere (closed).
struct Output {
  // Used only if Closed is false. Null selects the temporary file that fills Result::Out.
  const char* Device = nullptr;
  // Takes precedence over Device. With either one set, the temporary file gets nothing and
  // Result::Out is empty.
  bool Closed = false;
};

// Runs selvara-status with the arguments in the zone and locale given.
Result RunStatus(const std::vector<std::string>& args, const char* zone = "UTC", const char* locale = "C.UTF-8",
                 Output output = {}) {
  // mkstemp writes the unique name over the six X in place, so these must be writable arrays. The
  // same arrays then name the files to read back and to unlink.
  char outPath[] = "/tmp/selvara-status-out-XXXXXX";
  char errPath[] = "/tmp/selvara-status-err-XXXXXX";
  const int out = mkstemp(outPath), err = mkstemp(errPath);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The actions run in the child before the program starts, so the test's own descriptor 1 is
  // untouched. Exactly one of the three is added for standard output.
  if (output.Closed)
    posix_spawn_file_actions_addclose(&actions, 1);
  else if (output.Device != nullptr)
    posix_spawn_file_actions_addopen(&actions, 1, output.Device, O_WRONLY, 0);
  else
    posix_spawn_file_actions_adddup2(&actions, out, 1);
  // Standard error goes to its own file in each of the three cases, so a message about a failed
  // standard output can still be read.
  posix_spawn_file_actions_adddup2(&actions, err, 2);
  // This is the child's entire environment: nothing is inherited from the shell that runs the
  // tests. LC_ALL overrides LANG and the single LC_ variables, so the locale given decides number,
  // date and character handling.
  std::vector<std::string> env = {std::string("TZ=") + zone, std::string("LC_ALL=") + locale, "PATH=/usr/bin:/bin"};
  // Both arrays hold bare pointers into the strings of env, program and copy. Those strings must
  // stay alive and unchanged until posix_spawn returns, and each array must end with a null
  // pointer.
  std::vector<char*> envp, argv;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  // posix_spawn does not search PATH, so SELVARA_STATUS has to expand to a path to the program,
  // not to a bare command name.
  std::string program = SELVARA_STATUS;
  argv.push_back(program.data());
  // argv needs pointers to writable characters, which the const args cannot give, hence the copy.
  std::vector<std::string> copy = args;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  Result r;
  // posix_spawn returns an error number instead of setting errno, and 0 means that the child
  // exists. Waiting for its end matters for the output too: before that the files may be
  // incomplete.
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    r.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  close(out);
  close(err);
  // Opening the files again by name starts at their first byte, wherever the child's writing left
  // the shared file offset. This has to come before the unlink calls, which remove the names.
  r.Out = ReadFile(outPath);
  r.Err = ReadFile(errPath);
  unlink(outPath);
  unlink(errPath);
  return r;
}

// Splits at line feeds. A final line feed adds no empty last element, empty text gives no lines,
// and an empty line in the middle is kept, so the size is the number of lines printed.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream s(text);
  for (std::string line; std::getline(s, line);) lines.push_back(line);
  return lines;
}

// Pins the plain report for one instant in the default UTC zone and C.UTF-8 locale, down to the
// padding blanks within the lines.
TEST(SelvaraStatus, PrintsTheThirteenLinesForAnInstant) {
  const Result r = RunStatus({"--at", "2004-12-21T00:00:00Z"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  const auto lines = Lines(r.Out);
  // This must be an ASSERT: the checks below index into the vector, and a short output would make
  // them read past its end.
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(UsedStatusLineCount)) << r.Out;
  // The blank at the end belongs to the line. The JSON keys "tip" and "tooltip" keep it, while
  // "text" drops it.
  EXPECT_EQ(lines[LineIndex(StatusLine::Phase)], "Gibbous moon 73% ");
  EXPECT_EQ(lines[LineIndex(StatusLine::LastNewMoon)], "Last new moon: 12/12/04 01:30:02");
  EXPECT_EQ(lines[LineIndex(StatusLine::ThisFirstQuarter)], "First quarter:       12/18/04 16:40:46");
  EXPECT_EQ(lines[LineIndex(StatusLine::ThisFullMoon)], "Full moon:          12/26/04 15:07:22");
  EXPECT_EQ(lines[LineIndex(StatusLine::ThisLastQuarter)], "Last quarter:       01/03/05 17:46:41");
  EXPECT_EQ(lines[LineIndex(StatusLine::NextNewMoon)], "New new moon: 01/10/05 12:03:49");
  // rfind with position 0 tests for a prefix. Only the label and its padding are pinned for the
  // rise and set lines, not their times.
  EXPECT_EQ(lines[LineIndex(StatusLine::MoonRise)].rfind("Rise:                   ", 0), 0u);
  EXPECT_EQ(lines[LineIndex(StatusLine::SunSet)].rfind("Set:                     ", 0), 0u);
  EXPECT_TRUE(r.Err.empty()) << r.Err;
}

// Three spellings of one instant: 01:00 at +01:00 is 00:00 universal time, and 19:00 on the 20th
// at -0500 is 00:00 on the 21st. The calls also cover the option joined by an equals sign,
// fractional seconds, an offset without a colon, and "--" before the place.
TEST(SelvaraStatus, AnOffsetNamesTheSameInstant) {
  const Result utc = RunStatus({"--at", "2004-12-21T00:00Z", "Home", "59.91", "-10.75"});
  const Result offset = RunStatus({"--at=2004-12-21T01:00:00.000+01:00", "Home", "59.91", "-10.75"});
  const Result compact = RunStatus({"--at", "2004-12-20T19:00-0500", "--", "Home", "59.91", "-10.75"});
  ASSERT_EQ(utc.Status, 0) << utc.Err;
  EXPECT_EQ(offset.Out, utc.Out);
  EXPECT_EQ(compact.Out, utc.Out);
}

// A place needs at least a name, a latitude and a longitude. Two numbers alone are not taken as
// coordinates: the run succeeds and reports the default place.
TEST(SelvaraStatus, FewerThanThreeWordsKeepTheDefaultPlace) {
  const Result two = RunStatus({"--json", "--at", "2004-12-21T00:00Z", "59.91", "-10.75"});
  ASSERT_EQ(two.Status, 0) << two.Err;
  EXPECT_EQ(nlohmann::json::parse(two.Out)["location"], "Harlsend 55.03N 1.25W");
}

// Runs in a comma locale and a zone one hour ahead of universal time in December, to separate what
// follows the user's settings (coordinates, report lines) from what does not (the instants and
// numbers of the JSON).
TEST(SelvaraStatus, JsonCarriesTheReport) {
  const Result r = RunStatus({"--json", "--at", "2004-12-21T00:00Z", "Old", "Harbour", "Light", "40.71", "74.01"},
                             "Europe/Berlin", "de_DE.UTF-8");
  // In a comma locale the point is not a decimal separator.
  EXPECT_EQ(r.Status, 2);
  EXPECT_NE(r.Err.find("'40.71' is not a valid floating point value"), std::string::npos) << r.Err;

  const Result ok = RunStatus({"--json", "--at", "2004-12-21T00:00Z", "Old", "Harbour", "Light", "40,71", "74,01"},
                              "Europe/Berlin", "de_DE.UTF-8");
  ASSERT_EQ(ok.Status, 0) << ok.Err;
  const auto j = nlohmann::json::parse(ok.Out);
  // Longitude counts positive to the west: 74,01 is shown as W, while -10.75 elsewhere in these
  // tests means east.
  EXPECT_EQ(j["location"], "Old Harbour Light 40,71N 74,01W");
  EXPECT_EQ(j["at"], "2004-12-21T00:00:00.000Z");
  ASSERT_EQ(j["lines"].size(), static_cast<std::size_t>(UsedStatusLineCount));
  // The line is local time in the locale's date format: 01:30:02 universal time becomes 02:30:02
  // in Berlin.
  EXPECT_EQ(j["lines"][LineIndex(StatusLine::LastNewMoon)], "Last new moon: 12.12.2004 02:30:02");
  EXPECT_EQ(j["tip"], j["lines"][LineIndex(StatusLine::Phase)]);
  EXPECT_EQ(j["tip"], "Gibbous moon 73% ");
  EXPECT_EQ(j["icon"], 13);
  EXPECT_EQ(j["percent"], 73);
  EXPECT_EQ(j["waxing"], true);
  // The fraction is not rounded, the percentage is: half a per cent is the most by which they may
  // differ.
  EXPECT_NEAR(j["illuminated_fraction"].get<double>() * 100, 73, 0.5);
  EXPECT_GT(j["phase_angle"].get<double>(), 0);
  // The age goes with the illuminated part: 9.64 days of a lunation of about 29.53 are some 117.5
  // degrees, and (1 - cos) / 2 of that is about 0.73. It is not the time since last_new_moon,
  // which is about 8.94 days here.
  EXPECT_NEAR(j["age_days"].get<double>(), 9.64, 0.01);
  // The events carry milliseconds in universal time. The report line shows this instant with
  // second 02, so the lines cut the fraction off and do not round it.
  EXPECT_EQ(j["events"]["last_new_moon"], "2004-12-12T01:30:02.930Z");
  // The first 21 characters reach to the tenth of a second, so the last two digits are left open.
  EXPECT_EQ(j["events"]["next_new_moon"].get<std::string>().substr(0, 21), "2005-01-10T12:03:49.4");
  for (const char* key : {"moon_rise", "moon_transit", "moon_set", "sun_rise", "sun_transit", "sun_set"})
    EXPECT_TRUE(j["events"][key].is_string()) << key;
  // The keys a status bar's custom module reads.
  EXPECT_EQ(j["text"], "Gibbous moon 73%");
  EXPECT_EQ(j["percentage"], 73);
  EXPECT_EQ(j["tooltip"].get<std::string>().substr(0, 18), "Gibbous moon 73% \n");
  EXPECT_EQ(j["class"], nlohmann::json::array({"gibbous-moon", "waxing"}));
}

TEST(SelvaraStatus, NoEventIsNull) {
  // Polar night: the Sun neither rises nor sets at 78 degrees north in December.
  const Result r = RunStatus({"--json", "--at", "2024-12-21T12:00Z", "Longyear", "78.22", "-15.65"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  const auto j = nlohmann::json::parse(r.Out);
  // Without an event the line is the label and three dashes, with no column padding. The transit
  // goes missing together with rise and set.
  EXPECT_EQ(j["lines"][LineIndex(StatusLine::SunRise)], "Rise: ---");
  EXPECT_EQ(j["lines"][LineIndex(StatusLine::SunTransit)], "Transit: ---");
  EXPECT_EQ(j["lines"][LineIndex(StatusLine::SunSet)], "Set: ---");
  EXPECT_TRUE(j["events"]["sun_rise"].is_null());
  EXPECT_TRUE(j["events"]["sun_transit"].is_null());
  EXPECT_TRUE(j["events"]["sun_set"].is_null());
}

// Each case must give status 2, its message on standard error and nothing on standard output, so
// input is checked before any printing. Of two bad words the first is named: "north", not "east".
// After --calendar, "-3" is read as MONTHS and refused, while "Home" starts a place.
TEST(SelvaraStatus, BadInputExitsWithTwo) {
  const struct {
    std::vector<std::string> Args;
    const char* Message;
  } cases[] = {
      {{"Home", "59.91", "east"}, "'east' is not a valid floating point value"},
      {{"Home", "north", "east"}, "'north' is not a valid floating point value"},
      {{"--frobnicate"}, "unknown option '--frobnicate'"},
      {{"--at"}, "option '--at' needs an instant"},
      {{"--at", "yesterday"}, "'yesterday' is not a valid instant"},
      {{"--at", "2004-12-21T00:00"}, "the time zone is missing"},
      {{"--at", "2004-02-30T00:00Z"}, "no such date or time"},
      {{"--at", "2004-12-21T24:00Z"}, "no such date or time"},
      {{"--at", "1000-01-01T00:00Z"}, "the year must lie between 1583 and 9998"},
      {{"--pretty", "--at", "2004-12-21"}, "is not a valid instant"},
      {{"--at", "2004-12-21T00:00+25:00"}, "offset from universal time is out of range"},
      {{"--at", "2004-12-21T00:00Zjunk"}, "is not a valid instant"},
      {{"--calendar", "0"}, "--calendar: '0': MONTHS must be a whole number from 1 to 1200"},
      {{"--calendar", "1201"}, "'1201': MONTHS must be a whole number from 1 to 1200"},
      {{"--calendar", "-3"}, "'-3': MONTHS must be a whole number from 1 to 1200"},
      {{"--calendar", "1.5"}, "'1.5': MONTHS must be a whole number from 1 to 1200"},
      {{"--calendar=twelve"}, "'twelve': MONTHS must be a whole number from 1 to 1200"},
      {{"--calendar="}, "'': MONTHS must be a whole number from 1 to 1200"},
      {{"--json", "--calendar"}, "--calendar cannot be used with --json: the calendar is iCalendar text"},
      {{"--calendar", "3", "--pretty"}, "--calendar cannot be used with --pretty"},
      {{"--calendar", "24", "--at", "9998-06-01T00:00Z"},
       "24 months from 9998-06-01T00:00:00.000Z would end after the year 9999"},
      {{"--calendar", "Home", "59.91", "east"}, "'east' is not a valid floating point value"},
  };
  for (const auto& c : cases) {
    const Result r = RunStatus(c.Args);
    EXPECT_EQ(r.Status, 2) << c.Message;
    EXPECT_NE(r.Err.find(c.Message), std::string::npos) << r.Err;
    EXPECT_TRUE(r.Out.empty()) << r.Out;
  }
}

// Coordinates copied from a map carry a point: the message names the
// separator this locale reads, and the number written with it.
TEST(SelvaraStatus, ANumberThatDoesNotReadNamesTheLocalesSeparator) {
  // The "as in" example appears only if the word becomes a number once its separator is exchanged:
  // 52.5 gives 52,5, but 1.2.3 gets none. In the fourth case the first bad word is reported,
  // although "east" would fail in any locale.
  const struct {
    std::vector<std::string> Args;
    const char* Locale;
    const char* Message;
  } cases[] = {
      {{"Berlin", "52.5", "-13.4"},
       "de_DE.UTF-8",
       "selvara-status: '52.5' is not a valid floating point value; this locale (de_DE.UTF-8) has the decimal "
       "separator ',', as in 52,5\n"},
      {{"Berlin", "52,5", "-13.4"},
       "de_DE.UTF-8",
       "selvara-status: '-13.4' is not a valid floating point value; this locale (de_DE.UTF-8) has the decimal "
       "separator ',', as in -13,4\n"},
      {{"Home", "59,91", "-10.75"},
       "en_US.UTF-8",
       "selvara-status: '59,91' is not a valid floating point value; this locale (en_US.UTF-8) has the decimal "
       "separator '.', as in 59.91\n"},
      {{"Home", "59.91", "east"},
       "de_DE.UTF-8",
       "selvara-status: '59.91' is not a valid floating point value; this locale (de_DE.UTF-8) has the decimal "
       "separator ',', as in 59,91\n"},
      {{"Home", "1.2.3", "0"},
       "C.UTF-8",
       "selvara-status: '1.2.3' is not a valid floating point value; this locale (C.UTF-8) has the decimal "
       "separator '.'\n"},
  };
  for (const auto& c : cases) {
    const Result r = RunStatus(c.Args, "UTC", c.Locale);
    EXPECT_EQ(r.Status, 2) << c.Message;
    // Compares the complete first line with its line feed. If there is no line feed, npos + 1
    // wraps to 0, the substring is empty and the check fails.
    EXPECT_EQ(r.Err.substr(0, r.Err.find('\n') + 1), c.Message);
  }
}

TEST(SelvaraStatus, HelpAndVersion) {
  const Result help = RunStatus({"--help"});
  EXPECT_EQ(help.Status, 0);
  EXPECT_EQ(
      help.Out.rfind("Usage: selvara-status [--at INSTANT] [--json] [--pretty] [--] [NAME... LATITUDE LONGITUDE]\n", 0),
      0u);
  EXPECT_NE(
      help.Out.find("\n       selvara-status --calendar [MONTHS] [--at INSTANT] [--] [NAME... LATITUDE LONGITUDE]\n"),
      std::string::npos);
  const Result version = RunStatus({"--version"});
  EXPECT_EQ(version.Status, 0);
  EXPECT_EQ(version.Out.rfind("selvara-status ", 0), 0u);
  EXPECT_EQ(Lines(version.Out).size(), 1u);
}

// The result depends on the clock, so only the form is checked: the number of lines and an icon
// from 1 to 28.
TEST(SelvaraStatus, NowIsTheDefault) {
  const Result r = RunStatus({"--json"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  const auto j = nlohmann::json::parse(r.Out);
  EXPECT_EQ(j["lines"].size(), static_cast<std::size_t>(UsedStatusLineCount));
  EXPECT_GE(j["icon"].get<int>(), 1);
  EXPECT_LE(j["icon"].get<int>(), 28);
}

// A status bar's custom module reads one JSON object per line: the whole
// report must be one line, whatever the place's name holds, and --pretty
// must be the same data spread over lines for people.
TEST(SelvaraStatus, JsonIsOneLineAndPrettyTheSameData) {
  // The third name holds a line feed, a tab and quotes, which must come out escaped. The fourth
  // holds bytes that are not UTF-8, which must be replaced or escaped, since the parser rejects
  // ill-formed UTF-8.
  const struct {
    std::vector<std::string> Args;
    const char* Locale;
  } cases[] = {
      {{"--at", "2004-12-21T00:00Z"}, "C.UTF-8"},
      {{"--at", "2024-12-21T12:00Z", "Longyear", "78.22", "-15.65"}, "C.UTF-8"},  // null events
      {{"--at", "2004-12-21T00:00Z", "Old\nTown\twith \"quotes\"", "40,71", "74,01"}, "de_DE.UTF-8"},
      {{"--at", "2004-12-21T00:00Z", "Bad \xff\xfe bytes", "-33.87", "-151.21"}, "C.UTF-8"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> json = {"--json"}, pretty = {"--pretty"}, both = {"--json", "--pretty"};
    for (auto* v : {&json, &pretty, &both}) v->insert(v->end(), c.Args.begin(), c.Args.end());
    const Result one = RunStatus(json, "Europe/Berlin", c.Locale);
    ASSERT_EQ(one.Status, 0) << one.Err;
    ASSERT_FALSE(one.Out.empty());
    // The first line feed must be the last character, which proves both that there is one and that
    // there is no other.
    EXPECT_EQ(one.Out.find('\n'), one.Out.size() - 1) << one.Out;
    const auto data = nlohmann::json::parse(one.Out);
    EXPECT_TRUE(data.is_object());

    const Result many = RunStatus(pretty, "Europe/Berlin", c.Locale);
    ASSERT_EQ(many.Status, 0) << many.Err;
    EXPECT_GT(Lines(many.Out).size(), 40u) << many.Out;
    EXPECT_EQ(many.Out.substr(0, 12), "{\n  \"text\": ");
    // Compares parsed values, so white space and the order of keys do not matter. With both
    // options given, --pretty decides the layout.
    EXPECT_EQ(nlohmann::json::parse(many.Out), data);
    EXPECT_EQ(RunStatus(both, "Europe/Berlin", c.Locale).Out, many.Out);
  }
}

// alt is the phase's class and its half; icon the picture the tray shows at
// the place. The icon of a phase is the band of its percentage (1 up to 12
// per cent, 2 up to 20, ... 13 up to 78, 15 full), counted down from 29 for
// the waning half; south of the equator the tray shows the mirrored disc,
// 30 - n, which is the other half's picture (new and full stay). The
// instants: 2004-12-21 00:00 (73 per cent, the tray's own southern test
// shows PHASE17 for it), the last quarter of 2005-01-03 17:46, and days
// around the full moon of 2004-12-26 and the new moon of 2005-01-10.
TEST(SelvaraStatus, AltAndIconFollowThePhaseAndTheHemisphere) {
  // North and South add up to 30 except at new and full moon: 13 and 17, 22 and 8, 28 and 2. At
  // full moon 30 - 15 is 15 anyway, but the new moon's 1 has to be exempted, or it would become
  // 29.
  const struct {
    const char* At;
    const char* Alt;
    int Percent, North, South;
  } cases[] = {
      {"2004-12-15T00:00Z", "crescent-moon-waxing", 13, 2, 28},
      {"2004-12-21T00:00Z", "gibbous-moon-waxing", 73, 13, 17},
      {"2004-12-27T12:00Z", "full-moon-waning", 99, 15, 15},
      {"2005-01-03T17:46Z", "last-quarter-waning", 50, 22, 8},
      {"2005-01-07T00:00Z", "old-moon-waning", 17, 28, 2},
      {"2005-01-11T00:00Z", "new-moon-waxing", 1, 1, 1},
  };
  for (const auto& c : cases) {
    // The last two places mark the border: latitude 0 counts as north, and -0.01 is already
    // mirrored. "Just south" is also a name made of two words.
    const struct {
      std::vector<std::string> Place;
      int Icon;
    } places[] = {
        {{}, c.North},                                  // Harlsend, 55.03 N
        {{"Southport", "-33.87", "-151.21"}, c.South},  // 33.87 S
        {{"Equator", "0", "-32.5"}, c.North},           // on the equator: as in the north
        {{"Just", "south", "-0.01", "-32.5"}, c.South},
    };
    for (const auto& p : places) {
      std::vector<std::string> args = {"--json", "--at", c.At};
      args.insert(args.end(), p.Place.begin(), p.Place.end());
      const Result r = RunStatus(args);
      ASSERT_EQ(r.Status, 0) << r.Err;
      const auto j = nlohmann::json::parse(r.Out);
      // The same alt and percentage are expected at all four places: only the icon depends on the
      // hemisphere.
      EXPECT_EQ(j["alt"], c.Alt) << c.At;
      EXPECT_EQ(j["percent"], c.Percent) << c.At;
      EXPECT_EQ(j["icon"], p.Icon) << c.At << " " << j["location"];
      EXPECT_EQ(j["alt"], j["class"][0].get<std::string>() + "-" + j["class"][1].get<std::string>());
    }
  }
}

// The user's text in a message is shown with its control characters and
// escape sequences escaped, so that it cannot act on the terminal.
TEST(SelvaraStatus, MessagesEscapeTheUsersText) {
  // Some literals are split after a hex escape, because "\x9b2J" in one piece would take the 2 as
  // a further hex digit. The last two cases differ in locale: the two bytes of the u umlaut stay
  // in UTF-8 and are escaped in the C locale.
  const struct {
    std::vector<std::string> Args;
    const char* Locale;
    std::string Message;
  } cases[] = {
      {{"--\x1b[2J"}, "C.UTF-8", "unknown option '--\\e[2J'"},
      {{"--\x1b]0;title\x07"}, "C.UTF-8", "unknown option '--\\e]0;title\\a'"},
      {{"--at", "now\r\n\x7f"}, "C.UTF-8", "'now\\r\\n\\x7f' is not a valid instant"},
      {{"Home", "59.91",
        "\xc2\x9b"
        "2J"},
       "C.UTF-8",
       "'\\u009b2J' is not a valid floating point value"},
      {{"Home", "59.91",
        "\x9b"
        "2J"},
       "C.UTF-8",
       "'\\x9b2J' is not a valid floating point value"},
      {{"Home",
        "\xe2\x80\xae"
        "east",
        "1"},
       "C.UTF-8",
       "'\\u202eeast' is not a valid floating point value"},
      {{"--at", "Z\xc3\xbcrich\\"}, "C.UTF-8", "'Z\xc3\xbcrich\\\\' is not a valid instant"},
      {{"--at", "Z\xc3\xbcrich"}, "C", "'Z\\xc3\\xbcrich' is not a valid instant"},
  };
  for (const auto& c : cases) {
    const Result r = RunStatus(c.Args, "UTC", c.Locale);
    EXPECT_EQ(r.Status, 2) << c.Message;
    EXPECT_NE(r.Err.find(c.Message), std::string::npos) << r.Err;
    // Covers the whole of standard error, not just the expected message. Bytes from 0x80 up pass,
    // since printable UTF-8 may stay. The cast is needed where char is signed: there such a byte
    // is negative and would fail the comparison with 0x20.
    for (const char ch : r.Err) {
      const auto b = static_cast<unsigned char>(ch);
      EXPECT_TRUE(b == '\n' || (b >= 0x20 && b != 0x7f)) << c.Message << ": byte " << int{b};
    }
  }
}

// A report that cannot be written is an error with a message, not a silent
// status: a full device, or a standard output that is closed.
TEST(SelvaraStatus, AWriteErrorIsReported) {
  // Each write to /dev/full fails with ENOSPC. Where the device is missing, the whole test is
  // skipped, the closed output included.
  if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  // One entry for each way of printing: plain report, both JSON layouts, help, version and
  // calendar.
  const std::vector<std::string> printing[] = {
      {"--at", "2004-12-21T00:00Z"}, {"--json"}, {"--pretty"}, {"--help"}, {"--version"}, {"--calendar", "120"}};
  for (const auto& args : printing) {
    const Result full = RunStatus(args, "UTC", "C.UTF-8", {"/dev/full"});
    EXPECT_EQ(full.Status, 1) << args[0];
    // Equality, not a search: the error must be reported once and with nothing else beside it. The
    // wording after the last colon is the system's text for the error.
    EXPECT_EQ(full.Err, "selvara-status: error writing to standard output: No space left on device\n") << args[0];
    const Result closed = RunStatus(args, "UTC", "C.UTF-8", {nullptr, true});
    EXPECT_EQ(closed.Status, 1) << args[0];
    EXPECT_EQ(closed.Err, "selvara-status: error writing to standard output: Bad file descriptor\n") << args[0];
  }
  // Bad input writes nothing to standard output: only its own message.
  const Result bad = RunStatus({"--frobnicate"}, "UTC", "C.UTF-8", {"/dev/full"});
  // The full device makes no difference here: status 2 for bad input is not turned into the 1 of a
  // write error.
  EXPECT_EQ(bad.Status, 2);
  EXPECT_EQ(bad.Err.find("error writing"), std::string::npos) << bad.Err;
}

// --at takes exactly the instants whose universal time lies in 1583..9998,
// so every report's "at" can be given back to --at and gives the same
// report. The edges with the widest offsets, on both sides of each end.
TEST(SelvaraStatus, EveryAcceptedInstantRoundTrips) {
  // The limits apply after the offset is taken off and the instant is rounded to milliseconds. So
  // 23:59 at +23:59 on 1583-01-01 is just accepted as 00:00 universal time, one millisecond less
  // is refused, and at the upper end .9994 rounds down to .999 and stays while .9995 rounds up
  // into 9999.
  const struct {
    const char* At;
    const char* Universal;  // null: refused
  } cases[] = {
      {"1583-01-01T00:00Z", "1583-01-01T00:00:00.000Z"},
      {"1582-12-31T23:59:59.999Z", nullptr},
      {"1583-01-01T23:59+23:59", "1583-01-01T00:00:00.000Z"},
      {"1583-01-01T23:58:59.999+23:59", nullptr},
      {"1583-01-01T00:00+23:59", nullptr},
      {"1582-12-31T00:01-23:59", "1583-01-01T00:00:00.000Z"},
      {"1582-12-31T00:00:59.999-23:59", nullptr},
      {"9998-12-31T23:59:59.999Z", "9998-12-31T23:59:59.999Z"},
      {"9998-12-31T23:59:59.9994Z", "9998-12-31T23:59:59.999Z"},
      {"9998-12-31T23:59:59.9995Z", nullptr},  // rounds to 9999-01-01
      {"9999-01-01T23:58:59.999+23:59", "9998-12-31T23:59:59.999Z"},
      {"9999-01-01T23:59+23:59", nullptr},
      {"9998-12-31T00:00:59.999-23:59", "9998-12-31T23:59:59.999Z"},
      {"9998-12-31T00:01-23:59", nullptr},
      {"2004-12-21T01:00:00.0004+01:00", "2004-12-21T00:00:00.000Z"},
  };
  for (const auto& c : cases) {
    const std::vector<std::string> place = {"Southport", "-33.87", "-151.21"};
    std::vector<std::string> args = {"--json", "--at", c.At};
    args.insert(args.end(), place.begin(), place.end());
    const Result first = RunStatus(args);
    if (c.Universal == nullptr) {
      EXPECT_EQ(first.Status, 2) << c.At;
      EXPECT_NE(first.Err.find("the year must lie between 1583 and 9998 in universal time"), std::string::npos)
          << first.Err;
      continue;
    }
    ASSERT_EQ(first.Status, 0) << c.At << ": " << first.Err;
    const auto report = nlohmann::json::parse(first.Out);
    EXPECT_EQ(report["at"], c.Universal) << c.At;
    // Index 2 is the value after "--json" and "--at", so the order of args above must not change.
    args[2] = report["at"].get<std::string>();
    const Result again = RunStatus(args);
    ASSERT_EQ(again.Status, 0) << args[2] << ": " << again.Err;
    // The outputs must agree byte for byte. For the case with .0004 seconds this means that the
    // dropped part of a millisecond must not show anywhere in the first report.
    EXPECT_EQ(again.Out, first.Out) << c.At;
  }
}

}  // namespace
