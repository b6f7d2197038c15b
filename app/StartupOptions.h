// The start-up facts and options: Windows' version facts, the mail
// client's window classes, the logon password and profile of the command
// line ("-p", "-u"), the saved icon position, and the hiding of the
// passwords from the process's visible arguments.
#pragma once

#include <cstdint>

#include "win/windows.h"

// The iconic main window stays at a saved place while bIconPosFixed is set.
extern int16_t bIconPosFixed;
extern RECT rcIconPos;

// Reads "-p"/"-P" (password up to the next blank) and "-u"/"-U" (profile up
// to the next blank, or, when it starts with a double quote, up to the next
// one) from the command line into szLogonPassword / szLogonProfile and
// points pszLogonPassword / pszLogonProfile at them. The first "-p"
// anywhere counts, even inside a quoted profile name. Values longer than
// the 127 characters of their buffers are cut.
void ParseLogonOptions(const char* cmd_line);

// "top left bottom right" (four decimal numbers, single blanks) into rc.
// Missing numbers read as 0; numbers beyond 32 bits read as the limit.
void ParseIconPosition(const char* text, RECT* rc);

// Where the iconic main window goes for a saved place rc: its size, at most
// the screen's, and its position, moved so that the window stays on a
// screen of screen_w by screen_h pixels. A place whose right or bottom lies
// before its left or top has no size.
struct IconPlace {
  int x, y, width, height;
};
IconPlace IconPlaceOnScreen(const RECT& rc, int screen_w, int screen_h);

// Wipes with zero bytes every argument text that carries a password, so
// that the process list never shows one: in each argument, everything after
// its first "-p" or "-P"; and the whole next argument when the option ends
// its own ("-p secret"). main() calls it first thing, on the system's
// arguments, after keeping a copy for the program to read.
void HideLogonPasswords(int argc, char** argv);

// The start-up facts from GetVersion and GetWinFlags.
void SetWindowsFacts(DWORD version, DWORD win_flags);

// The mail client's window classes: the settings' values, else the
// defaults of the mail client in use; no spooler class under Exchange.
void ChooseMailWindowClasses();
