// The signal pipe: close signals and a surface's others arrive as bytes on
// the pipe and are told apart when drained; an ignored close signal stays
// ignored or is caught, as the surface asks; the earlier actions come back at
// the end; the third close signal nobody drained takes the default action,
// after the surface's last word.
#include <gtest/gtest.h>

#include <poll.h>
#include <unistd.h>

#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <vector>

#include "platform/core/signal_pipe.h"

namespace platform {
namespace {

void (*HandlerOf(int number))(int) {
  struct sigaction current {};
  sigaction(number, nullptr, &current);
  return current.sa_handler;
}

bool Readable(int fd) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 0) == 1 && (p.revents & POLLIN) != 0;
}

// Leaves the signals as the test found them, whatever it did to them.
class SignalPipe : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < Count; ++i) sigaction(Numbers[i], nullptr, &before_[i]);
  }
  void TearDown() override {
    CloseSignalPipe();
    for (int i = 0; i < Count; ++i) sigaction(Numbers[i], &before_[i], nullptr);
  }
  static constexpr int Count = 4;
  static constexpr int Numbers[Count] = {SIGINT, SIGTERM, SIGHUP, SIGWINCH};

 private:
  struct sigaction before_[Count] {};
};

TEST_F(SignalPipe, SignalsArriveAsBytesAndAreToldApart) {
  ASSERT_TRUE(OpenSignalPipe(IgnoredCloseSignals::StayIgnored, {SIGWINCH}, nullptr));
  const int readEnd = SignalPipeReadEnd();
  ASSERT_GE(readEnd, 0);
  EXPECT_FALSE(Readable(readEnd));
  struct Case {
    const char* Name;
    std::vector<int> Raised;
    bool Close;
    std::vector<int> Others;
  };
  const Case cases[] = {
      {"nothing", {}, false, {}},
      {"each close signal", {SIGINT}, true, {}},
      {"", {SIGTERM}, true, {}},
      {"", {SIGHUP}, true, {}},
      {"another signal asked for", {SIGWINCH}, false, {SIGWINCH}},
      {"mixed, the others in order", {SIGWINCH, SIGINT, SIGWINCH}, true, {SIGWINCH, SIGWINCH}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.Name << " #" << (&c - cases));
    for (int number : c.Raised) ASSERT_EQ(std::raise(number), 0);
    EXPECT_EQ(Readable(readEnd), !c.Raised.empty());
    const DrainedSignals drained = DrainSignalPipe();
    EXPECT_EQ(drained.Close, c.Close);
    EXPECT_EQ(drained.Others, c.Others);
    EXPECT_FALSE(Readable(readEnd));
  }
}

TEST_F(SignalPipe, OneAtATimeTheEarlierActionsBackAtTheEnd) {
  for (const IgnoredCloseSignals ignored : {IgnoredCloseSignals::StayIgnored, IgnoredCloseSignals::Caught}) {
    const bool caught = ignored == IgnoredCloseSignals::Caught;
    SCOPED_TRACE(caught ? "ignored ones caught" : "ignored ones left ignored");
    std::signal(SIGHUP, SIG_IGN);  // as under nohup
    std::signal(SIGTERM, SIG_DFL);
    ASSERT_TRUE(OpenSignalPipe(ignored, {}, nullptr));
    EXPECT_FALSE(OpenSignalPipe(ignored, {}, nullptr));
    EXPECT_EQ(HandlerOf(SIGHUP) == SIG_IGN, !caught);
    EXPECT_NE(HandlerOf(SIGTERM), SIG_DFL);
    EXPECT_EQ(HandlerOf(SIGWINCH), SIG_DFL);  // not asked for
    if (caught) {
      ASSERT_EQ(std::raise(SIGHUP), 0);
      EXPECT_TRUE(DrainSignalPipe().Close);
    }
    CloseSignalPipe();
    EXPECT_EQ(SignalPipeReadEnd(), -1);
    EXPECT_EQ(HandlerOf(SIGHUP), SIG_IGN);
    EXPECT_EQ(HandlerOf(SIGTERM), SIG_DFL);
    EXPECT_TRUE(DrainSignalPipe().Others.empty());
    CloseSignalPipe();  // again: nothing
  }
}

template <std::size_t N>
void Say(const char (&text)[N]) {
  [[maybe_unused]] const ssize_t n = write(STDERR_FILENO, text, N - 1);
}

void LastWord() { Say("the terminal put back\n"); }

// A program that does not read its input still ends on the third Ctrl-C;
// one that drains in between never does.
TEST_F(SignalPipe, TheThirdUnseenCloseSignalTakesTheDefaultAction) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::signal(SIGINT, SIG_DFL);
        if (!OpenSignalPipe(IgnoredCloseSignals::StayIgnored, {}, LastWord)) std::_Exit(3);
        for (int i = 0; i < 3; ++i) {
          std::raise(SIGINT);
          std::raise(SIGINT);
          if (!DrainSignalPipe().Close) std::_Exit(4);
        }
        Say("drained twice each time, still here\n");
        std::raise(SIGINT);
        std::raise(SIGINT);
        std::raise(SIGINT);
        std::_Exit(5);
      },
      ::testing::KilledBySignal(SIGINT), "^drained twice each time, still here\nthe terminal put back\n$");
}

}  // namespace
}  // namespace platform
