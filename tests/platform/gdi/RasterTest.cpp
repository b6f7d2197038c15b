// Lines, rectangles and fills land on exactly the pixels the original
// platform gives; origins and clipping move and cut them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "canvas.h"

namespace pb::gdi_test {
namespace {

// The pixels of colour c in a small canvas, as rows of '#' and '.'.
std::vector<std::string> Picture(const Canvas& canvas, int w, int h, COLORREF c) {
  // Rows run from y = 0 down and characters from x = 0 right, so rows[y][x] is the pixel at (x,
  // y). The match is exact: a pixel of another colour shows as '.', just like the background. w
  // and h must not exceed the canvas, because at() does no bounds check.
  std::vector<std::string> rows;
  for (int y = 0; y < h; ++y) {
    std::string row;
    for (int x = 0; x < w; ++x) row += canvas.at(x, y) == c ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

// Each case draws on a new white canvas with the DC's default black pen. The directions differ so
// that the missing pixel is shown to be the end of travel, not merely the right or lower one.
TEST(GdiLines, OnePixelLinesLeaveOutTheirLastPixel) {
  struct Case {
    POINT from, to;
    std::vector<std::string> expected;
  };
  // The first line, (1,1) to (5,1), fills x 1 to 4. The upward one, (4,5) to (4,1), fills y 5 to 2
  // and leaves out y 1. A line that ends where it starts draws nothing.
  const Case cases[] = {
      {{1, 1}, {5, 1}, {"......", ".####.", "......", "......", "......", "......"}},
      {{4, 5}, {4, 1}, {"......", "......", "....#.", "....#.", "....#.", "....#."}},
      {{0, 0}, {4, 4}, {"#.....", ".#....", "..#...", "...#..", "......", "......"}},
      {{5, 0}, {1, 4}, {".....#", "....#.", "...#..", "..#...", "......", "......"}},
      {{2, 2}, {2, 2}, {"......", "......", "......", "......", "......", "......"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from.x) + "," + std::to_string(c.from.y) + " to " +
                 std::to_string(c.to.x) + "," + std::to_string(c.to.y));
    Canvas canvas(6, 6);
    MoveToEx(canvas.dc(), c.from.x, c.from.y, nullptr);
    LineTo(canvas.dc(), c.to.x, c.to.y);
    EXPECT_EQ(Picture(canvas, 6, 6, kBlack), c.expected);
    // The current position still moves to the end point, although that pixel was not drawn. A
    // following LineTo therefore starts on it, which is what joins chained lines without a gap.
    POINT pos{};
    GetCurrentPositionEx(canvas.dc(), &pos);
    EXPECT_EQ(pos.x, c.to.x);
    EXPECT_EQ(pos.y, c.to.y);
  }
}

TEST(GdiLines, EngravedFrameCornersBelongToTheRightPen) {
  // Two pens meeting at corners, as the main view draws its name box: the
  // second pen's lines start on the corners the first left out.
  Canvas canvas(8, 6);
  HDC dc = canvas.dc();
  // The canvas starts white, so without this grey ground the white pen's pixels could not be told
  // from the untouched ones.
  FillRect(dc, Rc({0, 0, 8, 6}), GetStockObject(LTGRAY_BRUSH));
  MoveToEx(dc, 1, 4, nullptr);
  // The black pen covers (1,4) up to (1,2), then (1,1) to (5,1). The corner (6,1) is left out and
  // becomes the current position.
  LineTo(dc, 1, 1);
  LineTo(dc, 6, 1);
  HGDIOBJ old = SelectObject(dc, GetStockObject(WHITE_PEN));
  // Selecting a pen does not move the position, so the white line starts on (6,1). It covers (6,1)
  // to (6,3), then (6,4) back to (2,4); the end point (1,4) stays black from the first stroke.
  LineTo(dc, 6, 4);
  LineTo(dc, 1, 4);
  SelectObject(dc, old);
  EXPECT_EQ(Picture(canvas, 8, 6, kBlack),
            (std::vector<std::string>{"........", ".#####..", ".#......", ".#......", ".#......", "........"}));
  EXPECT_EQ(Picture(canvas, 8, 6, kWhite),
            (std::vector<std::string>{"........", "......#.", "......#.", "......#.", "..#####.", "........"}));
}

TEST(GdiLines, DottedPenAndXorRop) {
  Canvas canvas(12, 3);
  HPEN dot = CreatePen(PS_DOT, 1, kBlack);
  HGDIOBJ old = SelectObject(canvas.dc(), dot);
  // In transparent mode the gaps between the dots keep the pixels beneath them instead of taking
  // the background colour.
  SetBkMode(canvas.dc(), TRANSPARENT);
  MoveToEx(canvas.dc(), 0, 1, nullptr);
  LineTo(canvas.dc(), 12, 1);
  EXPECT_EQ(Picture(canvas, 12, 3, kBlack)[1], "###...###...");
  // XOR twice puts the pixels back.
  SelectObject(canvas.dc(), GetStockObject(WHITE_PEN));
  // XOR with white inverts every pixel of the line, gaps included: the first pass turns "###..."
  // into "...###" and the second turns it back.
  SetROP2(canvas.dc(), R2_XORPEN);
  for (int i = 0; i < 2; ++i) {
    MoveToEx(canvas.dc(), 0, 1, nullptr);
    LineTo(canvas.dc(), 12, 1);
  }
  EXPECT_EQ(Picture(canvas, 12, 3, kBlack)[1], "###...###...");
  // The dotted pen left the DC when the white one was selected, so DeleteObject can succeed. This
  // puts the DC's first pen back.
  SelectObject(canvas.dc(), old);
  EXPECT_TRUE(DeleteObject(dot));
}

TEST(GdiShapes, RectangleEdgesAreRightAndBottomExclusive) {
  Canvas canvas(7, 6);
  HDC dc = canvas.dc();
  HGDIOBJ old = SelectObject(dc, GetStockObject(GRAY_BRUSH));
  // The outline runs over x 1 to 5 and y 1 to 4, which leaves x 2 to 4 and y 2 to 3 for the grey
  // brush.
  Rectangle(dc, 1, 1, 6, 5);
  EXPECT_EQ(Picture(canvas, 7, 6, kBlack),
            (std::vector<std::string>{".......", ".#####.", ".#...#.", ".#...#.", ".#####.", "......."}));
  EXPECT_EQ(canvas.count(kShadow, 0, 0, 7, 6), 6);  // the 3 x 2 inside

  // Without a pen the fill is one pixel smaller each way.
  Canvas bare(7, 6);
  SelectObject(bare.dc(), GetStockObject(NULL_PEN));
  SelectObject(bare.dc(), GetStockObject(BLACK_BRUSH));
  // The fill covers x 1 to 4 and y 1 to 3. The column x = 5 and the row y = 4, where the pen would
  // have run, stay white.
  Rectangle(bare.dc(), 1, 1, 6, 5);
  EXPECT_EQ(Picture(bare, 7, 6, kBlack),
            (std::vector<std::string>{".......", ".####..", ".####..", ".####..", ".......", "......."}));
  SelectObject(dc, old);
}

TEST(GdiShapes, PolygonAndEllipseStayInsideTheirBounds) {
  Canvas canvas(20, 20);
  HDC dc = canvas.dc();
  SelectObject(dc, GetStockObject(BLACK_BRUSH));
  // The long side lies on x + y = 14, so (3,3) is inside and (12,12) outside. The corner at x = 12
  // may itself be painted, so the count of stray pixels starts at x = 13.
  POINT tri[] = {{2, 2}, {12, 2}, {2, 12}};
  Polygon(dc, tri, 3);
  EXPECT_EQ(canvas.at(3, 3), kBlack);
  EXPECT_EQ(canvas.at(12, 12), kWhite);
  EXPECT_EQ(canvas.count(kBlack, 13, 0, 20, 20), 0);
  Canvas round(20, 20);
  SelectObject(round.dc(), GetStockObject(BLACK_BRUSH));
  // The bounds exclude their right and bottom edges, so unlike the polygon's the counts start at
  // 18 and 12 themselves. (10,7) is the middle, and the corner (2,2) of the box lies outside the
  // curve.
  Ellipse(round.dc(), 2, 2, 18, 12);
  EXPECT_EQ(round.at(10, 7), kBlack);
  EXPECT_EQ(round.at(2, 2), kWhite);
  EXPECT_EQ(round.count(kBlack, 0, 12, 20, 20), 0);
  EXPECT_EQ(round.count(kBlack, 18, 0, 20, 20), 0);
}

TEST(GdiFills, PatBltRasterOperations) {
  struct Case {
    const char* name;
    DWORD rop;
    COLORREF before;
    COLORREF after;  // with the light grey brush selected
  };
  // In each case before and after differ, so a call that does nothing fails. PATINVERT gives 255
  // xor 192 = 63 per channel; DSTINVERT ignores the brush and turns (255, 0, 128) into (0, 255,
  // 127).
  const Case cases[] = {
      {"PATCOPY", PATCOPY, kWhite, kGrey},
      {"PATINVERT", PATINVERT, kWhite, RGB(63, 63, 63)},
      {"DSTINVERT", DSTINVERT, RGB(255, 0, 128), RGB(0, 255, 127)},
      {"BLACKNESS", BLACKNESS, kWhite, kBlack},
      {"WHITENESS", WHITENESS, kBlack, kWhite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas canvas(6, 6);
    HBRUSH before = CreateSolidBrush(c.before);
    FillRect(canvas.dc(), Rc({0, 0, 6, 6}), before);
    SelectObject(canvas.dc(), GetStockObject(LTGRAY_BRUSH));
    // The arguments are a position and a size, not two corners: x 1 to 3 and y 1 to 2 change.
    // (3,2) is the last pixel inside, (4,2) and (3,3) the first ones past the right and bottom.
    EXPECT_TRUE(PatBlt(canvas.dc(), 1, 1, 3, 2, c.rop));
    EXPECT_EQ(canvas.at(1, 1), c.after);
    EXPECT_EQ(canvas.at(3, 2), c.after);
    EXPECT_EQ(canvas.at(4, 2), c.before);
    EXPECT_EQ(canvas.at(3, 3), c.before);
    SelectObject(canvas.dc(), GetStockObject(WHITE_BRUSH));
    DeleteObject(before);
  }
}

TEST(GdiFills, FrameRectFocusRectAndInvert) {
  Canvas canvas(8, 6);
  HDC dc = canvas.dc();
  // The frame is one pixel wide and is drawn with the brush, not the pen, over x 1 to 6 and y 1 to
  // 4.
  FrameRect(dc, Rc({1, 1, 7, 5}), GetStockObject(BLACK_BRUSH));
  EXPECT_EQ(Picture(canvas, 8, 6, kBlack),
            (std::vector<std::string>{"........", ".######.", ".#....#.", ".#....#.", ".######.", "........"}));
  InvertRect(dc, Rc({0, 0, 8, 6}));
  InvertRect(dc, Rc({0, 0, 8, 6}));
  EXPECT_EQ(canvas.at(1, 1), kBlack);
  EXPECT_EQ(canvas.at(0, 0), kWhite);

  Canvas focus(8, 6);
  // The border's black pixels are those whose x + y is even, such as (1,1), (3,1) and (6,2), so
  // the dots keep their rhythm round the corners.
  DrawFocusRect(focus.dc(), Rc({1, 1, 7, 5}));
  EXPECT_EQ(Picture(focus, 8, 6, kBlack),
            (std::vector<std::string>{"........", ".#.#.#..", "......#.", ".#......", "..#.#.#.", "........"}));
  // A second call takes it away: focus moves by drawing it twice.
  DrawFocusRect(focus.dc(), Rc({1, 1, 7, 5}));
  EXPECT_EQ(focus.count(kWhite, 0, 0, 8, 6), 48);
}

TEST(GdiCoordinates, OriginsAndClipMoveAndCutDrawing) {
  // A DC for a client area at (5, 4) of its window's surface, clipped to
  // 10 x 6 of it.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 30, 20);
  HDC dc = plat::gdi::CreateSurfaceDC(s, 5, 4, RECT{0, 0, 10, 6});
  // The rectangle is far larger than the clip, so the clip alone sets the edges: surface x 5 to 14
  // and y 4 to 9.
  FillRect(dc, Rc({-100, -100, 100, 100}), GetStockObject(WHITE_BRUSH));
  auto at = [&](int x, int y) {
    cairo_surface_flush(s);
    // The stride counts bytes, so it is added before the cast to pixels. The top byte of an RGB24
    // pixel is unused and is masked off.
    auto* row = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s));
    return row[x] & 0xffffff;
  };
  EXPECT_EQ(at(5, 4), 0xffffffu);
  EXPECT_EQ(at(14, 9), 0xffffffu);
  EXPECT_EQ(at(15, 9), 0u);  // outside the clip: untouched (black)
  EXPECT_EQ(at(4, 4), 0u);

  RECT box{};
  EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.right, 10);
  // A scrolled view moves its window origin; logical (3, 2) is then the
  // client's (0, 0).
  SetWindowOrgEx(dc, 3, 2, nullptr);
  // The clip box comes back in logical units, so moving the window origin shifts its numbers
  // although the clipped pixels stay the same.
  EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.left, 3);
  EXPECT_EQ(box.top, 2);
  // The window origin is subtracted and the DC's own origin added: (3,2) - (3,2) + (5,4) = surface
  // (5,4).
  SetPixel(dc, 3, 2, RGB(255, 0, 0));
  EXPECT_EQ(at(5, 4), 0xff0000u);
  EXPECT_EQ(GetPixel(dc, 3, 2), RGB(255, 0, 0));
  SetWindowOrgEx(dc, 0, 0, nullptr);
  // The viewport origin is added instead: (0,0) + (2,1) + (5,4) = surface (7,5).
  SetViewportOrgEx(dc, 2, 1, nullptr);
  SetPixel(dc, 0, 0, RGB(0, 255, 0));
  EXPECT_EQ(at(7, 5), 0x00ff00u);
  SetViewportOrgEx(dc, 0, 0, nullptr);

  // IntersectClipRect narrows; SaveDC / RestoreDC bring the old clip back.
  int saved = SaveDC(dc);
  // Only logical x 2 to 3 and y 2 to 3 are left, so the black fill reaches (2,2) but not (1,1).
  EXPECT_EQ(IntersectClipRect(dc, 2, 2, 4, 4), SIMPLEREGION);
  FillRect(dc, Rc({0, 0, 10, 6}), GetStockObject(BLACK_BRUSH));
  EXPECT_EQ(at(5 + 2, 4 + 2), 0u);
  EXPECT_EQ(at(5 + 1, 4 + 1), 0xffffffu);
  // This rectangle does not touch the current clip, so nothing is left to draw in until RestoreDC.
  EXPECT_EQ(IntersectClipRect(dc, 20, 20, 30, 30), NULLREGION);
  EXPECT_TRUE(RestoreDC(dc, saved));
  EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
  EXPECT_EQ(box.right, 10);
  // A point outside the clip has no colour to report.
  EXPECT_EQ(GetPixel(dc, 20, 20), CLR_INVALID);
  plat::gdi::DeleteSurfaceDC(dc);
  cairo_surface_destroy(s);
}

TEST(GdiCoordinates, MemoryDcBitBlt) {
  Canvas canvas(10, 10);
  HDC mem = CreateCompatibleDC(canvas.dc());
  // The bitmap is made to match the canvas DC, not mem: on Windows a new memory DC holds a
  // one-pixel monochrome bitmap, and one made to match it would be monochrome too.
  HBITMAP bmp = CreateCompatibleBitmap(canvas.dc(), 4, 4);
  HGDIOBJ old = SelectObject(mem, bmp);
  ASSERT_NE(old, nullptr);
  PatBlt(mem, 0, 0, 4, 4, WHITENESS);
  SetPixel(mem, 1, 1, RGB(0, 0, 255));
  // The source's (0,0) goes to (5,5), so the blue pixel at (1,1) arrives at (6,6).
  EXPECT_TRUE(BitBlt(canvas.dc(), 5, 5, 4, 4, mem, 0, 0, SRCCOPY));
  EXPECT_EQ(canvas.at(6, 6), RGB(0, 0, 255));
  EXPECT_EQ(canvas.at(5, 5), kWhite);
  EXPECT_FALSE(DeleteObject(bmp));  // still selected
  // Putting the first bitmap back releases bmp, and the same DeleteObject call that failed above
  // now succeeds.
  SelectObject(mem, old);
  EXPECT_TRUE(DeleteObject(bmp));
  EXPECT_TRUE(DeleteDC(mem));
}

TEST(GdiRectangles, Helpers) {
  RECT a{0, 0, 10, 10}, b{5, 5, 15, 15}, out{};
  EXPECT_TRUE(IntersectRect(&out, &a, &b));
  EXPECT_TRUE(EqualRect(&out, Rc({5, 5, 10, 10})));
  RECT far_away{20, 20, 30, 30};
  // With no overlap the call also empties the output, so the earlier result does not linger.
  EXPECT_FALSE(IntersectRect(&out, &a, &far_away));
  EXPECT_TRUE(IsRectEmpty(&out));
  EXPECT_TRUE(UnionRect(&out, &a, &b));
  EXPECT_TRUE(EqualRect(&out, Rc({0, 0, 15, 15})));
  RECT empty{3, 3, 3, 9};
  EXPECT_TRUE(UnionRect(&out, &empty, &b));  // empty rectangles do not count
  EXPECT_TRUE(EqualRect(&out, &b));
  EXPECT_TRUE(PtInRect(&a, POINT{0, 0}));
  EXPECT_FALSE(PtInRect(&a, POINT{10, 5}));  // right edge is outside
  // The move gives (2, 3, 12, 13). Inflating by -1 and 1 then takes one pixel off the left and
  // right and adds one at the top and bottom: (3, 2, 11, 14).
  OffsetRect(&a, 2, 3);
  InflateRect(&a, -1, 1);
  EXPECT_TRUE(EqualRect(&a, Rc({3, 2, 11, 14})));
  // The result is rounded to the nearest whole number, with halves going away from zero: 768 / 72
  // = 10.67 gives 11, and 7 / 2 = 3.5 gives 4. A zero divisor gives -1.
  EXPECT_EQ(MulDiv(8, 96, 72), 11);
  EXPECT_EQ(MulDiv(-8, 96, 72), -11);
  EXPECT_EQ(MulDiv(7, 1, 2), 4);
  EXPECT_EQ(MulDiv(1, 1, 0), -1);
  // The result would be 0x80000000, one more than a signed 32-bit int can hold.
  EXPECT_EQ(MulDiv(0x40000000, 4, 2), -1);  // overflow
}

}  // namespace
}  // namespace pb::gdi_test
