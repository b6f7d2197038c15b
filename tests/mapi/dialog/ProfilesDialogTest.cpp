// The account editor on the headless desktop, driven as a user would from
// the sign-in: "&Profiles..." opens the list, New the form; what is typed
// there becomes a profile in the file (mode 0600), the list shows it, and
// the sign-in goes on with it. A helper window acts as the user: its
// messages run inside the dialogs' own message loops.
#include <arpa/inet.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "../MapiTestSupport.h"
#include "headless_control.h"
#include "headless_fixture.h"
#include "user/core/user_internal.h"
#include "win/windows.h"
#include "win/winctl.h"

namespace mapitest {
namespace {

// Plays the user against the sign-in and account dialogs. A test posts kAct to a hidden helper
// window and then calls Logon, which stays inside the dialogs until they close; their message loop
// delivers kAct to user_proc, which acts on the dialog it finds and posts kAct again. What the
// user should do and what was seen pass through globals, so a test sets them before posting and
// checks them once Logon has returned. The first test walks five numbered steps to a new profile,
// the second only reads a notice and closes it.
constexpr UINT kAct = WM_USER + 8;
// The controls of the provider's dialogs.
enum : int {
  // user_proc looks up the 100s in the sign-in, the 200s in the list and the 300s in the form.
  // They must match the ids the dialogs give their controls, or control() returns null.
  kSignInProfile = 101,
  kSignInProfiles = 103,
  kList = 201,
  kNew = 202,
  kName = 301,
  kFolder = 304,
  kDisplayName = 315,
  kAddress = 316,
};

// The step user_proc waits to do, 0 to 4; it is 5 once the last one is done.
int g_step = 0;
std::string g_list_after, g_signin_after;
fs::path g_maildir;

// The pair carries the id in and the window out; returning FALSE ends the enumeration at the first
// match.
BOOL CALLBACK find_child(HWND child, LPARAM lparam) {
  auto* f = reinterpret_cast<std::pair<int, HWND>*>(lparam);
  if (GetDlgCtrlID(child) == f->first) {
    f->second = child;
    return FALSE;
  }
  return TRUE;
}
HWND control(HWND dlg, int id) {
  std::pair<int, HWND> f{id, nullptr};
  EnumChildWindows(dlg, find_child, reinterpret_cast<LPARAM>(&f));
  return f.second;
}

// UpdateWindow makes a pending paint happen now, so that the picture shows text set just before.
void render(HWND dlg, const char* name) {
  UpdateWindow(dlg);
  fs::path out = fs::path(PB_BIN_DIR).parent_path() / "test-output";
  fs::create_directories(out);
  pb::headless::SavePng(plat::user::IdFromWindow(dlg), (out / name).string());
}

// Posted, not sent: a handler that opens the next dialog would otherwise run its loop inside
// user_proc, before the step is counted and kAct posted again.
void click(HWND dlg, int id) { PostMessage(dlg, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

// Appends one line per child and returns TRUE so that every child is visited, since the notice
// text may sit in any of them.
BOOL CALLBACK collect_text(HWND child, LPARAM lparam) {
  char buf[1024] = "";
  GetWindowText(child, buf, sizeof buf);
  *reinterpret_cast<std::string*>(lparam) += std::string(buf) + "\n";
  return TRUE;
}

// Reads the sign-in's notice and closes it.
bool g_notice_mode = false;
std::string g_notice;

// One step of the user each time the dialog it waits for is there.
LRESULT CALLBACK user_proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  // The window's other messages, those of its creation included, need the default handling.
  if (msg != kAct) return DefWindowProc(hwnd, msg, wparam, lparam);
  if (g_notice_mode) {
    // Found by title alone, whatever window class the notice has.
    HWND box = FindWindow(nullptr, "Mail Sign In");
    if (box == nullptr) {
      // Not up yet: look again on the next turn of the message loop.
      PostMessage(hwnd, kAct, 0, 0);
      return 0;
    }
    EnumChildWindows(box, collect_text, reinterpret_cast<LPARAM>(&g_notice));
    render(box, "mapi-sign-in-notice.png");
    PostMessage(box, WM_COMMAND, MAKEWPARAM(IDOK, 0), 0);
    return 0;
  }
  // FindWindow compares whole titles, so "Mail Profile" does not match the list, "Mail Profiles".
  HWND signin = FindWindow(WC_DIALOG, "Mail Sign In");
  HWND list = FindWindow(WC_DIALOG, "Mail Profiles");
  HWND form = FindWindow(WC_DIALOG, "Mail Profile");
  bool acted = true;
  if (g_step == 0 && signin) {
    render(signin, "mapi-logon-dialog-profiles.png");
    click(signin, kSignInProfiles);
  } else if (g_step == 1 && list) {
    render(list, "mapi-profiles-dialog-empty.png");
    click(list, kNew);
  } else if (g_step == 2 && form) {
    SetWindowText(control(form, kName), "Home2");
    SetWindowText(control(form, kFolder), g_maildir.c_str());
    SetWindowText(control(form, kDisplayName), "Jane Doe");
    SetWindowText(control(form, kAddress), "jane@example.org");
    render(form, "mapi-profile-dialog.png");
    click(form, IDOK);
  } else if (g_step == 3 && list && !form) {
    // The list is already up beneath the form, so this step waits until the form is gone;
    // otherwise it would read the list before the new profile is in it. An empty list leaves buf
    // empty, and the test then fails on the comparison with "Home2".
    char buf[256] = "";
    HWND lb = control(list, kList);
    if (SendMessage(lb, LB_GETCOUNT, 0, 0) > 0) SendMessage(lb, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(buf));
    g_list_after = buf;
    render(list, "mapi-profiles-dialog.png");
    click(list, IDCANCEL);
  } else if (g_step == 4 && signin && !list) {
    char buf[256] = "";
    GetWindowText(control(signin, kSignInProfile), buf, sizeof buf);
    g_signin_after = buf;
    click(signin, IDOK);
  } else {
    acted = false;
  }
  if (acted) ++g_step;
  // Also posted when nothing was done, which is how a step waits for its dialog. After the last
  // step g_step is 5 and the posting ends.
  if (g_step <= 4) PostMessage(hwnd, kAct, 0, 0);
  return 0;
}

class ProfilesDialog : public MaildirWorld {
 protected:
  void SetUp() override {
    // The desktop must stand before any window is created, and TearDown drops it only after the
    // helper window is destroyed.
    desktop = std::make_unique<pb::test::TestDesktop>(pb::test::Clock::Virtual);
    MaildirWorld::SetUp();
    WNDCLASS wc{};
    wc.lpfnWndProc = user_proc;
    wc.lpszClassName = "PbMapiTestProfilesUser";
    RegisterClass(&wc);
    user = CreateWindow("PbMapiTestProfilesUser", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                        nullptr, nullptr);
  }
  void TearDown() override {
    if (user) DestroyWindow(user);
    MaildirWorld::TearDown();
    desktop.reset();
  }
  std::unique_ptr<pb::test::TestDesktop> desktop;
  HWND user = nullptr;
};

TEST_F(ProfilesDialog, AProfileMadeFromTheSignInIsWrittenListedAndSignedInWith) {
  // Nothing has created this folder yet; the check for "cur" at the end relies on that.
  g_maildir = root / "Other";
  g_step = 0;
  PostMessage(user, kAct, 0, 0);
  LHANDLE h = 0;
  ULONG rc = lib->Logon(reinterpret_cast<ULONG_PTR>(user), const_cast<char*>("Nobody"), nullptr,
                        MAPI_LOGON_UI, 0, &h);
  // A failed logon with no step done means that no dialog ever appeared.
  if (rc == MAPI_E_LOGIN_FAILURE && g_step == 0) GTEST_SKIP() << "built without the dialog manager";
  EXPECT_EQ(g_step, 5);
  EXPECT_EQ(g_list_after, "Home2");
  EXPECT_EQ(g_signin_after, "Home2");
  ASSERT_EQ(rc, (ULONG)SUCCESS_SUCCESS);
  session = h;
  fs::path file = windir / "mapi" / "profiles.ini";
  struct stat st;
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  std::ifstream in(file);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(text.find("[Home2]"), std::string::npos) << text;
  EXPECT_NE(text.find("Store=" + g_maildir.string()), std::string::npos) << text;
  EXPECT_NE(text.find("Address=jane@example.org"), std::string::npos) << text;
  // The session is on the new profile's Maildir, made at sign-in.
  EXPECT_TRUE(fs::is_directory(g_maildir / "cur"));
}

// A profile of two stores whose second does not answer: the sign-in
// succeeds with the first and says which store did not open.
TEST_F(ProfilesDialog, SignInNamesTheStoreThatDidNotOpen) {
  // Bound to a port the system picks (port 0) but never listening: a connection is refused, and
  // while the socket is held no other server can take the port.
  int held = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof a;
  ASSERT_EQ(bind(held, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(getsockname(held, reinterpret_cast<sockaddr*>(&a), &len), 0);
  write_profiles("[Both]\nStores=Here, Away\n[Here]\nStore=" + maildir.string() +
                 "\n[Away]\nStore=imap://u@127.0.0.1:" + std::to_string(ntohs(a.sin_port)) +
                 "/INBOX?tls=none\nPasswordCommand=/bin/echo x\n");
  g_notice_mode = true;
  g_notice.clear();
  PostMessage(user, kAct, 0, 0);
  LHANDLE h = 0;
  ULONG rc = lib->Logon(reinterpret_cast<ULONG_PTR>(user), const_cast<char*>("Both"), nullptr,
                        MAPI_LOGON_UI, 0, &h);
  // Reset at once, since the flag is global and would keep user_proc from walking the steps in a
  // later test.
  g_notice_mode = false;
  close(held);
  ASSERT_EQ(rc, (ULONG)SUCCESS_SUCCESS);
  session = h;
  EXPECT_NE(g_notice.find("\"Away\" could not be opened: its server could not be reached"),
            std::string::npos)
      << g_notice;
  // The store that did open must not be reported.
  EXPECT_EQ(g_notice.find("\"Here\""), std::string::npos) << g_notice;
}

}  // namespace
}  // namespace mapitest
