// The new-mail pop-up as the check cycle sees it: the hand-over values that
// the scan fills just before it constructs a pop-up, the pop-up object that
// holds only its message's key, ClosePopup and DismissAllPopups.
//
// Not built yet: the pop-up's window. This CPopupDlg takes over the
// hand-over and its key but creates no window; its actions (No, Remind,
// Wait, Del, Mail, Read) come with the window. Closing it runs what the
// window's destruction will run: the focus hand-back and the clearing of
// the record's reference.
#pragma once

#include <cstdint>

#include "win/windows.h"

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

class CPopupDlg {
 public:
  // Takes over the hand-over values. The object deletes itself when closed.
  explicit CPopupDlg(HWND parent);
  CPopupDlg(const CPopupDlg&) = delete;
  CPopupDlg& operator=(const CPopupDlg&) = delete;

  void SetMessageKey(const char* text);
  void GetMessageKey(char* buffer, int size) const;

  // Destroys the pop-up; the key callers pass is not used (the pop-up finds
  // its record by its own key).
  void ClosePopup(const char* key);

  // Whether the pop-up still stands on the screen; true for as long as the
  // object lives while it has no window of its own.
  bool WindowExists() const;
  HWND GetSafeHwnd() const { return m_hWnd; }

  // What the scan handed over, as the pop-up will show it.
  const char* From() const { return m_from; }
  const char* Subject() const { return m_subject; }
  const char* To() const { return m_to; }
  int Slot() const { return m_slot; }
  int Deletable() const { return m_deletable; }

  // Pop-up objects alive now.
  static int LiveCount();

 private:
  ~CPopupDlg();
  void OnDestroy();

  HWND m_hWnd = nullptr;        // the pop-up window; none yet
  HWND m_parent;                // the main window
  char m_key[kPopKeyReadSize];  // the message's key (the hidden control's text)
  char m_from[kPopTextSize];
  char m_subject[kPopTextSize];
  char m_to[kPopTextSize];
  uint16_t m_flags;
  uint16_t m_attachments;
  int16_t m_deletable;
  int16_t m_slot;
};

// Constructs a pop-up for the message of the hand-over; null when it could
// not be created. Tests may replace it.
extern CPopupDlg* (*pfnNewPopupDlg)(HWND parent);

// Closes every open pop-up except the one of record `except` (-1 = none)
// and suppresses the messages; the saved focus window of the last closed
// pop-up that had a usable one, or 0.
HWND DismissAllPopups(int except);
