// The new-mail pop-up: a modeless dialog, "You Have Mail", from the large
// template or, with SmallPopup, the small one. It shows the sender, the
// subject, the single recipient in its caption, whether files are attached
// and whether a return receipt is requested, and offers six actions: do
// not remind again, remind in N minutes, activate the mail program, wait
// quietly, delete the message and read it.
//
// The pop-up holds nothing of its message but the key, in its hidden
// control; every action finds the record again by that key and changes
// its flags, and the next tick of the check cycle acts on them. The object
// lives from its construction, which makes and shows the window at once,
// until the window is destroyed: it deletes itself then.
#pragma once

#include "CDialog.h"
#include "CStatic.h"
#include "alerts/CPopupButton.h"
#include "alerts/PopupHandover.h"

class CPopupDlg : public CDialog {
 public:
  // Makes the window from the hand-over values at once. When no window
  // could be made, m_hWnd stays null and the caller deletes the object
  // (Make does).
  explicit CPopupDlg(CWnd* pParent);

  // A new pop-up with its window, or null (nothing left behind).
  static CPopupDlg* Make(HWND parent);

  virtual void SetMessageKey(const char* text);
  virtual void GetMessageKey(char* buffer, int size);
  virtual void ShowMessageInfo();
  // Destroys the window; the key is not used.
  virtual void ClosePopup(const char* key);

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnCancel() override;
  void PostNcDestroy() override;

  void OnNo();
  void OnRemind();
  void OnWait();
  void OnDel();
  void OnMail();
  void OnRead();
  void OnRemindSetFocus();
  void OnRemindKillFocus();
  void OnDestroy();

  // Whether this is the small layout.
  bool IsSmall() const { return m_bSmall; }

 protected:
  ~CPopupDlg() override;

  CStatic m_readLabel;      // IDC_POP_READ_LABEL
  CStatic m_keyLabel;       // IDC_POP_KEY, hidden: holds the message key
  CStatic m_attachFrame;    // IDC_POP_ATTACH_FRAME
  CStatic m_attachText;     // IDC_POP_ATTACH_TEXT
  CStatic m_receiptFrame;   // IDC_POP_RECEIPT_FRAME
  CStatic m_receiptText;    // IDC_POP_RECEIPT_TEXT
  CStatic m_deleteLabel;    // IDC_POP_DELETE_LABEL
  CPopupButton m_btnNo;     // IDC_POP_NO
  CPopupButton m_btnDel;    // IDC_POP_DELETE
  CPopupButton m_btnWait;   // IDC_POP_WAIT
  CPopupButton m_btnMail;   // IDC_POP_MAIL
  CPopupButton m_btnRemind; // IDC_POP_REMIND
  CPopupButton m_btnRead;   // IDC_POP_READ

 private:
  // The default push button: DefaultButton when it names a shown action
  // button, else No.
  int DefaultId() const;
  // True, after a beep, when the action's own mnemonic letter is held down
  // without Alt or Enter: a bare letter typed into the pop-up acts on none.
  static bool LetterHeld(int vk);

  bool m_bSmall;  // the small template

  DECLARE_MESSAGE_MAP()
};

// Pop-up objects alive now (each has its window).
int LivePopupCount();
