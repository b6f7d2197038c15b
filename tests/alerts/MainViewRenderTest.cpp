// The main window's view as the user sees it: light grey everywhere, the
// product name in blue at the top, centred, in a box whose right and
// bottom edges are white (engraved), and the two lines pointing at the
// Options menu in black below the box. The picture goes to renders/.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AfxGlobals.h"
#include "CFrameWnd.h"
#include "CWinApp.h"
#include "afxres.h"
#include "alerts/CPbellView.h"
#include "headless_control.h"
#include "headless_fixture.h"
#include "user/core/user_internal.h"

namespace {

class ViewTestApp : public CWinApp {
 public:
  ViewTestApp() : CWinApp("Postbell") {}
};
ViewTestApp theViewApp;

struct Image {
  std::vector<uint32_t> px;
  int w = 0, h = 0;
  uint32_t at(int x, int y) const { return px[static_cast<size_t>(y) * w + x] & 0xFFFFFF; }
  int count(int x0, int y0, int x1, int y1, bool (*want)(uint32_t)) const {
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
      for (int x = std::max(0, x0); x < std::min(w, x1); ++x) n += want(at(x, y));
    return n;
  }
};
bool blue(uint32_t p) { return (p & 0xFF) > 160 && ((p >> 8) & 0xFF) < 120 && ((p >> 16) & 0xFF) < 120; }
bool black(uint32_t p) { return ((p >> 16) & 0xFF) < 80 && ((p >> 8) & 0xFF) < 80 && (p & 0xFF) < 80; }
bool white(uint32_t p) { return p == 0xFFFFFF; }

class MainViewRender : public pb::test::HeadlessFixture {
 protected:
  void SetUp() override {
    static char empty_cmd[] = "";
    ASSERT_TRUE(AfxWinInit(::GetModuleHandle(nullptr), nullptr, empty_cmd, SW_SHOWNORMAL));
  }
  void TearDown() override { plat::user::ResetForTests(); }
};

TEST_F(MainViewRender, GreyViewWithTheEngravedNameBoxAndTheOptionsHint) {
  auto* frame = new CFrameWnd;
  ASSERT_TRUE(frame->Create(nullptr, "Postbell", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 320, 260)));
  auto* view = new CPbellView;
  ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 300, 200), frame, AFX_IDW_PANE_FIRST,
                           nullptr));
  plat::user::UpdateAllWindows();
  HWND v = view->m_hWnd;
  Image img;
  plat::drv::WinId id = plat::user::IdFromWindow(frame->m_hWnd);
  ASSERT_TRUE(pb::headless::Pixels(id, &img.px, &img.w, &img.h));
  pb::headless::SavePng(id, std::string(PB_BIN_DIR) + "/../tests/renders/main_view_in_process.png");

  // The view's client area in the frame's picture.
  RECT wr;
  GetWindowRect(frame->m_hWnd, &wr);
  POINT o{0, 0};
  ClientToScreen(v, &o);
  int ox = o.x - wr.left, oy = o.y - wr.top;
  RECT client;
  GetClientRect(v, &client);
  int cw = client.right, chh = client.bottom;
  HDC dc = GetDC(v);
  TEXTMETRIC tm{};
  GetTextMetrics(dc, &tm);
  ReleaseDC(v, dc);
  int line = tm.tmHeight + tm.tmExternalLeading;

  EXPECT_EQ(img.at(ox + 2, oy + chh - 3), 0xC0C0C0u) << "light grey background";
  EXPECT_EQ(img.at(ox + cw - 3, oy + 3), 0xC0C0C0u);
  // The name, blue, on its line, centred: as much of it left of the middle
  // as right of it.
  int left = img.count(ox, oy + 10, ox + cw / 2, oy + 10 + line, blue);
  int right = img.count(ox + cw / 2, oy + 10, ox + cw, oy + 10 + line, blue);
  EXPECT_GT(left, 20);
  EXPECT_NEAR(left, right, (left + right) / 4);
  EXPECT_EQ(img.count(ox, oy + 8 * line + 11, ox + cw, oy + 10 * line + 11, blue), 0) << "only the name is blue";
  // The hint lines are black, below the box.
  EXPECT_GT(img.count(ox, oy + 8 * line + 11, ox + cw, oy + 10 * line + 11, black), 100);
  // The box's bottom edge is white; its top edge is in the dark pen.
  int y1 = 7 * line + 11;
  EXPECT_GT(img.count(ox, oy + y1, ox + cw, oy + y1 + 1, white), 20);
  EXPECT_GT(img.count(ox, oy + 9, ox + cw, oy + 10, black), 20);
  EXPECT_EQ(img.count(ox, oy + 9, ox + cw / 2, oy + 10, white), 0) << "the white pen starts at the top right corner";
  frame->DestroyWindow();
}

}  // namespace
