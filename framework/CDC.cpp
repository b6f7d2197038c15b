/*
 * Wraps device context handles in CDC objects and turns GDI's out-parameters into return values.
 * FromHandle looks a handle up in one shared map of temporary wrappers, which DeleteTempMap
 * empties, so such a pointer must not be kept beyond that call. Attach and Detach move a handle in
 * and out of an object, and neither they nor the destructor release it.
 */
#include "CDC.h"

#include <cstring>
#include <memory>

#include "TempHandleMap.h"

IMPLEMENT_DYNCREATE(CDC, CObject)

namespace {

TempHandleMap<HDC, CDC>& temp_dcs() {
  static auto* m = new TempHandleMap<HDC, CDC>;  // never destroyed: atexit order must not matter
  return *m;
}

}  // namespace

CDC::~CDC() = default;

CDC* CDC::FromHandle(HDC hDC) {
  if (!hDC) return nullptr;
  return temp_dcs().find_or_make(hDC, [](HDC h) {
    auto p = std::make_unique<CDC>();
    p->m_hDC = h;
    p->m_bTemporary = TRUE;
    return p;
  });
}

void CDC::DeleteTempMap() {
  temp_dcs().take_all();  // deleted here
}

BOOL CDC::Attach(HDC hDC) {
  // An object that already holds a handle refuses another, so the first is not lost; call Detach
  // before attaching again.
  if (!hDC || m_hDC) return FALSE;
  m_hDC = hDC;
  return TRUE;
}

HDC CDC::Detach() {
  HDC h = m_hDC;
  m_hDC = nullptr;
  return h;
}

CGdiObject* CDC::SelectObject(CGdiObject* pObject) {
  // A null object selects nothing and leaves the context as it was.
  if (!pObject) return nullptr;
  return CGdiObject::FromHandle(::SelectObject(m_hDC, pObject->m_hObject));
}

CGdiObject* CDC::SelectStockObject(int nIndex) {
  return CGdiObject::FromHandle(::SelectObject(m_hDC, ::GetStockObject(nIndex)));
}

CPoint CDC::SetViewportOrg(int x, int y) {
  // Preset so that a failed call returns (0, 0) and not stack garbage.
  POINT old{0, 0};
  ::SetViewportOrgEx(m_hDC, x, y, &old);
  return CPoint(old);
}

CPoint CDC::GetViewportOrg() const {
  POINT p{0, 0};
  ::GetViewportOrgEx(m_hDC, &p);
  return CPoint(p);
}

CPoint CDC::SetWindowOrg(int x, int y) {
  POINT old{0, 0};
  ::SetWindowOrgEx(m_hDC, x, y, &old);
  return CPoint(old);
}

BOOL CDC::TextOut(int x, int y, LPCSTR lpszString) {
  return ::TextOut(m_hDC, x, y, lpszString, lpszString ? static_cast<int>(std::strlen(lpszString)) : 0);
}

CSize CDC::GetTextExtent(LPCSTR lpszString, int nCount) const {
  SIZE s{0, 0};
  ::GetTextExtentPoint(m_hDC, lpszString, nCount, &s);
  return CSize(s);
}

CPoint CDC::MoveTo(int x, int y) {
  POINT old{0, 0};
  ::MoveToEx(m_hDC, x, y, &old);
  return CPoint(old);
}
