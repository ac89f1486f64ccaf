// The close signals and a surface's others as bytes on a pipe.
#include "platform/core/signal_pipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <iterator>

namespace platform {

namespace {

constexpr int CloseSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int UnseenClosesBeforeDefault = 3;
constexpr std::size_t MostOthers = 4;

// What the handlers need, and nothing else: the pipe's ends, the count of
// close signals not yet drained, what runs before a default action, and the
// actions in place before ours (put back by CloseSignalPipe). Set before the
// handlers go in and cleared after they are out.
int g_read = -1;
int g_write = -1;
volatile sig_atomic_t g_unseenCloses = 0;
void (*g_beforeDefault)() = nullptr;
struct SavedAction {
  int Signal;
  struct sigaction Action;
};
SavedAction g_saved[std::size(CloseSignals) + MostOthers];
std::size_t g_savedCount = 0;

bool IsClose(int number) {
  for (int s : CloseSignals)
    if (s == number) return true;
  return false;
}

void WakeWith(int number) {
  const unsigned char byte = static_cast<unsigned char>(number);
  if (g_write >= 0 && write(g_write, &byte, 1) < 0) {
    // A full pipe already holds a wake-up; nothing is lost.
  }
}

void OnCloseSignal(int number) {
  const int savedErrno = errno;
  g_unseenCloses = g_unseenCloses + 1;
  if (g_unseenCloses >= UnseenClosesBeforeDefault) {
    if (g_beforeDefault != nullptr) g_beforeDefault();
    std::signal(number, SIG_DFL);
    std::raise(number);
  }
  WakeWith(number);
  errno = savedErrno;
}

void OnOtherSignal(int number) {
  const int savedErrno = errno;
  WakeWith(number);
  errno = savedErrno;
}

void Install(int number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  SavedAction previous{number, {}};
  if (sigaction(number, &action, &previous.Action) == 0) g_saved[g_savedCount++] = previous;
}

}  // namespace

bool OpenSignalPipe(IgnoredCloseSignals ignored, std::initializer_list<int> others, void (*beforeDefault)()) {
  if (g_read >= 0 || others.size() > MostOthers) return false;
  int ends[2];
  if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  g_read = ends[0];
  g_write = ends[1];
  g_unseenCloses = 0;
  g_beforeDefault = beforeDefault;
  g_savedCount = 0;
  for (int s : CloseSignals) {
    struct sigaction current {};
    if (ignored == IgnoredCloseSignals::StayIgnored && sigaction(s, nullptr, &current) == 0 &&
        current.sa_handler == SIG_IGN)
      continue;
    Install(s, OnCloseSignal);
  }
  for (int s : others) Install(s, OnOtherSignal);
  return true;
}

int SignalPipeReadEnd() { return g_read; }

DrainedSignals DrainSignalPipe() {
  DrainedSignals drained;
  if (g_read < 0) return drained;
  unsigned char bytes[64];
  for (;;) {
    const ssize_t n = read(g_read, bytes, sizeof bytes);
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      if (IsClose(bytes[i]))
        drained.Close = true;
      else
        drained.Others.push_back(bytes[i]);
    }
  }
  if (drained.Close) g_unseenCloses = 0;
  return drained;
}

void CloseSignalPipe() {
  if (g_read < 0) return;
  for (std::size_t i = 0; i < g_savedCount; ++i) sigaction(g_saved[i].Signal, &g_saved[i].Action, nullptr);
  g_savedCount = 0;
  close(g_read);
  close(g_write);
  g_read = g_write = -1;
  g_beforeDefault = nullptr;
}

}  // namespace platform
