#include "CGdiObject.h"

#include <memory>

#include "CBrush.h"
#include "CFont.h"
#include "CPen.h"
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
    // The temporary is of the object's own class, so that CDC's typed
    // SelectObject can hand back the previous pen, brush or font as one.
    std::unique_ptr<CGdiObject> p;
    switch (GetObjectType(handle)) {
      case OBJ_BRUSH: p = std::make_unique<CBrush>(); break;
      case OBJ_PEN: p = std::make_unique<CPen>(); break;
      case OBJ_FONT: p = std::make_unique<CFont>(); break;
      default: p = std::make_unique<CGdiObject>(); break;
    }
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
