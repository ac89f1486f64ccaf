/*
 * Finds a help file by bare name, trying the program's own folder before the shared ones; a miss
 * stays in the view until its text is shown.
 */
#include "platform/core/help_file.h"

#include <unistd.h>

#include <fstream>
#include <sstream>

namespace platform {

namespace {

std::string ExecutableFolder() {
  char path[4096];
  // readlink writes no ending zero, so the returned length bounds the string.
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  std::string p(path, static_cast<std::size_t>(n));
  return p.substr(0, p.find_last_of('/'));
}

}  // namespace

HelpView FindHelp(const std::string& name) {
  HelpView view{name, std::string(), false};
  // A slash or dot name could lead outside the folders searched, so it counts as not found.
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") return view;
  const std::string here = ExecutableFolder();
  const std::string folders[] = {here, here + "/../share/selvara", "/usr/local/share/selvara", "/usr/share/selvara"};
  for (const std::string& folder : folders) {
    std::ifstream in(folder + "/" + name);
    if (!in) continue;
    std::ostringstream text;
    text << in.rdbuf();
    view.Text = text.str();
    view.Found = true;
    break;
  }
  return view;
}

std::string HelpShownText(const HelpView& help) {
  return help.Found ? help.Text : "Cannot find the help file " + help.File + ".";
}

}  // namespace platform
