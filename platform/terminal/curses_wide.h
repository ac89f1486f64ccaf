// ncurses, its wide-character interface, without the macros that stand in
// for functions. Include it after every other header: curses.h defines TRUE,
// FALSE, OK and ERR as macros.
#pragma once

#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <curses.h>
