// A stand-in for the new-mail pop-up in the check-cycle tests: it takes
// over the hand-over values as the real dialog reads them, makes a window
// in the stand-in window manager, and on closing runs what the real
// pop-up's destruction runs (the focus hand-back, the record's reference
// cleared) before it deletes itself.
#pragma once

#include <cstdint>

#include "alerts/PopupHandover.h"

class CPopupDlg {
 public:
  explicit CPopupDlg(HWND parent);
  CPopupDlg(const CPopupDlg&) = delete;
  CPopupDlg& operator=(const CPopupDlg&) = delete;

  void GetMessageKey(char* buffer, int size) const;
  void ClosePopup(const char* key);
  HWND Window() const { return m_hWnd; }

  // What the scan handed over.
  const char* From() const { return m_from; }
  const char* Subject() const { return m_subject; }
  const char* To() const { return m_to; }
  int Slot() const { return m_slot; }
  int Deletable() const { return m_deletable; }

  static int LiveCount();

 private:
  ~CPopupDlg();

  HWND m_hWnd;
  char m_key[kPopKeyReadSize];
  char m_from[kPopTextSize];
  char m_subject[kPopTextSize];
  char m_to[kPopTextSize];
  int16_t m_deletable;
  int16_t m_slot;
};
