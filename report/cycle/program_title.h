// The tray program's title, written once: the class name and title of its
// hidden window, the title of its boxes and the head of its About notice.
#pragma once

namespace selvara {

inline constexpr const char* ProgramTitle = "Selvara 2004";

}  // namespace selvara
