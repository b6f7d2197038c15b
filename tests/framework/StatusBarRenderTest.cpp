// The status bar's classic look, read back from the frame's pixels:
// sunken panes on the button face, "Ready" in the message pane, and an
// indicator pane left empty while its key is off. The render is also
// written to PB_RENDER_DIR/framework_frame.png for a look by eye.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "FrameworkTestSupport.h"
#include "headless_control.h"
#include "user/core/user_internal.h"

namespace {

// A COLORREF (0x00BBGGRR) as the surface stores it (0x00RRGGBB).
uint32_t pixel_of(COLORREF c) { return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c); }

TEST_F(FrameworkTest, StatusBarDrawsSunkenPanesWithTheirTexts) {
  CMultiDocTemplate tmpl(IDR_TESTDOC, RUNTIME_CLASS(CTestDoc), RUNTIME_CLASS(CTestFrame), RUNTIME_CLASS(CTestView));
  CDocument* doc = tmpl.OpenDocumentFile(nullptr);
  ASSERT_NE(doc, nullptr);
  POSITION pos = doc->GetFirstViewPosition();
  auto* frame = static_cast<CTestFrame*>(doc->GetNextView(pos)->GetParentFrame());
  frame->MoveWindow(20, 20, 360, 200);
  frame->UpdateWindow();
  PumpPending();

  std::vector<uint32_t> px;
  int width = 0, height = 0;
  plat::drv::WinId id = plat::user::IdFromWindow(frame->m_hWnd);
  ASSERT_TRUE(pb::headless::Pixels(id, &px, &width, &height));
  std::filesystem::create_directories(PB_RENDER_DIR);
  EXPECT_TRUE(pb::headless::SavePng(id, std::string(PB_RENDER_DIR) + "/framework_frame.png"));

  // Bar coordinates to surface coordinates.
  CStatusBar* bar = frame->GetStatusBar();
  CRect window;
  frame->GetWindowRect(&window);
  CPoint origin(0, 0);
  bar->ClientToScreen(&origin);
  origin -= CSize(window.left, window.top);
  auto at = [&](int x, int y) { return px[static_cast<size_t>((origin.y + y) * width + origin.x + x)]; };
  auto dark_pixels = [&](const RECT& r) {
    int n = 0;
    for (int y = r.top + 1; y < r.bottom - 1; ++y)
      for (int x = r.left + 1; x < r.right - 1; ++x) {
        // Text is smoothed: count what is clearly darker than the face.
        uint32_t p = at(x, y);
        n += ((p >> 16) & 0xff) < 0x60 && ((p >> 8) & 0xff) < 0x60 && (p & 0xff) < 0x60;
      }
    return n;
  };

  CRect message, caps;
  bar->GetItemRect(0, &message);
  bar->GetItemRect(1, &caps);
  ASSERT_GT(message.Width(), caps.Width()) << "the message pane takes what the indicators leave";
  EXPECT_EQ(at(message.left, message.top), pixel_of(::GetSysColor(COLOR_BTNSHADOW))) << "sunken: dark top-left";
  EXPECT_EQ(at(message.right - 1, message.bottom - 1), pixel_of(::GetSysColor(COLOR_BTNHIGHLIGHT)))
      << "sunken: light bottom-right";
  EXPECT_EQ(at(message.right + 1, message.top + 2), pixel_of(::GetSysColor(COLOR_BTNFACE))) << "the gap";
  EXPECT_GT(dark_pixels(message), 20) << "\"Ready\" is drawn";
  if ((::GetKeyState(VK_CAPITAL) & 1) == 0) {
    EXPECT_EQ(dark_pixels(caps), 0) << "CAP stays empty while off";
  }
  tmpl.CloseAllDocuments(TRUE);
}

}  // namespace
