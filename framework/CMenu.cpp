/*
 * Binds CMenu objects to menu handles in two ways. Created and loaded menus go through Attach and
 * are destroyed with their object, while FromHandle wraps an existing handle in a shared temporary
 * that leaves the menu alone when DeleteTempMap drops it.
 */
#include "CMenu.h"

#include <memory>

#include "AfxGlobals.h"
#include "TempHandleMap.h"

IMPLEMENT_DYNCREATE(CMenu, CObject)

namespace {

TempHandleMap<HMENU, CMenu>& temp_menus() {
  static auto* m = new TempHandleMap<HMENU, CMenu>;  // never destroyed: atexit order must not matter
  return *m;
}

}  // namespace

CMenu::~CMenu() {
  if (!m_bTemporary) DestroyMenu();
}

CMenu* CMenu::FromHandle(HMENU hMenu) {
  if (!hMenu) return nullptr;
  return temp_menus().find_or_make(hMenu, [](HMENU h) {
    auto p = std::make_unique<CMenu>();
    p->m_hMenu = h;
    // Without this flag, dropping the temporary would destroy a menu that it merely looks at.
    p->m_bTemporary = TRUE;
    return p;
  });
}

void CMenu::DeleteTempMap() {
  temp_menus().take_all();  // deleted here
}

BOOL CMenu::Attach(HMENU hMenu) {
  // A null handle, as from a failed load, is refused here, which is how CreateMenu and LoadMenu
  // report failure.
  if (!hMenu || m_hMenu) return FALSE;
  m_hMenu = hMenu;
  return TRUE;
}

HMENU CMenu::Detach() {
  HMENU h = m_hMenu;
  m_hMenu = nullptr;
  return h;
}

BOOL CMenu::CreateMenu() { return Attach(::CreateMenu()); }
BOOL CMenu::CreatePopupMenu() { return Attach(::CreatePopupMenu()); }

BOOL CMenu::LoadMenu(UINT nIDResource) {
  return Attach(::LoadMenu(AfxGetResourceHandle(), MAKEINTRESOURCE(nIDResource)));
}

BOOL CMenu::DestroyMenu() {
  if (!m_hMenu) return FALSE;
  // The menu may already be gone with the window that showed it.
  BOOL ok = ::IsMenu(m_hMenu) ? ::DestroyMenu(m_hMenu) : FALSE;
  m_hMenu = nullptr;
  return ok;
}
