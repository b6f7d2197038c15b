#include "read/ReadWindows.h"

#include "read/CReadMsg.h"

std::vector<CReadMsg*> aReadWindows;

HWND FocusReplyingReadWindow() {
  for (CReadMsg* w : aReadWindows) {
    if (w->m_bReplying && w->m_hWnd) {
      ::SetFocus(w->m_hWnd);
      return w->m_hWnd;
    }
  }
  return nullptr;
}

void CloseAllReadWindows() {
  // Each close takes its window out of the list; one that cannot be
  // closed (no window left to close) is taken out here, so this ends.
  while (!aReadWindows.empty()) {
    CReadMsg* w = aReadWindows.front();
    if (w->m_hWnd && ::IsWindow(w->m_hWnd)) w->SendMessage(WM_CLOSE);
    if (!aReadWindows.empty() && aReadWindows.front() == w) {
      if (w->m_hWnd && ::IsWindow(w->m_hWnd)) w->DestroyWindow();
      if (!aReadWindows.empty() && aReadWindows.front() == w) aReadWindows.erase(aReadWindows.begin());
    }
  }
}
