// The start-up facts and options: Windows' version facts, the mail
// client's window classes, the logon password and profile of the command
// line ("-p", "-u"), the saved icon position, and the hiding of the
// password from the process's visible arguments once it has been read.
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
// Missing numbers read as 0.
void ParseIconPosition(const char* text, RECT* rc);

// The program's arguments as the system passed them, kept by main() so
// that the password can be wiped from them.
void RememberProcessArguments(int argc, char** argv);

// Overwrites the password of the first "-p" (else "-P") option in the
// remembered arguments with zero bytes, so that the process list no longer
// shows it.
void HideLogonPassword();
void HideLogonPassword(int argc, char** argv);

// The start-up facts from GetVersion and GetWinFlags.
void SetWindowsFacts(DWORD version, DWORD win_flags);

// The mail client's window classes: the settings' values, else the
// defaults of the mail client in use; no spooler class under Exchange.
void ChooseMailWindowClasses();
