// The signals that ask the program to close (SIGINT, SIGTERM, SIGHUP), and
// any others a surface wants to hear of, as bytes on a pipe: a handler only
// writes the signal's number, and the surface's wait watches the read end
// beside its own input, then turns a close signal into CloseRequested.
//
// One pipe at a time for the whole process (signal handlers are process-
// wide); its state is the only file-scope state here, in signal_pipe.cpp.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace platform {

// What becomes of a close signal the program was started to ignore: the
// terminal leaves it ignored (started under nohup, only the terminal's
// hang-up ends it); the desktop catches it all the same (a program started
// in the background by a script has SIGINT ignored, and is still closed by
// it).
enum class IgnoredCloseSignals : std::uint8_t { StayIgnored, Caught };

// Opens the pipe and installs the handlers: the close signals (those ignored
// as `ignored` says) and `others` (always). Close signals not yet drained
// count up; at the third the program is not reading its input, so
// `beforeDefault` (when given; it must be safe in a signal handler) runs and
// the signal's default action is taken. False when the pipe is open already
// or cannot be made; then nothing is installed.
bool OpenSignalPipe(IgnoredCloseSignals ignored, std::initializer_list<int> others, void (*beforeDefault)());

// The read end, to poll or watch; -1 while the pipe is closed.
int SignalPipeReadEnd();

// Reads all that is waiting: whether a close signal came (which starts the
// count of unseen ones again), and the other signals in the order they came.
struct DrainedSignals {
  bool Close = false;
  std::vector<int> Others;
};
DrainedSignals DrainSignalPipe();

// Puts back the actions that were there before and closes the pipe. Does
// nothing while it is closed.
void CloseSignalPipe();

}  // namespace platform
