// The writes of one dialog's OK into section "Post Bell" of the settings
// file. Every key is written at once, in the order the dialog gives; a
// refused write (a read-only file, a full disk) is remembered, so that the
// dialog says so once instead of closing as if all were saved. It does not
// undo the writes that did succeed, and it does not change the settings in
// memory: those are the dialog's.
#pragma once

#include "win/windows.h"

class SettingsWriter {
 public:
  void WriteInt(LPCSTR key, int value);
  // A null value removes the key.
  void WriteText(LPCSTR key, LPCSTR value);

  bool Failed() const { return m_bFailed; }

  // When a write was refused: a warning box owned by owner, saying that the
  // file keeps its old values and the new ones last for this run only.
  void ReportFailure(HWND owner) const;

 private:
  bool m_bFailed = false;  // some write of this OK was refused
};
