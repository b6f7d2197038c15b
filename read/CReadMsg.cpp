#include "read/CReadMsg.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "CComboBox.h"
#include "afxmsg.h"
#include "alerts/PopupHandover.h"
#include "app/AppGlobals.h"
#include "app/MailProgram.h"
#include "app/settings/AppSettings.h"
#include "read/CReadDoc.h"
#include "read/CReadHeaderForm.h"
#include "read/CReadView.h"
#include "read/FormatMapiDate.h"
#include "read/ReadWindows.h"
#include "resources/resource.h"

IMPLEMENT_DYNCREATE(CReadMsg, CFrameWnd)

BEGIN_MESSAGE_MAP(CReadMsg, CFrameWnd)
ON_WM_CREATE()
ON_WM_SIZE()
ON_WM_SYSCOMMAND()
ON_COMMAND(ID_READ_RUN_MAIL, OnRunMail)
ON_COMMAND_RANGE(ID_SCROLL_PAGE_UP, ID_SCROLL_BOTTOM, OnScroll)
ON_COMMAND(ID_FILE_CLOSE, OnFileClose)
END_MESSAGE_MAP()

namespace {

constexpr char kReadWindowSizeKey[] = "ReadWindowSize";

// The scroll message and code of each scrolling command, in id order.
struct ScrollStep {
  UINT message;
  WPARAM code;
};
constexpr ScrollStep kScrollSteps[] = {
    {WM_VSCROLL, SB_PAGEUP},    // ID_SCROLL_PAGE_UP
    {WM_VSCROLL, SB_PAGEDOWN},  // ID_SCROLL_PAGE_DOWN
    {WM_VSCROLL, SB_LINEUP},    // ID_SCROLL_LINE_UP
    {WM_VSCROLL, SB_LINEDOWN},  // ID_SCROLL_LINE_DOWN
    {WM_HSCROLL, SB_LEFT},      // ID_SCROLL_LEFT
    {WM_HSCROLL, SB_RIGHT},     // ID_SCROLL_RIGHT
    {WM_VSCROLL, SB_TOP},       // ID_SCROLL_TOP
    {WM_VSCROLL, SB_BOTTOM},    // ID_SCROLL_BOTTOM
};

// Gives a control of the form width w, keeping its place, height and
// z-order.
void set_width(CWnd* control, int w, int h) {
  if (control && control->m_hWnd) control->SetWindowPos(nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER);
}

int height_of(CWnd* control) {
  RECT r{};
  if (control && control->m_hWnd) control->GetWindowRect(&r);
  return r.bottom - r.top;
}

}  // namespace

CReadMsg::CReadMsg() { aReadWindows.push_back(this); }

CReadMsg::~CReadMsg() {
  auto it = std::find(aReadWindows.begin(), aReadWindows.end(), this);
  if (it != aReadWindows.end()) aReadWindows.erase(it);
}

BOOL CReadMsg::PreCreateWindow(CREATESTRUCT& cs) {
  std::string size = AppProfile().GetProfileString(szSettingsSection, kReadWindowSizeKey, "");
  int cx = 0, cy = 0;
  // A size that is not two positive numbers is no size: the default applies.
  if (!size.empty() && std::sscanf(size.c_str(), "%d,%d", &cx, &cy) == 2 && cx > 0 && cy > 0) {
    cs.cx = cx;
    cs.cy = cy;
  }
  return CFrameWnd::PreCreateWindow(cs);
}

int CReadMsg::OnCreate(LPCREATESTRUCT lpcs) {
  if (CFrameWnd::OnCreate(lpcs) == -1) return -1;
  // The form's template makes a child window: it is created straight in
  // the frame's client area, hidden until the frame lays it out.
  auto* form = new CReadHeaderForm;
  if (!form->Create(IDD_READ_HEADER, this)) {
    delete form;  // no window was made, so nothing deletes it
    return 0;
  }
  m_pForm = form;
  form->m_pFrame = this;
  ::GetClientRect(form->m_hWnd, &m_rcForm);
  return 0;
}

void CReadMsg::ActivateFrame(int nCmdShow) {
  CFrameWnd::ActivateFrame(nCmdShow);
  m_pView = static_cast<CReadView*>(GetActiveView());
  LayoutPanes();
  UpdateWindow();
  if (m_pForm) {
    m_pForm->ShowWindow(SW_SHOW);
    m_pForm->UpdateWindow();
  }
  if (m_pView) m_pView->InvalidateRect(nullptr, TRUE);
}

void CReadMsg::OnUpdateFrameTitle(BOOL bAddToTitle) {
  if (m_pView && m_pView->m_bTitleSet) return;
  CFrameWnd::OnUpdateFrameTitle(bAddToTitle);
}

void CReadMsg::LayoutPanes() {
  RECT r{};
  ::GetClientRect(m_hWnd, &r);
  if (!m_pForm || !m_pForm->m_hWnd) return;
  int width = r.right - r.left;
  m_pForm->MoveWindow(0, 0, width, m_rcForm.bottom - m_rcForm.top, TRUE);
  RECT edit{};
  m_pForm->m_editSubject.GetWindowRect(&edit);
  m_pForm->ScreenToClient(&edit);
  int w = std::max(0, width - edit.left - 8);
  set_width(&m_pForm->m_editSubject, w, edit.bottom - edit.top);
  set_width(&m_pForm->m_staticTime, w, height_of(&m_pForm->m_staticTime));
  set_width(&m_pForm->m_staticFrom, w, height_of(&m_pForm->m_staticFrom));
  // The combo boxes keep the height of their dropped list, so that the
  // list keeps its length.
  for (CComboBox* box : {&m_pForm->m_comboTo, &m_pForm->m_comboCopy}) {
    if (!box->m_hWnd) continue;
    RECT dropped{};
    box->GetDroppedControlRect(&dropped);
    set_width(box, w, dropped.bottom - dropped.top);
  }
  if (CView* view = GetActiveView()) {
    view->MoveWindow(0, m_rcForm.bottom, width, std::max(0L, long(r.bottom - m_rcForm.bottom)), TRUE);
    static_cast<CReadView*>(view)->UpdateScrollSizes();
  }
}

void CReadMsg::ShowHeader() {
  if (!m_pForm || !m_pForm->m_hWnd) return;
  auto* doc = static_cast<CReadDoc*>(GetActiveDocument());
  const MapiMessage* msg = doc ? doc->m_lpMessage : nullptr;
  // Without a message the form stays empty rather than showing anything
  // made up.
  if (msg) {
    m_pForm->m_editSubject.SetWindowText(msg->lpszSubject ? msg->lpszSubject : "");
    char date[kMapiDateTextSize];
    FormatMapiDate(date, msg->lpszDateReceived);
    m_pForm->m_staticTime.SetWindowText(date);
    const char* from = msg->lpOriginator && msg->lpOriginator->lpszName ? msg->lpOriginator->lpszName : "";
    m_pForm->m_staticFrom.SetWindowText(from);
    for (ULONG i = 0; msg->lpRecips && i < msg->nRecipCount; ++i) {
      const MapiRecipDesc& r = msg->lpRecips[i];
      CComboBox& box = r.ulRecipClass == MAPI_TO ? m_pForm->m_comboTo : m_pForm->m_comboCopy;
      box.AddString(r.lpszName ? r.lpszName : "");
    }
    m_pForm->m_comboTo.SetCurSel(0);
    m_pForm->m_comboCopy.SetCurSel(0);
  }
  m_pForm->ShowWindow(SW_SHOW);
}

void CReadMsg::OnSize(UINT nType, int cx, int cy) {
  CFrameWnd::OnSize(nType, cx, cy);
  LayoutPanes();
  if (m_bUserSizing) m_bSizedByUser = 1;
}

// The Size command runs its loop inside the default handling, and the
// window follows the pointer (or the keys) step by step: the size kept is
// the one the window has when the user lets go, not the first step.
void CReadMsg::OnSysCommand(UINT nID, LPARAM lParam) {
  bool sizing = (nID & 0xFFF0) == SC_SIZE;
  if (sizing) m_bUserSizing = 1;
  CFrameWnd::OnSysCommand(nID, lParam);
  if (!sizing || !m_hWnd) return;
  if (m_bSizedByUser && !IsIconic() && !IsZoomed()) {
    RECT r{};
    ::GetClientRect(m_hWnd, &r);
    char text[32];
    std::snprintf(text, sizeof text, "%d,%d", int(r.right), int(r.bottom));
    AppProfile().WriteProfileString(szSettingsSection, kReadWindowSizeKey, text);
  }
  m_bUserSizing = 0;
  m_bSizedByUser = 0;
}

void CReadMsg::OnScroll(UINT nID) {
  const ScrollStep& step = kScrollSteps[nID - ID_SCROLL_PAGE_UP];
  PostMessage(step.message, step.code, 0);
}

void CReadMsg::OnFileClose() { SendMessage(WM_CLOSE); }

void CReadMsg::OnRunMail() {
  HWND mail = nullptr;
  int double_start = 0;
  RunMailProgram(hMainWnd, &mail, &double_start);
  if (!mail) return;
  DismissAllPopups(-1);
  SendMessage(WM_CLOSE);  // this object is gone after this line
  if (!AppSettings.bMailSecurity && ::IsWindow(mail)) {
    ::ShowWindow(mail, SW_SHOWNORMAL);
    ::BringWindowToTop(mail);
    ::SetFocus(mail);
  }
}
