// The program's arguments, as the run-time hands them out: the number of
// arguments after the program's own name, and argument i counted from 1.
#pragma once

#include <string>

namespace platform {

// Called once by the program's entry point.
void SetProgramArguments(int argc, const char* const* argv);

int ParamCount();

// Argument i (1 to ParamCount()); 0 is the program's name; empty beyond.
std::string ParamStr(int i);

}  // namespace platform
