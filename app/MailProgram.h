// Control of the mail client program: find its main window, or start it
// and wait for its window, letting the user locate the program file when
// it cannot be started.
#pragma once

#include "win/windows.h"

// Finds or starts the mail client. hwndMail is its main window or 0;
// bDoubleStart is 1 when it was started twice (the Security setting).
// The result of the last WinExec, or 33 when the window already existed;
// above 32 means success. hwndOwner is not used.
int RunMailProgram(HWND hwndOwner, HWND* hwndMail, int* bDoubleStart);

// EnumWindows callback: the first visible, titled window whose class is
// szMailWndClass (letter case ignored) goes into *(HWND*)lParam.
BOOL CALLBACK FindMailWindow(HWND hwnd, LPARAM lParam);

// Dispatches every waiting message. FALSE at once, leaving it queued, when
// a quit message is waiting; TRUE when the queue is empty.
BOOL PumpMessages();

// How often the waits for another program's window look for it: the
// window gives us no message when it appears.
constexpr UINT kWindowPollMs = 100;
