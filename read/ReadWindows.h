// The open read windows, in opening order, and what the main window asks
// of them when it closes.
#pragma once

#include <vector>

#include "win/windows.h"

class CReadMsg;

// A read window joins in its constructor and leaves in its destructor.
extern std::vector<CReadMsg*> aReadWindows;

// The first read window whose reply dialog is open, given the focus; null
// when no reply is being written.
HWND FocusReplyingReadWindow();

// Closes every read window (their documents delete their attachment
// files), through the frame's own close, until none is left.
void CloseAllReadWindows();
