// CGdiObject and its kinds CPen, CBrush, CFont: thin owners of a GDI
// handle. The object deletes its handle when it goes, unless it came from
// FromHandle (a temporary, gone at idle time), a stock object, or was
// detached.
#pragma once

#include "CObject.h"
#include "win/windows.h"

class CGdiObject : public CObject {
  DECLARE_DYNCREATE(CGdiObject)

 public:
  CGdiObject() = default;
  ~CGdiObject() override;

  HGDIOBJ m_hObject = nullptr;
  operator HGDIOBJ() const { return m_hObject; }
  HGDIOBJ GetSafeHandle() const { return m_hObject; }

  static CGdiObject* FromHandle(HGDIOBJ h);
  static void DeleteTempMap();
  BOOL Attach(HGDIOBJ h);
  HGDIOBJ Detach();
  BOOL DeleteObject();
  BOOL CreateStockObject(int nIndex);
  int GetObject(int nCount, LPVOID lpObject) const { return ::GetObject(m_hObject, nCount, lpObject); }

 protected:
  BOOL m_bOwned = FALSE;  // DeleteObject when this goes
};
