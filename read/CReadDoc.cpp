/*
 * Loads one message from the mail store for a read window and owns it until the document is
 * destroyed. LoadMessage looks up the key, reads the message, builds the marked body and then
 * tells the views, which fetch it through BodyText.
 */
#include "read/CReadDoc.h"

#include <cstring>

#include "mail/MailSession.h"
#include "mail/MapiBinding.h"
#include "mail/MsgTable.h"
#include "read/Attachments.h"

IMPLEMENT_DYNCREATE(CReadDoc, CDocument)

CReadDoc::CReadDoc() = default;

CReadDoc::~CReadDoc() {
  // The files go before the message that names them.
  if (m_bHasAttachments) DeleteAttachmentFiles(*this);
  m_text.RemoveAll();
  if (m_lpMessage) MapiCall(MapiFns.MAPIFreeBuffer, static_cast<void*>(m_lpMessage));
  m_lpMessage = nullptr;
}

std::string_view CReadDoc::BodyText() const {
  if (m_text.GetSize() <= 1) return {};
  return std::string_view(reinterpret_cast<const char*>(m_text.GetData()), size_t(m_text.GetSize() - 1));
}

void CReadDoc::LoadMessage(const char* key) {
  BeginWaitCursor();
  std::strncpy(m_szKey, key ? key : "", sizeof m_szKey - 1);
  m_szKey[sizeof m_szKey - 1] = '\0';
  int i = FindMsgRecord(m_szKey);
  // A message already held is not read again, so the owned pointer is not overwritten here.
  if (i >= 0 && m_lpMessage == nullptr) {
    // Flags 0: the whole message, its files written, and marked read.
    lpMapiMessage msg = nullptr;
    char* id = MsgRecordAt(i)->szMsgId;
    if (MapiCall(MapiFns.MAPIReadMail, lhSession, ULONG_PTR(0), id, FLAGS(0), ULONG(0), &msg) == SUCCESS_SUCCESS)
      m_lpMessage = msg;
  }
  if (m_lpMessage) {
    if (m_lpMessage->nFileCount > 0) m_bHasAttachments = 1;
    std::string body = PlaceAttachmentMarkers(*m_lpMessage);
    // The extra byte is the closing NUL: a body of five characters gives size 6, and BodyText
    // returns 5.
    m_text.SetSize(int(body.size() + 1));
    std::memcpy(m_text.GetData(), body.data(), body.size());
  }
  SetModifiedFlag(FALSE);
  UpdateAllViews(nullptr);
  EndWaitCursor();
}
