#include "CGdiObject.h"

#include <memory>

#include "TempHandleMap.h"

IMPLEMENT_DYNCREATE(CGdiObject, CObject)

namespace {

TempHandleMap<HGDIOBJ, CGdiObject>& temp_objects() {
  static auto* m = new TempHandleMap<HGDIOBJ, CGdiObject>;  // never destroyed: atexit order must not matter
  return *m;
}

}  // namespace

CGdiObject::~CGdiObject() {
  if (m_bOwned) DeleteObject();
}

CGdiObject* CGdiObject::FromHandle(HGDIOBJ h) {
  if (!h) return nullptr;
  return temp_objects().find_or_make(h, [](HGDIOBJ handle) {
    auto p = std::make_unique<CGdiObject>();
    p->m_hObject = handle;
    return p;
  });
}

void CGdiObject::DeleteTempMap() {
  temp_objects().take_all();  // deleted here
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
