// The user's own login entry for the tray program: an XDG autostart desktop
// entry whose Exec line carries a place, NAME... LATITUDE LONGITUDE, as the
// program's arguments.
//
// The arguments are outside input going into a command line that the
// desktop session splits and runs, so each is written by the Desktop Entry
// rules so that it comes back exactly as given: in double quotes, with ",
// `, $ and \ escaped by a backslash and % doubled (a field code otherwise),
// and then the backslashes of that escaped again by the rules of a string
// value (so a literal backslash is four in the file). What those rules
// cannot carry (line breaks and other control characters, text that is not
// UTF-8) is refused, never changed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace selvara {

// The file name of the entry in the user's autostart folder: the program's
// application id.
inline constexpr const char* AutostartFileName = "org.selvara.Selvara.desktop";

// Empty when argument can be written on an Exec line as it is; otherwise
// why not, in words for the user: "a line break", "a control character
// (U+0009)", "text that is not UTF-8".
std::string ExecArgumentProblem(std::string_view argument);

// argument quoted for an Exec line, the quoting rules first, the string
// value's escapes after: a"b gives "a\\"b" and 50% gives "50%%". Only for
// an argument that ExecArgumentProblem accepts.
std::string QuotedExecArgument(std::string_view argument);

// The whole entry, ending in a line break: it starts `program` (a plain
// name, written as it is) with the place's arguments, each quoted; caption (the place as the tray program's
// Location box shows it) goes into a comment line. Only for arguments that
// ExecArgumentProblem accepts and a caption made of them.
std::string AutostartEntryText(std::string_view program, const std::vector<std::string>& place,
                               std::string_view caption);

// The folder autostart entries of the user go into: $XDG_CONFIG_HOME/autostart
// where XDG_CONFIG_HOME is an absolute path, else HOME/.config/autostart,
// with HOME the environment's where it is absolute, else the home folder of
// the user's account. Empty when none is known.
std::string UserAutostartFolder();

}  // namespace selvara
