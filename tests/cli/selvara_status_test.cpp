// selvara-status run as a user runs it: its output, its JSON and its errors.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

extern char** environ;

namespace {

struct Result {
  int Status = -1;
  std::string Out, Err;
};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Runs selvara-status with the arguments in the zone and locale given.
Result RunStatus(const std::vector<std::string>& args, const char* zone = "UTC", const char* locale = "C.UTF-8") {
  char outPath[] = "/tmp/selvara-status-out-XXXXXX";
  char errPath[] = "/tmp/selvara-status-err-XXXXXX";
  const int out = mkstemp(outPath), err = mkstemp(errPath);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out, 1);
  posix_spawn_file_actions_adddup2(&actions, err, 2);
  std::vector<std::string> env = {std::string("TZ=") + zone, std::string("LC_ALL=") + locale, "PATH=/usr/bin:/bin"};
  std::vector<char*> envp, argv;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string program = SELVARA_STATUS;
  argv.push_back(program.data());
  std::vector<std::string> copy = args;
  for (auto& a : copy) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  Result r;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
    r.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  posix_spawn_file_actions_destroy(&actions);
  close(out);
  close(err);
  r.Out = ReadFile(outPath);
  r.Err = ReadFile(errPath);
  unlink(outPath);
  unlink(errPath);
  return r;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::stringstream s(text);
  for (std::string line; std::getline(s, line);) lines.push_back(line);
  return lines;
}

TEST(SelvaraStatus, PrintsTheThirteenLinesForAnInstant) {
  const Result r = RunStatus({"--at", "2004-12-21T00:00:00Z"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  const auto lines = Lines(r.Out);
  ASSERT_EQ(lines.size(), 13u) << r.Out;
  EXPECT_EQ(lines[0], "Gibbous moon 73% ");
  EXPECT_EQ(lines[2], "Last new moon: 12/12/04 01:30:02");
  EXPECT_EQ(lines[3], "First quarter:       12/18/04 16:40:46");
  EXPECT_EQ(lines[4], "Full moon:          12/26/04 15:07:22");
  EXPECT_EQ(lines[5], "Last quarter:       01/03/05 17:46:41");
  EXPECT_EQ(lines[6], "New new moon: 01/10/05 12:03:49");
  EXPECT_EQ(lines[7].rfind("Rise:                   ", 0), 0u);
  EXPECT_EQ(lines[12].rfind("Set:                     ", 0), 0u);
  EXPECT_TRUE(r.Err.empty()) << r.Err;
}

TEST(SelvaraStatus, AnOffsetNamesTheSameInstant) {
  const Result utc = RunStatus({"--at", "2004-12-21T00:00Z", "Home", "59.91", "-10.75"});
  const Result offset = RunStatus({"--at=2004-12-21T01:00:00.000+01:00", "Home", "59.91", "-10.75"});
  const Result compact = RunStatus({"--at", "2004-12-20T19:00-0500", "--", "Home", "59.91", "-10.75"});
  ASSERT_EQ(utc.Status, 0) << utc.Err;
  EXPECT_EQ(offset.Out, utc.Out);
  EXPECT_EQ(compact.Out, utc.Out);
}

TEST(SelvaraStatus, FewerThanThreeWordsKeepTheDefaultPlace) {
  const Result two = RunStatus({"--json", "--at", "2004-12-21T00:00Z", "59.91", "-10.75"});
  ASSERT_EQ(two.Status, 0) << two.Err;
  EXPECT_EQ(nlohmann::json::parse(two.Out)["location"], "Harlsend 55.03N 1.25W");
}

TEST(SelvaraStatus, JsonCarriesTheReport) {
  const Result r = RunStatus({"--json", "--at", "2004-12-21T00:00Z", "Old", "Harbour", "Light", "40.71", "74.01"}, "Europe/Berlin",
                       "de_DE.UTF-8");
  // In a comma locale the point is not a decimal separator.
  EXPECT_EQ(r.Status, 2);
  EXPECT_NE(r.Err.find("'40.71' is not a valid floating point value"), std::string::npos) << r.Err;

  const Result ok = RunStatus({"--json", "--at", "2004-12-21T00:00Z", "Old", "Harbour", "Light", "40,71", "74,01"},
                        "Europe/Berlin", "de_DE.UTF-8");
  ASSERT_EQ(ok.Status, 0) << ok.Err;
  const auto j = nlohmann::json::parse(ok.Out);
  EXPECT_EQ(j["location"], "Old Harbour Light 40,71N 74,01W");
  EXPECT_EQ(j["at"], "2004-12-21T00:00:00.000Z");
  ASSERT_EQ(j["lines"].size(), 13u);
  EXPECT_EQ(j["lines"][2], "Last new moon: 12.12.2004 02:30:02");
  EXPECT_EQ(j["tip"], j["lines"][0]);
  EXPECT_EQ(j["tip"], "Gibbous moon 73% ");
  EXPECT_EQ(j["icon"], 13);
  EXPECT_EQ(j["percent"], 73);
  EXPECT_EQ(j["waxing"], true);
  EXPECT_NEAR(j["illuminated_fraction"].get<double>() * 100, 73, 0.5);
  EXPECT_GT(j["phase_angle"].get<double>(), 0);
  EXPECT_NEAR(j["age_days"].get<double>(), 9.64, 0.01);
  EXPECT_EQ(j["events"]["last_new_moon"], "2004-12-12T01:30:02.930Z");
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
  EXPECT_EQ(j["lines"][10], "Rise: ---");
  EXPECT_EQ(j["lines"][11], "Transit: ---");
  EXPECT_EQ(j["lines"][12], "Set: ---");
  EXPECT_TRUE(j["events"]["sun_rise"].is_null());
  EXPECT_TRUE(j["events"]["sun_transit"].is_null());
  EXPECT_TRUE(j["events"]["sun_set"].is_null());
}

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
      {{"--at", "2004-12-21T00:00+25:00"}, "offset from universal time is out of range"},
      {{"--at", "2004-12-21T00:00Zjunk"}, "is not a valid instant"},
  };
  for (const auto& c : cases) {
    const Result r = RunStatus(c.Args);
    EXPECT_EQ(r.Status, 2) << c.Message;
    EXPECT_NE(r.Err.find(c.Message), std::string::npos) << r.Err;
    EXPECT_TRUE(r.Out.empty()) << r.Out;
  }
}

TEST(SelvaraStatus, HelpAndVersion) {
  const Result help = RunStatus({"--help"});
  EXPECT_EQ(help.Status, 0);
  EXPECT_EQ(help.Out.rfind("Usage: selvara-status [--at INSTANT] [--json] [--] [NAME... LATITUDE LONGITUDE]\n", 0), 0u);
  const Result version = RunStatus({"--version"});
  EXPECT_EQ(version.Status, 0);
  EXPECT_EQ(version.Out.rfind("selvara-status ", 0), 0u);
  EXPECT_EQ(Lines(version.Out).size(), 1u);
}

TEST(SelvaraStatus, NowIsTheDefault) {
  const Result r = RunStatus({"--json"});
  ASSERT_EQ(r.Status, 0) << r.Err;
  const auto j = nlohmann::json::parse(r.Out);
  EXPECT_EQ(j["lines"].size(), 13u);
  EXPECT_GE(j["icon"].get<int>(), 1);
  EXPECT_LE(j["icon"].get<int>(), 28);
}

}  // namespace
