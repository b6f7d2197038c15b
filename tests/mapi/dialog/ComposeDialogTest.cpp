// The compose window of MAPISendMail with MAPI_DIALOG on the headless
// desktop: pre-filled from the message, sent with what the user typed, or
// cancelled with MAPI_USER_ABORT and nothing sent. A helper window acts as
// the user: its message was posted before the call, so it runs inside the
// dialog's own message loop, once the dialog stands.
#include <sstream>

#include "../MapiTestSupport.h"
#include "headless_control.h"
#include "headless_fixture.h"
#include "user/core/user_internal.h"
#include "win/windows.h"
#include "win/winctl.h"

namespace mapitest {
namespace {

constexpr UINT kAct = WM_USER + 7;
enum class Action { TypeAndSend, Cancel, SignInAs, CancelSignIn, LogoffThenSend };
// For the action that ends the session from inside the dialog.
MapiLib* g_lib = nullptr;
LHANDLE g_session = 0;
Action g_action;
std::string g_seen_to, g_seen_subject;

// The control of the dialog with that id, through the window tree alone
// (the test stands on the window manager, not on the dialog manager).
struct Find {
  int id;
  HWND found;
};
BOOL CALLBACK find_child(HWND child, LPARAM lparam) {
  auto* f = reinterpret_cast<Find*>(lparam);
  if (GetDlgCtrlID(child) == f->id) {
    f->found = child;
    return FALSE;
  }
  return TRUE;
}
HWND control(HWND dlg, int id) {
  Find f{id, nullptr};
  EnumChildWindows(dlg, find_child, reinterpret_cast<LPARAM>(&f));
  return f.found;
}
std::string text_of(HWND w) {
  char buf[512] = "";
  if (w) GetWindowText(w, buf, sizeof buf);
  return buf;
}

// The dialog as it looks, for a person to check: <build>/test-output/.
void render(HWND dlg, const char* name) {
  UpdateWindow(dlg);
  fs::path out = fs::path(PB_BIN_DIR).parent_path() / "test-output";
  fs::create_directories(out);
  pb::headless::SavePng(plat::user::IdFromWindow(dlg), (out / name).string());
}

LRESULT CALLBACK user_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (msg != kAct) return DefWindowProc(hwnd, msg, wparam, lparam);
  if (g_action == Action::SignInAs || g_action == Action::CancelSignIn) {
    HWND dlg = FindWindow(WC_DIALOG, "Mail Sign In");
    if (dlg == nullptr) return 0;
    g_seen_to = text_of(control(dlg, 101));
    render(dlg, "mapi-logon-dialog.png");
    if (g_action == Action::SignInAs) SetWindowText(control(dlg, 101), "P");
    PostMessage(dlg, WM_COMMAND, MAKEWPARAM(g_action == Action::SignInAs ? IDOK : IDCANCEL, 0), 0);
    return 0;
  }
  HWND dlg = FindWindow(WC_DIALOG, "Send Note");
  if (dlg == nullptr) return 0;
  g_seen_to = text_of(control(dlg, 101));
  g_seen_subject = text_of(control(dlg, 104));
  render(dlg, "mapi-compose-window.png");
  if (g_action == Action::LogoffThenSend) {
    // The caller's own message loop may end the session while the window
    // is up (its main window closing, say).
    g_lib->Logoff(g_session, 0, 0, 0);
    PostMessage(dlg, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
  } else if (g_action == Action::TypeAndSend) {
    SetWindowText(control(dlg, 101), "Typed Reader <typed@example.org>");
    SetWindowText(control(dlg, 104), "typed subject");
    PostMessage(dlg, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
  } else {
    PostMessage(dlg, WM_COMMAND, MAKEWPARAM(IDCANCEL, 0), 0);
  }
  return 0;
}

class ComposeDialog : public MaildirWorld {
 protected:
  void SetUp() override {
    desktop = std::make_unique<pb::test::TestDesktop>(pb::test::Clock::Virtual);
    MaildirWorld::SetUp();
    fake = root / "fake-sendmail";
    std::ofstream(fake) << "#!/bin/sh\nd=$(dirname \"$0\")\nprintf '%s\\n' \"$@\" > \"$d/args\"\n"
                           "cat > \"$d/stdin\"\n";
    fs::permissions(fake, fs::perms::owner_all);
    write_profiles("[Defaults]\nDefaultProfile=P\n[P]\nStore=" + maildir.string() +
                   "\nTransport=" + fake.string() + "\nAddress=me@example.org\n");
    logon_default();
    WNDCLASS wc{};
    wc.lpfnWndProc = user_proc;
    wc.lpszClassName = "PbMapiTestUser";
    RegisterClass(&wc);
    user = CreateWindow("PbMapiTestUser", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                        nullptr);
  }
  void TearDown() override {
    if (user) DestroyWindow(user);
    MaildirWorld::TearDown();
    desktop.reset();
  }
  ULONG send_with_dialog(Action a) {
    g_action = a;
    PostMessage(user, kAct, 0, 0);
    MapiRecipDesc to{0, MAPI_TO, const_cast<char*>("Ann"), const_cast<char*>("ann@example.org"),
                     0, nullptr};
    MapiMessage m{};
    m.lpszSubject = const_cast<char*>("RE: plan");
    m.lpszNoteText = const_cast<char*>("quoted\n");
    m.nRecipCount = 1;
    m.lpRecips = &to;
    return lib->SendMail(session, reinterpret_cast<ULONG_PTR>(user), &m, MAPI_DIALOG, 0);
  }
  std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  std::unique_ptr<pb::test::TestDesktop> desktop;
  fs::path fake;
  HWND user = nullptr;
};

TEST_F(ComposeDialog, SendsWhatTheUserLeavesInTheWindow) {
  ULONG rc = send_with_dialog(Action::TypeAndSend);
  if (rc == MAPI_E_NOT_SUPPORTED) GTEST_SKIP() << "built without the dialog manager";
  ASSERT_EQ(rc, (ULONG)SUCCESS_SUCCESS);
  EXPECT_EQ(g_seen_to, "Ann <ann@example.org>");
  EXPECT_EQ(g_seen_subject, "RE: plan");
  EXPECT_EQ(slurp(root / "args"), "--\ntyped@example.org\n");
  EXPECT_NE(slurp(root / "stdin").find("Subject: typed subject"), std::string::npos);
}

TEST_F(ComposeDialog, CancelSendsNothing) {
  ULONG rc = send_with_dialog(Action::Cancel);
  if (rc == MAPI_E_NOT_SUPPORTED) GTEST_SKIP() << "built without the dialog manager";
  EXPECT_EQ(rc, (ULONG)MAPI_USER_ABORT);
  EXPECT_FALSE(fs::exists(root / "args"));
}

TEST_F(ComposeDialog, LogoffFromInsideTheWindowEndsTheSessionOnlyAfterTheCall) {
  g_lib = lib;
  g_session = session;
  ULONG rc = send_with_dialog(Action::LogoffThenSend);
  if (rc == MAPI_E_NOT_SUPPORTED) GTEST_SKIP() << "built without the dialog manager";
  EXPECT_EQ(rc, (ULONG)SUCCESS_SUCCESS);
  EXPECT_EQ(slurp(root / "args"), "--\nann@example.org\n");
  char found[512];
  EXPECT_EQ(lib->FindNext(session, 0, nullptr, const_cast<char*>(""), 0, 0, found),
            (ULONG)MAPI_E_INVALID_SESSION);
  session = 0;
}

// An unknown profile with MAPI_LOGON_UI: the logon dialog, pre-filled with
// the name asked for, takes another one; cancelling it gives up.
TEST_F(ComposeDialog, LogonDialogTakesAnotherProfileOrGivesUp) {
  struct Row {
    Action action;
    ULONG expect;
  };
  for (Row r : {Row{Action::SignInAs, SUCCESS_SUCCESS}, Row{Action::CancelSignIn, MAPI_E_USER_ABORT}}) {
    g_action = r.action;
    g_seen_to.clear();
    PostMessage(user, kAct, 0, 0);
    LHANDLE h = 0;
    ULONG rc = lib->Logon(reinterpret_cast<ULONG_PTR>(user), const_cast<char*>("Nobody"), nullptr,
                          MAPI_LOGON_UI, 0, &h);
    if (rc == MAPI_E_LOGIN_FAILURE && g_seen_to.empty())
      GTEST_SKIP() << "built without the dialog manager";
    EXPECT_EQ(rc, r.expect);
    EXPECT_EQ(g_seen_to, "Nobody");
    EXPECT_EQ(h != 0, r.expect == SUCCESS_SUCCESS);
    if (h) lib->Logoff(h, 0, 0, 0);
  }
}

}  // namespace
}  // namespace mapitest
