/*
 * Sets up and clears away a whole program run for each check-cycle test: settings, fake mail
 * store, message table, main window and clock. SetUp brings the shared globals to a known state,
 * OpenMainWindow then creates the window through the document template, and Pump or RunFor drives
 * the message queue. Timed events go through a hidden clock window, whose WM_TIMER messages
 * TestProc turns into the stored callbacks. TearDown closes pop-ups and documents before it resets
 * the table and checks that the store's envelopes balance.
 */
#include "CycleFixture.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "AfxGlobals.h"
#include "CSingleDocTemplate.h"
#include "CWinApp.h"
#include "alerts/CMainFrame.h"
#include "alerts/CPbellDoc.h"
#include "alerts/CPbellView.h"
#include "alerts/CPopupDlg.h"
#include "dialog_items.h"
#include "user/core/user_internal.h"

namespace {

// The application object of these tests: the program's name, and the
// main window's document template as the program registers it.
class CycleTestApp : public CWinApp {
 public:
  CycleTestApp() : CWinApp("Postbell") {}
};
CycleTestApp theCycleApp;

constexpr char kClockClass[] = "CycleTestClock";

// A message that PreTranslateMessage reports as handled is finished and must not be dispatched a
// second time.
void dispatch(MSG& m) {
  if (!theCycleApp.PreTranslateMessage(&m)) {
    ::TranslateMessage(&m);
    ::DispatchMessage(&m);
  }
}

}  // namespace

// Some tests call SetUp and TearDown again inside their own body, so this must restore every
// global they may have changed.
void CycleFixture::SetUp() {
  static char empty_cmd[] = "";
  ASSERT_TRUE(AfxWinInit(::GetModuleHandle(nullptr), nullptr, empty_cmd, SW_SHOWNORMAL));
  static bool once = false;
  // Window classes and the template outlast a single test, and registering a class name twice
  // fails, so this part runs once per process.
  if (!once) {
    once = true;
    // The main window's class is the frame class under the program's
    // name, and its template the program's, as the application makes them.
    WNDCLASS wc{};
    ASSERT_TRUE(GetClassInfo(theCycleApp.m_hInstance, kAfxFrameOrView, &wc));
    // Only the name changes; the window procedure and the other fields stay those of the frame
    // class.
    wc.lpszClassName = "Postbell";
    ASSERT_TRUE(RegisterClass(&wc));
    theCycleApp.AddDocTemplate(new CSingleDocTemplate(IDR_MAINFRAME, RUNTIME_CLASS(CPbellDoc),
                                                      RUNTIME_CLASS(CMainFrame), RUNTIME_CLASS(CPbellView)));
    WNDCLASS clock{};
    clock.lpfnWndProc = TestProc;
    clock.lpszClassName = kClockClass;
    ASSERT_TRUE(RegisterClass(&clock));
  }
  SetAppProfileName("POSTBELL.INI");
  // The old file goes first, so that LoadSettings sees only the Setup entry written next and no
  // settings from an earlier test.
  std::remove((desktop.WinDir() + "/POSTBELL.INI").c_str());
  // The Setup offer was answered at an earlier start.
  WritePrivateProfileString(szSettingsSection, "Setup", "1", "POSTBELL.INI");
  PrivateProfile profile("POSTBELL.INI");
  AppSettings = AppSettingsRecord{};
  LoadSettings(profile, 0);
  AppEnv = AppEnvRecord{};
  AppEnv.bWin31 = 1;
  lstrcpy(szAppTitle, "Postbell");
  lstrcpy(szMailWndClass, "MS Mail Appframe");
  szSpoolWndClass[0] = '\0';
  pszLogonProfile = pszLogonPassword = nullptr;
  bWaitExpired = 0;
  nWaitTicks = 0;
  bExitNoConfirm = 0;
  pfnSndPlaySound = nullptr;
  nNextPopSlot = 1;
  hMainWnd = nullptr;
  ResetMsgTable();
  ResetCheckCycle();
  ResetMailSession();
  NestedLoop::Reset();
  fake::ResetStore();
  pb::headless::ClearMessageBoxes();
  // A box nobody scripted is answered at once instead of waiting for a user.
  pb::headless::SetDefaultMessageBoxAnswer(IDOK);
  SetLocalTime(2024, 3, 1, 9, 0);  // a Friday morning
  self_ = this;
  due_.clear();
  on_focus_ = nullptr;
  clock_ = CreateWindowEx(0, kClockClass, "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(clock_, nullptr);
  // Taken last, so that lines echoed before the test body starts are not counted by Beeps or
  // EchoesEndingIn.
  echo_base_ = pb::headless::EchoedLines().size();
}

void CycleFixture::TearDown() {
  // Pop-ups still open belong to records; close them so none outlives the test.
  for (int i = 0; i < nMsgCount; ++i) ClosePopupOf(MsgRecordAt(i)->pPopup, "");
  Pump();
  EXPECT_EQ(LivePopupCount(), 0);
  on_focus_ = nullptr;
  // The main window goes as at the end of a run, with its document.
  theCycleApp.CloseAllDocuments(FALSE);
  hMainWnd = nullptr;
  ResetMsgTable();
  theCycleApp.OnIdle(1);
  // Checked only after the windows and records are gone, so envelopes freed during closing are
  // counted as well.
  EXPECT_EQ(fake::S().outstanding, 0) << "envelopes not freed";
  EXPECT_EQ(fake::S().bad_frees, 0) << "frees of something not handed out";
  plat::user::ResetForTests();
  pb::headless::SetDefaultMessageBoxAnswer(0);
  due_.clear();
  clock_ = nullptr;
  self_ = nullptr;
}

void CycleFixture::OpenMainWindow() {
  CDocTemplate* main = theCycleApp.GetDocTemplate(0);
  ASSERT_NE(main, nullptr);
  ASSERT_NE(main->OpenDocumentFile(nullptr, TRUE), nullptr);
  ASSERT_NE(hMainWnd, nullptr);
  ASSERT_TRUE(IsWindow(hMainWnd));
}

void CycleFixture::Pump() {
  MSG m;
  for (int guard = 0; guard < 10000 && ::PeekMessage(&m, nullptr, 0, 0, PM_REMOVE); ++guard) {
    // The quit message is posted back and the loop left at once; going on would fetch the same
    // message again until the guard ran out.
    if (m.message == WM_QUIT) {
      // Not ours to take: it stays for whoever ends the run.
      ::PostQuitMessage(static_cast<int>(m.wParam));
      break;
    }
    dispatch(m);
  }
}

// RunFor(500) stores a callback due in 500 ms and dispatches messages until TestProc has run it.
// GetMessage waits for the next message, where Pump stops at an empty queue.
void CycleFixture::RunFor(unsigned ms) {
  bool passed = false;
  At(ms, [&passed] { passed = true; });
  MSG m;
  for (int guard = 0; guard < 100000 && !passed; ++guard) {
    if (::GetMessage(&m, nullptr, 0, 0) <= 0) break;
    dispatch(m);
  }
  ASSERT_TRUE(passed) << ms << " ms did not pass";
}

void CycleFixture::At(unsigned ms, std::function<void()> what) {
  // Every event takes a fresh id, because SetTimer with an id in use would replace the earlier
  // timer.
  UINT id = next_event_++;
  due_[id] = std::move(what);
  ASSERT_TRUE(SetTimer(clock_, id, ms, nullptr));
}

std::vector<MSG> CycleFixture::Take(HWND hwnd, UINT msg) {
  std::vector<MSG> taken;
  MSG m;
  // The filter takes this one message type for this window and leaves the rest queued. What is
  // taken is returned without being dispatched.
  for (int guard = 0; guard < 100 && ::PeekMessage(&m, hwnd, msg, msg, PM_REMOVE); ++guard) taken.push_back(m);
  return taken;
}

HWND CycleFixture::AddWindow(const char* cls, const char* title, bool visible) {
  static std::set<std::string> registered;
  if (registered.insert(cls).second) {
    WNDCLASS wc{};
    wc.lpfnWndProc = TestProc;
    wc.lpszClassName = cls;
    RegisterClass(&wc);
  }
  return CreateWindowEx(0, cls, title, WS_OVERLAPPEDWINDOW | (visible ? WS_VISIBLE : 0), 20, 20, 200, 100, nullptr,
                        nullptr, nullptr, nullptr);
}

void CycleFixture::Focus(HWND hwnd) {
  SetActiveWindow(hwnd);
  SetFocus(hwnd);
}

LRESULT CALLBACK CycleFixture::TestProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  CycleFixture* t = self_;
  if (t && hwnd == t->clock_ && msg == WM_TIMER) {
    UINT id = static_cast<UINT>(wparam);
    // Timers repeat until killed, so this makes the event fire once. The callback is moved out and
    // erased before it runs, which lets it schedule further events through At.
    KillTimer(hwnd, id);
    auto it = t->due_.find(id);
    if (it != t->due_.end()) {
      std::function<void()> what = std::move(it->second);
      t->due_.erase(it);
      what();
    }
    return 0;
  }
  if (t && msg == WM_SETFOCUS && t->on_focus_) {
    // Runs a copy, because the callback may clear on_focus_ while it is still executing, to keep a
    // later focus change from calling it again.
    std::function<void()> what = t->on_focus_;
    what();
  }
  return DefWindowProc(hwnd, msg, wparam, lparam);
}

std::string CycleFixture::Caption(HWND hwnd) {
  char buf[256] = "";
  GetWindowText(hwnd ? hwnd : hMainWnd, buf, sizeof buf);
  return buf;
}

std::string CycleFixture::ItemText(HWND dlg, int id) { return pb::test::DlgText(dlg, id); }

bool CycleFixture::ItemShown(HWND dlg, int id) { return pb::test::DlgItemShown(dlg, id); }

void CycleFixture::Click(HWND dlg, int id) {
  pb::test::PostClick(dlg, id);
  Pump();
}

// Null means either that the table has no record i or that the record has no pop-up window.
HWND CycleFixture::Popup(int i) { return i < nMsgCount ? PopupWindow(MsgRecordAt(i)->pPopup) : nullptr; }

int CycleFixture::Beeps() const {
  auto lines = pb::headless::EchoedLines();
  // The min keeps the start within the list if it is shorter than at SetUp. With a base of 10 and
  // 14 lines, only the last four are searched.
  return static_cast<int>(std::count(lines.begin() + static_cast<long>(std::min(echo_base_, lines.size())), lines.end(),
                                     std::string("beep")));
}

int CycleFixture::EchoesEndingIn(const std::string& tail) const {
  auto lines = pb::headless::EchoedLines();
  int n = 0;
  // The length test comes first: for a six-character line and a nine-character tail, the unsigned
  // subtraction would wrap round.
  for (size_t i = echo_base_; i < lines.size(); ++i)
    n += lines[i].size() >= tail.size() && lines[i].compare(lines[i].size() - tail.size(), tail.size(), tail) == 0;
  return n;
}
