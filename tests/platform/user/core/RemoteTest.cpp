// Windows of other processes, through a driver of this test's own whose
// directory holds one foreign window: they get handles of their own and
// every cross-process call reaches the driver with 32-bit values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/driver.h"
#include "user/core/user_internal.h"
#include "win/winuser.h"

namespace {

// A driver table made of small lambdas stands in for the other processes: it lists the windows in
// g_dir and records each post, show and raise in a global vector. The first test works outwards,
// from the window functions through a foreign window's handle to those records. The second works
// inwards, handing driver events to a window of our own and checking what its procedure receives.
// Each test calls install before it creates a window.
struct Posted {
  plat::drv::RemoteId id;
  uint32_t msg, wparam;
  int32_t lparam;
};

// Read afresh at each enumeration, so filling or clearing it makes foreign windows appear or
// vanish.
std::vector<plat::drv::RemoteWindow> g_dir;
std::vector<Posted> g_posted;
std::vector<std::pair<plat::drv::RemoteId, int>> g_shown;
std::vector<plat::drv::RemoteId> g_raised;

// The lambdas capture nothing and so report through the globals.
void install() {
  plat::drv::DriverTable t;
  t.name = "test";
  t.EnumRemote = [](plat::drv::RemoteEnumFn fn, void* ctx) {
    // A false from the callback ends the walk early, as when a search has found its window.
    for (auto& w : g_dir)
      if (!fn(w, ctx)) return;
  };
  t.RemotePost = [](plat::drv::RemoteId id, uint32_t m, uint32_t wp, int32_t lp) {
    g_posted.push_back({id, m, wp, lp});
    return true;
  };
  t.RemoteShow = [](plat::drv::RemoteId id, int cmd) {
    g_shown.push_back({id, cmd});
    return true;
  };
  t.RemoteRaise = [](plat::drv::RemoteId id) {
    g_raised.push_back(id);
    return true;
  };
  // Window 77 has the dialog 78 as its popup; a window without one answers with itself.
  t.RemoteLastActivePopup = [](plat::drv::RemoteId id) { return id == 77 ? plat::drv::RemoteId(78) : id; };
  plat::drv::RegisterDriver(t);
}

TEST(RemoteWindows, FoundPostedShownAndRaisedThroughTheDriver) {
  install();
  plat::drv::RemoteWindow mail;
  mail.id = 77;
  mail.pid = 4242;
  mail.class_name = "MS Mail 3.0";
  mail.title = "Microsoft Mail";
  mail.visible = true;
  // Copied from the main window, so it shares its process id and visibility.
  plat::drv::RemoteWindow dialog = mail;
  dialog.id = 78;
  dialog.class_name = "#32770";
  dialog.title = "Sign In";
  g_dir = {mail, dialog};

  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  wc.lpszClassName = "Ours";
  RegisterClass(&wc);
  // Has the same title as the foreign window, so the title search below has two candidates and
  // must choose ours.
  HWND ours = CreateWindow("Ours", "Microsoft Mail", WS_OVERLAPPED, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);

  // Our own windows are found first; others through the directory.
  EXPECT_EQ(FindWindow(nullptr, "Microsoft Mail"), ours);
  // The lower-case name shows that class names match without regard to case.
  HWND h = FindWindow("ms mail 3.0", nullptr);
  ASSERT_NE(h, nullptr);
  EXPECT_NE(h, ours);
  EXPECT_TRUE(plat::user::IsRemoteWindow(h));
  EXPECT_EQ(plat::user::RemoteIdFromWindow(h), 77u);
  EXPECT_EQ(FindWindow("MS Mail 3.0", nullptr), h);  // the same handle every time
  char buf[64];
  // The length returned leaves out the terminating null: 11 characters here, 14 for the title.
  EXPECT_EQ(GetClassName(h, buf, sizeof buf), 11);
  EXPECT_STREQ(buf, "MS Mail 3.0");
  EXPECT_EQ(GetWindowText(h, buf, sizeof buf), 14);
  EXPECT_TRUE(IsWindow(h));
  EXPECT_TRUE(IsWindowVisible(h));

  EXPECT_TRUE(PostMessage(h, WM_COMMAND, 800, -1));
  ASSERT_EQ(g_posted.size(), 1u);
  EXPECT_EQ(g_posted[0].id, 77u);
  EXPECT_EQ(g_posted[0].msg, static_cast<uint32_t>(WM_COMMAND));
  EXPECT_EQ(g_posted[0].wparam, 800u);
  // The -1 must arrive as a signed 32-bit value, not as a large positive one.
  EXPECT_EQ(g_posted[0].lparam, -1);
  ShowWindow(h, SW_SHOWNORMAL);
  BringWindowToTop(h);
  ASSERT_EQ(g_shown.size(), 1u);
  EXPECT_EQ(g_shown[0].second, SW_SHOWNORMAL);
  EXPECT_EQ(g_raised, std::vector<plat::drv::RemoteId>{77});
  HWND popup = GetLastActivePopup(h);
  EXPECT_EQ(plat::user::RemoteIdFromWindow(popup), 78u);

  int count = 0;
  EnumWindows([](HWND, LPARAM p) -> BOOL {
    ++*reinterpret_cast<int*>(p);
    return TRUE;
  }, reinterpret_cast<LPARAM>(&count));
  // Our own window, though never shown, plus the two in the directory.
  EXPECT_EQ(count, 3);

  // Once the other process's window is gone its handle is dead.
  g_dir.clear();
  EXPECT_FALSE(IsWindow(h));
  EXPECT_FALSE(PostMessage(h, WM_CLOSE, 0, 0));
  EXPECT_FALSE(GetClassName(h, buf, sizeof buf));
  EXPECT_EQ(FindWindow("MS Mail 3.0", nullptr), nullptr);
  DestroyWindow(ours);
}

TEST(RemoteWindows, DriverEventsFromOtherProcessesReachOurWindow) {
  install();
  // Static so that the window procedure, a lambda without captures, can reach it.
  static std::vector<std::pair<UINT, WPARAM>> got;
  WNDCLASS wc{};
  wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
    if (m == WM_COMMAND || m == WM_CLOSE) got.push_back({m, w});
    return DefWindowProc(h, m, w, l);
  };
  wc.lpszClassName = "Postbell";
  RegisterClass(&wc);
  HWND w = CreateWindow("Postbell", "Postbell", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  plat::drv::Event e;
  e.type = plat::drv::EventType::RemotePost;
  e.window = plat::user::IdFromWindow(w);
  e.msg = WM_COMMAND;
  e.wparam = 800;
  plat::user::HandleDriverEvent(e);
  // The window was created without WS_VISIBLE, so only this event can make it visible.
  e.type = plat::drv::EventType::RemoteShow;
  e.show_cmd = SW_SHOWNOACTIVATE;
  plat::user::HandleDriverEvent(e);
  e.type = plat::drv::EventType::CloseRequest;
  plat::user::HandleDriverEvent(e);
  // Checked before the pump: the show has already taken effect, while the close request has not
  // yet destroyed the window.
  EXPECT_TRUE(IsWindowVisible(w));
  plat::user::PumpUntilIdle();
  // The pump delivers the posted command first and then the close, which the default procedure
  // answers by destroying the window.
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], (std::pair<UINT, WPARAM>{WM_COMMAND, 800}));
  EXPECT_EQ(got[1].first, static_cast<UINT>(WM_CLOSE));
  EXPECT_FALSE(IsWindow(w));
}

}  // namespace
