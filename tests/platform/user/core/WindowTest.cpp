// Windows and their tree: the destroy order with children and owned
// windows, destroying from inside a handler, window data, subclassing,
// texts.
#include <cstring>

#include "user_env.h"

namespace pbtest {
namespace {

class WindowTest : public UserTest {};

// `top` has the children c1 and c2, c1 has the child `grand`, and `owned` is a separate pop-up
// owned by `top`. The owned window goes completely before `top` hears anything. Then WM_DESTROY
// runs down the tree in creation order (top, c1, grand, c2), and WM_NCDESTROY runs back up from
// the leaves, so `top` is the last to hear of its end.
TEST_F(WindowTest, DestroySendsDestroyParentFirstAndNcDestroyChildrenFirstAfterOwnedWindows) {
  HWND top = Top("owner");
  HWND c1 = Child(top, 1);
  HWND c2 = Child(top, 2);
  HWND grand = Child(c1, 3);
  HWND owned = Top("owned", WS_POPUP | WS_VISIBLE | WS_CAPTION, top);
  Recorder rec;
  rec.Only({WM_DESTROY, WM_NCDESTROY});
  ASSERT_TRUE(DestroyWindow(top));
  EXPECT_TRUE(SequenceIs(rec.Seen_(), {
                                          {owned, WM_DESTROY},
                                          {owned, WM_NCDESTROY},
                                          {top, WM_DESTROY},
                                          {c1, WM_DESTROY},
                                          {grand, WM_DESTROY},
                                          {c2, WM_DESTROY},
                                          {grand, WM_NCDESTROY},
                                          {c1, WM_NCDESTROY},
                                          {c2, WM_NCDESTROY},
                                          {top, WM_NCDESTROY},
                                      }));
  for (HWND h : {top, c1, c2, grand, owned}) EXPECT_FALSE(IsWindow(h));
}

// The window that destroy_parent_proc takes down, and also its one-shot guard: null means the
// procedure only forwards to DefWindowProc.
HWND g_victim = nullptr;
LRESULT CALLBACK destroy_parent_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_DESTROY && g_victim) {
    HWND v = g_victim;
    // Cleared before the nested calls. Destroying the parent can bring WM_DESTROY to this same
    // procedure again, and with the guard still set it would recurse.
    g_victim = nullptr;
    DestroyWindow(v);  // re-entrant: the window being destroyed, or its parent
    // `h` is already on its way out here, both from the outer DestroyWindow and from the
    // destruction of its parent, so this call must cope with a window that is half or wholly gone.
    DestroyWindow(h);
  }
  return DefWindowProc(h, msg, wp, lp);
}

TEST_F(WindowTest, HandlerThatDestroysItsParentDuringDestroyIsSafe) {
  HWND top = Top("parent");
  HWND child = Child(top, 1);
  HWND other = Child(top, 2);
  SetWindowLong(child, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(destroy_parent_proc));
  g_victim = top;
  // Destroying the child alone: its handler takes the parent (and the
  // sibling) with it.
  DestroyWindow(child);
  EXPECT_FALSE(IsWindow(child));
  EXPECT_FALSE(IsWindow(top));
  EXPECT_FALSE(IsWindow(other));
  // The focus must not go on naming a window that no longer exists.
  EXPECT_EQ(GetFocus(), nullptr);
}

LRESULT CALLBACK subclass_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp);
WNDPROC g_old = nullptr;
int g_sub_seen = 0;
// Forwards every message to the procedure it replaced, so g_old has to be set before the first
// message arrives. WM_USER is counted and gets 42 added: DefWindowProc answers it with 0, so the
// sender sees 42 only if both procedures ran.
LRESULT CALLBACK subclass_proc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_USER) {
    ++g_sub_seen;
    return 42 + CallWindowProc(g_old, h, msg, wp, lp);
  }
  return CallWindowProc(g_old, h, msg, wp, lp);
}

TEST_F(WindowTest, WindowDataSubclassingAndProperties) {
  WNDCLASS wc{};
  wc.lpfnWndProc = DefWindowProc;
  // Room for longs at 0 and 4 and, in a 64-bit build, a pointer in bytes 16 to 23. Index 24 is
  // thus the first one outside.
  wc.cbWndExtra = 24;
  wc.lpszClassName = "PbTestExtra";
  RegisterClass(&wc);
  // The class is found although the case differs from the registered name, while GetClassName
  // gives back the registered spelling, 11 characters without the terminator.
  HWND w = CreateWindow("pbtestextra", "x", WS_OVERLAPPED, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  char cls[80];
  EXPECT_EQ(GetClassName(w, cls, sizeof cls), 11);
  EXPECT_STREQ(cls, "PbTestExtra");
  // Extra bytes keep a pointer whole, and neighbouring longs apart.
  SetWindowLong(w, 0, 7);
  SetWindowLong(w, 4, -9);
  SetWindowLongPtr(w, 16, reinterpret_cast<LONG_PTR>(&wc));
  // A read eight bytes wide would mix in the -9 stored at 4 and not give 7.
  EXPECT_EQ(GetWindowLong(w, 0), 7);
  EXPECT_EQ(GetWindowLong(w, 4), -9);
  EXPECT_EQ(GetWindowLongPtr(w, 16), reinterpret_cast<LONG_PTR>(&wc));
  EXPECT_EQ(GetWindowLong(w, 24), 0);  // beyond the extra bytes
  // The previous procedure comes back as the result and is called later through g_old, so this
  // call has to carry a whole pointer in both directions.
  g_old = reinterpret_cast<WNDPROC>(SetWindowLong(w, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(subclass_proc)));
  EXPECT_EQ(g_old, DefWindowProc);
  g_sub_seen = 0;
  EXPECT_EQ(SendMessage(w, WM_USER, 0, 0), 42);
  EXPECT_EQ(g_sub_seen, 1);
  // Any value but null will do, since GetProp answers null for a property that is not there. The
  // name is set, read and removed in three different spellings to show that case does not matter.
  HANDLE marker = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(0x1234));
  EXPECT_TRUE(SetProp(w, "Marker", marker));
  EXPECT_EQ(GetProp(w, "MARKER"), marker);
  EXPECT_EQ(RemoveProp(w, "marker"), marker);
  EXPECT_EQ(GetProp(w, "Marker"), nullptr);
  DestroyWindow(w);
  // Comes after DestroyWindow because a class with a living window cannot be unregistered.
  EXPECT_TRUE(UnregisterClass("PbTestExtra", nullptr));
}

TEST_F(WindowTest, TextsRoundTripAndTruncateSafely) {
  HWND w = Top("Postbell");
  char buf[64];
  EXPECT_EQ(GetWindowText(w, buf, sizeof buf), 8);
  EXPECT_STREQ(buf, "Postbell");
  EXPECT_TRUE(SetWindowText(w, "Postbell - 1 Unread"));
  EXPECT_EQ(GetWindowTextLength(w), 19);
  char small[5];
  // Five bytes hold four characters and the terminator, and the result counts only the characters.
  EXPECT_EQ(GetWindowText(w, small, sizeof small), 4);
  EXPECT_STREQ(small, "Post");
  EXPECT_EQ(FindWindow("pbtestplain", "postbell - 1 unread"), w);
  EXPECT_EQ(FindWindow("PbTestPlain", "nothing"), nullptr);
  // A visible captioned window echoes its new caption to the desktop.
  auto lines = pb::headless::EchoedLines();
  ASSERT_FALSE(lines.empty());
  // Looks only at the last echoed line, so none of the calls since SetWindowText may echo anything
  // further.
  EXPECT_NE(lines.back().find("Postbell - 1 Unread"), std::string::npos);
}

TEST_F(WindowTest, TreeQueriesAndEnumeration) {
  HWND top = Top("tree");
  HWND a = Child(top, 1), b = Child(top, 2);
  HWND popup = Top("popup", WS_POPUP, top);
  EXPECT_EQ(GetParent(a), top);
  EXPECT_EQ(GetParent(popup), top);  // a pop-up's parent is its owner
  EXPECT_EQ(GetWindow(popup, GW_OWNER), top);
  EXPECT_EQ(GetWindow(top, GW_CHILD), a);  // creation order
  EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
  EXPECT_TRUE(IsChild(top, b));
  EXPECT_FALSE(IsChild(top, popup));
  std::vector<HWND> seen;
  // The lambda captures nothing, so that it converts to a plain callback pointer; the vector
  // travels through the LPARAM instead. Returning TRUE keeps the enumeration going.
  EnumChildWindows(top, [](HWND h, LPARAM p) -> BOOL {
    reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
    return TRUE;
  }, reinterpret_cast<LPARAM>(&seen));
  EXPECT_EQ(seen, (std::vector<HWND>{a, b}));
  seen.clear();
  EnumWindows([](HWND h, LPARAM p) -> BOOL {
    reinterpret_cast<std::vector<HWND>*>(p)->push_back(h);
    return TRUE;
  }, reinterpret_cast<LPARAM>(&seen));
  // `tree` and `popup`: hidden top-level windows are enumerated too, child windows are not.
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_EQ(GetDlgCtrlID(b), 2);
}

}  // namespace
}  // namespace pbtest
