#include "CMenu.h"

#include <memory>
#include <unordered_map>

#include "AfxGlobals.h"

IMPLEMENT_DYNCREATE(CMenu, CObject)

namespace {

std::unordered_map<HMENU, std::unique_ptr<CMenu>>& temp_menus() {
  static auto* m = new std::unordered_map<HMENU, std::unique_ptr<CMenu>>;
  return *m;
}

}  // namespace

CMenu::~CMenu() {
  if (!m_bTemporary) DestroyMenu();
}

CMenu* CMenu::FromHandle(HMENU hMenu) {
  if (!hMenu) return nullptr;
  auto& temps = temp_menus();
  auto it = temps.find(hMenu);
  if (it != temps.end()) return it->second.get();
  auto p = std::make_unique<CMenu>();
  p->m_hMenu = hMenu;
  p->m_bTemporary = TRUE;
  CMenu* raw = p.get();
  temps.emplace(hMenu, std::move(p));
  return raw;
}

void CMenu::DeleteTempMap() {
  auto temps = std::move(temp_menus());
  temp_menus().clear();
}

BOOL CMenu::Attach(HMENU hMenu) {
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
