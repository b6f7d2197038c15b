// DrawText layout: wrapping, DT_CALCRECT, prefixes, tabs; and the font
// sizes the dialog manager depends on.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "canvas.h"

namespace pb::gdi_test {
namespace {

class GdiDrawTextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_font = plat::gdi::CreateDialogFont("MS Sans Serif", 8);
    m_old = SelectObject(m_canvas.dc(), m_font);
    GetTextMetrics(m_canvas.dc(), &m_tm);
  }
  void TearDown() override {
    SelectObject(m_canvas.dc(), m_old);
    DeleteObject(m_font);
  }
  int width(const std::string& s) {
    SIZE size{};
    GetTextExtentPoint(m_canvas.dc(), s.c_str(), int(s.size()), &size);
    return size.cx;
  }
  // DT_CALCRECT of text in a rectangle `limit` wide at (10, 20).
  RECT calc(const std::string& text, int limit, UINT flags, int* height = nullptr) {
    RECT r{10, 20, 10 + limit, 20 + 5};
    int h = DrawText(m_canvas.dc(), text.c_str(), int(text.size()), &r, flags | DT_CALCRECT);
    if (height) *height = h;
    return r;
  }

  Canvas m_canvas{400, 200};
  HFONT m_font = nullptr;
  HGDIOBJ m_old = nullptr;
  TEXTMETRIC m_tm{};
};

TEST_F(GdiDrawTextTest, WrapsAtBlanksAndBreaksLongWords) {
  // Widths are given as the width of a piece of text plus a margin, so the
  // table holds whatever the font's exact pixel widths are.
  struct Case {
    const char* text;
    const char* fits;  // the limit is the width of this text...
    int margin;        // ...plus this
    std::vector<const char*> lines;
  };
  const Case cases[] = {
      {"one two three", "one two", 0, {"one two", "three"}},
      {"one two three", "one two", -1, {"one", "two", "three"}},
      {"one two three", "one two three", 0, {"one two three"}},
      {"one   two", "one", 0, {"one", "two"}},                     // blanks at the break go
      {"  one two", "  one", 0, {"  one", "two"}},                 // a paragraph keeps its indent
      {"abcdefghij", "abcd", 0, {"abcd", "efgh", "ij"}},           // a word wider than the line
      {"ab abcdefgh", "abcd", 0, {"ab", "abcd", "efgh"}},
      {"one\ntwo three", "one two three", 0, {"one", "two three"}},
      {"one\r\ntwo\rthree", "one two three", 0, {"one", "two", "three"}},
      {"one\n\nthree", "one two three", 0, {"one", "", "three"}},
      {"\xc3\xa9t\xc3\xa9 caf\xc3\xa9", "caf\xc3\xa9", 0, {"\xc3\xa9t\xc3\xa9", "caf\xc3\xa9"}},
      {"x", "", 0, {"x"}},  // a line too narrow for anything still takes one character
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int limit = width(c.fits) + c.margin;
    int widest = 0;
    for (const char* l : c.lines) widest = std::max(widest, width(l));
    int height = 0;
    RECT r = calc(c.text, limit, DT_WORDBREAK | DT_NOPREFIX, &height);
    EXPECT_EQ(height, int(c.lines.size()) * m_tm.tmHeight);
    EXPECT_EQ(r.bottom - r.top, height);
    EXPECT_EQ(r.right - r.left, widest);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.top, 20);
  }
}

TEST_F(GdiDrawTextTest, CalcRectOfALongBodyBoundsTheDrawnText) {
  std::string body;
  for (int i = 0; i < 60; ++i) body += "word" + std::to_string(i) + (i % 13 == 12 ? "\r\n" : " ");
  Canvas canvas(200, 600);
  HGDIOBJ old = SelectObject(canvas.dc(), m_font);
  RECT bound{10, 20, 160, 25};
  int height = DrawText(canvas.dc(), body.c_str(), -1, &bound, DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX | DT_CALCRECT);
  EXPECT_GT(height, 5 * m_tm.tmHeight);
  EXPECT_LE(bound.right - bound.left, 150);
  EXPECT_EQ(height % m_tm.tmHeight, 0);

  // Drawn, the text stays inside the rectangle DT_CALCRECT gave, and the
  // last line is used.
  RECT draw{10, 20, 160, 20 + height};
  ASSERT_LT(bound.bottom, 600);
  EXPECT_EQ(DrawText(canvas.dc(), body.c_str(), -1, &draw, DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX), height);
  canvas.save("wrapped_body");
  EXPECT_EQ(canvas.count(kBlack, 0, 0, 200, 600) - canvas.count(kBlack, bound.left, bound.top, bound.right, bound.bottom), 0);
  EXPECT_GT(canvas.count(kBlack, bound.left, bound.bottom - m_tm.tmHeight, bound.right, bound.bottom), 0);
  SelectObject(canvas.dc(), old);
}

TEST_F(GdiDrawTextTest, SingleLineWgGivesTheLineHeight) {
  // What a scrolling text view asks to find its line size.
  RECT r{0, 0, 300, 300};
  int h = DrawText(m_canvas.dc(), "Wg", 2, &r, 0x0C70);
  EXPECT_EQ(h, m_tm.tmHeight);
  EXPECT_EQ(r.right, width("Wg"));
  EXPECT_EQ(r.bottom, m_tm.tmHeight);
}

TEST_F(GdiDrawTextTest, PrefixesUnderlineAndDoubleAmpersandShowsOne) {
  EXPECT_EQ(calc("&File", 300, DT_SINGLELINE).right - 10, width("File"));
  EXPECT_EQ(calc("A&&B", 300, DT_SINGLELINE).right - 10, width("A&B"));
  EXPECT_EQ(calc("&File", 300, DT_SINGLELINE | DT_NOPREFIX).right - 10, width("&File"));
  EXPECT_EQ(calc("End&", 300, DT_SINGLELINE).right - 10, width("End"));

  // The underline sits below the baseline, under the prefixed letter only.
  RECT r{0, 0, 200, 40};
  DrawText(m_canvas.dc(), "Fi&le", -1, &r, DT_SINGLELINE);
  int row = m_tm.tmAscent + 1;
  int l_from = width("Fi"), l_to = width("Fil");
  EXPECT_EQ(m_canvas.count(kBlack, l_from, row, l_to, row + 1), l_to - l_from);
  EXPECT_EQ(m_canvas.count(kBlack, 0, row, l_from, row + 1), 0);
  EXPECT_EQ(m_canvas.count(kBlack, l_to, row, 200, row + 1), 0);

  RECT plain{0, 50, 200, 90};
  DrawText(m_canvas.dc(), "Fi&le", -1, &plain, DT_SINGLELINE | DT_NOPREFIX);
  EXPECT_EQ(m_canvas.count(kBlack, 0, 50 + row, 200, 50 + row + 1), 0);
  m_canvas.save("prefix");
}

TEST_F(GdiDrawTextTest, TabsExpandToEightAverageCharacters) {
  int stop = 8 * m_tm.tmAveCharWidth;
  EXPECT_EQ(calc("a\tb", 400, DT_EXPANDTABS).right - 10, stop + width("b"));
  EXPECT_EQ(calc("\t\tb", 400, DT_EXPANDTABS).right - 10, 2 * stop + width("b"));
  // Text reaching past a stop moves to the next one.
  std::string wide = "WWWWW";
  ASSERT_GT(width(wide), stop);
  EXPECT_EQ(calc(wide + "\tb", 400, DT_EXPANDTABS).right - 10, (width(wide) / stop + 1) * stop + width("b"));

  // Drawn, the piece after the tab starts at the stop.
  RECT r{0, 0, 400, 40};
  DrawText(m_canvas.dc(), "\tI", -1, &r, DT_EXPANDTABS | DT_SINGLELINE);
  EXPECT_EQ(m_canvas.count(kBlack, 0, 0, stop, 40), 0);
  EXPECT_GT(m_canvas.count(kBlack, stop, 0, stop + width("I"), 40), 0);

  // DT_TABSTOP takes characters per stop from the high byte (where it can
  // no longer mean DT_CALCRECT and the other flags there).
  RECT four{0, 50, 400, 90};
  int small_stop = 4 * m_tm.tmAveCharWidth;
  DrawText(m_canvas.dc(), "\tI", -1, &four, DT_EXPANDTABS | DT_SINGLELINE | DT_TABSTOP | (4 << 8));
  EXPECT_EQ(m_canvas.count(kBlack, 0, 50, small_stop, 90), 0);
  EXPECT_GT(m_canvas.count(kBlack, small_stop, 50, small_stop + width("I"), 90), 0);
}

TEST_F(GdiDrawTextTest, AlignsAndClips) {
  RECT r{0, 0, 200, 40};
  int w = width("Mid");
  DrawText(m_canvas.dc(), "Mid", -1, &r, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
  int x0 = (200 - w) / 2, y0 = (40 - m_tm.tmHeight) / 2;
  EXPECT_GT(m_canvas.count(kBlack, x0, y0, x0 + w, y0 + m_tm.tmHeight), 0);
  EXPECT_EQ(m_canvas.count(kBlack, 0, 0, 200, 40) - m_canvas.count(kBlack, x0, y0, x0 + w, y0 + m_tm.tmHeight), 0);

  RECT right{0, 50, 200, 90};
  DrawText(m_canvas.dc(), "End", -1, &right, DT_SINGLELINE | DT_RIGHT | DT_BOTTOM);
  EXPECT_GT(m_canvas.count(kBlack, 200 - width("End"), 90 - m_tm.tmHeight, 200, 90), 0);
  EXPECT_EQ(m_canvas.count(kBlack, 0, 50, 200 - width("End"), 90), 0);

  // Without DT_NOCLIP nothing lands outside the rectangle.
  RECT narrow{0, 100, 10, 100 + m_tm.tmHeight};
  DrawText(m_canvas.dc(), "WWWWWW", -1, &narrow, DT_SINGLELINE);
  EXPECT_GT(m_canvas.count(kBlack, 0, 100, 10, 100 + m_tm.tmHeight), 0);
  EXPECT_EQ(m_canvas.count(kBlack, 10, 100, 400, 100 + m_tm.tmHeight), 0);
  RECT free_rect{0, 150, 10, 150 + m_tm.tmHeight};
  DrawText(m_canvas.dc(), "WWWWWW", -1, &free_rect, DT_SINGLELINE | DT_NOCLIP);
  EXPECT_GT(m_canvas.count(kBlack, 10, 150, 400, 150 + m_tm.tmHeight), 0);

  // DT_END_ELLIPSIS cuts the text so that it and "..." fit.
  Canvas cut(200, 20);
  SelectObject(cut.dc(), m_font);
  int room = width("WW...");
  RECT r3{0, 0, room + 2, 20};
  DrawText(cut.dc(), "WWWWWWWW", -1, &r3, DT_SINGLELINE | DT_NOCLIP | DT_END_ELLIPSIS);
  EXPECT_GT(cut.count(kBlack, width("WW"), 0, room, 20), 0);  // the dots
  EXPECT_EQ(cut.count(kBlack, room + 2, 0, 200, 20), 0);
  SelectObject(cut.dc(), GetStockObject(SYSTEM_FONT));
}

TEST_F(GdiDrawTextTest, BadBytesAndEmptyTextAreHarmless) {
  int h = -1;
  calc("", 100, DT_WORDBREAK, &h);
  EXPECT_EQ(h, 0);
  // Bytes that are not UTF-8 are shown as replacement characters, not lost.
  RECT r = calc("ab\xff\xfe" "cd", 400, DT_SINGLELINE, &h);
  EXPECT_EQ(h, m_tm.tmHeight);
  EXPECT_GT(r.right - 10, width("abcd"));
  // A count stops the text before its end.
  EXPECT_EQ(calc("abcdef", 400, DT_SINGLELINE).right - calc("abc", 400, DT_SINGLELINE).right, width("abcdef") - width("abc"));
  RECT part{10, 20, 410, 25};
  DrawText(m_canvas.dc(), "abcdef", 3, &part, DT_SINGLELINE | DT_CALCRECT);
  EXPECT_EQ(part.right - 10, width("abc"));
}

// The dialog manager's base units come from these sizes, and every dialog
// layout with them.
TEST(GdiDialogFont, MsSansSerif8IsSixByThirteen) {
  struct Case {
    const char* face;
    int height;  // lfHeight
  };
  const Case cases[] = {{"MS Sans Serif", -11}, {"ms sans serif", -11}, {"Helv", -11}, {"MS Sans Serif", 13}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.face + std::string(" ") + std::to_string(c.height));
    HFONT font = CreateFont(c.height, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, c.face);
    int cx = 0, cy = 0;
    ASSERT_TRUE(plat::gdi::AverageCharSize(font, &cx, &cy));
    EXPECT_EQ(cx, 6);
    EXPECT_EQ(cy, 13);
    Canvas canvas(10, 10);
    HGDIOBJ old = SelectObject(canvas.dc(), font);
    TEXTMETRIC tm{};
    ASSERT_TRUE(GetTextMetrics(canvas.dc(), &tm));
    EXPECT_EQ(tm.tmHeight, 13);
    EXPECT_EQ(tm.tmAscent + tm.tmDescent, 13);
    EXPECT_EQ(tm.tmAveCharWidth, 6);
    EXPECT_EQ(tm.tmInternalLeading, 2);
    EXPECT_EQ(tm.tmExternalLeading, 0);
    SelectObject(canvas.dc(), old);
    EXPECT_TRUE(DeleteObject(font));
  }
  HFONT dialog = plat::gdi::CreateDialogFont("MS Sans Serif", 8);
  int cx = 0, cy = 0;
  ASSERT_TRUE(plat::gdi::AverageCharSize(dialog, &cx, &cy));
  EXPECT_EQ(cx, 6);
  EXPECT_EQ(cy, 13);
  DeleteObject(dialog);
  EXPECT_FALSE(plat::gdi::AverageCharSize(nullptr, &cx, &cy));
}

TEST(GdiDialogFont, OtherFacesAndSizesMapToLiberation) {
  HFONT courier = CreateFont(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Courier New");
  HFONT bold = CreateFont(-11, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
  HFONT plain = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
  Canvas canvas(10, 10);
  SIZE i{}, w{}, b{}, p{};
  SelectObject(canvas.dc(), courier);
  GetTextExtentPoint(canvas.dc(), "iiii", 4, &i);
  GetTextExtentPoint(canvas.dc(), "WWWW", 4, &w);
  EXPECT_EQ(i.cx, w.cx);  // fixed pitch
  SelectObject(canvas.dc(), bold);
  GetTextExtentPoint(canvas.dc(), "Bold text", -1, &b);
  SelectObject(canvas.dc(), plain);
  GetTextExtentPoint(canvas.dc(), "Bold text", -1, &p);
  EXPECT_GT(b.cx, p.cx);
  char face[LF_FACESIZE];
  EXPECT_EQ(GetTextFace(canvas.dc(), sizeof face, face), 13);
  EXPECT_STREQ(face, "MS Sans Serif");
  SelectObject(canvas.dc(), GetStockObject(SYSTEM_FONT));
  DeleteObject(courier);
  DeleteObject(bold);
  DeleteObject(plain);
}

}  // namespace
}  // namespace pb::gdi_test
