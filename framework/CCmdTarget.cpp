/*
 * Routes commands to handlers through chained message maps and keeps the wait cursor's nesting
 * count. OnCmdMsg has FindMessageEntry search from the object's own map down to its bases, then
 * calls the thunk of the row found. The wait count is shared by all targets.
 */
#include "CCmdTarget.h"

#include "win/windows.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap() {
  static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, nullptr}};
  static const AFX_MSGMAP map = {nullptr, &entries[0]};
  return &map;
}

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(UINT message, UINT nCode, UINT nID) const {
  for (const AFX_MSGMAP* map = GetMessageMap(); map != nullptr;
       map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->pfn != nullptr; ++e) {
      if (e->nMessage != message) continue;
      // Only command rows compare code and id range: a row for ids 100 to 110 takes 105 but not
      // 111. The first match wins, so a derived class's row hides its base's.
      if (message == WM_COMMAND && (e->nCode != nCode || nID < e->nID || nID > e->nLastID)) continue;
      return e;
    }
  }
  return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  const AFX_MSGMAP_ENTRY* e = FindMessageEntry(WM_COMMAND, static_cast<UINT>(nCode), nID);
  if (!e) return FALSE;
  // With pHandlerInfo the call only reports the target; the handler does not run.
  if (pHandlerInfo) {
    pHandlerInfo->pTarget = this;
    return TRUE;
  }
  // A command row's thunk reads the id from wParam (for ranges) and the
  // update state from pExtra.
  e->pfn(this, PbMsgCall{WM_COMMAND, nID, 0, pExtra});
  return TRUE;
}

namespace {

// One wait cursor for the whole program, however many operations nest.
int g_wait_count = 0;
HCURSOR g_cursor_before_wait = nullptr;

}  // namespace

void CCmdTarget::BeginWaitCursor() {
  // Only the outermost call saves the cursor; a nested one would save the wait cursor itself.
  if (g_wait_count++ == 0) g_cursor_before_wait = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
}

void CCmdTarget::EndWaitCursor() {
  // An unmatched end is ignored, so the count never goes negative.
  if (g_wait_count == 0) return;
  if (--g_wait_count == 0) {
    ::SetCursor(g_cursor_before_wait ? g_cursor_before_wait : ::LoadCursor(nullptr, IDC_ARROW));
  }
}

void CCmdTarget::RestoreWaitCursor() {
  if (g_wait_count > 0) ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
}
