// The same drawing gives the same bytes: twice in one process, and in a
// process whose user has font rules of their own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "canvas.h"
#include "gdi/look3d.h"
#include "gdi/painter.h"
#include "test_support.h"

namespace pb::gdi_test {
namespace {

// Every canvas that goes through DrawScene and Bytes must have this size: Bytes reads kHeight rows
// whatever the canvas, and the child's file is compared with the parent's bytes in full.
constexpr int kWidth = 320, kHeight = 200;

// A bit of everything that reaches the screen: the dialog font, the system
// font, a wrapped body, 3-D pieces, lines, and the window core's own text
// (a caption and a menu item).
void DrawScene(Canvas& canvas) {
  HDC dc = canvas.dc();
  FillRect(dc, Rc({0, 0, kWidth, kHeight}), GetSysColorBrush(COLOR_BTNFACE));
  HFONT dialog = plat::gdi::CreateDialogFont("MS Sans Serif", 8);
  HGDIOBJ old = SelectObject(dc, dialog);
  SetBkMode(dc, TRANSPARENT);
  // Blue sets this line apart, so a test can count its pixels and know that the dialog font drew
  // something.
  SetTextColor(dc, RGB(0, 0, 255));
  TextOut(dc, 8, 6, "Post Bell", -1);
  SetTextColor(dc, RGB(0, 0, 0));
  // The body exercises wrapping, a blank line, a tab and two characters that take several bytes in
  // UTF-8.
  RECT body{8, 24, 200, 120};
  DrawText(dc,
           "Dear all,\r\n\r\nthe quarterly figures are attached; please read them before "
           "Monday's meeting.\tThanks \xe2\x80\x94 J\xc3\xbcrgen",
           -1, &body, DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
  RECT label{8, 124, 200, 140};
  // Without DT_NOPREFIX the '&' is not shown but underlines the R after it.
  DrawText(dc, "&Remind me again in", -1, &label, DT_SINGLELINE);
  plat::gdi::DrawButtonFace(dc, RECT{210, 20, 300, 44}, plat::gdi::kLookDefault | plat::gdi::kLookFocused);
  RECT ok{210, 20, 300, 44};
  DrawText(dc, "OK", -1, &ok, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  plat::gdi::DrawCheckGlyph(dc, 210, 60, plat::gdi::kLookChecked);
  plat::gdi::DrawRadioGlyph(dc, 230, 60, plat::gdi::kLookChecked);
  // From here on the dialog font is out of the DC, so it can be deleted at the end.
  SelectObject(dc, GetStockObject(SYSTEM_FONT));
  SetTextColor(dc, RGB(255, 255, 255));
  FillRect(dc, Rc({0, 150, kWidth, 170}), GetSysColorBrush(COLOR_ACTIVECAPTION));
  RECT caption{0, 150, kWidth, 170};
  DrawText(dc, "You Have Mail", -1, &caption, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  MoveToEx(dc, 4, 190, nullptr);
  LineTo(dc, 300, 180);
  // The Paint calls take their colours and text style as arguments, not from what was selected
  // into the DC above.
  plat::gdi::PaintFill(dc, {204, 90, 316, 108}, RGB(0, 0, 128));
  plat::gdi::PaintUiText(dc, "Postbell - 3 Unread", {204, 90, 316, 108}, RGB(255, 255, 255),
                         plat::gdi::kUiTextBold | plat::gdi::kUiTextCentre);
  plat::gdi::PaintUiText(dc, "Save Icon &Posn", {204, 112, 316, 130}, RGB(0, 0, 0), plat::gdi::kUiTextMnemonic);
  SelectObject(dc, old);
  DeleteObject(dialog);
}

std::vector<unsigned char> Bytes(const Canvas& canvas) {
  // Cairo may still hold back drawing; the flush brings it into the image memory before that is
  // read directly.
  cairo_surface_flush(canvas.surface());
  const unsigned char* data = cairo_image_surface_get_data(canvas.surface());
  // Whole rows are copied by their stride, with each pixel's unused byte: 320 pixels of 4 bytes
  // make 1280 a row, 256000 in all.
  return std::vector<unsigned char>(data, data + cairo_image_surface_get_stride(canvas.surface()) * kHeight);
}

TEST(GdiRender, TwoRendersAreByteIdentical) {
  Canvas first(kWidth, kHeight), second(kWidth, kHeight);
  DrawScene(first);
  DrawScene(second);
  first.save("scene");
  // Comparing inside EXPECT_TRUE keeps a failure from printing both byte arrays.
  EXPECT_TRUE(Bytes(first) == Bytes(second));
  // And the scene is not blank: text went through.
  EXPECT_GT(first.count(RGB(0, 0, 255), 0, 0, 100, 20), 20);
  // White in this band comes from the caption drawn with DrawText, and in the next check from
  // PaintUiText, so each way of drawing text is proved on its own.
  EXPECT_GT(first.count(kWhite, 0, 150, kWidth, 170), 50);
  EXPECT_GT(first.count(kWhite, 204, 90, 316, 108), 20);
}

// Run by the test below in a child process with hostile font settings.
TEST(GdiRender, ChildWritesScene) {
  // In an ordinary run the variable is not set and the test skips itself. Only the parent test
  // names a file to write.
  const char* out = std::getenv("PB_GDI_SCENE_OUT");
  if (!out) GTEST_SKIP() << "only as a child of UserFontRulesDoNotChangePixels";
  Canvas canvas(kWidth, kHeight);
  DrawScene(canvas);
  std::vector<unsigned char> bytes = Bytes(canvas);
  // The stream is a temporary and closes at the end of this statement, so the file is complete
  // before the process exits and the parent reads it.
  std::ofstream(out, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The second render needs a process of its own, because fontconfig reads its settings once, when
// it is first used. The program starts itself again with a filter for ChildWritesScene, and the
// pixels come back through a file.
TEST(GdiRender, UserFontRulesDoNotChangePixels) {
  // The limit is longer than the 90 seconds allowed for the child below, so a slow child is
  // reported there first, with its error output.
  pb::test::Watchdog watchdog(120, "the child render did not end");
  // mkdtemp writes the chosen name over the X's, so this must be a writable array and not a
  // pointer to a literal.
  char tmpl[] = "/tmp/pb-gdi-XXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  std::string dir = tmpl;
  // Rules a user might have: smoothing on, no hinting, sub-pixel colour,
  // and another family for the dialog face.
  std::string conf = dir + "/fonts.conf";
  std::ofstream(conf) << R"(<?xml version="1.0"?>
<fontconfig>
  <include ignore_missing="yes">/etc/fonts/fonts.conf</include>
  <match target="font">
    <edit name="antialias" mode="assign"><bool>true</bool></edit>
    <edit name="hintstyle" mode="assign"><const>hintnone</const></edit>
    <edit name="rgba" mode="assign"><const>rgb</const></edit>
  </match>
  <alias binding="strong"><family>Liberation Sans</family><prefer><family>Liberation Serif</family></prefer></alias>
  <alias binding="strong"><family>MS Sans Serif</family><prefer><family>Liberation Serif</family></prefer></alias>
</fontconfig>
)";
  std::filesystem::create_directories(dir + "/config/fontconfig");
  // The rules are given twice, as the main file through FONTCONFIG_FILE and as the user's own file
  // under XDG_CONFIG_HOME, so either way of finding them is covered.
  std::filesystem::copy_file(conf, dir + "/config/fontconfig/fonts.conf");
  std::string out = dir + "/scene.bin";

  char self[4096];
  // readlink adds no terminator; the byte held back here is the one set to 0 below.
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  ASSERT_GT(n, 0);
  self[n] = 0;
  pb::test::Process child = pb::test::Spawn(
      self, {"--gtest_filter=GdiRender.ChildWritesScene"},
      {"PB_GDI_SCENE_OUT=" + out, "FONTCONFIG_FILE=" + conf, "XDG_CONFIG_HOME=" + dir + "/config",
       "LANG=de_DE.UTF-8", "LC_ALL=de_DE.UTF-8", "GDK_DPI_SCALE=2"},
      dir);
  // A child that skipped its test would also exit with 0. It would leave no file, though, and the
  // comparison below would fail on the empty data.
  ASSERT_EQ(pb::test::WaitExit(&child, 90), 0) << child.Stderr();

  std::ifstream in(out, std::ios::binary);
  std::vector<unsigned char> theirs((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // This render happens in the parent, under the settings it was started with.
  Canvas mine(kWidth, kHeight);
  DrawScene(mine);
  EXPECT_TRUE(theirs == Bytes(mine)) << "the child's pixels differ";
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace pb::gdi_test
