// CStatusBar, the strip at the bottom of a frame: a row of sunken panes in
// the classic grey 3-D look. Pane 0 (a separator, id 0) stretches and
// shows the frame's messages and menu prompts; the indicator panes
// (ID_INDICATOR_CAPS, ...) are as wide as their string-table text and
// show it only while their key is toggled on.
#pragma once

#include <vector>

#include "CString.h"
#include "CWnd.h"
#include "afxres.h"

#define CBRS_ALIGN_TOP 0x1000L
#define CBRS_ALIGN_BOTTOM 0x4000L
#define CBRS_TOP CBRS_ALIGN_TOP
#define CBRS_BOTTOM CBRS_ALIGN_BOTTOM

class CStatusBar : public CWnd {
  DECLARE_DYNAMIC(CStatusBar)

 public:
  CStatusBar();
  ~CStatusBar() override;

  BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM,
              UINT nID = AFX_IDW_STATUS_BAR);
  // lpIDArray null makes nIDCount empty separator panes. FALSE when an
  // indicator's string is missing.
  BOOL SetIndicators(const UINT* lpIDArray, int nIDCount);

  int GetCount() const { return static_cast<int>(m_panes.size()); }
  UINT GetItemID(int nIndex) const;
  int CommandToIndex(UINT nIDFind) const;
  BOOL SetPaneText(int nIndex, LPCSTR lpszNewText, BOOL bUpdate = TRUE);
  CString GetPaneText(int nIndex) const;
  void GetItemRect(int nIndex, LPRECT lpRect) const;

  // The bar's height for its font; the frame lays it out with this.
  int CalcFixedHeight() const;
  // Refreshes the indicator panes from the keyboard state; the
  // application's idle time does it for every status bar.
  void UpdateIndicators();
  static void UpdateAllIndicators();

  void OnPaint();
  BOOL OnEraseBkgnd(CDC* pDC);
  void OnSize(UINT nType, int cx, int cy);
  LRESULT OnSetText(WPARAM wParam, LPARAM lParam);
  LRESULT OnGetText(WPARAM wParam, LPARAM lParam);
  LRESULT OnGetTextLength(WPARAM wParam, LPARAM lParam);

 protected:
  struct Pane {
    UINT nID = 0;       // command id, ID_SEPARATOR for the stretching pane
    int cxText = 0;     // text width of the indicator's full text
    CString strText;    // what the pane shows now
    CString strFull;    // an indicator's string-table text
    BOOL bOn = TRUE;    // an indicator's key is toggled on
  };
  std::vector<Pane> m_panes;
  HFONT m_hFont = nullptr;  // the status font, owned

  void CalcPanes(std::vector<RECT>* rects) const;

  DECLARE_MESSAGE_MAP()
};
