// Where pop-ups stand: the corner rule with its uneven margins and the
// stagger staircase, worked on numbers; and real pop-ups of both sizes
// placed by their own initialisation.
#include <gtest/gtest.h>

#include "PopupFixture.h"
#include "alerts/PopupPlacement.h"

namespace {

struct PlaceCase {
  const char* what;
  int locn, stagger, pop_count, slot;
  int left, top;  // expected top-left corner for a 1024x768 screen, cx 18, cy 20, a 200x150 pop-up
};

class PlaceTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PlaceTest, CornerAndSlotGiveTheTopLeftCorner) {
  const PlaceCase& c = GetParam();
  PopupPlaceInput in{1024, 768, 20, 18, 200, 150, c.pop_count, c.slot, c.locn, c.stagger};
  POINT p = PopupOrigin(in);
  EXPECT_EQ(p.x, c.left) << c.what;
  EXPECT_EQ(p.y, c.top) << c.what;
}

// Right edge of a pop-up at W - 2(cx - 1) = 990, bottom edge at
// H - 2(cy - 1) = 730; one stagger step is (19, 21).
INSTANTIATE_TEST_SUITE_P(Corners, PlaceTest, ::testing::Values(
    PlaceCase{"stacked top left", 0, 0, 8, 5, 17, 19},
    PlaceCase{"staggered top left, slot 1", 0, 1, 8, 1, 36, 40},
    PlaceCase{"staggered top left, slot 8", 0, 1, 8, 8, 169, 187},
    PlaceCase{"stacked top right", 1, 0, 8, 3, 790, 19},
    PlaceCase{"staggered bottom right, slot 8 at the corner", 3, 1, 8, 8, 790, 580},
    PlaceCase{"staggered bottom right, slot 1 seven steps back", 3, 1, 8, 1, 657, 433},
    PlaceCase{"staggered bottom left, slot 2", 2, 1, 8, 2, 55, 454},
    PlaceCase{"slot above a lowered PopCount stands beyond the corner", 3, 1, 2, 6, 866, 664},
    PlaceCase{"unknown corner value is the top left", 7, 0, 8, 1, 17, 19}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

using Placement = PopupFixture;

TEST_F(Placement, BothSizesEndAtTheSameRightAndBottomMargins) {
  AppSettings.PopLocn = 3;
  AppSettings.PopStagger = 0;
  RECT rects[2];
  for (int small : {0, 1}) {
    AppSettings.SmallPopup = small;
    fake::AddMessage("id-" + std::to_string(small), "Ann", "One");
    Scan();
    HWND dlg = Popup(nMsgCount - 1);
    ASSERT_NE(dlg, nullptr);
    GetWindowRect(dlg, &rects[small]);
  }
  EXPECT_LT(rects[1].bottom - rects[1].top, rects[0].bottom - rects[0].top) << "the small one is smaller";
  for (const RECT& r : rects) {
    EXPECT_EQ(r.right, nScreenWidth - 2 * (nSizeBoxWidth - 1));
    EXPECT_EQ(r.bottom, nScreenHeight - 2 * (nCaptionHeight - 1));
  }
}

TEST_F(Placement, SlotsAreHandedOutInTurnAndWrapAfterPopCount) {
  AppSettings.PopCount = 3;
  for (int n = 1; n <= 4; ++n) fake::AddMessage("id-" + std::to_string(n), "Ann", "Msg " + std::to_string(n));
  Scan();
  EXPECT_EQ(LivePopupCount(), 3) << "no more open at once than PopCount";
  Click(Popup(0), 104);
  Scan();
  ASSERT_NE(Popup(3), nullptr);
  RECT first{}, fourth{};
  GetWindowRect(Popup(1), &first);  // slot 2
  GetWindowRect(Popup(3), &fourth);
  EXPECT_EQ(MsgRecordAt(3)->nPopupSlot, 1) << "the fourth message gets slot 1 again";
  EXPECT_EQ(first.left - fourth.left, nSizeBoxWidth + 1);
  EXPECT_EQ(first.top - fourth.top, nCaptionHeight + 1);
}

}  // namespace
