// CDC's typed SelectObject hands back the object it replaced as its own
// class: a pen as a CPen, a brush as a CBrush, a font as a CFont.
#include <gtest/gtest.h>

#include "CBrush.h"
#include "CDC.h"
#include "CFont.h"
#include "CPen.h"
#include "FrameworkTestSupport.h"

namespace {

TEST_F(FrameworkTest, SelectObjectGivesBackThePreviousObjectAsItsOwnClass) {
  HDC mem = ::CreateCompatibleDC(nullptr);
  ASSERT_NE(mem, nullptr);
  CDC* dc = CDC::FromHandle(mem);
  CBrush red(RGB(255, 0, 0)), blue(RGB(0, 0, 255));
  CPen thin(PS_SOLID, 1, RGB(0, 0, 0)), wide(PS_SOLID, 3, RGB(0, 0, 0));

  dc->SelectObject(&red);
  CBrush* old_brush = dc->SelectObject(&blue);
  ASSERT_NE(old_brush, nullptr);
  EXPECT_TRUE(old_brush->IsKindOf(RUNTIME_CLASS(CBrush)));
  EXPECT_EQ(old_brush->m_hObject, red.m_hObject);

  dc->SelectObject(&thin);
  CPen* old_pen = dc->SelectObject(&wide);
  ASSERT_NE(old_pen, nullptr);
  EXPECT_TRUE(old_pen->IsKindOf(RUNTIME_CLASS(CPen)));
  EXPECT_FALSE(old_pen->IsKindOf(RUNTIME_CLASS(CBrush))) << "a pen is not handed back as a brush";
  EXPECT_EQ(old_pen->m_hObject, thin.m_hObject);

  // The DC's first font, taken out by a stock one, is a font too.
  CGdiObject* first_font = dc->SelectStockObject(ANSI_VAR_FONT);
  ASSERT_NE(first_font, nullptr);
  EXPECT_TRUE(first_font->IsKindOf(RUNTIME_CLASS(CFont)));
  ::DeleteDC(mem);
}

}  // namespace
