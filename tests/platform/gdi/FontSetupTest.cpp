// One font configuration for all text: DC text and the window core's own
// text come from the same private fonts in their two looks, and drawing
// either never loads the machine's font configuration.
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <set>

#include "canvas.h"
#include "gdi/painter.h"

namespace pb::gdi_test {
namespace {

using namespace plat::gdi;

// The distinct colours inside r.
std::set<COLORREF> Shades(const Canvas& canvas, const RECT& r) {
  std::set<COLORREF> shades;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) shades.insert(canvas.at(x, y));
  return shades;
}

TEST(FontSetup, WindowCoreTextIsSmoothAndDcTextIsCrisp) {
  Canvas canvas(200, 40);
  const RECT ui{0, 0, 200, 20}, dc_text{0, 20, 200, 40};
  PaintUiText(canvas.dc(), "Postbell - 3 Unread", ui, kBlack, 0);
  HFONT font = CreateDialogFont("MS Sans Serif", 8);
  HGDIOBJ old = SelectObject(canvas.dc(), font);
  SetBkMode(canvas.dc(), TRANSPARENT);
  TextOut(canvas.dc(), 0, 22, "Postbell - 3 Unread", -1);
  SelectObject(canvas.dc(), old);
  DeleteObject(font);

  // Grey antialiasing leaves many shades between black and white; crisp
  // glyphs only the two.
  EXPECT_GT(Shades(canvas, ui).size(), 8u);
  EXPECT_EQ(Shades(canvas, dc_text), (std::set<COLORREF>{kBlack, kWhite}));
}

TEST(FontSetup, TextNeverLoadsTheMachinesFontConfiguration) {
  Canvas canvas(200, 40);
  PaintUiText(canvas.dc(), "&File", {0, 0, 200, 20}, kBlack, kUiTextMnemonic | kUiTextBold);
  TextOut(canvas.dc(), 0, 20, "Post Bell", -1);
  ASSERT_GT(canvas.count(kBlack, 0, 0, 200, 40), 20);  // both drew

  // The configuration in use is the private one: the Liberation fonts as
  // application fonts, and none of the machine's fonts.
  FcConfig* current = FcConfigGetCurrent();
  FcFontSet* app = FcConfigGetFonts(current, FcSetApplication);
  ASSERT_NE(app, nullptr);
  EXPECT_GT(app->nfont, 0);
  FcFontSet* system = FcConfigGetFonts(current, FcSetSystem);
  EXPECT_TRUE(system == nullptr || system->nfont == 0) << system->nfont << " machine fonts loaded";
}

}  // namespace
}  // namespace pb::gdi_test
