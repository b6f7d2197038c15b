/*
 * Runs the new-mail pop-up, a modeless dialog on the heap that deletes itself in PostNcDestroy.
 * Creation fills it from the szPop and nPop globals, which must be set beforehand, and stores the
 * message key in a hidden label. The button handlers read that key back and look the record up in
 * the message table, because an index or pointer kept across dispatched messages may go stale.
 * They note the user's choice in the record and, OnWait apart, normally finish by destroying the
 * window; OnDestroy then hands the focus back and unlinks the record.
 */
#include "alerts/CPopupDlg.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "AfxGlobals.h"
#include "CDataExchange.h"
#include "CDocTemplate.h"
#include "CDocument.h"
#include "CFrameWnd.h"
#include "CView.h"
#include "CWinApp.h"
#include "afxres.h"
#include "alerts/PopupPlacement.h"
#include "app/AppGlobals.h"
#include "app/MailProgram.h"
#include "app/settings/AppSettings.h"
#include "mail/CheckCycle.h"
#include "mail/MailSession.h"
#include "mail/MapiBinding.h"
#include "mail/MsgTable.h"
#include "read/CReadDoc.h"
#include "read/CReadMsg.h"
#include "read/ReadWindows.h"
#include "resources/resource.h"

BEGIN_MESSAGE_MAP(CPopupDlg, CDialog)
ON_BN_CLICKED(IDC_POP_REMIND, OnRemind)
ON_BN_CLICKED(IDC_POP_NO, OnNo)
ON_BN_CLICKED(IDC_POP_WAIT, OnWait)
ON_BN_CLICKED(IDC_POP_DELETE, OnDel)
ON_BN_CLICKED(IDC_POP_MAIL, OnMail)
ON_BN_CLICKED(IDC_POP_READ, OnRead)
ON_EN_SETFOCUS(IDC_POP_REMIND_MINUTES, OnRemindSetFocus)
ON_EN_KILLFOCUS(IDC_POP_REMIND_MINUTES, OnRemindKillFocus)
ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {

// Counts CPopupDlg objects, not windows: the constructor adds one and the destructor takes it off.
int g_live = 0;

// A remind countdown is a signed 16-bit tick count.
constexpr long kMaxRemindTicks = 32767;

// What a line of the pop-up shows of a text from the mail: control
// characters (a folded header's line breaks, tabs, escapes) become blanks,
// so that one line stays one line. The text is already cut to the
// hand-over's size.
std::string one_line(const char* text) {
  std::string out = text ? text : "";
  for (char& c : out) {
    // Without the unsigned cast, bytes from 0x80 up could be negative where char is signed, and
    // accented letters would turn into blanks.
    unsigned char u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) c = ' ';
  }
  return out;
}

CPopupDlg* new_popup(HWND parent) { return CPopupDlg::Make(parent); }

void hide_item(CWnd* dlg, int id) {
  if (HWND h = ::GetDlgItem(dlg->m_hWnd, id)) ::ShowWindow(h, SW_HIDE);
}

// Tests the control's own style bit: IsWindowVisible would also say no while the dialog itself is
// still hidden, as it can be during OnInitDialog.
bool item_shown(const CWnd* dlg, int id) {
  HWND h = ::GetDlgItem(dlg->m_hWnd, id);
  return h && (::GetWindowLong(h, GWL_STYLE) & WS_VISIBLE);
}

}  // namespace

CPopupDlg* (*pfnNewPopupDlg)(HWND parent) = new_popup;

// Null stands for no pop-up or no window. The pointer is read, so it must be null or an object not
// yet deleted.
HWND PopupWindow(const CPopupDlg* popup) {
  return popup && popup->m_hWnd && ::IsWindow(popup->m_hWnd) ? popup->m_hWnd : nullptr;
}

// When a window was there, the object has deleted itself on return and the caller's pointer is
// dead.
void ClosePopupOf(CPopupDlg* popup, const char* key) {
  if (PopupWindow(popup)) popup->ClosePopup(key);
}

int LivePopupCount() { return g_live; }

// The constructor creates the window itself, so a null m_hWnd after new means that the creation
// failed.
CPopupDlg* CPopupDlg::Make(HWND parent) {
  auto* popup = new (std::nothrow) CPopupDlg(CWnd::FromHandle(parent));
  if (popup && !popup->m_hWnd) {
    delete popup;  // no window: nothing may report one
    return nullptr;
  }
  return popup;
}

CPopupDlg::CPopupDlg(CWnd* pParent)
    : CDialog(IDD_POPUP, pParent), m_bSmall(AppSettings.SmallPopup != 0) {
  // Create runs OnInitDialog before it returns, so m_bSmall must already be set; it stays fixed
  // for this pop-up even if the setting changes later.
  ++g_live;
  Create(m_bSmall ? IDD_POPUP_SMALL : IDD_POPUP, pParent);
}

CPopupDlg::~CPopupDlg() { --g_live; }

// Reached from CDialog::OnInitDialog, which is why the label members can be used in the rest of
// OnInitDialog.
void CPopupDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_POP_READ_LABEL, m_readLabel);
  DDX_Control(pDX, IDC_POP_KEY, m_keyLabel);
  DDX_Control(pDX, IDC_POP_ATTACH_FRAME, m_attachFrame);
  DDX_Control(pDX, IDC_POP_ATTACH_TEXT, m_attachText);
  DDX_Control(pDX, IDC_POP_RECEIPT_FRAME, m_receiptFrame);
  DDX_Control(pDX, IDC_POP_RECEIPT_TEXT, m_receiptText);
  DDX_Control(pDX, IDC_POP_DELETE_LABEL, m_deleteLabel);
}

BOOL CPopupDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_btnNo.SubclassDlgItem(IDC_POP_NO, this);
  m_btnRemind.SubclassDlgItem(IDC_POP_REMIND, this);
  m_btnMail.SubclassDlgItem(IDC_POP_MAIL, this);
  m_btnWait.SubclassDlgItem(IDC_POP_WAIT, this);
  m_btnDel.SubclassDlgItem(IDC_POP_DELETE, this);
  m_btnRead.SubclassDlgItem(IDC_POP_READ, this);

  ShowMessageInfo();
  // Either flag alone keeps Delete on offer; it is hidden only when both are off.
  if (!bPopDeletable && !AppSettings.AllowDeletes) {
    m_btnDel.ShowWindow(SW_HIDE);
    m_deleteLabel.ShowWindow(SW_HIDE);
  }
  // The default is chosen once the buttons that will not be offered are
  // hidden: Enter must never act through a button the user cannot see.
  SetDefID(DefaultId());
  // The field is unsigned: a negative stored time would appear as a huge number, so it becomes 0.
  SetDlgItemInt(IDC_POP_REMIND_MINUTES, static_cast<UINT>(std::max(AppSettings.RemindTime, 0)), FALSE);
  // Hidden, yet its text stays readable: this label is where the handlers find the message key.
  m_keyLabel.ShowWindow(SW_HIDE);
  PlacePopup(this);
  if (AppSettings.AlwaysOnTop && AppEnv.bWin31) {
    UINT flags = SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW;
    if (AppSettings.NoFocus) flags |= SWP_NOACTIVATE;
    ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, flags);
  }
  // With NoFocus the focus goes back to the window that had it before, if that window still
  // exists.
  if (AppSettings.NoFocus) {
    if (hwndPopPrevFocus && ::IsWindow(hwndPopPrevFocus)) ::SetFocus(hwndPopPrevFocus);
  } else if (HWND def = ::GetDlgItem(m_hWnd, DefaultId())) {
    ::SetFocus(def);
  }
  return FALSE;  // the focus has been set
}

// The configured button counts only if it is one of these five and not hidden. With Delete
// configured but hidden, for example, the answer is IDC_POP_NO.
int CPopupDlg::DefaultId() const {
  int id = AppSettings.DefaultButton;
  bool action = id == IDC_POP_NO || id == IDC_POP_REMIND || id == IDC_POP_MAIL || id == IDC_POP_WAIT ||
                id == IDC_POP_DELETE;
  return action && item_shown(this, id) ? id : IDC_POP_NO;
}

void CPopupDlg::SetMessageKey(const char* text) { ::SetDlgItemText(m_hWnd, IDC_POP_KEY, text); }

void CPopupDlg::GetMessageKey(char* buffer, int size) {
  if (size <= 0) return;
  // Emptied first, so that a failed read leaves an empty key and not stack garbage.
  buffer[0] = '\0';
  ::GetDlgItemText(m_hWnd, IDC_POP_KEY, buffer, size);
}

void CPopupDlg::ShowMessageInfo() {
  SetMessageKey(szPopKey);
  if (szPopTo[0]) SetWindowText((LoadAppString(IDS_MAIL_FOR) + one_line(szPopTo)).c_str());
  SetDlgItemText(IDC_POP_FROM, one_line(szPopFrom).c_str());
  SetDlgItemText(IDC_POP_SUBJECT, one_line(szPopSubject).c_str());

  // The small layout reports a receipt in its group caption; the large one has a frame and text of
  // its own, hidden when no receipt is asked for.
  if (wPopMsgFlags & MAPI_RECEIPT_REQUESTED) {
    if (m_bSmall)
      SetDlgItemText(IDC_POP_ACTION_GROUP, LoadAppString(IDS_RECEIPT_PENDING).c_str());
    // The old Simple MAPI cannot read a message without sending its receipt.
    if (AppEnv.bOldMapi) {
      m_readLabel.ShowWindow(SW_HIDE);
      hide_item(this, IDC_POP_READ);
    }
  } else if (!m_bSmall) {
    m_receiptText.ShowWindow(SW_HIDE);
    m_receiptFrame.ShowWindow(SW_HIDE);
  }

  if (nPopAttachments == 0) {
    if (m_bSmall) {
      SetDlgItemText(IDC_POP_FROM_LABEL, LoadAppString(IDS_MSG_FROM).c_str());
    } else {
      m_attachText.ShowWindow(SW_HIDE);
      m_attachFrame.ShowWindow(SW_HIDE);
    }
  } else if (nPopAttachments == 1) {
    m_attachText.SetWindowText(LoadAppString(IDS_ONE_FILE_ATTACHED).c_str());
  } else {
    // The count and the string are joined with nothing between them, so any blank has to come from
    // the string.
    std::string text = std::to_string(nPopAttachments) + LoadAppString(IDS_FILES_ATTACHED);
    m_attachText.SetWindowText(text.c_str());
  }
}

// True when a button was triggered by its bare letter, as typing meant for another window could
// do. A negative GetKeyState means the key is down: N alone beeps and is refused, while Alt+N or a
// held Enter goes through.
bool CPopupDlg::LetterHeld(int vk) {
  if (GetKeyState(vk) < 0 && GetKeyState(VK_MENU) >= 0 && GetKeyState(VK_RETURN) >= 0) {
    MessageBeep(0);
    return true;
  }
  return false;
}

void CPopupDlg::OnNo() {
  if (LetterHeld('N')) return;
  char key[kPopKeyReadSize];
  GetMessageKey(key, sizeof key);
  int i = FindMsgRecord(key);
  // The record may have left the table while the pop-up was open; then there is nothing to note
  // and the window just closes.
  if (i >= 0) {
    MsgRecord* rec = MsgRecordAt(i);
    rec->bSuppressed = 1;
    rec->nRemindTicks = 0;
    rec->bPopupOpen = 0;
  }
  ClosePopup(key);
}

void CPopupDlg::OnRemind() {
  if (LetterHeld('R')) return;
  char key[kPopKeyReadSize];
  GetMessageKey(key, sizeof key);
  int i = FindMsgRecord(key);
  if (i >= 0) {
    BOOL number = FALSE;
    UINT minutes = GetDlgItemInt(IDC_POP_REMIND_MINUTES, &number, FALSE);
    // An empty, non-numeric or too large entry counts as 0.
    if (!number) minutes = 0;
    // What fits a 16-bit countdown in minutes mode (two ticks a minute).
    minutes = std::min<UINT>(minutes, kMaxRemindTicks / 2);
    // Kept as the new default, which the next pop-up shows in its minutes field.
    AppSettings.RemindTime = static_cast<int>(minutes);
    AppProfile().WriteProfileInt(szSettingsSection, "RemindTime", AppSettings.RemindTime);
    long ticks;
    if (AppSettings.bAlertInSeconds) {
      // At least 1, as it is the divisor below.
      long seconds = std::max<long>(AppSettings.nAlertSeconds, 1);
      // The added tick makes up for the division rounding down: 10 minutes at 45 seconds a tick
      // give 600 / 45 = 13, plus 1 is 14.
      ticks = static_cast<long>(minutes) * 60 / seconds + 1;
    } else {
      ticks = static_cast<long>(minutes) * 2;
    }
    MsgRecord* rec = MsgRecordAt(i);
    rec->bSuppressed = 1;
    // Seconds mode can exceed 16 bits: 16383 minutes at one second a tick make 982981, cut to
    // 32767 here.
    rec->nRemindTicks = static_cast<int16_t>(std::min(ticks, kMaxRemindTicks));
    rec->bChimed = 0;
    rec->bPopupOpen = 0;
  }
  ClosePopup(key);
}

// The only button that by design leaves the pop-up open: it drops behind other windows unless
// QuietOnTop is set, and the focus returns to where it was.
void CPopupDlg::OnWait() {
  if (LetterHeld('W')) return;
  char key[kPopKeyReadSize];
  GetMessageKey(key, sizeof key);
  int i = FindMsgRecord(key);
  if (i < 0) return;
  MsgRecord* rec = MsgRecordAt(i);
  rec->bChimed = 1;
  rec->nRemindTicks = 0;
  HWND prev = rec->hwndPrevFocus;
  if (!AppSettings.QuietOnTop && AppEnv.bWin31)
    ::SetWindowPos(m_hWnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
  if (prev && ::IsWindow(prev)) ::SetFocus(prev);
}

void CPopupDlg::OnDel() {
  if (LetterHeld('D')) return;
  char key[kPopKeyReadSize];
  GetMessageKey(key, sizeof key);
  int i = FindMsgRecord(key);
  if (i >= 0) {
    char id[kMsgIdSize];
    // A copy of the id, as the record may move or vanish during the mail calls.
    CopyTextCut(id, sizeof id, MsgRecordAt(i)->szMsgId);
    lpMapiMessage msg = nullptr;
    // The contents of the envelope are not used; the buffer still has to be freed, since MAPI
    // allocated it.
    if (MapiCall(MapiFns.MAPIReadMail, lhSession, ULONG_PTR(0), id, FLAGS(MAPI_ENVELOPE_ONLY), ULONG(0), &msg) ==
            SUCCESS_SUCCESS &&
        msg)
      MapiCall(MapiFns.MAPIFreeBuffer, static_cast<void*>(msg));
    MapiCall(MapiFns.MAPIDeleteMail, lhSession, ULONG_PTR(0), id, FLAGS(0), ULONG(0));
    SetUnreadCaption(-1);
    // The record is found again: nothing above may be trusted to have left
    // the table as it was.
    i = FindMsgRecord(key);
    if (i >= 0) MsgRecordAt(i)->bPopupOpen = 0;
  }
  ClosePopup(key);
}

void CPopupDlg::OnMail() {
  if (LetterHeld('M')) return;
  HWND hwndMail = nullptr;
  int bDoubleStart = 0;
  // The launcher runs the message loop while it waits for the client:
  // whole check cycles may run in there, so the record is looked up only
  // afterwards.
  int result = RunMailProgram(hMainWnd, &hwndMail, &bDoubleStart);
  // A result above 32 means started, as with WinExec. Otherwise, with no window either, the pop-up
  // stays open for another choice.
  if (!hwndMail && result <= 32) return;
  char key[kPopKeyReadSize];
  GetMessageKey(key, sizeof key);
  int i = FindMsgRecord(key);
  if (i >= 0) {
    HWND w = DismissAllPopups(i);
    MsgRecord* rec = MsgRecordAt(i);
    if (w) rec->hwndPrevFocus = w;
    // The mail client's window takes precedence over the one from DismissAllPopups, which in turn
    // replaces the stored one.
    if (bDoubleStart && hwndMail) rec->hwndPrevFocus = hwndMail;
    if (rec->hwndPrevFocus && ::IsWindow(rec->hwndPrevFocus)) ::SetFocus(rec->hwndPrevFocus);
    // Fetched again, because SetFocus sends messages whose handlers may change the table.
    rec = MsgRecordAt(i);
    // Cleared so that OnDestroy, run by DestroyWindow below, does not move the focus again.
    rec->hwndPrevFocus = nullptr;
    rec->bSuppressed = 1;
    rec->bPopupOpen = 0;
  }
  DestroyWindow();  // this object is gone after this line
  if (!AppSettings.bMailSecurity && hwndMail && ::IsWindow(hwndMail)) {
    ::ShowWindow(hwndMail, SW_SHOWNORMAL);
    ::BringWindowToTop(hwndMail);
    ::SetFocus(hwndMail);
  }
}

void CPopupDlg::OnRead() {
  char key[kPopKeyReadSize];
  GetMessageKey(key, sizeof key);
  if (FindMsgRecord(key) < 0) {
    MessageBox("Could not read the message", nullptr, MB_OK);
    return;
  }
  // The New command hands back no window, so growth of this list shows that one was opened, and
  // its last entry is taken as the new frame.
  size_t before = aReadWindows.size();
  // The application's New command opens a read window once the main
  // window is open.
  if (CWinApp* app = AfxGetApp()) app->OnCmdMsg(ID_FILE_NEW, CN_COMMAND, nullptr, nullptr);
  if (aReadWindows.size() <= before) {
    MessageBox("Could not create read window.", nullptr, MB_OK);
    return;
  }
  CReadMsg* frame = aReadWindows.back();
  auto* doc = static_cast<CReadDoc*>(frame->GetActiveDocument());
  if (!doc) return;
  HWND read_window = frame->m_hWnd;
  doc->LoadMessage(key);
  frame->ShowHeader();
  // Loading the message must not count as an edit by the user.
  doc->SetModifiedFlag(FALSE);
  int i = FindMsgRecord(key);
  if (i >= 0) {
    MsgRecord* rec = MsgRecordAt(i);
    rec->bPopupOpen = 0;
    rec->bSuppressed = 1;
    // OnDestroy gives the focus to this window, so the read window gets it and not the one used
    // before the pop-up.
    rec->hwndPrevFocus = read_window;
  }
  ClosePopup(key);  // this object is gone after this line
  if (::IsWindow(read_window)) ::SetFocus(read_window);
}

// While the minutes field has the focus, Enter means Remind; leaving it restores the usual
// default.
void CPopupDlg::OnRemindSetFocus() { SetDefID(IDC_POP_REMIND); }

void CPopupDlg::OnRemindKillFocus() { SetDefID(DefaultId()); }

// CDialog's own OnCancel calls EndDialog, which would only hide a modeless dialog and leave the
// object alive.
void CPopupDlg::OnCancel() { DestroyWindow(); }

void CPopupDlg::ClosePopup(const char*) { DestroyWindow(); }

void CPopupDlg::OnDestroy() {
  char key[kPopKeyReadSize];
  // Read before the base class handles the destruction, while the label still exists.
  GetMessageKey(key, sizeof key);
  int i = FindMsgRecord(key);
  CDialog::OnDestroy();
  if (i < 0) return;
  MsgRecord* rec = MsgRecordAt(i);
  if (rec->hwndPrevFocus && ::IsWindow(rec->hwndPrevFocus)) ::SetFocus(rec->hwndPrevFocus);
  rec = MsgRecordAt(i);
  // Cleared only if it still points here: the object is about to be deleted, but the record may
  // already belong to a newer pop-up.
  if (rec->pPopup == this) rec->pPopup = nullptr;
}

// The window's last message has been handled, so the object can go. It must have come from new,
// and code that runs after DestroyWindow may use only locals and globals.
void CPopupDlg::PostNcDestroy() { delete this; }
