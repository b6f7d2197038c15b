// Seams of the window manager for the other parts of the platform (the
// dialog manager, the controls, the desktop automation) and for tests.
// Programs use win/winuser.h only.
#pragma once

#include <string>

#include "driver/driver.h"
#include "win/winuser.h"

namespace plat::user {

// The handler of Automation events from the driver (desktopctl commands).
// It answers each with Driver().AutomationReply. Null: every request is
// answered with an error.
using AutomationHandler = void (*)(const plat::drv::Event&);
void SetAutomationHandler(AutomationHandler handler);

// Marks a top-level window as a message box, published to the driver in
// TopLevelInfo.message_box (desktopctl answers the newest one).
void MarkMessageBox(HWND hwnd);

// Our top-level windows by their driver id, and back. The id is the
// HWND's value; WindowFromId gives null for an id that is not a live
// top-level window of ours.
HWND WindowFromId(plat::drv::WinId id);
plat::drv::WinId IdFromWindow(HWND hwnd);

// Handles of other processes' windows. They come from a range of their own
// so that a remote handle never names one of ours.
bool IsRemoteWindow(HWND hwnd);
plat::drv::RemoteId RemoteIdFromWindow(HWND hwnd);  // 0 for our own windows
HWND WindowFromRemoteId(plat::drv::RemoteId id);

// Feeds one driver event into the window manager, as the message loop does
// with what Driver().WaitEvents delivers. For tests and the automation.
void HandleDriverEvent(const plat::drv::Event& e);

// Delivers pending driver events, posted messages, paints and due timers
// until the queue is empty, without waiting. For tests: "let the program
// run until it is idle".
void PumpUntilIdle();

// A hook that sees every message handed to a window procedure (by
// SendMessage or DispatchMessage), before the procedure runs. For
// message-sequence tests; null removes it.
using MessageHook = void (*)(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);
void SetMessageHook(MessageHook hook);

// Destroys every window, timer and menu and forgets the queue and the
// message hook, so a test starts from a clean desktop. Registered classes
// and the automation handler stay, as both are set up once per process.
// Never called by programs.
void ResetForTests();

// The system font used for captions, menus and (when a dialog names none)
// dialogs, as a Pango font description string.
const char* SystemFontDescription();

// Paints every window that has an invalid part now (WM_NCPAINT and
// WM_PAINT) and presents the result, as UpdateWindow does for one window.
void UpdateAllWindows();

// After SetSysColors: tells every top-level window (WM_SYSCOLORCHANGE) and
// repaints them all, frames included, in the new colours.
void SysColorsChanged();

}  // namespace plat::user
