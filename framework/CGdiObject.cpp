#include "CGdiObject.h"

#include <memory>
#include <unordered_map>

IMPLEMENT_DYNCREATE(CGdiObject, CObject)

namespace {

std::unordered_map<HGDIOBJ, std::unique_ptr<CGdiObject>>& temp_objects() {
  static auto* m = new std::unordered_map<HGDIOBJ, std::unique_ptr<CGdiObject>>;
  return *m;
}

}  // namespace

CGdiObject::~CGdiObject() {
  if (m_bOwned) DeleteObject();
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ h) {
  if (!h) return nullptr;
  auto& temps = temp_objects();
  auto it = temps.find(h);
  if (it != temps.end()) return it->second.get();
  auto p = std::make_unique<CGdiObject>();
  p->m_hObject = h;
  CGdiObject* raw = p.get();
  temps.emplace(h, std::move(p));
  return raw;
}

void CGdiObject::DeleteTempMap() {
  auto temps = std::move(temp_objects());
  temp_objects().clear();
}

BOOL CGdiObject::Attach(HGDIOBJ h) {
  if (!h || m_hObject) return FALSE;
  m_hObject = h;
  m_bOwned = TRUE;
  return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
  HGDIOBJ h = m_hObject;
  m_hObject = nullptr;
  m_bOwned = FALSE;
  return h;
}

BOOL CGdiObject::DeleteObject() {
  if (!m_hObject) return FALSE;
  BOOL ok = m_bOwned ? ::DeleteObject(m_hObject) : TRUE;
  m_hObject = nullptr;
  m_bOwned = FALSE;
  return ok;
}

BOOL CGdiObject::CreateStockObject(int nIndex) {
  if (m_hObject) return FALSE;
  m_hObject = ::GetStockObject(nIndex);
  m_bOwned = FALSE;  // stock objects belong to the platform
  return m_hObject != nullptr;
}
