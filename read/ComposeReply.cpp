#include "read/ComposeReply.h"

#include <algorithm>
#include <string>

#include "AfxGlobals.h"
#include "afxres.h"
#include "app/AppGlobals.h"
#include "app/settings/AppSettings.h"
#include "mail/MailSession.h"
#include "mail/MapiBinding.h"
#include "read/CReadDoc.h"
#include "read/CReadMsg.h"
#include "read/CReadView.h"
#include "read/FormatMapiDate.h"
#include "read/OwnAddress.h"
#include "read/ReadWindows.h"
#include "read/ReplyComposer.h"
#include "resources/resource.h"

namespace {

bool still_open(CReadMsg* frame) {
  return std::find(aReadWindows.begin(), aReadWindows.end(), frame) != aReadWindows.end();
}

// The recipient block of Reply to All: a global memory block, locked while
// the reply is built and sent.
struct RecipBlock {
  HGLOBAL handle = nullptr;
  MapiRecipDesc* entries = nullptr;
  ~RecipBlock() {
    if (handle == nullptr) return;
    if (entries != nullptr) GlobalUnlock(handle);
    GlobalFree(handle);
  }
};

}  // namespace

BOOL ComposeReplyAvailable() { return MapiFns.MAPISendMail != nullptr; }

BOOL ComposeReply(CReadView* view, ReplyKind kind) {
  if (view == nullptr || view->m_hWnd == nullptr) return FALSE;
  CReadDoc* doc = view->GetReadDoc();
  const MapiMessage* msg = doc ? doc->m_lpMessage : nullptr;
  auto* frame = static_cast<CReadMsg*>(view->GetParentFrame());
  // A window whose message could not be read has nothing to answer.
  if (msg == nullptr || frame == nullptr || !still_open(frame)) {
    MessageBeep(0);
    return FALSE;
  }
  HWND owner = view->m_hWnd;

  std::string subject = ReplySubject(msg->lpszSubject);
  char date[kMapiDateTextSize];
  FormatMapiDate(date, msg->lpszDateReceived);
  std::string note =
      ReplyNote(ReplyQuote(*msg, date), doc->BodyText(), kReplyNoteLimit,
                LoadAppString(IDS_REPLY_CUT));

  MapiMessage out = {};
  out.lpszSubject = subject.data();
  out.lpszNoteText = note.data();
  out.lpszMessageType = msg->lpszMessageType;

  MapiRecipDesc sender = {};
  RecipBlock block;
  if (kind == ReplyKind::Sender) {
    if (msg->lpOriginator != nullptr) {
      sender = *msg->lpOriginator;
      sender.ulRecipClass = MAPI_TO;
      out.nRecipCount = 1;
      out.lpRecips = &sender;
    }
  } else {
    ULONG n = msg->nRecipCount;
    block.handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, (n + 1) * sizeof(MapiRecipDesc));
    if (block.handle != nullptr) block.entries = static_cast<MapiRecipDesc*>(GlobalLock(block.handle));
    if (OwnIdentity.lpszAddress == nullptr) DiscoverOwnAddress(&OwnIdentity);
    if (block.entries == nullptr) {
      // The user can still add the recipients in the send dialog.
      std::string text = ReplyAddressFailureText(OwnIdentity.lpszAddress == nullptr,
                                                 block.handle == nullptr, true);
      MessageBox(owner, text.c_str(), szAppTitle, MB_OK);
    } else {
      bool found = false;
      out.nRecipCount =
          FillReplyAllRecipients(*msg, OwnIdentity, AppSettings.ForceMAPI_TO, block.entries, &found);
      out.lpRecips = block.entries;
      if (!found)
        MessageBox(owner,
                   "Could not automatically remove your name from the receipient list.\n"
                   "Please delete your name from the receipients, if desired.",
                   "Reply", MB_OK);
    }
  }

  // The send dialog runs its own message loop: while it is up the main
  // window neither closes nor lets the session end.
  frame->m_bReplying = 1;
  ULONG rc = MapiCall(MapiFns.MAPISendMail, lhSession, reinterpret_cast<ULONG_PTR>(owner), &out,
                      FLAGS(MAPI_DIALOG), ULONG(0));
  if (!still_open(frame)) return rc == SUCCESS_SUCCESS;
  frame->m_bReplying = 0;
  if (rc != SUCCESS_SUCCESS) return FALSE;
  // Closed once this command has returned, not from inside it.
  ::PostMessage(frame->m_hWnd, WM_COMMAND, ID_FILE_CLOSE, 0);
  return TRUE;
}
