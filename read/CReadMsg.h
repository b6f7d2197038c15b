// The read window's frame: a top-level window with the header form above
// the scrolling body view. It remembers the size the user gave it, runs
// the mail client, and forwards the scrolling keys to the view.
#pragma once

#include "CFrameWnd.h"
#include "CRect.h"

class CReadHeaderForm;
class CReadView;

class CReadMsg : public CFrameWnd {
  DECLARE_DYNCREATE(CReadMsg)

 public:
  CReadMsg();
  ~CReadMsg() override;

  // Fills the header form from the active document's message and shows
  // it; nothing without a form or without a message.
  void ShowHeader();
  // The form across the top at its own height, the view below it.
  void LayoutPanes();

  BOOL PreCreateWindow(CREATESTRUCT& cs) override;
  void ActivateFrame(int nCmdShow = -1) override;
  // The caption keeps the subject once the view has set it.
  void OnUpdateFrameTitle(BOOL bAddToTitle) override;

  RECT m_rcForm{};                     // the form's client rectangle at creation
  int m_bUserSizing = 0;               // a Size command runs: its size is remembered
  CReadHeaderForm* m_pForm = nullptr;  // null when the form could not be made
  CReadView* m_pView = nullptr;        // the active view, taken at activation
  int m_bReplying = 0;                 // a reply dialog is open: the program must not close
  int m_bSizedByUser = 0;              // the running Size command changed the size

  int OnCreate(LPCREATESTRUCT lpcs);
  void OnSize(UINT nType, int cx, int cy);
  void OnSysCommand(UINT nID, LPARAM lParam);
  void OnRunMail();
  void OnScroll(UINT nID);
  void OnFileClose();

  DECLARE_MESSAGE_MAP()
};
