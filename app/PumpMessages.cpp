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
