// Dialogs: DoModal fills the controls from the members (OnInitDialog) and
// reads them back on OK; Cancel leaves the members alone; a value that
// does not convert keeps the dialog open; a modeless dialog takes its
// keys through the application's message loop.
#include <gtest/gtest.h>

#include <functional>

#include "FrameworkTestSupport.h"
#include "headless_control.h"
#include "user/core/user_internal.h"

namespace {

// What the controls showed right after OnInitDialog.
struct Shown {
  CString name, count, combo;
  UINT flag = 99;
  int radio = -2, list = -2;
};

class CTestForm : public CDialog {
 public:
  CTestForm() : CDialog(IDD_TESTFORM) {}

  CString m_name = "Kim";
  int m_count = 5;
  int m_flag = 1;
  int m_radio = 1;
  CString m_combo = "Beta";
  int m_list = 2;
  CButton m_flagButton;

  std::function<void(CTestForm*)> act;  // plays the user, once the dialog is up
  Shown shown;
  int cancels = 0;

  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Control(pDX, IDC_FLAG, m_flagButton);
    DDX_Text(pDX, IDC_NAME, m_name);
    DDX_Text(pDX, IDC_COUNT, m_count);
    DDX_Check(pDX, IDC_FLAG, m_flag);
    DDX_Radio(pDX, IDC_RADIO_A, m_radio);
    DDX_CBString(pDX, IDC_COMBO, m_combo);
    DDX_LBIndex(pDX, IDC_LIST, m_list);
  }

  BOOL OnInitDialog() override {
    for (const char* s : {"Gamma", "Alpha", "Beta"}) {
      SendDlgItemMessage(IDC_COMBO, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
      SendDlgItemMessage(IDC_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
    }
    BOOL r = CDialog::OnInitDialog();
    GetDlgItemText(IDC_NAME, shown.name);
    GetDlgItemText(IDC_COUNT, shown.count);
    shown.flag = IsDlgButtonChecked(IDC_FLAG);
    shown.radio = GetCheckedRadioButton(IDC_RADIO_A, IDC_RADIO_C);
    GetDlgItemText(IDC_COMBO, shown.combo);
    shown.list = static_cast<int>(SendDlgItemMessage(IDC_LIST, LB_GETCURSEL));
    // A dialog that nobody ends would hang the test: the virtual clock
    // jumps to this deadline once nothing else is left to do.
    SetTimer(99, 600000);
    // The user acts once the dialog shows, from its message loop.
    PostMessage(WM_USER + 10);
    return r;
  }
  LRESULT OnAct(WPARAM, LPARAM) {
    if (act) act(this);
    return 0;
  }
  void OnCancel() override {
    ++cancels;
    CDialog::OnCancel();
  }
  void OnTimer(UINT) { EndDialog(-2); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestForm, CDialog)
  ON_WM_TIMER()
  ON_MESSAGE(WM_USER + 10, OnAct)
END_MESSAGE_MAP()

// The user's changes: every control to another value.
void change_everything(CTestForm* f, const char* count) {
  // The user works in the name field (and so it has the focus).
  f->GetDlgItem(IDC_NAME)->SetFocus();
  f->SetDlgItemText(IDC_NAME, "Lee");
  f->SetDlgItemText(IDC_COUNT, count);
  f->CheckDlgButton(IDC_FLAG, 0);
  f->CheckRadioButton(IDC_RADIO_A, IDC_RADIO_C, IDC_RADIO_C);
  f->SendDlgItemMessage(IDC_COMBO, CB_SETCURSEL, 0);  // sorted: "Alpha"
  f->SendDlgItemMessage(IDC_LIST, LB_SETCURSEL, 0);
}

TEST_F(FrameworkTest, DoModalFillsControlsAndReadsThemBackOnOK) {
  CTestForm form;
  form.act = [](CTestForm* f) {
    change_everything(f, "12");
    // Enter presses the default button.
    pb::headless::KeyPress(plat::user::IdFromWindow(f->m_hWnd), VK_RETURN);
  };
  ASSERT_EQ(form.DoModal(), IDOK);

  EXPECT_STREQ(form.shown.name, "Kim");
  EXPECT_STREQ(form.shown.count, "5");
  EXPECT_EQ(form.shown.flag, 1u);
  EXPECT_EQ(form.shown.radio, IDC_RADIO_B);
  EXPECT_STREQ(form.shown.combo, "Beta");
  EXPECT_EQ(form.shown.list, 2);

  EXPECT_STREQ(form.m_name, "Lee");
  EXPECT_EQ(form.m_count, 12);
  EXPECT_EQ(form.m_flag, 0);
  EXPECT_EQ(form.m_radio, 2);
  EXPECT_STREQ(form.m_combo, "Alpha");
  EXPECT_EQ(form.m_list, 0);
  // The window is gone and the control wrapper let go of it.
  EXPECT_EQ(form.m_hWnd, nullptr);
  EXPECT_EQ(form.m_flagButton.m_hWnd, nullptr);
}

TEST_F(FrameworkTest, CancelLeavesTheMembersAlone) {
  CTestForm form;
  form.act = [](CTestForm* f) {
    change_everything(f, "12");
    pb::headless::KeyPress(plat::user::IdFromWindow(f->m_hWnd), VK_ESCAPE);
  };
  ASSERT_EQ(form.DoModal(), IDCANCEL);
  EXPECT_EQ(form.cancels, 1);
  EXPECT_STREQ(form.m_name, "Kim");
  EXPECT_EQ(form.m_count, 5);
  EXPECT_EQ(form.m_flag, 1);
  EXPECT_EQ(form.m_radio, 1);
  EXPECT_STREQ(form.m_combo, "Beta");
}

TEST_F(FrameworkTest, ValueThatDoesNotConvertKeepsTheDialogOpen) {
  pb::headless::ClearMessageBoxes();
  pb::headless::ScriptMessageBox("Please enter an integer.", IDOK);
  CTestForm form;
  form.act = [](CTestForm* f) {
    change_everything(f, "12x");
    f->PostMessage(WM_COMMAND, IDOK);      // refused: the dialog stays
    f->PostMessage(WM_COMMAND, IDCANCEL);  // then the user gives up
  };
  EXPECT_EQ(form.DoModal(), IDCANCEL);
  auto boxes = pb::headless::MessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Please enter an integer.");
  EXPECT_EQ(boxes[0].caption, "TestApp");
  EXPECT_EQ(form.m_count, 5) << "the bad text never reached the member";
}

TEST_F(FrameworkTest, ModelessDialogTakesItsKeysFromTheMessageLoop) {
  auto* form = new CTestForm;
  ASSERT_TRUE(form->Create(IDD_TESTFORM));
  ASSERT_NE(form->m_hWnd, nullptr);
  EXPECT_FALSE(form->m_bModal);
  EXPECT_STREQ(form->shown.name, "Kim") << "OnInitDialog ran and filled the controls";
  form->ShowWindow(SW_SHOW);
  PumpPending();
  form->GetDlgItem(IDC_NAME)->SetFocus();
  pb::headless::KeyPress(plat::user::IdFromWindow(form->m_hWnd), VK_ESCAPE);
  PumpPending();
  EXPECT_EQ(form->cancels, 1) << "Escape went through IsDialogMessage to OnCancel";
  HWND h = form->m_hWnd;
  form->DestroyWindow();
  EXPECT_FALSE(::IsWindow(h));
  delete form;
}

}  // namespace
