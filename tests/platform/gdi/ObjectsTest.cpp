// Objects and DC state: selection, deletion, stock objects, saved states,
// system colours, device facts, and the text calls' use of that state.
#include <gtest/gtest.h>

#include <cstring>

#include "canvas.h"
#include "headless_control.h"
#include "test_support.h"

namespace pb::gdi_test {
namespace {

// One pen passes through each kind of hold in turn: selected in the DC, kept only by a saved
// state, then held by nothing. Deletion has to fail for the first two without harming the pen, and
// succeed exactly once for the third.
TEST(GdiObjects, SelectedAndStockObjectsAreNotDeleted) {
  Canvas canvas(4, 4);
  HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
  HGDIOBJ old = SelectObject(canvas.dc(), pen);
  EXPECT_EQ(old, GetStockObject(BLACK_PEN));  // a new DC starts with the black pen
  EXPECT_FALSE(DeleteObject(pen));
  // Still selected while a saved state holds it.
  int saved = SaveDC(canvas.dc());
  // The black pen is now the selected one, so the saved state alone keeps the new pen alive for
  // the next check.
  SelectObject(canvas.dc(), old);
  EXPECT_FALSE(DeleteObject(pen));
  RestoreDC(canvas.dc(), saved);
  // The restore selected the pen again, so it comes back here as the previous object. This call
  // also drops the last hold on it, which lets the deletion below succeed.
  EXPECT_EQ(SelectObject(canvas.dc(), old), pen);
  EXPECT_TRUE(DeleteObject(pen));
  EXPECT_FALSE(DeleteObject(pen));  // gone
  EXPECT_EQ(SelectObject(canvas.dc(), pen), nullptr);
  EXPECT_FALSE(DeleteObject(GetStockObject(WHITE_BRUSH)));
  EXPECT_EQ(GetStockObject(WHITE_BRUSH), GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(GetStockObject(HOLLOW_BRUSH), GetStockObject(NULL_BRUSH));
  EXPECT_EQ(GetStockObject(9), nullptr);  // no such stock object
}

TEST(GdiObjects, GetObjectGivesTheLogicalDescription) {
  HFONT font = CreateFont(-15, 0, 0, 0, FW_BOLD, 1, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
  LOGFONT lf{};
  EXPECT_EQ(GetObject(font, sizeof lf, &lf), int(sizeof lf));
  EXPECT_EQ(lf.lfHeight, -15);
  EXPECT_EQ(lf.lfWeight, FW_BOLD);
  EXPECT_EQ(lf.lfItalic, 1);
  EXPECT_STREQ(lf.lfFaceName, "Arial");
  // With no buffer, the call returns the size a caller has to provide.
  EXPECT_EQ(GetObject(font, 0, nullptr), int(sizeof lf));
  EXPECT_EQ(GetObjectType(font), DWORD(OBJ_FONT));
  DeleteObject(font);

  HBRUSH brush = CreateSolidBrush(RGB(10, 20, 30));
  LOGBRUSH lb{};
  EXPECT_EQ(GetObject(brush, sizeof lb, &lb), int(sizeof lb));
  EXPECT_EQ(lb.lbColor, RGB(10, 20, 30));
  DeleteObject(brush);
  // The deleted handle is only looked up here: 0 bytes means that it no longer names an object.
  EXPECT_EQ(GetObject(brush, sizeof lb, &lb), 0);
  EXPECT_EQ(CreateHatchBrush(99, 0), nullptr);
}

// Two nested saves: the first holds black, opaque and the system font, the second blue,
// transparent and ANSI_VAR_FONT. Red is set after both, so -1 goes back to blue, and restoring the
// first level then goes back to black.
TEST(GdiDcState, RestoreDcBringsBackAttributesAndObjects) {
  Canvas canvas(4, 4);
  HDC dc = canvas.dc();
  EXPECT_EQ(GetBkMode(dc), OPAQUE);
  EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));
  int one = SaveDC(dc);
  SetTextColor(dc, RGB(0, 0, 255));
  SetBkMode(dc, TRANSPARENT);
  SelectObject(dc, GetStockObject(ANSI_VAR_FONT));
  int two = SaveDC(dc);
  SetTextColor(dc, RGB(255, 0, 0));
  EXPECT_EQ(two, one + 1);
  EXPECT_TRUE(RestoreDC(dc, -1));
  EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 255));
  EXPECT_TRUE(RestoreDC(dc, one));
  EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));
  EXPECT_EQ(GetBkMode(dc), OPAQUE);
  // SelectObject returns the font it replaces, so getting SYSTEM_FONT back shows that the restore
  // undid the ANSI_VAR_FONT selection.
  EXPECT_EQ(SelectObject(dc, GetStockObject(SYSTEM_FONT)), GetStockObject(SYSTEM_FONT));
  EXPECT_FALSE(RestoreDC(dc, one));  // already used
  EXPECT_EQ(SetBkMode(dc, 7), 0);    // not a mode
}

TEST(GdiDcState, TextBackgroundFollowsTheMode) {
  Canvas canvas(120, 40);
  HDC dc = canvas.dc();
  SetBkColor(dc, RGB(0, 0, 128));
  TextOut(dc, 2, 2, "Hi", 2);  // opaque: the text cell is filled
  SIZE size{};
  GetTextExtentPoint(dc, "Hi", 2, &size);
  EXPECT_EQ(canvas.at(2, 2), RGB(0, 0, 128));
  EXPECT_EQ(canvas.at(2 + size.cx - 1, 2 + size.cy - 1), RGB(0, 0, 128));
  // The cell's right edge is exclusive: it ends at 2 + size.cx - 1, and the next column keeps the
  // canvas white.
  EXPECT_EQ(canvas.at(2 + size.cx, 2), kWhite);

  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 255));
  TextOut(dc, 60, 2, "Hi", 2);
  EXPECT_EQ(canvas.count(RGB(0, 0, 128), 60, 2, 120, 40), 0);
  EXPECT_GT(canvas.count(RGB(0, 0, 255), 60, 2, 60 + size.cx, 2 + size.cy), 0);

  // ETO_OPAQUE fills the whole rectangle; ETO_CLIPPED keeps the text in it.
  SetBkColor(dc, RGB(0, 128, 0));
  // The mode is still TRANSPARENT here, so the green fill comes from ETO_OPAQUE alone.
  RECT r{0, 20, 10, 38};
  ExtTextOut(dc, 0, 20, ETO_OPAQUE | ETO_CLIPPED, &r, "WWWW", 4, nullptr);
  // The rectangle is 10 by 18, so 180 pixels. Background and text colour together must account for
  // all of them, which also rules out blended shades at the glyph edges.
  EXPECT_EQ(canvas.count(RGB(0, 128, 0), 0, 20, 10, 38) + canvas.count(RGB(0, 0, 255), 0, 20, 10, 38), 180);
  EXPECT_EQ(canvas.count(RGB(0, 0, 255), 10, 20, 60, 38), 0);

  // TA_CENTER and TA_UPDATECP place the text from the reference point.
  Canvas centred(120, 20);
  // The size measured on the first canvas holds here too, because both DCs still have their
  // default font.
  SetTextAlign(centred.dc(), TA_CENTER | TA_TOP);
  TextOut(centred.dc(), 60, 0, "Hi", 2);
  EXPECT_EQ(centred.count(kBlack, 0, 0, 60 - size.cx / 2, 20), 0);
  EXPECT_GT(centred.count(kBlack, 60 - size.cx / 2, 0, 60 + size.cx / 2 + 1, 20), 0);
  // This replaces the whole alignment, so TA_CENTER no longer applies. Text now starts at the
  // current position, x = 5, and the 0, 0 given to TextOut is ignored; afterwards the position has
  // moved right by the text's width.
  SetTextAlign(centred.dc(), TA_UPDATECP);
  MoveToEx(centred.dc(), 5, 0, nullptr);
  TextOut(centred.dc(), 0, 0, "Hi", 2);
  POINT pos{};
  GetCurrentPositionEx(centred.dc(), &pos);
  EXPECT_EQ(pos.x, 5 + size.cx);
}

TEST(GdiSystemColours, ClassicSchemeAndBrushesThatFollowChanges) {
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(192, 192, 192));
  EXPECT_EQ(GetSysColor(COLOR_BTNSHADOW), RGB(128, 128, 128));
  EXPECT_EQ(GetSysColor(COLOR_BTNHIGHLIGHT), RGB(255, 255, 255));
  EXPECT_EQ(GetSysColor(COLOR_ACTIVECAPTION), RGB(0, 0, 128));
  EXPECT_EQ(GetSysColor(COLOR_CAPTIONTEXT), RGB(255, 255, 255));
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
  EXPECT_EQ(GetSysColor(COLOR_WINDOWTEXT), RGB(0, 0, 0));

  // The brush is fetched before the colour changes, so the pink fill below shows that it follows
  // the system colour instead of keeping the one it started with.
  HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
  EXPECT_FALSE(DeleteObject(face));
  int index = COLOR_BTNFACE;
  COLORREF pink = RGB(255, 200, 200);
  ASSERT_TRUE(SetSysColors(1, &index, &pink));
  Canvas canvas(2, 2);
  FillRect(canvas.dc(), Rc({0, 0, 2, 2}), face);
  EXPECT_EQ(canvas.at(1, 1), pink);
  COLORREF grey = RGB(192, 192, 192);
  // System colours are shared beyond this DC, so the grey must be put back or later tests would
  // draw with pink. The pixel check above is an EXPECT, so a failure there still reaches this
  // line.
  SetSysColors(1, &index, &grey);
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), grey);
}

TEST(GdiDeviceCaps, ScreenFactsComeFromTheDriver) {
  pb::test::TestDesktop desktop;
  pb::headless::SetScreenSize(800, 600);
  Canvas canvas(2, 2);
  // The canvas is 2 by 2, so 800 by 600 can only come from the screen size set above, not from the
  // DC's own surface.
  EXPECT_EQ(GetDeviceCaps(canvas.dc(), HORZRES), 800);
  EXPECT_EQ(GetDeviceCaps(canvas.dc(), VERTRES), 600);
  EXPECT_EQ(GetDeviceCaps(canvas.dc(), LOGPIXELSX), 96);
  EXPECT_EQ(GetDeviceCaps(canvas.dc(), LOGPIXELSY), 96);
  EXPECT_EQ(GetDeviceCaps(canvas.dc(), BITSPIXEL), 24);
  EXPECT_EQ(GetDeviceCaps(canvas.dc(), PLANES), 1);
  EXPECT_EQ(GetDeviceCaps(nullptr, HORZRES), 0);
}

}  // namespace
}  // namespace pb::gdi_test
