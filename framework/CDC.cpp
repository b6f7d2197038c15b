#include "CDC.h"

#include <cstring>
#include <memory>
#include <unordered_map>

IMPLEMENT_DYNCREATE(CDC, CObject)

namespace {

std::unordered_map<HDC, std::unique_ptr<CDC>>& temp_dcs() {
  static auto* m = new std::unordered_map<HDC, std::unique_ptr<CDC>>;
  return *m;
}

}  // namespace

CDC::~CDC() = default;

CDC* CDC::FromHandle(HDC hDC) {
  if (!hDC) return nullptr;
  auto& temps = temp_dcs();
  auto it = temps.find(hDC);
  if (it != temps.end()) return it->second.get();
  auto p = std::make_unique<CDC>();
  p->m_hDC = hDC;
  p->m_bTemporary = TRUE;
  CDC* raw = p.get();
  temps.emplace(hDC, std::move(p));
  return raw;
}

void CDC::DeleteTempMap() {
  auto temps = std::move(temp_dcs());
  temp_dcs().clear();
}

BOOL CDC::Attach(HDC hDC) {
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
  if (!pObject) return nullptr;
  return CGdiObject::FromHandle(::SelectObject(m_hDC, pObject->m_hObject));
}

CGdiObject* CDC::SelectStockObject(int nIndex) {
  return CGdiObject::FromHandle(::SelectObject(m_hDC, ::GetStockObject(nIndex)));
}

CPoint CDC::SetViewportOrg(int x, int y) {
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
