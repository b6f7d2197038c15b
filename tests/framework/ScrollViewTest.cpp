// The scrolling view: line, page and end scrolling move by the sizes given
// to SetScrollSizes and stop at the ends; the bars come and go with the
// view's size; the frame hands scroll messages to its view; drawing is
// offset by the position.
#include <gtest/gtest.h>

#include <memory>

#include "FrameworkTestSupport.h"
#include "headless_control.h"
#include "user/core/user_internal.h"

namespace {

// Gives each test a fresh document with its view and frame, opened through a template that the
// fixture owns.
class ScrollViewTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    doc = tmpl->OpenDocumentFile(nullptr);
    ASSERT_NE(doc, nullptr);
    POSITION pos = doc->GetFirstViewPosition();
    view = static_cast<CTestView*>(doc->GetNextView(pos));
    ASSERT_NE(view, nullptr);
    frame = view->GetParentFrame();
    ASSERT_NE(frame, nullptr);
    // The outer size is fixed, so the bar tests know roughly how tall the view is; its exact
    // height depends on the caption, borders and status bar.
    frame->MoveWindow(10, 10, 300, 420);
  }
  // The template is not registered with theTestApp here, so it closes its own document, and does
  // so before the base class pumps the remaining messages.
  void TearDown() override {
    tmpl->CloseAllDocuments(TRUE);
    FrameworkTest::TearDown();
  }

  int ViewHeight() const {
    CRect rc;
    view->GetClientRect(&rc);
    return rc.Height();
  }

  std::unique_ptr<CMultiDocTemplate> tmpl = std::make_unique<CMultiDocTemplate>(
      IDR_TESTDOC, RUNTIME_CLASS(CTestDoc), RUNTIME_CLASS(CTestFrame), RUNTIME_CLASS(CTestView));
  CDocument* doc = nullptr;
  CTestView* view = nullptr;
  CFrameWnd* frame = nullptr;
};

struct Step {
  UINT code;
  // Travels in the high word of wParam; only the two SB_THUMB codes in the table give it a value.
  UINT thumb;
  int want;  // expected position; kMax for the bottom
};
// Stands in for the bottom because the real maximum is known only at run time; no valid position
// is negative, so -1 cannot clash with one.
constexpr int kMax = -1;

// The steps build on each other: 0 + 20 = 20, + 300 = 320, - 20 = 300, then the bottom. Changing
// or reordering a row shifts what the later relative steps expect.
TEST_F(ScrollViewTest, LineAndPageStepsStopAtTheEnds) {
  view->SetScrollSizes(MM_TEXT, CSize(100, 1000), CSize(80, 300), CSize(8, 20));
  ASSERT_TRUE(view->GetStyle() & WS_VSCROLL) << "a body taller than the view shows the bar";
  EXPECT_FALSE(view->GetStyle() & WS_HSCROLL) << "a body narrower than the view needs none";
  // The furthest position still fills the view: with a client height of 350 it would be 1000 - 350
  // = 650.
  const int max = 1000 - ViewHeight();
  // Leaves room for the early steps, which reach 320 and must not be clamped.
  ASSERT_GT(max, 600);
  const Step steps[] = {
      {SB_LINEDOWN, 0, 20},   {SB_PAGEDOWN, 0, 320},     {SB_LINEUP, 0, 300},
      {SB_BOTTOM, 0, kMax},   {SB_LINEDOWN, 0, kMax},    {SB_PAGEDOWN, 0, kMax},
      {SB_PAGEUP, 0, max - 300}, {SB_TOP, 0, 0},         {SB_LINEUP, 0, 0},
      {SB_THUMBPOSITION, 123, 123}, {SB_THUMBTRACK, 5000, kMax}, {SB_ENDSCROLL, 0, kMax},
  };
  for (const Step& s : steps) {
    view->SendMessage(WM_VSCROLL, MAKEWPARAM(s.code, s.thumb), 0);
    int want = s.want == kMax ? max : s.want;
    EXPECT_EQ(view->GetScrollPosition().y, want) << "after SB code " << s.code;
    // The view's position and the bar's own thumb are read separately, so a change that updates
    // just one of them fails here.
    EXPECT_EQ(view->GetScrollPos(SB_VERT), want) << "the bar's thumb, after SB code " << s.code;
  }
  // Nothing to scroll sideways: Left and Right stay at 0.
  view->SendMessage(WM_HSCROLL, SB_RIGHT, 0);
  EXPECT_EQ(view->GetScrollPosition().x, 0);
}

TEST_F(ScrollViewTest, FrameHandsScrollMessagesToItsView) {
  view->SetScrollSizes(MM_TEXT, CSize(100, 1000), CSize(80, 300), CSize(8, 20));
  frame->SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
  EXPECT_EQ(view->GetScrollPosition().y, 300);
  frame->SendMessage(WM_VSCROLL, SB_LINEUP, 0);
  EXPECT_EQ(view->GetScrollPosition().y, 280);
}

// Without page and line sizes, a page is 2000 / 10 = 200 and a line is a tenth of that page, 20.
TEST_F(ScrollViewTest, DefaultPageAndLineAreTenthsOfTheTotal) {
  view->SetScrollSizes(MM_TEXT, CSize(50, 2000));
  view->SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
  EXPECT_EQ(view->GetScrollPosition().y, 200);
  view->SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(view->GetScrollPosition().y, 220);
}

TEST_F(ScrollViewTest, GrowingTheViewHidesTheBarAndResetsThePosition) {
  view->SetScrollSizes(MM_TEXT, CSize(100, 600), CSize(80, 100), CSize(8, 20));
  view->SendMessage(WM_VSCROLL, SB_BOTTOM, 0);
  ASSERT_GT(view->GetScrollPosition().y, 0);
  // The view is now taller than the 600 of the body, so the range is gone and the old position has
  // to return to 0.
  frame->MoveWindow(10, 10, 300, 900);
  EXPECT_FALSE(view->GetStyle() & WS_VSCROLL);
  EXPECT_EQ(view->GetScrollPosition().y, 0);
  view->SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(view->GetScrollPosition().y, 0) << "no range, no movement";
}

TEST_F(ScrollViewTest, DrawingIsOffsetByThePosition) {
  view->SetScrollSizes(MM_TEXT, CSize(100, 1000), CSize(80, 300), CSize(8, 20));
  view->SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
  CClientDC dc(view);
  view->OnPrepareDC(&dc);
  // The origin is the negated position: document y 300 lands on client y 0.
  EXPECT_EQ(dc.GetViewportOrg(), CPoint(0, -300));
}

TEST_F(ScrollViewTest, PaintDrawsTheDocumentAtTheScrollPosition) {
  view->draw_mark = true;
  view->SetScrollSizes(MM_TEXT, CSize(100, 1000), CSize(80, 300), CSize(8, 20));
  // The colour of the view's client point (5, 5) on the frame's surface.
  auto pixel = [&] {
    // Invalidate only marks the area; UpdateWindow paints it at once, so the pixels read next are
    // current.
    view->Invalidate(TRUE);
    view->UpdateWindow();
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    EXPECT_TRUE(pb::headless::Pixels(plat::user::IdFromWindow(frame->m_hWnd), &px, &w, &h));
    CRect win;
    frame->GetWindowRect(&win);
    CPoint p(5, 5);
    view->ClientToScreen(&p);
    // The surface is stored row by row from the frame's top-left corner, so the screen point is
    // made relative to the window first. The mask drops the top byte and keeps the colour.
    return px.at(static_cast<size_t>((p.y - win.top) * w + (p.x - win.left))) & 0xffffff;
  };
  EXPECT_NE(pixel(), 0u) << "the mark lies below the window";
  view->SendMessage(WM_VSCROLL, SB_PAGEDOWN, 0);
  // Client (5, 5) now shows document point (5, 305), inside the mark that spans y 300 to 320.
  EXPECT_EQ(pixel(), 0u) << "scrolled by 300, the mark is at the top";
}

}  // namespace
