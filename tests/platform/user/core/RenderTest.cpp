// What windows look like: the caption, its active and inactive colours, the
// menu bar, the background brush, and an iconic window's desktop icon.
// Each test also writes its PNG into renders/ beside the test executable,
// for a look by eye.
#include <unistd.h>

#include <climits>
#include <string>
#include <sys/stat.h>

#include "user_env.h"
#include "win/wingdi.h"

namespace pbtest {
namespace {

std::string render_dir() {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  std::string dir = n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string(".");
  dir = dir.substr(0, dir.find_last_of('/')) + "/renders";
  mkdir(dir.c_str(), 0755);
  return dir;
}

struct Image {
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  uint32_t at(int x, int y) const { return px[static_cast<size_t>(y) * w + x] & 0xFFFFFF; }
  // Pixels within `tol` of the colour in every channel: text is
  // antialiased, so its strokes are near the text colour, not on it.
  int count(uint32_t rgb, int x0, int y0, int x1, int y1, int tol = 0) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        uint32_t p = at(x, y);
        bool near = true;
        for (int sh = 0; sh < 24; sh += 8) {
          int d = static_cast<int>((p >> sh) & 0xFF) - static_cast<int>((rgb >> sh) & 0xFF);
          near = near && d <= tol && d >= -tol;
        }
        n += near;
      }
    return n;
  }
};

Image shot(HWND w, const char* name) {
  plat::user::UpdateAllWindows();
  Image img;
  plat::drv::WinId id = plat::user::IdFromWindow(w);
  EXPECT_TRUE(pb::headless::Pixels(id, &img.px, &img.w, &img.h));
  pb::headless::SavePng(id, render_dir() + "/" + name + ".png");
  return img;
}

constexpr uint32_t kNavy = 0x000080, kGrey = 0x808080, kFace = 0xC0C0C0, kWhite = 0xFFFFFF, kTeal = 0x008080;

class RenderTest : public UserTest {};

TEST_F(RenderTest, CaptionMenuBarAndBackground) {
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  AppendMenu(file, MF_STRING, 1, "&New");
  AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
  AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(CreatePopupMenu()), "&Options");
  HWND w = CreateWindow(PlainClass(), "Postbell", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 240, 120, nullptr, bar,
                        nullptr, nullptr);
  Pump();
  Image active = shot(w, "window_active");
  ASSERT_EQ(active.w, 240);
  ASSERT_EQ(active.h, 120);
  int f = GetSystemMetrics(SM_CXFRAME), cap = GetSystemMetrics(SM_CYCAPTION);
  // Caption bar: navy with white title text in the middle, grey boxes at the ends.
  EXPECT_EQ(active.at(60, f + 3), kNavy);
  EXPECT_GT(active.count(kWhite, 90, f, 150, f + cap - 2), 10);
  EXPECT_EQ(active.at(f + 2, f + 3), kFace);  // the system-menu box
  // Menu bar below the caption: grey, with dark text.
  int bar_y = f + cap;
  EXPECT_EQ(active.at(200, bar_y + 3), kFace);
  EXPECT_GT(active.count(0x000000, f + 4, bar_y, f + 40, bar_y + 17, 0x50), 10);
  // Client area: the class brush, COLOR_WINDOW (white).
  EXPECT_EQ(active.at(120, 100), kWhite);

  HWND other = CreateWindow(PlainClass(), "Other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 300, 40, 100, 80, nullptr,
                            nullptr, nullptr, nullptr);
  Pump();
  ASSERT_EQ(GetActiveWindow(), other);
  Image inactive = shot(w, "window_inactive");
  EXPECT_EQ(inactive.at(60, f + 3), kGrey);
  EXPECT_EQ(inactive.count(kNavy, 0, 0, inactive.w, f + cap), 0);
  // A flashed inactive window looks active.
  FlashWindow(w, TRUE);
  Image flashed = shot(w, "window_flashed");
  EXPECT_EQ(flashed.at(60, f + 3), kNavy);
}

TEST_F(RenderTest, IconicWindowIsItsIconWithTheCaptionUnderIt) {
  HWND w = Top("Postbell - 3 Unread");
  ShowWindow(w, SW_SHOWMINNOACTIVE);
  Pump();
  Image img = shot(w, "iconic_window");
  ASSERT_GT(img.h, 32);
  // The icon (the system's application icon: a black-framed window) at the top centre.
  int icon_x = (img.w - 32) / 2;
  EXPECT_GT(img.count(0x000000, icon_x, 0, icon_x + 32, 32), 20);
  // The caption in white on the desktop colour under the icon.
  EXPECT_GT(img.count(kWhite, 0, 34, img.w, img.h, 0x40), 20);
  EXPECT_GT(img.count(kTeal, 0, 34, img.w, img.h), 20);
  // A longer caption wraps into a taller tile.
  int before = img.h;
  SetWindowText(w, "Postbell - 12345 Unread messages waiting");
  Pump();
  Image longer = shot(w, "iconic_window_long");
  EXPECT_GT(longer.h, before);
}

LRESULT CALLBACK icon_painter(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    DrawIcon(dc, 10, 10, LoadIcon(nullptr, IDI_EXCLAMATION));
    EndPaint(h, &ps);
    return 0;
  }
  return DefWindowProc(h, msg, wp, lp);
}

TEST_F(RenderTest, DrawIconPaintsIntoTheClientAreaAtItsPlace) {
  HWND w = Top("icon", WS_POPUP | WS_VISIBLE, nullptr, 0, 0, 80, 80);
  SetWindowLong(w, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(icon_painter));
  InvalidateRect(w, nullptr, TRUE);
  Image img = shot(w, "draw_icon");
  // The exclamation icon's yellow inside its 32 x 32 square, nothing outside.
  EXPECT_GT(img.count(0xFFFF00, 10, 10, 42, 42), 100);
  EXPECT_EQ(img.count(0xFFFF00, 42, 0, 80, 80), 0);
  EXPECT_EQ(img.at(5, 5), kWhite);
}

TEST_F(RenderTest, SystemColourChangeReachesEveryWindowAndRepaintsTheFrame) {
  HWND w = Top("colours");
  Pump();
  Recorder rec;
  rec.Only({WM_SYSCOLORCHANGE});
  int index = 2;  // COLOR_ACTIVECAPTION
  COLORREF old_colour = GetSysColor(index), red = RGB(255, 0, 0);
  SetSysColors(1, &index, &red);
  plat::user::SysColorsChanged();
  Image img = shot(w, "caption_recoloured");
  SetSysColors(1, &index, &old_colour);
  EXPECT_TRUE(SequenceIs(rec.Seen_(), {{w, WM_SYSCOLORCHANGE}}));
  int f = GetSystemMetrics(SM_CXFRAME);
  EXPECT_EQ(img.at(60, f + 3), 0xFF0000u);
}

TEST_F(RenderTest, DialogBaseUnitsComeFromTheSystemFont) {
  EXPECT_EQ(GetDialogBaseUnits(), MAKELONG(6, 13));
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);  // the headless screen of this test
}

}  // namespace
}  // namespace pbtest
