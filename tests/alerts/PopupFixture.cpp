/*
 * Runs the pop-up code against a fake mail store and a main window created here. SetUp brings the
 * program's globals to a known state, then Scan and Click each start something and drain the
 * message queue, so a test can look at the result as soon as they return. TearDown closes what is
 * left and checks that the store got its envelopes back.
 */
#include "PopupFixture.h"

#include <algorithm>
#include <cstdio>

#include "dialog_items.h"

namespace {

class PopupTestApp : public CWinApp {
 public:
  PopupTestApp() : CWinApp("Postbell") {}
};
// At namespace scope, so that it exists before SetUp calls AfxWinInit.
PopupTestApp theTestApp;


}  // namespace

void PopupFixture::SetUp() {
  static char empty_cmd[] = "";
  ASSERT_TRUE(AfxWinInit(::GetModuleHandle(nullptr), nullptr, empty_cmd, SW_SHOWNORMAL));
  // Settings an earlier case wrote (RemindTime) do not carry over.
  std::remove((desktop.WinDir() + "/POSTBELL.INI").c_str());
  // The file is already gone, so LoadSettings finds no stored values.
  PrivateProfile profile("POSTBELL.INI");
  AppSettings = AppSettingsRecord{};
  LoadSettings(profile, 0);
  AppSettings.bBeep = 1;
  // The pop-ups take the focus, so that keys typed in a test reach them
  // (NoFocus is on by default).
  AppSettings.NoFocus = 0;
  AppEnv = AppEnvRecord{};
  AppEnv.bWin31 = 1;
  szSpoolWndClass[0] = '\0';
  pfnSndPlaySound = nullptr;
  ResetMsgTable();
  ResetCheckCycle();
  ResetMailSession();
  fake::ResetStore();
  deleted_.clear();

  // The lambda captures nothing, as it must to convert to a plain function pointer. It records
  // each id for the tests and then removes the message from the fake store.
  MapiFns.MAPIDeleteMail = [](LHANDLE, ULONG_PTR, char* id, FLAGS, ULONG) -> ULONG {
    deleted_.push_back(id ? id : "");
    fake::Delete(deleted_.back());
    return SUCCESS_SUCCESS;
  };
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "PopupTestMain";
  RegisterClass(&wc);
  hMainWnd = CreateWindowEx(0, "PopupTestMain", "Postbell", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200,
                            nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(hMainWnd, nullptr);
  HDC dc = GetDC(hMainWnd);
  nScreenWidth = GetDeviceCaps(dc, HORZRES);
  nScreenHeight = GetDeviceCaps(dc, VERTRES);
  ReleaseDC(hMainWnd, dc);
  nCaptionHeight = GetSystemMetrics(SM_CYCAPTION);
  nSizeBoxWidth = GetSystemMetrics(SM_CXSIZE);
  nNextPopSlot = 1;
  nTimerPhase = 2;  // past the start phase
}

void PopupFixture::TearDown() {
  // Pop-ups must go before the table is reset, since their pointers are reached through its
  // records.
  for (int i = 0; i < nMsgCount; ++i) ClosePopupOf(MsgRecordAt(i)->pPopup, "");
  Pump();
  EXPECT_EQ(LivePopupCount(), 0);
  DestroyWindow(hMainWnd);
  hMainWnd = nullptr;
  ResetMsgTable();
  theTestApp.OnIdle(1);
  EXPECT_EQ(fake::S().outstanding, 0) << "envelopes not freed";
  EXPECT_EQ(fake::S().bad_frees, 0);
}

void PopupFixture::Scan() {
  bCheckNow = 1;
  CheckMail();
  Pump();
}

void PopupFixture::Pump() {
  MSG msg;
  // The bound ends the loop even if handling a message keeps posting another.
  for (int guard = 0; guard < 10000 && ::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE); ++guard) {
    if (msg.message == WM_QUIT) break;
    // The application sees each message first; one it has consumed must not be dispatched again.
    if (!theTestApp.PreTranslateMessage(&msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessage(&msg);
    }
  }
}

// An index past the table gives null, which a test can assert on.
HWND PopupFixture::Popup(int i) { return i < nMsgCount ? PopupWindow(MsgRecordAt(i)->pPopup) : nullptr; }

std::string PopupFixture::Text(HWND dlg, int id) { return pb::test::DlgText(dlg, id); }

bool PopupFixture::Shown(HWND dlg, int id) { return pb::test::DlgItemShown(dlg, id); }

// The click is posted, so it takes effect only in Pump; dlg may be destroyed by the time this
// returns.
void PopupFixture::Click(HWND dlg, int id) {
  pb::test::PostClick(dlg, id);
  Pump();
}

int PopupFixture::Beeps() {
  auto lines = pb::headless::EchoedLines();
  return static_cast<int>(std::count(lines.begin(), lines.end(), std::string("beep")));
}
