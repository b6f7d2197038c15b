// What the rest of the program knows of the new-mail pop-ups: the hand-over
// values that the scan fills just before it constructs a pop-up, the
// constructor behind a replaceable pointer, a pop-up's window, closing one,
// and DismissAllPopups over the message table.
//
// The check cycle and the table's other users see a pop-up only through
// these calls, never through the dialog class, so that they are built and
// tested without the window classes.
#pragma once

#include <cstdint>

#include "win/windows.h"

class CPopupDlg;

constexpr int kPopTextSize = 512;
constexpr int kPopKeyReadSize = 600;  // callers read the pop-up's key into this much

// The hand-over, read by the pop-up while it initialises.
extern char szPopKey[kPopTextSize];
extern char szPopFrom[kPopTextSize];
extern char szPopSubject[kPopTextSize];
extern char szPopTo[kPopTextSize];
extern uint16_t wPopMsgFlags;
extern uint16_t nPopAttachments;
extern int16_t bPopDeletable;
extern int16_t nPopSlot;
extern HWND hwndPopPrevFocus;
extern int16_t nNextPopSlot;  // next stagger slot to hand out; 1 after main-window creation

// Constructs a pop-up for the message of the hand-over, with its window
// already made and shown; null when no window could be made (no object is
// left behind then).
extern CPopupDlg* (*pfnNewPopupDlg)(HWND parent);

// The pop-up's window while it exists, else null (also for a null pop-up).
HWND PopupWindow(const CPopupDlg* popup);

// Destroys the pop-up's window; the object deletes itself with it. The
// key is the caller's record key (the pop-up finds its record by its own).
void ClosePopupOf(CPopupDlg* popup, const char* key);

// Closes every open pop-up except the one of record `except` (-1 = none)
// and suppresses the messages; the saved focus window of the last closed
// pop-up that had a usable one, or 0.
HWND DismissAllPopups(int except);
