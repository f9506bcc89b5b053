// The exit statuses of both programs and their hosts, after the BSD sysexits convention, so that a
// script, a launcher or the page can tell a failure from a normal end.
#pragma once

namespace pc {

// A normal end: the program's own end, its help or usage text, and the person's own stop (Ctrl-C
// at an exam or a game, closing the window, Stop on the page).
inline constexpr int kExitOk = 0;
// The program cannot show its screen: no usable terminal, a terminal that hung up, a display that
// cannot show the game's picture or its characters, a graphics start that failed.
inline constexpr int kExitNoScreen = 1;
// An invalid parameter or a refused combination of switches (EX_USAGE).
inline constexpr int kExitUsage = 64;
// A vocabulary file without a single pair (EX_DATAERR).
inline constexpr int kExitDataError = 65;
// The vocabulary file cannot be opened: not found, a directory, a device, not readable
// (EX_NOINPUT).
inline constexpr int kExitNoInput = 66;
// An internal failure: a failure report, a text out of range, a range guard (EX_SOFTWARE).
inline constexpr int kExitSoftware = 70;
// Too little memory at start-up (EX_OSERR).
inline constexpr int kExitNoMemory = 71;
// The standard output or standard error could not be written (EX_IOERR).
inline constexpr int kExitWriteError = 74;

}  // namespace pc
