/*
 * Builds the text of an autostart entry and works out the folder it belongs in, but writes no
 * file. The caller must pass each argument through ExecArgumentProblem first, because
 * AutostartEntryText and QuotedExecArgument quote without checking again. Checking decodes whole
 * code points, while quoting works on single bytes.
 */
#include "cli/desktop_entry.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace selvara {

namespace {

// The code point of the UTF-8 sequence at text[at], its length in *length;
// -1 for a sequence that is cut short, overlong, a surrogate or beyond
// U+10FFFF.
long DecodeUtf8(std::string_view text, std::size_t at, std::size_t* length) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  std::size_t n = 0;
  long code = 0, least = 0;
  if (lead < 0x80) {
    *length = 1;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    n = 2, code = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    // least is the smallest code point that needs this length, so an overlong form is caught
    // below: E0 80 AF decodes to 0x2F, less than 0x800.
    n = 3, code = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    n = 4, code = lead & 0x07, least = 0x10000;
  } else {
    return -1;
  }
  // Must come before the loop, since a string_view promises no terminator to stop at.
  if (at + n > text.size()) return -1;
  for (std::size_t i = 1; i < n; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return -1;
    code = (code << 6) | (byte(at + i) & 0x3F);
  }
  // The lead masks let F4 90 80 80 and F5 to F7 through; those decode to 0x110000 or more and fail
  // here.
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return -1;
  *length = n;
  return code;
}

}  // namespace

std::string ExecArgumentProblem(std::string_view argument) {
  for (std::size_t at = 0; at < argument.size();) {
    std::size_t length = 0;
    const long code = DecodeUtf8(argument, at, &length);
    if (code < 0) return "text that is not UTF-8";
    if (code == '\n' || code == '\r') return "a line break";
    // No code here exceeds 0x9F, so two hex digits after "U+00" are enough: a tab gives U+0009.
    if (code < 0x20 || (code >= 0x7F && code <= 0x9F)) {
      static constexpr char Hex[] = "0123456789ABCDEF";
      std::string text = "a control character (U+00";
      text += Hex[(code >> 4) & 15];
      text += Hex[code & 15];
      return text + ")";
    }
    at += length;
  }
  return std::string();
}

std::string QuotedExecArgument(std::string_view argument) {
  // The Exec key's quoting: the argument in double quotes, the four
  // characters that keep a meaning inside them escaped, % doubled.
  std::string quoted = "\"";
  for (char c : argument) {
    // Comparing bytes is enough, as every byte of a multi-byte UTF-8 sequence is 0x80 or above and
    // matches none of these.
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  quoted += '"';
  // The value is a string first: its backslashes are escaped once more.
  std::string value;
  // This pass must follow the quoting, so that it also doubles the backslashes added there: $5
  // becomes "\$5", then "\\$5".
  for (char c : quoted) {
    if (c == '\\') value += '\\';
    value += c;
  }
  return value;
}

std::string AutostartEntryText(std::string_view program, const std::vector<std::string>& place,
                               std::string_view caption) {
  std::string exec(program);
  // Quoting each argument on its own keeps New York one argument and an empty one present as "".
  for (const std::string& argument : place) exec += " " + QuotedExecArgument(argument);
  std::string text;
  text += "[Desktop Entry]\n";
  text += "# Written by selvara-autostart for the place ";
  // The caption is written as it is, so it must hold no line break: whatever followed would become
  // a line of the entry itself.
  text += caption;
  text += ".\n# 'selvara-autostart --off' removes it.\n";
  text += "Type=Application\n";
  text += "Name=Selvara\n";
  text += "Comment=Show the phase of the Moon in the notification area\n";
  text += "Exec=" + exec + "\n";
  text += "TryExec=";
  text += program;
  text += "\n";
  text += "Icon=selvara\n";
  text += "Terminal=false\n";
  text += "StartupNotify=false\n";
  text += "X-GNOME-Autostart-enabled=true\n";
  text += "X-KDE-autostart-after=panel\n";
  text += "X-LXQt-Need-Tray=true\n";
  return text;
}

std::string UserAutostartFolder() {
  const char* config = std::getenv("XDG_CONFIG_HOME");
  // An empty or relative value counts as unset and falls through to HOME.
  if (config != nullptr && config[0] == '/') return std::string(config) + "/autostart";
  std::string home;
  const char* variable = std::getenv("HOME");
  if (variable != nullptr && variable[0] == '/') {
    home = variable;
  } else if (const passwd* account = getpwuid(geteuid());
             account != nullptr && account->pw_dir != nullptr && account->pw_dir[0] == '/') {
    home = account->pw_dir;
  } else {
    return std::string();
  }
  return home + "/.config/autostart";
}

}  // namespace selvara
