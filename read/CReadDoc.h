// The read window's document: the message as Simple MAPI returned it and
// the body as shown, with the attachment markers put into it.
#pragma once

#include <string>

#include "CByteArray.h"
#include "CDocument.h"
#include "mapi/include/mapi.h"

constexpr int kReadKeySize = 600;

class CReadDoc : public CDocument {
  DECLARE_DYNCREATE(CReadDoc)

 public:
  CReadDoc();
  ~CReadDoc() override;

  // Reads the message whose record has this key, whole and marked read in
  // the store, and tells the views. A key not in the table or a failed
  // read leaves the document without a message and with an empty body.
  void LoadMessage(const char* key);

  // The body as shown, without its NUL; empty before a message is loaded.
  std::string_view BodyText() const;

  lpMapiMessage m_lpMessage = nullptr;  // owned; freed with MAPIFreeBuffer
  CByteArray m_text;                    // the body as shown, and a NUL that counts in its size
  int m_bHasAttachments = 0;            // the message listed files: they are deleted with the document
  char m_szKey[kReadKeySize] = {};      // the message record's key
};
