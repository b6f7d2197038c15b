// The painter of the window core's own parts: every call draws in the DC's
// logical space and inside its clip (a window's frame shares its surface
// with the other windows), and the system-font text measures what it draws.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "canvas.h"
#include "gdi/painter.h"

namespace pb::gdi_test {
namespace {

using namespace plat::gdi;

constexpr COLORREF kRed = RGB(255, 0, 0);

struct PaintCase {
  const char* name;
  std::function<void(HDC)> paint;  // draws across the whole 40 x 30 canvas and beyond
};

TEST(Painter, EveryCallDrawsOnlyInsideTheDcClip) {
  static const std::vector<uint32_t> image(40 * 30, 0xFFFF0000);  // opaque red
  const PaintCase cases[] = {
      {"fill", [](HDC dc) { PaintFill(dc, {-5, -5, 50, 40}, kRed); }},
      {"frame", [](HDC dc) { PaintFrame(dc, {12, 12, 35, 25}, kRed); }},
      {"bevel", [](HDC dc) { PaintBevel(dc, PaintBevel(dc, {12, 12, 35, 25}, kRed, kBlack), kRed, kBlack); }},
      {"polyline", [](HDC dc) {
         POINT p[] = {{0, 0}, {40, 30}, {0, 30}};
         PaintPolyline(dc, p, 3, 4, kRed);
       }},
      {"polygon", [](HDC dc) {
         POINT p[] = {{-5, -5}, {50, -5}, {50, 40}, {-5, 40}};
         PaintPolygon(dc, p, 4, kRed);
       }},
      {"text", [](HDC dc) { PaintUiText(dc, "WWWWWWWWWW", {0, 0, 40, 30}, kRed, kUiTextBold); }},
      {"image", [](HDC dc) { EXPECT_TRUE(PaintImage(dc, image.data(), 40, 30, 0, 0, 40, 30)); }},
  };
  for (const PaintCase& c : cases) {
    SCOPED_TRACE(c.name);
    Canvas canvas(40, 30);
    const RECT clip{10, 10, 30, 20};
    HDC dc = CreateSurfaceDC(canvas.surface(), 0, 0, clip);
    ASSERT_NE(dc, nullptr);
    c.paint(dc);
    DeleteSurfaceDC(dc);
    int outside = 0, inside = 0;
    for (int y = 0; y < 30; ++y)
      for (int x = 0; x < 40; ++x) {
        bool in = x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom;
        (in ? inside : outside) += canvas.at(x, y) != kWhite;
      }
    EXPECT_EQ(outside, 0);
    EXPECT_GT(inside, 0);  // it did draw
  }
}

TEST(Painter, DrawsInTheDcsLogicalSpaceAndRefusesAnUnknownDc) {
  Canvas canvas(20, 20);
  HDC dc = CreateSurfaceDC(canvas.surface(), 5, 6, RECT{0, 0, 10, 10});
  PaintFill(dc, {0, 0, 2, 2}, kRed);
  DeleteSurfaceDC(dc);
  EXPECT_EQ(canvas.count(kRed, 0, 0, 20, 20), 4);
  EXPECT_EQ(canvas.at(5, 6), kRed);
  EXPECT_EQ(canvas.at(6, 7), kRed);

  const uint32_t pixel = 0xFFFF0000;
  EXPECT_FALSE(PaintImage(reinterpret_cast<HDC>(0x7777), &pixel, 1, 1, 0, 0, 1, 1));
  EXPECT_FALSE(PaintImage(canvas.dc(), &pixel, 0, 1, 0, 0, 1, 1));
}

TEST(Painter, UiTextMeasuresTheTextItShows) {
  // A mnemonic's '&' takes no room, "&&" shows one '&'; bold is wider.
  EXPECT_EQ(UiTextWidth("&File", kUiTextMnemonic), UiTextWidth("File", 0));
  EXPECT_EQ(UiTextWidth("A&&B", kUiTextMnemonic), UiTextWidth("A&B", 0));
  EXPECT_GT(UiTextWidth("A&B", 0), UiTextWidth("AB", 0));
  EXPECT_GT(UiTextWidth("Postbell", kUiTextBold), UiTextWidth("Postbell", 0));
  // Wrapping: a long title takes several lines, an empty one still one.
  int line = UiTextHeight("Postbell", 200, 0);
  EXPECT_GT(line, 0);
  EXPECT_EQ(UiTextHeight("", 200, 0), line);
  EXPECT_GE(UiTextHeight("Postbell new mail notifier for the desktop", 40, 0), 3 * line);
}

}  // namespace
}  // namespace pb::gdi_test
