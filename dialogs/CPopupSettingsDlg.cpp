/*
 * Shows the pop-up settings held in AppSettings and on OK copies the controls back there before
 * writing the keys. DoDataExchange attaches the member controls while the base OnInitDialog runs,
 * so the calls on them must follow it. PopListBox has no control here: it is set to 0 both on
 * opening and on OK, so even Cancel leaves it 0 in memory.
 */
#include "dialogs/CPopupSettingsDlg.h"

#include "AfxGlobals.h"
#include "CDataExchange.h"
#include "CString.h"
#include "app/AppGlobals.h"
#include "app/settings/AppSettings.h"
#include "dialogs/SettingsWriter.h"
#include "resources/resource.h"

namespace {

// The corner radios in PopLocn order: 0 high left ... 3 low right.
constexpr int kCorners[] = {IDC_PS_HI_LEFT, IDC_PS_HI_RIGHT, IDC_PS_LOW_LEFT, IDC_PS_LOW_RIGHT};
constexpr int kMaxPopups = 8;

}  // namespace

CPopupSettingsDlg::CPopupSettingsDlg(CWnd* pParent) : CDialog(IDD_POPUP_SETTINGS, pParent) {}

void CPopupSettingsDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_PS_RADIO1, m_btnRadio1);
  DDX_Control(pDX, IDC_PS_RADIO2, m_btnRadio2);
  DDX_Control(pDX, IDC_PS_STACKED, m_btnStacked);
  DDX_Control(pDX, IDC_PS_STAGGERED, m_btnStaggered);
  DDX_Control(pDX, IDC_PS_SMALL_POPUP, m_btnSmallPopup);
  DDX_Control(pDX, IDC_PS_COUNT, m_editCount);
}

BOOL CPopupSettingsDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // A stored corner outside 0-3 names no radio, and none is selected.
  CheckRadioButton(IDC_PS_HI_LEFT, IDC_PS_LOW_RIGHT, IDC_PS_HI_LEFT + AppSettings.PopLocn);
  CheckRadioButton(IDC_PS_STACKED, IDC_PS_STAGGERED, AppSettings.PopStagger == 0 ? IDC_PS_STACKED : IDC_PS_STAGGERED);
  ::SetDlgItemInt(m_hWnd, IDC_PS_COUNT, UINT(AppSettings.PopCount), FALSE);
  m_btnSmallPopup.SetCheck(AppSettings.SmallPopup ? 1 : 0);
  AppSettings.PopListBox = 0;
  m_btnSmallPopup.EnableWindow(TRUE);
  m_btnStacked.EnableWindow(TRUE);
  m_btnStaggered.EnableWindow(TRUE);
  m_editCount.EnableWindow(TRUE);
  return FALSE;
}

void CPopupSettingsDlg::OnOK() {
  AppSettingsRecord& s = AppSettings;
  // With no corner selected, as after a stored value outside 0-3, the loop finds nothing and
  // PopLocn keeps its old value.
  for (int i = 0; i < 4; ++i) {
    if (IsDlgButtonChecked(kCorners[i])) {
      s.PopLocn = i;
      break;
    }
  }
  s.PopStagger = m_btnStaggered.GetCheck() ? 1 : 0;
  s.PopListBox = 0;
  s.SmallPopup = m_btnSmallPopup.GetCheck() ? 1 : 0;
  BOOL translated = FALSE;
  UINT n = GetDlgItemInt(IDC_PS_COUNT, &translated, FALSE);
  // Unreadable text fails the first test, 0 the second and 12 the third; after the warning OK
  // carries on with 8 instead of keeping the dialog open.
  if (!translated || n < 1 || n > UINT(kMaxPopups)) {
    CString text;
    text.LoadString(IDS_POPCOUNT_RANGE);
    MessageBox(text, szAppTitle, MB_ICONWARNING);
    n = kMaxPopups;
  }
  s.PopCount = int(n);
  SettingsWriter w;
  w.WriteInt("PopLocn", s.PopLocn);
  w.WriteInt("PopStagger", s.PopStagger);
  w.WriteInt("PopCount", s.PopCount);
  w.WriteInt("SmallPopup", s.SmallPopup);
  w.WriteInt("PopListBox", s.PopListBox);
  w.ReportFailure(m_hWnd);
  CDialog::OnOK();
}
