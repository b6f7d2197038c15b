// The file dialog: a derived class sees its initialisation, its messages
// and each selection change of the file list (as the sound preview needs),
// and reads back the path chosen with OK.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "FrameworkTestSupport.h"

namespace {

struct Notice {
  UINT box, index, code;
  std::string text;
};

class CProbeFileDialog : public CFileDialog {
 public:
  explicit CProbeFileDialog(const std::string& folder)
      : CFileDialog(TRUE, "WAV", nullptr, OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST,
                    "Wave Files(*.WAV)|*.WAV|"),
        m_folder(folder) {
    m_ofn.lpstrInitialDir = m_folder.c_str();
    m_ofn.lpstrTitle = "Sound File";
  }

  std::vector<Notice> notices;
  bool inited = false;

  BOOL OnInitDialog() override {
    inited = true;
    SetTimer(99, 600000);  // a dialog nobody ends must not hang the test
    PostMessage(WM_USER + 10);
    return CFileDialog::OnInitDialog();
  }
  void OnLBSelChangedNotify(UINT nIDBox, UINT iCurSel, UINT nCode) override {
    char buf[256] = "";
    SendDlgItemMessage(nIDBox, LB_GETTEXT, iCurSel, reinterpret_cast<LPARAM>(buf));
    notices.push_back(Notice{nIDBox, iCurSel, nCode, buf});
  }
  // The user picks the second file in the list, then presses OK.
  LRESULT OnAct(WPARAM, LPARAM) {
    SendDlgItemMessage(lst1, LB_SETCURSEL, 1);
    SendMessage(WM_COMMAND, MAKEWPARAM(lst1, LBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(lst1)->m_hWnd));
    PostMessage(WM_COMMAND, IDOK);
    return 0;
  }
  void OnTimer(UINT) { EndDialog(IDCANCEL); }

 private:
  std::string m_folder;
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CProbeFileDialog, CFileDialog)
  ON_MESSAGE(WM_USER + 10, OnAct)
  ON_WM_TIMER()
END_MESSAGE_MAP()

TEST_F(FrameworkTest, FileDialogTellsSelectionChangesAndGivesThePath) {
  std::string folder = desktop.Root() + "/sounds";
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  for (const char* name : {"a.wav", "b.wav", "notes.txt"}) std::ofstream(folder + "/" + name) << "x";

  CProbeFileDialog dlg(folder);
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_TRUE(dlg.inited);
  ASSERT_EQ(dlg.notices.size(), 1u);
  EXPECT_EQ(dlg.notices[0].box, static_cast<UINT>(lst1));
  EXPECT_EQ(dlg.notices[0].index, 1u);
  EXPECT_EQ(dlg.notices[0].code, static_cast<UINT>(CD_LBSELCHANGE));
  EXPECT_EQ(dlg.notices[0].text, "b.wav");
  EXPECT_EQ(dlg.GetPathName().str(), folder + "/b.wav");
  EXPECT_STREQ(dlg.GetFileName(), "b.wav");
  EXPECT_STREQ(dlg.GetFileExt(), "wav");
  EXPECT_STREQ(dlg.GetFileTitle(), "b");
  EXPECT_EQ(dlg.m_hWnd, nullptr) << "the dialog window is gone and the object let go";
}

}  // namespace
