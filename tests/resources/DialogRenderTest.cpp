// Every dialog template of the program, created on the headless desktop as
// a modeless dialog of a hidden owner and rendered into a PNG
// (tests/renders/dialog_<id>.png in the build folder). The controls must
// stand where their dialog units put them, and the pixels must show the
// texts of the template but not its hidden controls.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "headless_fixture.h"
#include "res/restypes.h"
#include "resources/resource.h"

#ifndef PB_RENDER_SKIP
#include "headless_control.h"
#include "user/core/user_internal.h"
#include "win/windows.h"
#endif

namespace {

const int kDialogs[] = {IDD_ABOUT,          IDD_LOGIN,       IDD_UNINSTALL, IDD_TIME_INTERVAL, IDD_SETUP,
                        IDD_POPUP_SETTINGS, IDD_POPUP_SMALL, IDD_POPUP,     IDD_CONFIG,        IDD_READ_HEADER};

class ResDialogRenderTest : public pb::test::HeadlessFixture {};

#ifdef PB_RENDER_SKIP

TEST_F(ResDialogRenderTest, EveryTemplateRendersWithItsControlsInPlace) {
  GTEST_SKIP() << "the window manager (platform/user/core) or the dialog manager (platform/user/dialog) "
                  "is not in the tree yet";
}

#else

// A few controls per dialog and their template rectangles in dialog units.
struct Probe {
  int dialog, control;
  int x, y, cx, cy;
};
const Probe kProbes[] = {
    {IDD_ABOUT, IDOK, 62, 54, 40, 14},
    {IDD_LOGIN, IDC_LOGIN_PROFILE, 11, 61, 120, 13},
    {IDD_LOGIN, IDOK, 5, 149, 40, 14},
    {IDD_UNINSTALL, IDOK, 129, 6, 50, 14},
    {IDD_TIME_INTERVAL, IDC_TIME_VALUE, 80, 15, 23, 12},
    {IDD_SETUP, IDC_SETUP_HELP, 133, 90, 50, 14},
    {IDD_POPUP_SETTINGS, IDC_PS_COUNT, 129, 54, 12, 12},
    {IDD_POPUP_SETTINGS, IDC_PS_LOW_RIGHT, 65, 85, 45, 10},
    {IDD_POPUP_SMALL, IDC_POP_FROM, 40, 2, 114, 12},
    {IDD_POPUP, IDC_POP_FROM, 10, 11, 152, 12},
    {IDD_POPUP, IDC_POP_NO, 13, 92, 11, 9},
    {IDD_POPUP, IDC_POP_REMIND_MINUTES, 96, 101, 22, 12},
    {IDD_CONFIG, IDC_CFG_NO_FOCUS, 9, 69, 130, 10},
    {IDD_CONFIG, IDOK, 26, 171, 40, 14},
    {IDD_READ_HEADER, IDC_RH_SUBJECT, 39, 54, 142, 12},
};

BOOL CALLBACK quiet_dialog_proc(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

void pump() {
  MSG m;
  for (int i = 0; i < 1000 && PeekMessage(&m, nullptr, 0, 0, PM_REMOVE); ++i) DispatchMessage(&m);
}

// Dialog units to pixels with the dialog font's base units of 6 x 13, as
// the 8-point dialogs have them.
int du_x(int v) { return (v * 6 + 2) / 4; }
int du_y(int v) { return (v * 13 + 4) / 8; }

struct Image {
  std::vector<uint32_t> px;
  int width = 0, height = 0;
  POINT client{};  // the client area's origin inside the image
  uint32_t at(int x, int y) const { return px[static_cast<size_t>(y) * width + x]; }
};

// Pixels of the dialog's rectangle `r` (client pixels) darker than the
// grey face: text, frames, borders.
int dark_pixels(const Image& img, const RECT& r) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) {
      int ix = img.client.x + x, iy = img.client.y + y;
      if (ix < 0 || iy < 0 || ix >= img.width || iy >= img.height) continue;
      uint32_t p = img.at(ix, iy);
      int lum = ((p >> 16) & 0xff) + ((p >> 8) & 0xff) + (p & 0xff);
      if (lum < 3 * 96) ++n;
    }
  }
  return n;
}

// Pixels of `r` (client pixels) that differ from `color`.
int pixels_unlike(const Image& img, const RECT& r, uint32_t color) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y) {
    for (int x = r.left; x < r.right; ++x) {
      int ix = img.client.x + x, iy = img.client.y + y;
      if (ix >= 0 && iy >= 0 && ix < img.width && iy < img.height && (img.at(ix, iy) & 0xffffff) != color) ++n;
    }
  }
  return n;
}

RECT du_rect(HWND dlg, int x, int y, int cx, int cy) {
  RECT r{x, y, x + cx, y + cy};
  MapDialogRect(dlg, &r);
  return r;
}

constexpr char kOwnerClass[] = "PbRenderOwner";

class ResRenderedDialogs : public ResDialogRenderTest {
 protected:
  void SetUp() override {
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = kOwnerClass;
    RegisterClass(&wc);
    m_owner = CreateWindow(kOwnerClass, "owner", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr, nullptr,
                           nullptr);
    ASSERT_NE(m_owner, nullptr);
    m_renders = PB_RENDER_DIR;
    std::filesystem::create_directories(m_renders);
  }
  void TearDown() override {
    if (m_owner) DestroyWindow(m_owner);
  }

  // A child template (a form that lives inside a frame) is shown in a
  // bare pop-up of its own size, which is what the desktop then draws.
  HWND open(int id) {
    const plat::res::DialogTemplate* t = plat::res::FindDialog(nullptr, id);
    HWND parent = m_owner;
    if (t && (t->style & WS_CHILD)) {
      m_host = CreateWindow(kOwnerClass, "", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
      parent = m_host;
    }
    HWND dlg = CreateDialogParam(nullptr, MAKEINTRESOURCE(id), parent, quiet_dialog_proc, 0);
    if (dlg == nullptr) return nullptr;
    if (m_host) {
      RECT wr;
      GetWindowRect(dlg, &wr);
      SetWindowPos(dlg, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
      MoveWindow(m_host, 0, 0, wr.right - wr.left, wr.bottom - wr.top, TRUE);
    }
    ShowWindow(dlg, SW_SHOWNORMAL);
    UpdateWindow(dlg);
    pump();
    return dlg;
  }

  Image render(HWND dlg, int id) {
    Image img;
    plat::drv::WinId wid = plat::user::IdFromWindow(m_host ? m_host : dlg);
    EXPECT_TRUE(pb::headless::Pixels(wid, &img.px, &img.width, &img.height)) << "dialog " << id;
    EXPECT_TRUE(pb::headless::SavePng(wid, m_renders + "/dialog_" + std::to_string(id) + ".png"));
    RECT wr;
    GetWindowRect(dlg, &wr);
    POINT origin{0, 0};
    ClientToScreen(dlg, &origin);
    img.client = POINT{origin.x - wr.left, origin.y - wr.top};
    return img;
  }

  // The dialog and its host, if it has one.
  void close(HWND dlg) {
    DestroyWindow(dlg);
    if (m_host) DestroyWindow(m_host);
    m_host = nullptr;
  }

  HWND m_owner = nullptr;
  HWND m_host = nullptr;  // the pop-up a child template is shown in
  std::string m_renders;
};

TEST_F(ResRenderedDialogs, EveryTemplateRendersWithItsControlsInPlace) {
  pb::test::Watchdog watchdog(60, "rendering the dialog templates");
  for (int id : kDialogs) {
    SCOPED_TRACE(testing::Message() << "dialog " << id);
    const plat::res::DialogTemplate* t = plat::res::FindDialog(nullptr, id);
    ASSERT_NE(t, nullptr);
    HWND dlg = open(id);
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(IsWindowVisible(dlg));
    char caption[128] = "";
    GetWindowText(dlg, caption, sizeof caption);
    EXPECT_EQ(t->caption, caption);

    // The client area is the template's size in dialog units.
    RECT client, want = du_rect(dlg, 0, 0, t->cx, t->cy);
    GetClientRect(dlg, &client);
    EXPECT_EQ(client.right - client.left, want.right - want.left);
    EXPECT_EQ(client.bottom - client.top, want.bottom - want.top);

    Image img = render(dlg, id);
    ASSERT_GT(img.width, 0);

    POINT origin{0, 0};
    ClientToScreen(dlg, &origin);
    for (const auto& p : kProbes) {
      if (p.dialog != id) continue;
      SCOPED_TRACE(testing::Message() << "control " << p.control);
      HWND ctl = GetDlgItem(dlg, p.control);
      ASSERT_NE(ctl, nullptr);
      RECT got;
      GetWindowRect(ctl, &got);
      RECT r = du_rect(dlg, p.x, p.y, p.cx, p.cy);
      EXPECT_EQ(got.left - origin.x, r.left);
      EXPECT_EQ(got.top - origin.y, r.top);
      bool combo = false;
      for (const auto& item : t->items) combo = combo || (item.id == p.control && item.class_name == "COMBOBOX");
      EXPECT_EQ(got.right - origin.x, r.right);
      if (!combo) {
        EXPECT_EQ(got.bottom - origin.y, r.bottom);
      }
      if (t->point_size == 8 && t->font_name == "MS Sans Serif") {
        // The 8-point dialog font gives base units of 6 x 13.
        EXPECT_NEAR(r.left, du_x(p.x), 1);
        EXPECT_NEAR(r.top, du_y(p.y), 1);
        EXPECT_NEAR(r.right, du_x(p.x + p.cx), 1);
        EXPECT_NEAR(r.bottom, du_y(p.y + p.cy), 1);
      }
    }

    // The face is the grey of the 3-D look where no control stands.
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    uint32_t want_face = (GetRValue(face) << 16) | (GetGValue(face) << 8) | GetBValue(face);
    EXPECT_EQ(img.at(img.client.x + 1, img.client.y + client.bottom - 2) & 0xffffff, want_face);

    // Every visible control with a text leaves ink inside its rectangle,
    // and an icon static shows something other than the face.
    for (const auto& item : t->items) {
      if (!(item.style & WS_VISIBLE)) continue;
      RECT r = du_rect(dlg, item.x, item.y, item.cx, item.cy);
      bool icon = item.class_name == "STATIC" && (item.style & 0x1f) == SS_ICON;
      if (icon) {
        EXPECT_GT(pixels_unlike(img, r, want_face), 100) << "icon " << item.text << " not drawn";
      } else if (!item.text.empty()) {
        EXPECT_GT(dark_pixels(img, r), 5) << "no text drawn for \"" << item.text << "\"";
      }
    }
    close(dlg);
    pump();
  }
}

TEST_F(ResRenderedDialogs, HiddenControlsAreNotDrawn) {
  // The large pop-up's key label "Msg ID" is hidden and has nothing else in
  // its place.
  HWND dlg = open(IDD_POPUP);
  ASSERT_NE(dlg, nullptr);
  HWND key = GetDlgItem(dlg, IDC_POP_KEY);
  ASSERT_NE(key, nullptr);
  EXPECT_FALSE(IsWindowVisible(key));
  Image img = render(dlg, IDD_POPUP);
  EXPECT_EQ(dark_pixels(img, du_rect(dlg, 141, 0, 32, 8)), 0);
  // ... while its visible neighbour "Message From:" shows.
  EXPECT_GT(dark_pixels(img, du_rect(dlg, 10, 1, 64, 8)), 5);
  DestroyWindow(dlg);
}

#endif

}  // namespace
