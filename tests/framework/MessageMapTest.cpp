// Message maps: each row reaches its handler with the message's
// arguments unpacked, a derived class's row wins over its base's,
// unhandled messages (and Default() inside a handler) reach the default
// processing, and windows stay connected to their objects exactly as long
// as both exist.
#include <gtest/gtest.h>

#include "FrameworkTestSupport.h"

namespace {

std::vector<std::string>& calls() { return HandlerLog(); }

class CProbeWnd : public CWnd {
 public:
  BOOL CreateProbe() {
    return CreateEx(0, AfxRegisterWndClass(0), "probe", WS_OVERLAPPED, 0, 0, 120, 90, nullptr, nullptr);
  }
  int OnCreate(LPCREATESTRUCT lpcs) {
    calls().push_back(std::string("create:") + (lpcs->lpszName ? lpcs->lpszName : ""));
    return CWnd::OnCreate(lpcs);
  }
  void OnTimer(UINT id) { calls().push_back("timer:" + std::to_string(id)); }
  void OnSize(UINT type, int cx, int cy) {
    calls().push_back("size:" + std::to_string(type) + ":" + std::to_string(cx) + "x" + std::to_string(cy));
    CWnd::OnSize(type, cx, cy);
  }
  LRESULT OnUser5(WPARAM w, LPARAM) {
    calls().push_back("user5:" + std::to_string(w));
    return 77;
  }
  void OnCmd100() { calls().push_back("cmd:100"); }
  void OnRange(UINT id) { calls().push_back("range:" + std::to_string(id)); }
  void OnClicked() { calls().push_back("clicked:300"); }
  void OnChanged() { calls().push_back("changed:300"); }
  void PostNcDestroy() override { calls().push_back("postncdestroy"); }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CProbeWnd, CWnd)
  ON_WM_CREATE()
  ON_WM_TIMER()
  ON_WM_SIZE()
  ON_MESSAGE(WM_USER + 5, OnUser5)
  ON_COMMAND(100, OnCmd100)
  ON_COMMAND_RANGE(200, 205, OnRange)
  ON_BN_CLICKED(300, OnClicked)
  ON_EN_CHANGE(300, OnChanged)
END_MESSAGE_MAP()

class CProbeChild : public CProbeWnd {
 public:
  void OnTimer(UINT id) {
    calls().push_back("child-timer:" + std::to_string(id));
    CProbeWnd::OnTimer(id);
  }
  LRESULT OnSetText(WPARAM, LPARAM l) {
    calls().push_back(std::string("settext:") + reinterpret_cast<const char*>(l));
    return Default();  // the text must still be set
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CProbeChild, CProbeWnd)
  ON_WM_TIMER()
  ON_MESSAGE(WM_SETTEXT, OnSetText)
END_MESSAGE_MAP()

struct Row {
  UINT msg;
  WPARAM wParam;
  bool from_control;  // lParam = a control's handle
  LPARAM lParam;
  const char* logged;  // "" when no handler may run
  LRESULT result;
};

TEST_F(FrameworkTest, EachRowGetsItsMessageUnpacked) {
  CProbeWnd wnd;
  ASSERT_TRUE(wnd.CreateProbe());
  ASSERT_FALSE(calls().empty());
  EXPECT_EQ(calls().front(), "create:probe");
  const Row rows[] = {
      {WM_TIMER, 7, false, 0, "timer:7", 0},
      {WM_SIZE, SIZE_MAXIMIZED, false, MAKELPARAM(30, 40), "size:2:30x40", 0},
      {WM_USER + 5, 9, false, 0, "user5:9", 77},
      {WM_COMMAND, 100, false, 0, "cmd:100", 0},
      // An accelerator says 1 in the high word; it is still a command.
      {WM_COMMAND, MAKEWPARAM(100, 1), false, 0, "cmd:100", 0},
      {WM_COMMAND, 203, false, 0, "range:203", 0},
      {WM_COMMAND, 206, false, 0, "", 0},
      {WM_COMMAND, MAKEWPARAM(300, BN_CLICKED), true, 0, "clicked:300", 0},
      {WM_COMMAND, MAKEWPARAM(300, EN_CHANGE), true, 0, "changed:300", 0},
      {WM_COMMAND, MAKEWPARAM(300, EN_SETFOCUS), true, 0, "", 0},
      {WM_COMMAND, MAKEWPARAM(301, BN_CLICKED), true, 0, "", 0},
  };
  for (const Row& r : rows) {
    calls().clear();
    LPARAM l = r.from_control ? reinterpret_cast<LPARAM>(wnd.m_hWnd) : r.lParam;
    LRESULT got = wnd.SendMessage(r.msg, r.wParam, l);
    std::vector<std::string> want;
    if (*r.logged) want.push_back(r.logged);
    EXPECT_EQ(calls(), want) << "message 0x" << std::hex << r.msg << " wParam 0x" << r.wParam;
    EXPECT_EQ(got, r.result) << "message 0x" << std::hex << r.msg;
  }
  wnd.DestroyWindow();
}

TEST_F(FrameworkTest, DerivedRowWinsAndBaseRowsStillServe) {
  CProbeChild wnd;
  ASSERT_TRUE(wnd.CreateProbe());
  calls().clear();
  wnd.SendMessage(WM_TIMER, 3);
  wnd.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(5, 6));
  EXPECT_EQ(calls(), (std::vector<std::string>{"child-timer:3", "timer:3", "size:0:5x6"}));

  // Default() inside a handler runs the default processing of that very
  // message: the caption changes.
  calls().clear();
  wnd.SetWindowText("new caption");
  EXPECT_EQ(calls(), std::vector<std::string>{"settext:new caption"});
  CString text;
  wnd.GetWindowText(text);
  EXPECT_STREQ(text, "new caption");
  wnd.DestroyWindow();
}

TEST_F(FrameworkTest, UnmappedMessagesGetTheDefaultProcessing) {
  CProbeWnd wnd;
  ASSERT_TRUE(wnd.CreateProbe());
  wnd.SetWindowText("plain");
  char buf[32] = "";
  wnd.GetWindowText(buf, sizeof buf);
  EXPECT_STREQ(buf, "plain");
  wnd.DestroyWindow();
}

TEST_F(FrameworkTest, WindowAndObjectPartCleanly) {
  // Destroying the window detaches the object and runs PostNcDestroy.
  CProbeWnd wnd;
  ASSERT_TRUE(wnd.CreateProbe());
  HWND h = wnd.m_hWnd;
  EXPECT_EQ(CWnd::FromHandlePermanent(h), &wnd);
  calls().clear();
  ASSERT_TRUE(wnd.DestroyWindow());
  EXPECT_EQ(wnd.m_hWnd, nullptr);
  EXPECT_EQ(CWnd::FromHandlePermanent(h), nullptr);
  EXPECT_EQ(calls(), std::vector<std::string>{"postncdestroy"});

  // Deleting the object takes its window along.
  auto* heap = new CProbeWnd;
  ASSERT_TRUE(heap->CreateProbe());
  HWND h2 = heap->m_hWnd;
  delete heap;
  EXPECT_FALSE(::IsWindow(h2));
  EXPECT_EQ(CWnd::FromHandlePermanent(h2), nullptr);
}

TEST_F(FrameworkTest, WindowsWithoutObjectsGetTemporaries) {
  HWND raw = ::CreateWindow(kAfxWnd, "raw", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr,
                            AfxGetInstanceHandle(), nullptr);
  ASSERT_NE(raw, nullptr);
  CWnd* t1 = CWnd::FromHandle(raw);
  ASSERT_NE(t1, nullptr);
  EXPECT_EQ(t1->m_hWnd, raw);
  EXPECT_EQ(CWnd::FromHandle(raw), t1);
  EXPECT_EQ(CWnd::FromHandlePermanent(raw), nullptr);
  EXPECT_EQ(CWnd::FromHandle(nullptr), nullptr);
  // A window that had no object still works through the framework's
  // procedure (the class is ours).
  ::SetWindowText(raw, "still raw");
  CString text;
  t1->GetWindowText(text);
  EXPECT_STREQ(text, "still raw");
  // Idle time lets the temporary go without touching its window.
  theTestApp.OnIdle(1);
  EXPECT_TRUE(::IsWindow(raw));
  ::DestroyWindow(raw);
}

// The pop-up's buttons: a subclassed control swallows Space and leaves
// every other message to the control's own procedure.
class CSpacelessButton : public CButton {
 public:
  void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
    if (nChar == VK_SPACE) {
      calls().push_back("space swallowed");
      return;
    }
    CButton::OnKeyDown(nChar, nRepCnt, nFlags);
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CSpacelessButton, CButton)
  ON_WM_KEYDOWN()
END_MESSAGE_MAP()

TEST_F(FrameworkTest, SubclassedControlKeepsItsOwnBehaviour) {
  CProbeWnd parent;
  ASSERT_TRUE(parent.CreateProbe());
  HWND button = ::CreateWindow(WC_BUTTON, "Push", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 5, 5, 60, 20,
                               parent.m_hWnd, reinterpret_cast<HMENU>(static_cast<uintptr_t>(114)),
                               AfxGetInstanceHandle(), nullptr);
  ASSERT_NE(button, nullptr);
  CSpacelessButton wrapper;
  ASSERT_TRUE(wrapper.SubclassDlgItem(114, &parent));
  EXPECT_EQ(wrapper.m_hWnd, button);
  EXPECT_FALSE(wrapper.SubclassDlgItem(114, &parent));  // one object per window

  calls().clear();
  wrapper.SendMessage(WM_KEYDOWN, VK_SPACE, 1);
  EXPECT_EQ(calls(), std::vector<std::string>{"space swallowed"});
  CString text;
  wrapper.GetWindowText(text);
  EXPECT_STREQ(text, "Push");
  wrapper.SetCheck(0);
  EXPECT_EQ(wrapper.GetDlgCtrlID(), 114);

  // The parent's destruction takes the control; the wrapper lets go.
  parent.DestroyWindow();
  EXPECT_EQ(wrapper.m_hWnd, nullptr);
  EXPECT_FALSE(::IsWindow(button));
}

}  // namespace
