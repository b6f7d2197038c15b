// A few pixels of each 3-D helper: the colours sit on the edges the
// classic look puts them on.
#include <gtest/gtest.h>

#include "canvas.h"
#include "gdi/look3d.h"

namespace pb::gdi_test {
namespace {

using namespace plat::gdi;

TEST(GdiLook3d, EdgesPutLightTopLeftAndShadowBottomRight) {
  struct Case {
    const char* name;
    Edge edge;
    COLORREF outer_tl, outer_br, inner_tl, inner_br;
    int depth;
  };
  const Case cases[] = {
      {"raised", Edge::Raised, kWhite, kShadow, kWhite, kShadow, 1},
      {"sunken", Edge::Sunken, kShadow, kWhite, kShadow, kWhite, 1},
      {"raised outer", Edge::RaisedOuter, kGrey, kBlack, kWhite, kShadow, 2},
      {"sunken outer", Edge::SunkenOuter, kShadow, kWhite, kBlack, kGrey, 2},
      {"etched", Edge::Etched, kShadow, kWhite, kWhite, kShadow, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas canvas(12, 10);
    FillRect(canvas.dc(), Rc({0, 0, 12, 10}), GetStockObject(LTGRAY_BRUSH));
    RECT inner = DrawEdge3d(canvas.dc(), RECT{1, 1, 11, 9}, c.edge);
    EXPECT_TRUE(EqualRect(&inner, Rc({1 + c.depth, 1 + c.depth, 11 - c.depth, 9 - c.depth})));
    EXPECT_EQ(canvas.at(1, 1), c.outer_tl);
    EXPECT_EQ(canvas.at(5, 1), c.outer_tl);
    EXPECT_EQ(canvas.at(1, 5), c.outer_tl);
    EXPECT_EQ(canvas.at(10, 8), c.outer_br);
    EXPECT_EQ(canvas.at(10, 1), c.outer_br);  // the far corners belong to the dark side
    EXPECT_EQ(canvas.at(1, 8), c.outer_br);
    if (c.depth == 2) {
      EXPECT_EQ(canvas.at(2, 2), c.inner_tl);
      EXPECT_EQ(canvas.at(9, 7), c.inner_br);
    }
    EXPECT_EQ(canvas.at(0, 0), kGrey);  // nothing outside
    EXPECT_EQ(canvas.at(11, 9), kGrey);
  }
}

TEST(GdiLook3d, ButtonFaces) {
  Canvas canvas(40, 60);
  HDC dc = canvas.dc();
  RECT normal = DrawButtonFace(dc, RECT{0, 0, 40, 14}, 0);
  EXPECT_EQ(canvas.at(0, 0), kGrey);  // 3-D light
  EXPECT_EQ(canvas.at(39, 13), kBlack);
  EXPECT_EQ(canvas.at(1, 1), kWhite);
  EXPECT_EQ(canvas.at(38, 12), kShadow);
  EXPECT_EQ(canvas.at(20, 7), kGrey);
  EXPECT_TRUE(EqualRect(&normal, Rc({2, 2, 38, 12})));

  // The default button has a black frame around the raised edge.
  DrawButtonFace(dc, RECT{0, 15, 40, 29}, kLookDefault);
  EXPECT_EQ(canvas.at(0, 15), kBlack);
  EXPECT_EQ(canvas.at(2, 17), kWhite);

  // Pressed looks flat and moves its content one pixel right and down.
  RECT pressed = DrawButtonFace(dc, RECT{0, 30, 40, 44}, kLookPressed);
  EXPECT_EQ(canvas.at(0, 30), kShadow);
  EXPECT_EQ(canvas.at(1, 31), kGrey);
  EXPECT_EQ(canvas.at(39, 43), kShadow);
  EXPECT_EQ(pressed.left, normal.left + 1);
  EXPECT_EQ(pressed.top, normal.top + 30 + 1);

  // Focus: dotted frame inside the face.
  DrawButtonFace(dc, RECT{0, 45, 40, 59}, kLookFocused);
  EXPECT_EQ(canvas.at(3, 48), RGB(63, 63, 63));  // the face, inverted
  EXPECT_EQ(canvas.at(4, 48), kGrey);
  canvas.save("buttons");
}

TEST(GdiLook3d, CheckAndRadioGlyphs) {
  Canvas canvas(60, 30);
  HDC dc = canvas.dc();
  DrawCheckGlyph(dc, 0, 0, 0);
  DrawCheckGlyph(dc, 15, 0, kLookChecked);
  DrawCheckGlyph(dc, 30, 0, kLookChecked | kLookDisabled);
  DrawRadioGlyph(dc, 0, 15, 0);
  DrawRadioGlyph(dc, 15, 15, kLookChecked);
  canvas.save("glyphs");
  // Unchecked: a white square inside a sunken frame, no mark.
  EXPECT_EQ(canvas.at(0, 0), kShadow);
  EXPECT_EQ(canvas.at(12, 12), kWhite);
  EXPECT_EQ(canvas.count(kBlack, 2, 2, 11, 11), 0);
  // Checked: the tick is black; the disabled tick is grey on grey.
  EXPECT_GT(canvas.count(kBlack, 17, 2, 26, 11), 10);
  EXPECT_EQ(canvas.count(kBlack, 32, 2, 41, 11), 0);
  EXPECT_GT(canvas.count(kShadow, 32, 2, 41, 11), 10);
  EXPECT_EQ(canvas.at(33, 3), kGrey);
  // Radio: round (corners untouched), dot only when checked.
  EXPECT_EQ(canvas.at(0, 15), kWhite);
  EXPECT_EQ(canvas.at(4, 15), kShadow);
  EXPECT_EQ(canvas.count(kBlack, 4, 19, 8, 23), 0);
  EXPECT_EQ(canvas.count(kBlack, 19, 19, 23, 23), 12);
}

TEST(GdiLook3d, GroupFrameLeavesTheGapOpen) {
  Canvas canvas(40, 20);
  DrawGroupFrame(canvas.dc(), RECT{0, 5, 40, 20}, 8, 30);
  EXPECT_EQ(canvas.at(4, 5), kShadow);
  EXPECT_EQ(canvas.at(4, 6), kWhite);
  EXPECT_EQ(canvas.count(kShadow, 8, 5, 30, 7) + canvas.count(kBlack, 8, 5, 30, 7), 0);
  EXPECT_EQ(canvas.at(8, 5), kWhite);  // untouched inside the gap
  EXPECT_EQ(canvas.at(34, 5), kShadow);
  EXPECT_EQ(canvas.at(39, 19), kWhite);
  EXPECT_EQ(canvas.at(38, 18), kShadow);
}

TEST(GdiLook3d, ArrowsAndCaptionButtons) {
  Canvas canvas(70, 20);
  HDC dc = canvas.dc();
  DrawArrowButton(dc, RECT{0, 0, 16, 16}, Arrow::Up, 0);
  DrawArrowButton(dc, RECT{17, 0, 33, 16}, Arrow::Down, kLookDisabled);
  DrawCaptionButton(dc, RECT{34, 0, 52, 18}, CaptionButton::Restore, 0);
  DrawSysMenuBox(dc, RECT{52, 0, 70, 18});
  canvas.save("arrows");
  // The up triangle: its widest row under its tip.
  int rows_with_black = 0, last_width = 0;
  bool grows = true;
  for (int y = 2; y < 14; ++y) {
    int w = canvas.count(kBlack, 2, y, 14, y + 1);
    if (w == 0) continue;
    ++rows_with_black;
    grows = grows && w > last_width;
    last_width = w;
  }
  EXPECT_GE(rows_with_black, 3);
  EXPECT_TRUE(grows);
  // Disabled: no black glyph, an engraved one.
  EXPECT_EQ(canvas.count(kBlack, 19, 2, 31, 14), 0);
  EXPECT_GT(canvas.count(kShadow, 19, 2, 31, 14) - canvas.count(kShadow, 19, 13, 31, 14), 3);
  // Restore shows two triangles: black in the upper and the lower half.
  EXPECT_GT(canvas.count(kBlack, 36, 2, 50, 9), 0);
  EXPECT_GT(canvas.count(kBlack, 36, 9, 50, 16), 0);
  // The system-menu box: a white bar outlined in black on the grey face.
  EXPECT_EQ(canvas.at(53, 1), kGrey);
  EXPECT_GT(canvas.count(kWhite, 52, 0, 70, 18), 0);
  EXPECT_GT(canvas.count(kBlack, 52, 0, 70, 18), 0);
}

TEST(GdiLook3d, DisabledTextIsEngraved) {
  Canvas canvas(80, 20);
  HDC dc = canvas.dc();
  FillRect(dc, Rc({0, 0, 80, 20}), GetSysColorBrush(COLOR_BTNFACE));
  SetTextColor(dc, RGB(255, 0, 0));
  RECT r{2, 2, 80, 20};
  DrawDisabledText(dc, "Gray", -1, &r, DT_SINGLELINE);
  EXPECT_GT(canvas.count(kShadow, 0, 0, 80, 20), 0);
  EXPECT_GT(canvas.count(kWhite, 0, 0, 80, 20), 0);
  EXPECT_EQ(canvas.count(RGB(255, 0, 0), 0, 0, 80, 20), 0);
  EXPECT_EQ(GetTextColor(dc), RGB(255, 0, 0));  // left as found
  EXPECT_EQ(GetBkMode(dc), OPAQUE);
}

}  // namespace
}  // namespace pb::gdi_test
