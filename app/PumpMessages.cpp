#include "app/MailProgram.h"

BOOL PumpMessages() {
  MSG msg;
  while (PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
    if (msg.message == WM_QUIT) return FALSE;
    if (!GetMessage(&msg, nullptr, 0, 0)) return FALSE;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
  return TRUE;
}

namespace {

void CALLBACK brief_timer(HWND, UINT, UINT, DWORD) {}

}  // namespace

void WaitBriefly() {
  // A timer of its own bounds the sleep: the window waited for gives no
  // message when it appears.
  UINT id = SetTimer(nullptr, 0, 100, brief_timer);
  if (!id) return;
  WaitMessage();
  KillTimer(nullptr, id);
}
